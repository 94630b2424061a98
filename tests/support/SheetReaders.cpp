/*
 * Reads written .xls and .xlsx workbooks, and CSV text, back into plain values that tests can
 * compare. Three readers return cell contents in workbook order: one calls libfreexl in-process,
 * one runs a Python script over xlrd, and one unzips the parts and parses their XML. A further
 * script reports layout (merges, widths, fills, number formats) instead of values. Rows and
 * columns are zero-based in the results, so maps from different readers share their keys. Errors
 * from freexl, from extracting an entry or from the Python scripts surface as std::runtime_error
 * with the failing step or file in the message.
 */
#include "support/SheetReaders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <stdexcept>

namespace finctb::test {

QString describe(const Cell& cell)
{
    // Indexed by Cell::Kind, so the order must follow the enumerators. A Number cell holding 2.5
    // is described as "number 2.5".
    static const char* kinds[] = {"text", "number", "date", "date-time", "formula"};
    return QStringLiteral("%1 %2").arg(QLatin1String(kinds[cell.kind]), cell.value.toString());
}

namespace {

// Closes the workbook when the scope ends, so a throw from checkFreexl halfway through a sheet
// does not leak the handle.
struct FreexlHandle
{
    const void* handle = nullptr;
    ~FreexlHandle()
    {
        // Still null when the open never produced a handle.
        if (handle)
            freexl_close(handle);
    }
};

// The text in what names the step that failed, since freexl's numeric code alone does not tell
// which call returned it.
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
        // The dimension and cell calls take no sheet index and work on the active sheet, so the
        // selection has to come before them.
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
                // A null cell gets no entry, so an absent key means an empty cell. The continue
                // goes on with the column loop, past the assignment after the switch.
                case FREEXL_CELL_NULL:
                    continue;
                // Integers are widened to double, so 3 stored as an integer compares equal to 3.0
                // stored as a floating-point number.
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
                // freexl hands dates over as ISO text rather than as serial numbers, so no epoch
                // arithmetic is needed here.
                case FREEXL_CELL_DATE:
                    cell = {Cell::Date,
                            QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate)};
                    break;
                // The text has a space between date and time, hence the explicit format.
                case FREEXL_CELL_DATETIME:
                    cell = {Cell::DateTime,
                            QDateTime::fromString(QString::fromUtf8(v.value.text_value),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
                    break;
                // Kinds that Cell has no counterpart for, a time of day among them, stop the read
                // instead of being dropped silently.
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

// With -p unzip writes only the entry's bytes to standard output. An entry that is not in the
// archive makes unzip exit with a non-zero code and so throws here; callers must check first for
// parts that may be absent.
QByteArray unzipEntry(const QString& path, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        throw std::runtime_error("unzip failed for " + entry.toStdString());
    return unzip.readAllStandardOutput();
}

// Turns a reference such as "AB12" into zero-based (row, column). The letters are a base-26 number
// with digits 1 to 26 and no zero: A gives 1, then B gives 1 * 26 + 2 = 28, so the column is 27;
// the rest, 12, becomes row 11. The letters must be capitals.
std::pair<int, int> cellRef(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, column - 1};
}

// A serial counts days, with the time of day as the fraction: 45000.5 is noon on 15 March 2023.
// Day 0 is 30 December 1899 because spreadsheets count a 29 February 1900 that never existed,
// which makes this epoch right from 1 March 1900 on. Rounding to the millisecond matters: a
// fraction such as 1/3 has no exact binary form, and truncating could yield 07:59:59.999.
QDateTime fromSerial(double serial)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(std::llround(serial * 86400000.0)));
}

} // namespace

