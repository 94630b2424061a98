/*
 * The half of a workbook writer that both formats share: the public calls check their arguments
 * and the state of the workbook, then pass the work to a hook of the concrete writer. A sheet must
 * be added before cells, widths, filters or frozen rows, and after close() the writing calls
 * throw. Rows may not go backwards within a sheet, which lastRow_ tracks across the cell writes.
 * Styles are registered once and referred to by number. The finished bytes go out through
 * writeOutput(), which commits them once they are complete.
 */
#include "platform/sheet/SheetWriter.h"

#include "platform/core/ReplacingFile.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"

#include <QLocale>
#include <algorithm>
#include <optional>

namespace finctb::sheet {

namespace {

// Counts in the messages read as a Brazilian user writes them (65.536).
QString number(int value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value);
}

} // namespace

// A given output stays owned by the caller and is kept as a plain pointer, so it must outlive the
// last writeOutput().
SheetWriter::SheetWriter(const QString& path, core::ReplacingFile* output)
    : path_(path), output_(output)
{
}

SheetWriter::~SheetWriter() = default;

std::unique_ptr<SheetWriter> SheetWriter::create(SheetFormat format, const QString& path)
{
    if (format == SheetFormat::Xls)
        return std::make_unique<XlsWriter>(path);
    return std::make_unique<XlsxWriter>(path, XlsxWriter::Options{.constantMemory = true});
}

std::unique_ptr<SheetWriter> SheetWriter::create(SheetFormat format, core::ReplacingFile& output)
{
    if (format == SheetFormat::Xls)
        return std::make_unique<XlsWriter>(output);
    return std::make_unique<XlsxWriter>(output, XlsxWriter::Options{.constantMemory = true});
}

void SheetWriter::writeOutput(const std::function<void(core::ReplacingFile&)>& fill)
{
    // Opened just when no output was given, and it lives to the end of this call. If fill throws,
    // commit() is not reached.
    std::optional<core::ReplacingFile> own;
    core::ReplacingFile* output = output_;
    if (!output)
        output = &own.emplace(path_);
    fill(*output);
    output->commit();
}

void SheetWriter::addSheet(const QString& name)
{
    if (closed_)
        throw SheetError(QStringLiteral("A planilha já foi fechada."));
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    const bool badChar =
        std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    if (name.isEmpty() || name.size() > 31 || badChar || name.startsWith(u'\'') ||
        name.endsWith(u'\''))
        throw SheetError(QStringLiteral("Nome de aba inválido \"%1\": de 1 a 31 caracteres, "
                                        "nenhum de []:*?/\\ e sem apóstrofo no início ou no "
                                        "fim.")
                             .arg(name));
    // Names that differ only in case count as the same, so "Dados" and "DADOS" clash.
    for (const QString& existing : std::as_const(sheetNames_))
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("Nome de aba repetido \"%1\".").arg(name));
    // The name is recorded after the hook has succeeded, so a sheet that failed to be added does
    // not count. The row order then starts over for the new sheet.
    doAddSheet(name);
    sheetNames_.append(name);
    ++sheetCount_;
    lastRow_ = 0;
}

// Runs before each cell write. Besides checking, it moves lastRow_ forward, even for a cell that
// ends up empty: after row 5, row 5 is still accepted and row 4 is refused. Messages count rows
// and columns from 1, the arguments from 0.
void SheetWriter::checkCell(int row, int column)
{
    if (closed_)
        throw SheetError(QStringLiteral("A planilha já foi fechada."));
    if (sheetCount_ == 0)
        throw SheetError(QStringLiteral("Nenhuma aba foi criada antes de gravar uma célula."));
    if (row < 0 || row >= maxRows())
        throw SheetError(QStringLiteral("A linha %1 passa das %2 linhas que uma aba deste "
                                        "formato comporta.")
                             .arg(number(row + 1), number(maxRows())));
    if (column < 0 || column >= maxColumns())
        throw SheetError(QStringLiteral("A coluna %1 passa das %2 colunas que uma aba deste "
                                        "formato comporta.")
                             .arg(number(column + 1), number(maxColumns())));
    if (row < lastRow_)
        throw SheetError(QStringLiteral("A linha %1 foi gravada depois da linha %2: as linhas "
                                        "devem ser gravadas em ordem.")
                             .arg(number(row + 1), number(lastRow_ + 1)));
    lastRow_ = row;
}

// styles_ starts with one default entry, so style 0 always passes.
void SheetWriter::checkStyle(int style) const
{
    if (style < 0 || style >= styles_.size())
        throw SheetError(QStringLiteral("O estilo %1 não foi incluído nesta planilha.").arg(style));
}

void SheetWriter::checkSheet() const
{
    if (closed_)
        throw SheetError(QStringLiteral("A planilha já foi fechada."));
    if (sheetCount_ == 0)
        throw SheetError(QStringLiteral("Nenhuma aba foi criada antes de formatá-la."));
}

int SheetWriter::addStyle(const CellStyle& style)
{
    if (closed_)
        throw SheetError(QStringLiteral("A planilha já foi fechada."));
    // Equal looks share one number, found by a linear search. The default look gives back 0, and
    // the first other look gets 1.
    const qsizetype known = styles_.indexOf(style);
    if (known >= 0)
        return int(known);
    const int id = int(styles_.size());
    // The hook runs before the append, so within it styleOf(id) is not valid yet, and a throw
    // leaves the number free for the next style.
    doAddStyle(id, style);
    styles_.append(style);
    return id;
}

