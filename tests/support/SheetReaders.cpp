#include "support/SheetReaders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <stdexcept>

namespace finctb::test {

QString describe(const Cell& cell)
{
    static const char* kinds[] = {"text", "number", "date", "date-time"};
    return QStringLiteral("%1 %2").arg(QLatin1String(kinds[cell.kind]), cell.value.toString());
}

namespace {

struct FreexlHandle
{
    const void* handle = nullptr;
    ~FreexlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

void checkFreexl(int rc, const char* what)
{
    if (rc != FREEXL_OK)
        throw std::runtime_error(std::string("freexl ") + what + " failed: " + std::to_string(rc));
}

} // namespace

std::vector<SheetContents> readXls(const QString& path)
{
    FreexlHandle xls;
    checkFreexl(freexl_open(path.toLocal8Bit().constData(), &xls.handle), "open");
    unsigned int sheets = 0;
    checkFreexl(freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets), "sheet count");
    std::vector<SheetContents> result;
    for (unsigned short s = 0; s < sheets; ++s) {
        SheetContents sheet;
        const char* name = nullptr;
        checkFreexl(freexl_get_worksheet_name(xls.handle, s, &name), "sheet name");
        sheet.name = QString::fromUtf8(name);
        checkFreexl(freexl_select_active_worksheet(xls.handle, s), "select");
        unsigned int rows = 0;
        unsigned short columns = 0;
        checkFreexl(freexl_worksheet_dimensions(xls.handle, &rows, &columns), "dimensions");
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                checkFreexl(freexl_get_cell_value(xls.handle, r, c, &v), "cell");
                Cell cell;
                switch (v.type) {
                case FREEXL_CELL_NULL:
                    continue;
                case FREEXL_CELL_INT:
                    cell = {Cell::Number, double(v.value.int_value)};
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = {Cell::Number, v.value.double_value};
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = {Cell::Text, QString::fromUtf8(v.value.text_value)};
                    break;
                case FREEXL_CELL_DATE:
                    cell = {Cell::Date,
                            QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate)};
                    break;
                case FREEXL_CELL_DATETIME:
                    cell = {Cell::DateTime,
                            QDateTime::fromString(QString::fromUtf8(v.value.text_value),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
                    break;
                default:
                    throw std::runtime_error("unexpected freexl cell type " +
                                             std::to_string(v.type));
                }
                sheet.cells[{int(r), int(c)}] = cell;
            }
        }
        result.push_back(std::move(sheet));
    }
    return result;
}

namespace {

QByteArray unzipEntry(const QString& path, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        throw std::runtime_error("unzip failed for " + entry.toStdString());
    return unzip.readAllStandardOutput();
}

std::pair<int, int> cellRef(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, column - 1};
}

QDateTime fromSerial(double serial)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(std::llround(serial * 86400000.0)));
}

} // namespace

std::vector<SheetContents> readXlsWithXlrd(const QString& path)
{
    // One line per sheet ("S name") and per cell ("row column kind value"); texts are
    // JSON-quoted, so a line break inside one stays on its line.
    static const char script[] = R"(
import datetime, json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    print('S', json.dumps(sheet.name))
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                print(r, c, 'T', json.dumps(cell.value))
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                print(r, c, 'N', repr(cell.value))
            elif cell.ctype == xlrd.XL_CELL_DATE:
                at = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
                print(r, c, 'D', at.isoformat())
            elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                sys.exit('unexpected cell type %d at %d,%d' % (cell.ctype, r, c))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("xlrd could not read " + path.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    std::vector<SheetContents> result;
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const auto unquote = [](const QByteArray& json) {
            return QJsonDocument::fromJson("[" + json + "]").array().at(0).toString();
        };
        if (line.startsWith("S ")) {
            result.push_back({unquote(line.mid(2)), {}});
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (result.empty() || parts.size() < 4)
            throw std::runtime_error("unexpected xlrd line: " + line.toStdString());
        const QByteArray value = line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3);
        Cell cell;
        if (parts[2] == "T") {
            cell = {Cell::Text, unquote(value)};
        } else if (parts[2] == "N") {
            cell = {Cell::Number, value.toDouble()};
        } else {
            const QDateTime at = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
            if (at.time() == QTime(0, 0))
                cell = {Cell::Date, at.date()};
            else
                cell = {Cell::DateTime, at};
        }
        result.back().cells[{parts[0].toInt(), parts[1].toInt()}] = cell;
    }
    return result;
}

std::vector<SheetContents> readXlsx(const QString& path)
{
    std::vector<SheetContents> result;
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet")
                result.push_back({xml.attributes().value(QLatin1String("name")).toString(), {}});
        }
    }
    QStringList shared;
    {
        QProcess list;
        list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
        list.waitForFinished(60000);
        if (list.readAllStandardOutput().contains("xl/sharedStrings.xml")) {
            QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"si")
                    shared.append(QString());
                else if (xml.isStartElement() && xml.name() == u"t")
                    shared.last() += xml.readElementText();
            }
        }
    }
    std::map<int, QString> numberFormats;
    std::vector<int> cellFormats;
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                numberFormats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    xml.attributes().value(QLatin1String("formatCode")).toString();
            else if (xml.isStartElement() && xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
                cellFormats.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    for (size_t s = 0; s < result.size(); ++s) {
        QXmlStreamReader xml(
            unzipEntry(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1)));
        std::pair<int, int> at;
        QString type;
        int style = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"c") {
                at = cellRef(xml.attributes().value(QLatin1String("r")));
                type = xml.attributes().value(QLatin1String("t")).toString();
                style = xml.attributes().value(QLatin1String("s")).toInt();
            } else if (xml.name() == u"v" || xml.name() == u"t") {
                const QString text = xml.readElementText();
                Cell cell;
                if (type == u"s") {
                    cell = {Cell::Text, shared.value(text.toInt())};
                } else if (type == u"inlineStr" || type == u"str") {
                    cell = {Cell::Text, text};
                } else {
                    const double number = text.toDouble();
                    const QString code = numberFormats[cellFormats.at(size_t(style))];
                    if (code.contains(u'y') && code.contains(u'h'))
                        cell = {Cell::DateTime, fromSerial(number)};
                    else if (code.contains(u'y'))
                        cell = {Cell::Date, fromSerial(number).date()};
                    else
                        cell = {Cell::Number, number};
                }
                result[s].cells[at] = cell;
            }
        }
    }
    return result;
}

} // namespace finctb::test