// The script prints the workbook as lines and the loop below rebuilds the sheets from them, each
// cell line belonging to the last sheet line before it. json.dumps also escapes non-ASCII
// characters, so the output does not depend on the encoding Python picks for its standard output.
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
    // A missing xlrd module, an unreadable file and the script's own sys.exit all end in a
    // non-zero exit code, and what Python wrote to standard error goes into the exception.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("xlrd could not read " + path.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    std::vector<SheetContents> result;
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        // Qt's JSON parser takes only an array or an object as a document, so the bare string is
        // wrapped: "abc" is parsed as ["abc"] and element 0 taken.
        const auto unquote = [](const QByteArray& json) {
            return QJsonDocument::fromJson("[" + json + "]").array().at(0).toString();
        };
        // Cell lines begin with a row number, so the prefix cannot be mistaken for one.
        if (line.startsWith("S ")) {
            result.push_back({unquote(line.mid(2)), {}});
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        // Rejects a cell line that comes before any sheet line, for which result.back() would be
        // undefined, and a line too short to index.
        if (result.empty() || parts.size() < 4)
            throw std::runtime_error("unexpected xlrd line: " + line.toStdString());
        // The value is cut from the line, not taken from parts, because a text may contain spaces
        // itself. In 2 0 T "a b" the three leading parts have one character each, plus three
        // spaces, so the value starts at offset 6.
        const QByteArray value = line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3);
        Cell cell;
        if (parts[2] == "T") {
            cell = {Cell::Text, unquote(value)};
        } else if (parts[2] == "N") {
            cell = {Cell::Number, value.toDouble()};
        } else {
            // xlrd has one cell type for both dates and date-times, so the time of day decides:
            // 2024-03-01T00:00:00 becomes a Date, 2024-03-01T08:30:00 a DateTime.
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

// The file suffix picks the library, and the script brings both to one JSON form that the C++ half
// then reads without knowing the format. Merge bounds become zero-based and inclusive: A1:C1 is
// rows 1 to 1, columns 1 to 3 in openpyxl and the half-open (0, 1, 0, 3) in xlrd, and both give
// [0, 0, 0, 2].
std::vector<SheetLayout> readLayout(const QString& path)
{
    // In the .xls branch the filter range comes from the hidden name _FilterDatabase, whose upper
    // bounds are exclusive: rows 1 to 10 and columns 0 to 3 give "A2:C10". The function letters is
    // the reverse of cellRef, so 27 gives AB. xlrd fills in merges, column widths and cell formats
    // only when opened with formatting_info, and its widths are in 1/256 of a character. For
    // .xlsx, cells covered by a merge are skipped, leaving its top-left one, and a colour such as
    // FFA7F3BA loses its leading alpha pair.
    static const char script[] = R"(
import json, sys
path = sys.argv[1]
sheets = []
def letters(column):
    name = ''
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        name = chr(65 + rest) + name
    return name
if path.lower().endswith('.xlsx'):
    import openpyxl
    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        s = {'name': ws.title, 'merges': [], 'frozen': 0, 'filter': ws.auto_filter.ref or '',
             'widths': {}, 'cells': [],
             'landscape': ws.page_setup.orientation == 'landscape',
             'fitToWidth': int(ws.page_setup.fitToWidth or 1)
                           if ws.sheet_properties.pageSetUpPr is not None
                              and ws.sheet_properties.pageSetUpPr.fitToPage else 0}
        for m in ws.merged_cells.ranges:
            s['merges'].append([m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1])
        if ws.freeze_panes:
            s['frozen'] = openpyxl.utils.cell.coordinate_to_tuple(ws.freeze_panes)[0] - 1
        for dim in ws.column_dimensions.values():
            if dim.width and dim.min:
                for c in range(dim.min, dim.max + 1):
                    s['widths'][str(c - 1)] = dim.width
        for row in ws.iter_rows():
            for c in row:
                if type(c).__name__ == 'MergedCell':
                    continue
                fill = ''
                if c.fill is not None and c.fill.fill_type == 'solid':
                    fill = str(c.fill.fgColor.rgb)[-6:]
                s['cells'].append([c.row - 1, c.column - 1, c.number_format, bool(c.font.b), fill])
        sheets.append(s)
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for sh in book.sheets():
        s = {'name': sh.name, 'merges': [], 'frozen': 0, 'filter': '', 'widths': {}, 'cells': []}
        for rlo, rhi, clo, chi in sh.merged_cells:
            s['merges'].append([rlo, clo, rhi - 1, chi - 1])
        if sh.panes_are_frozen:
            s['frozen'] = sh.horz_split_pos
        for n in book.name_obj_list:
            if n.name == '_FilterDatabase' and n.scope == sh.number and n.result is not None:
                r = n.result.value[0].coords
                s['filter'] = '%s%d:%s%d' % (letters(r[4]), r[2] + 1, letters(r[5] - 1), r[3])
        for col, info in sh.colinfo_map.items():
            s['widths'][str(col)] = info.width / 256.0
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                if sh.cell_type(r, c) == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[sh.cell_xf_index(r, c)]
                fill = ''
                if xf.background.fill_pattern == 1:
                    rgb = book.colour_map.get(xf.background.pattern_colour_index)
                    if rgb:
                        fill = '%02X%02X%02X' % rgb
                # Excel reads the weight; xlrd's own bold flag is a bit BIFF8 leaves unused.
                font = book.font_list[xf.font_index]
                s['cells'].append([r, c, book.format_map[xf.format_key].format_str,
                                   font.weight >= 700, fill])
        sheets.append(s)
print(json.dumps(sheets))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("cannot read the layout of " + path.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    std::vector<SheetLayout> result;
    const QJsonArray sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& value : sheets) {
        const QJsonObject s = value.toObject();
        SheetLayout layout;
        layout.name = s.value(QLatin1String("name")).toString();
        for (const QJsonValue& m : s.value(QLatin1String("merges")).toArray()) {
            const QJsonArray a = m.toArray();
            // SheetLayout::Merge holds a single row, so a taller merge is refused instead of being
            // cut to its first row.
            if (a[0].toInt() != a[2].toInt())
                throw std::runtime_error("a merge over several rows");
            layout.merges.append({a[0].toInt(), a[1].toInt(), a[3].toInt()});
        }
        // Sorted by row, then by first column, so that tests can compare the list by position
        // whatever order the library reports the merges in.
        std::sort(layout.merges.begin(), layout.merges.end(),
                  [](const SheetLayout::Merge& a, const SheetLayout::Merge& b) {
                      return std::pair(a.row, a.firstColumn) < std::pair(b.row, b.firstColumn);
                  });
        layout.frozenRows = s.value(QLatin1String("frozen")).toInt();
        layout.autoFilter = s.value(QLatin1String("filter")).toString();
        // The .xls branch writes neither this key nor fitToWidth; a missing key converts to false
        // and 0, the same as the defaults.
        layout.landscape = s.value(QLatin1String("landscape")).toBool();
        layout.fitToWidth = s.value(QLatin1String("fitToWidth")).toInt();
        const QJsonObject widths = s.value(QLatin1String("widths")).toObject();
        // JSON object keys are strings, so the column number travels as text and is converted back
        // here.
        for (auto it = widths.begin(); it != widths.end(); ++it)
            layout.widths[it.key().toInt()] = it.value().toDouble();
        for (const QJsonValue& c : s.value(QLatin1String("cells")).toArray()) {
            const QJsonArray a = c.toArray();
            // The order must match the list the script appends: row, column, number format, bold,
            // fill.
            layout.looks[{a[0].toInt(), a[1].toInt()}] = {a[2].toString(), a[3].toBool(),
                                                          a[4].toString()};
        }
        result.push_back(std::move(layout));
    }
    return result;
}

// A single pass with one state, inside or outside quotes. A record is stored when its line ending
// is reached, so the text has to end with one for the last record to count; empty input gives no
// records. An empty line gives a record with one empty field.
QList<QStringList> parseCsv(const QByteArray& bytes, QChar separator)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one quote character, so "a""b" reads as a"b. This test
            // has to come before the one for a closing quote, which would otherwise end the field
            // at the first of the pair.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Separators and line breaks inside quotes are data and stay in the field.
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            record << field;
            // A carriage return ends a record only when a line feed follows; alone it is kept as
            // part of the field.
            field.clear();
        } else if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            // Steps over the line feed of a CRLF, which would otherwise end a second, empty
            // record.
            if (c == u'\r')
                ++i;
        } else {
            field += c;
        }
    }
    return records;
}