void SheetWriter::writeText(int row, int column, const QString& text, int style)
{
    checkCell(row, column);
    checkStyle(style);
    if (text.isEmpty()) {
        if (style != 0)
            doWriteBlank(row, column, style);
        return;
    }
    if (text.size() <= kMaxCellText) {
        doWriteText(row, column, text, style);
        return;
    }
    // One overlong text (a note pasted into a name) must not cost the whole workbook.
    qsizetype keep = kMaxCellText;
    // If the last unit kept is the first half of a surrogate pair, it goes too, and 32766 units
    // remain instead of 32767.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    cutCells_.append({row, column, text.size()});
    doWriteText(row, column, text.left(keep), style);
}

void SheetWriter::writeNumber(int row, int column, double value, int style)
{
    checkCell(row, column);
    checkStyle(style);
    doWriteNumber(row, column, value, style);
}

void SheetWriter::writeInteger(int row, int column, qint64 value, int style)
{
    checkCell(row, column);
    checkStyle(style);
    doWriteInteger(row, column, value, style);
}

void SheetWriter::writeDate(int row, int column, const QDate& date, int style)
{
    checkCell(row, column);
    checkStyle(style);
    // Midnight gives a whole serial number; an invalid date is written as 0.
    doWriteSerial(row, column, serialOf(date, QTime(0, 0)), false, style);
}

void SheetWriter::writeDateTime(int row, int column, const QDateTime& time, int style)
{
    checkCell(row, column);
    checkStyle(style);
    doWriteSerial(row, column, time.isValid() ? serialOf(time.date(), time.time()) : 0, true,
                  style);
}

void SheetWriter::writeBlank(int row, int column, int style)
{
    checkCell(row, column);
    checkStyle(style);
    if (style != 0)
        doWriteBlank(row, column, style);
}

void SheetWriter::writeValue(int row, int column, const QVariant& value, int style)
{
    // Nulls are taken out first, as the conversions below would turn them into 0 or an empty text.
    // The branches call the public writers, which do the checks.
    if (!value.isValid() || value.isNull()) {
        writeBlank(row, column, style);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        writeNumber(row, column, value.toDouble(), style);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        writeInteger(row, column, value.toLongLong(), style);
        break;
    case QMetaType::Bool:
        writeInteger(row, column, value.toBool() ? 1 : 0, style);
        break;
    case QMetaType::QDate:
        writeDate(row, column, value.toDate(), style);
        break;
    case QMetaType::QDateTime:
        writeDateTime(row, column, value.toDateTime(), style);
        break;
    default:
        writeText(row, column, value.toString(), style);
        break;
    }
}

void SheetWriter::mergeCells(int row, int firstColumn, int lastColumn, const QString& text,
                             int style)
{
    if (lastColumn < firstColumn)
        throw SheetError(QStringLiteral("Células mescladas da coluna %1 à coluna %2: a última "
                                        "vem antes da primeira.")
                             .arg(number(firstColumn + 1), number(lastColumn + 1)));
    // Both ends are checked; the second call has the same row, which the order rule allows.
    checkCell(row, firstColumn);
    checkCell(row, lastColumn);
    checkStyle(style);
    // A single column needs no merge and becomes a plain text cell. writeText() repeats the
    // checks, which pass again for the same row.
    if (lastColumn == firstColumn) {
        writeText(row, firstColumn, text, style);
        return;
    }
    doMergeCells(row, firstColumn, lastColumn, text.left(kMaxCellText), style);
}

void SheetWriter::setColumnWidth(int column, double characters)
{
    checkSheet();
    if (column < 0 || column >= maxColumns())
        throw SheetError(QStringLiteral("A coluna %1 passa das %2 colunas que uma aba deste "
                                        "formato comporta.")
                             .arg(number(column + 1), number(maxColumns())));
    // A width outside 0 to 255 is brought to the nearer limit rather than refused.
    doSetColumnWidth(column, std::clamp(characters, 0.0, 255.0));
}

void SheetWriter::setLandscapeFitToWidth()
{
    checkSheet();
    doSetLandscapeFitToWidth();
}

void SheetWriter::freezeRows(int rows)
{
    checkSheet();
    if (rows < 0 || rows >= maxRows())
        throw SheetError(QStringLiteral("Não é possível congelar %1 linhas.").arg(number(rows)));
    doFreezeRows(rows);
}

void SheetWriter::setAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn)
{
    checkSheet();
    // lastRow may equal headerRow, so a table without data rows can still have its filter.
    if (headerRow < 0 || lastRow < headerRow || firstColumn < 0 || lastColumn < firstColumn ||
        lastRow >= maxRows() || lastColumn >= maxColumns())
        throw SheetError(
            QStringLiteral("O filtro automático precisa de um intervalo dentro da aba."));
    doSetAutoFilter(headerRow, firstColumn, lastRow, lastColumn);
}

void SheetWriter::close()
{
    if (closed_)
        return;
    // Set before the hook, so a doClose() that threw is not run again: a second close() returns
    // quietly.
    closed_ = true;
    doClose();
}

double SheetWriter::serialOf(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return 0;
    // 2024-01-01 at 12:00 is 45292 days after this date plus 43200000 / 86400000 of a day, so
    // 45292.5. Date and time of day come in separately, so no time zone enters.
    static const QDate epoch(1899, 12, 30);
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0;
    return double(epoch.daysTo(date)) + fraction;
}

} // namespace finctb::sheet
