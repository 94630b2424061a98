#pragma once

#include "platform/sheet/SheetWriter.h"

#include <QString>
#include <functional>

namespace finctb::db {
class Query;
}
namespace finctb::report {
class ReportSource;
}

namespace finctb::dbutil {

// Opens a saved file in the desktop's program for it; false when none could.
using FileOpener = std::function<bool(const QString& path)>;
// The desktop's default application for the file's type.
bool openWithDesktop(const QString& path);

enum class ExportStatus
{
    Success,
    Cancelled, // the user kept the existing file; nothing was written
    FileError, // nothing was written: the file is as it was
    NoProgram, // the file is complete, but no program could open it
};

// What an export came to; a window shows the message that fits it.
struct ExportResult
{
    ExportStatus status = ExportStatus::Success;
    QString file;
    QString reason; // why the file could not be written

    // "Não foi possível gravar o arquivo "…": reason" (a file error).
    QString failureText() const;
};

// How a row's values become cells.
enum class CellTyping
{
    // Floats as numbers, 32-bit integers as integers, dates as dates, anything else as its
    // text; a null number or date as 0.
    FieldType,
    // By what the value reads as in the user's locale: a number, else a date, else a text.
    ValueText,
};

struct ExportSettings
{
    QString path;
    sheet::SheetFormat format = sheet::SheetFormat::Xlsx; // rows only: a report is a PDF
    CellTyping cells = CellTyping::FieldType;
    int columnCount = 0; // the leading fields written; 0 (or more than there are): all
    QString sheetName = QStringLiteral("Plan1");
    bool emptySecondSheet = false;
    // The caption row comes with the first row, so an empty query leaves the sheet empty.
    bool captionsOnlyWithRows = false;
    // Asked when path names an existing file; false cancels. Unset: the file is replaced.
    std::function<bool()> mayOverwrite;
    // Asked once the file is complete; true opens it with opener (the desktop's when unset).
    std::function<bool()> openWhenDone;
    FileOpener opener;
};

// Xls for a ".xls" name (any case), else Xlsx.
sheet::SheetFormat sheetFormatOf(const QString& path);

// Every row of the query from its first, under a row of the fields' captions; the query is
// left after its last row. Errors of the query go on to the caller.
ExportResult exportRows(db::Query& rows, const ExportSettings& settings);
// The report's pages as a PDF file, titled with the file's base name. Errors generating
// the report go on to the caller; the report is not generated when the user cancels.
ExportResult exportReport(const report::ReportSource& report, const ExportSettings& settings);
// Opens a saved file with opener (the desktop's when unset).
ExportResult openExported(const QString& path, const FileOpener& opener = {});

} // namespace finctb::dbutil