namespace {

// A control character in a text is written "_xHHHH_" (ST_Xstring), as a spreadsheet program
// reads it back.
QString unescaped(QString text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = escape.match(text, from)).hasMatch()) {
        const QChar c(char16_t(m.captured(1).toUShort(nullptr, 16)));
        text.replace(m.capturedStart(), m.capturedLength(), c);
        // The search resumes after the character just put in, so decoded output is not decoded
        // again. In "_x005F_x000A_" the first escape becomes an underscore, leaving "_x000A_";
        // searching from 1 finds no match, and the text stays literal. Searching from 0 would turn
        // it into a line feed.
        from = m.capturedStart() + 1;
    }
    return text;
}

} // namespace

// Sheet names, shared strings and styles are read before any sheet, because a cell holds only
// indexes into the last two. Sheets are paired with their parts by position: the first name in
// workbook.xml goes with sheet1.xml, the second with sheet2.xml.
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
        // A workbook without shared strings may lack this part, and unzipEntry would throw for it,
        // so the archive is listed first.
        QProcess list;
        list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
        list.waitForFinished(60000);
        if (list.readAllStandardOutput().contains("xl/sharedStrings.xml")) {
            QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
            while (!xml.atEnd()) {
                xml.readNext();
                // Each si element takes one slot even when it has no text, which keeps the indexes
                // in step. A rich text has several t runs, and they are joined into the same slot.
                if (xml.isStartElement() && xml.name() == u"si")
                    shared.append(QString());
                else if (xml.isStartElement() && xml.name() == u"t")
                    shared.last() += unescaped(xml.readElementText());
            }
        }
    }
    // Number format id to format code, from the numFmt elements. An id without such an element
    // yields an empty code further down, and its cell then reads as a number.
    std::map<int, QString> numberFormats;
    std::vector<int> cellFormats;
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/styles.xml")));
        // xf elements also occur under cellStyleXfs, but a cell's s attribute counts only those in
        // cellXfs. Collecting both would shift the indexes.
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
        // These four describe the cell element read last and apply to the value elements inside
        // it, so they are set anew at each c.
        std::pair<int, int> at;
        QString type;
        int style = 0;
        bool formula = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"c") {
                at = cellRef(xml.attributes().value(QLatin1String("r")));
                type = xml.attributes().value(QLatin1String("t")).toString();
                style = xml.attributes().value(QLatin1String("s")).toInt();
                formula = false;
            } else if (xml.name() == u"f") {
                // A formula, whatever its cached value says.
                formula = true;
                result[s].cells[at] = {Cell::Formula, xml.readElementText()};
            } else if (formula) {
                // The cached result follows the formula in the same cell; reading it would
                // overwrite the Formula entry.
                continue;
            } else if (xml.name() == u"v" || xml.name() == u"t") {
                // Numbers and shared strings come in v, inline strings in t. A cell with neither,
                // one that is only formatted, gets no entry.
                const QString text = xml.readElementText();
                Cell cell;
                if (type == u"s") {
                    cell = {Cell::Text, shared.value(text.toInt())};
                } else if (type == u"inlineStr" || type == u"str") {
                    cell = {Cell::Text, unescaped(text)};
                } else {
                    const double number = text.toDouble();
                    // Two steps from style to code: s="2" picks the third xf, its numFmtId picks
                    // the format code. A cell without an s attribute uses style 0, and an index
                    // beyond the list makes at() throw.
                    const QString code = numberFormats[cellFormats.at(size_t(style))];
                    // The date-time test comes first because its code contains a y as well:
                    // "dd/mm/yyyy hh:mm" gives a DateTime, "dd/mm/yyyy" a Date and "#,##0.00" a
                    // Number.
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
