/*
 * Exports a query's rows to a spreadsheet, or a report to a PDF, and hands the outcome back as a
 * result instead of showing messages. Both exports take the same path: ask about overwriting,
 * produce the file, turn write errors into a FileError result, and finally offer to open the file.
 * The questions and the opening are callbacks in the settings, so the window decides how they
 * look. Query cells are written either by field type or by how their text reads.
 */
#include "dbutil/ReportExport.h"

#include "platform/core/ReplacingFile.h"
#include "platform/db/Query.h"
#include "platform/report/Devices.h"
#include "platform/report/ReportSource.h"
#include "platform/sheet/SheetError.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace finctb::dbutil {

namespace {

// One cell by the field's type; nulls of numbers and dates as 0.
void writeByType(sheet::SheetWriter& writer, int row, int column, const db::Field& field)
{
    switch (field.type()) {
    case db::FieldType::Float:
        writer.writeNumber(row, column, field.asFloat());
        break;
    case db::FieldType::Integer:
        writer.writeInteger(row, column, field.asInteger());
        break;
    case db::FieldType::Date:
        writer.writeDate(row, column, field.asDate());
        break;
    case db::FieldType::DateTime:
        writer.writeDateTime(row, column, field.asDateTime());
        break;
    case db::FieldType::Blob:
        // A blob's content is not exported; the marker only tells a filled one from a null.
        writer.writeText(row, column, field.isNull() ? QString() : QStringLiteral("(BLOB)"));
        break;
    case db::FieldType::Text:
    case db::FieldType::Boolean:
        writer.writeText(row, column, field.asString());
        break;
    }
}

const QLocale& userLocale()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        // Without group separators, 1234.5 becomes "1234,5" and reads back as the same number,
        // while a text such as "1.234" is refused as a number and stays text.
        l.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// A field's value as the user reads it: numbers with the user's decimal comma, dates as
// "dd/mm/yyyy" with the time when there is one.
QString userText(const db::Field& field)
{
    if (field.isNull())
        return {};
    switch (field.type()) {
    case db::FieldType::Float:
        // Fifteen significant digits hide binary rounding: 0.30000000000000004 becomes "0,3", and
        // that is the value writeByText then stores.
        return userLocale().toString(field.asFloat(), 'g', 15);
    case db::FieldType::Date:
        return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime: {
        const QDateTime t = field.asDateTime();
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                       : t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case db::FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return field.asString();
    }
}

// A cell by what the value's text reads as: a number, else a date, else a text.
void writeByText(sheet::SheetWriter& writer, int row, int column, const db::Field& field)
{
    const QString text = userText(field);
    bool number = false;
    // The text decides, not the field type, so a text field holding "0012" becomes the number 12.
    // A null gives an empty text, which fails here and as a date, and ends as an empty text cell.
    const double value = userLocale().toDouble(text.trimmed(), &number);
    if (number) {
        writer.writeNumber(row, column, value);
        return;
    }
    // Each format must match the whole text, so a date with a time fails the first one and is
    // caught by a later one.
    for (const char* format : {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (t.isValid()) {
            writer.writeDateTime(row, column, t);
            return;
        }
    }
    writer.writeText(row, column, text);
}

void writeRows(db::Query& rows, sheet::SheetWriter& writer, const ExportSettings& settings)
{
    const int fields = rows.fieldCount();
    // The count is clamped to the fields there are: with 10 fields, 3 writes the first three,
    // while 0 or 12 writes all ten.
    const int columns =
        settings.columnCount <= 0 || settings.columnCount > fields ? fields : settings.columnCount;
    const auto writeCell = settings.cells == CellTyping::FieldType ? &writeByType : &writeByText;
    writer.addSheet(settings.sheetName);
    rows.first();
    if (!settings.captionsOnlyWithRows || !rows.eof())
        for (int c = 0; c < columns; ++c)
            writer.writeText(0, c, rows.fieldAt(c).displayLabel());
    // Data starts at row 1 whether or not captions were written; they are skipped only when there
    // is no row to follow them.
    for (int r = 1; !rows.eof(); rows.next(), ++r)
        for (int c = 0; c < columns; ++c)
            writeCell(writer, r, c, rows.fieldAt(c));
    // The cell calls name no sheet, so this one is added after the last cell.
    if (settings.emptySecondSheet)
        writer.addSheet(QStringLiteral("Sheet2"));
}

bool mayWrite(const ExportSettings& settings)
{
    // The question is asked only when a callback is set and the path is an existing file;
    // otherwise writing goes ahead.
    return !settings.mayOverwrite || !QFileInfo(settings.path).isFile() || settings.mayOverwrite();
}

ExportResult fileError(const QString& file, const QString& reason)
{
    return {ExportStatus::FileError, file, reason};
}

// A complete file: opened when the settings ask for it.
ExportResult written(const ExportSettings& settings)
{
    // Opening comes after the file is complete, so a failure to open gives NoProgram and leaves
    // the file in place.
    if (settings.openWhenDone && settings.openWhenDone())
        return openExported(settings.path, settings.opener);
    return {ExportStatus::Success, settings.path, {}};
}

} // namespace

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ExportResult::failureText() const
{
    return core::ReplacingFile::failure(file, reason);
}

sheet::SheetFormat sheetFormatOf(const QString& path)
{
    // Only the part after the last dot counts: "saldo.2025.XLS" gives Xls, and a name without
    // extension gives Xlsx. exportRows does not call this; it uses settings.format as given.
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
               ? sheet::SheetFormat::Xls
               : sheet::SheetFormat::Xlsx;
}

ExportResult exportRows(db::Query& rows, const ExportSettings& settings)
{
    // Asked before the query is touched, so a cancel leaves its position unchanged.
    if (!mayWrite(settings))
        return {ExportStatus::Cancelled, settings.path, {}};
    try {
        auto writer = sheet::SheetWriter::create(settings.format, settings.path);
        writeRows(rows, *writer, settings);
        writer->close();
    } catch (const core::FileError& e) {
        return fileError(e.path(), e.reason());
    } catch (const sheet::SheetError& e) {
        // A limit of the format (rows, columns): no workbook is left behind.
        return fileError(settings.path, e.message());
    }
    return written(settings);
}

ExportResult exportReport(const report::ReportSource& report, const ExportSettings& settings)
{
    if (!mayWrite(settings))
        return {ExportStatus::Cancelled, settings.path, {}};
    // Kept outside the try so that an error while generating reaches the caller, whereas a
    // ReportError from writing the PDF becomes a FileError result.
    const report::Document document = report.generate();
    try {
        report::writePdf(document, settings.path, QFileInfo(settings.path).completeBaseName());
    } catch (const core::FileError& e) {
        return fileError(e.path(), e.reason());
    } catch (const report::ReportError& e) {
        return fileError(settings.path, e.message());
    }
    return written(settings);
}

ExportResult openExported(const QString& path, const FileOpener& opener)
{
    // An empty opener falls back to the desktop's program.
    const bool opened = opener ? opener(path) : openWithDesktop(path);
    return {opened ? ExportStatus::Success : ExportStatus::NoProgram, path, {}};
}

} // namespace finctb::dbutil
