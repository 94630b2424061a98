#pragma once

#include "platform/core/ReplacingFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

namespace finctb::balance {
class ComparisonResult;
}
namespace finctb::db {
class Connection;
}
namespace finctb::report {
class Dataset;
}

namespace finctb::tools {

struct ExtraColumns;
class ReadableTable;
struct ReportOptions;

// Refuses (UsageError) two outputs that end in the same file once symbolic links are
// followed (hard links and links to folders included), or both on standard output.
void checkDistinctOutputs(const ReportOptions& options);

// Every output is opened before the query runs, so that a path that cannot be written is
// refused before any work (UsageError), and each file takes its name only when it is
// complete: a failed run leaves an earlier file of that name as it was. Devices, named pipes
// and "-" (standard output) are written straight into. Outputs are written in full first and
// put in place together by publish(), so that a run stopped on the way changes none of them.
//
// A named pipe or a device is opened and written with `waiter` for the waits (a pipe without
// a reader, a full pipe): the run stays stoppable by its signals and bounded by --timeout.
class OutputFile
{
public:
    explicit OutputFile(const QByteArray& nativePath, core::ReplacingFile::Waiter waiter = {});
    core::ReplacingFile& file() { return file_; }
    const QByteArray& path() const { return path_; }
    // Runs write on the file; a failure reads "cannot write PATH: reason" (Error).
    void writing(const std::function<void(core::ReplacingFile&)>& write);
    // Puts the finished file in place of the old one.
    void publish();

private:
    static core::ReplacingFile open(const QByteArray& path, core::ReplacingFile::Waiter waiter);
    QByteArray path_;
    core::ReplacingFile file_;
};

// CSV text for a file or, with "-", for standard output.
class CsvOutput : public OutputFile
{
public:
    using OutputFile::OutputFile;
    // Writes the text to the end; throws Error.
    void write(const QByteArray& text);
};

// An .xlsx workbook.
class XlsxOutput : public OutputFile
{
public:
    using OutputFile::OutputFile;
    // One sheet: a header row with the column names, then every row of the result from the
    // first, numbers as numbers and dates as dates; checkpoint runs between rows. Throws
    // Error. Returns one warning per text cut to what a cell holds, naming its row and column.
    // With `extra`, its columns follow the result's and a row may become several.
    QStringList write(const QString& sheetName, const QStringList& columns, report::Dataset& rows,
                      const std::function<void()>& checkpoint, const ExtraColumns* extra = nullptr);

    // A name and a value (text, number or date) of the "Parâmetros" sheet.
    using Parameter = std::pair<QString, QVariant>;
    // The comparison as the consultation's export shows it: `titleLines` (its search) above
    // the band and column captions, amounts as "#,##0.00", a row per kind's subtotal and one
    // totals row (the row count and the exact sums), the captions frozen and filterable,
    // printed landscape one page wide; then the sheet "Parâmetros" with what produced it.
    // Throws Error; returns the warnings of write().
    QStringList writeComparison(const balance::ComparisonResult& result,
                                const QStringList& titleLines, const QList<Parameter>& parameters,
                                const std::function<void()>& checkpoint);
    // A readable table the same way (the comparison with its causes, a detail): its sheet,
    // with `titleLines` above it and the table's sums under it, then "Parâmetros".
    QStringList writeTable(const QString& sheetName, const ReadableTable& table,
                           const QStringList& titleLines, const QList<Parameter>& parameters,
                           const std::function<void()>& checkpoint);
};

// What produced a comparison, for its "Parâmetros" sheet: company, branches, period, base
// date and every option, as the report's header echoes them, the rows and what the listing
// left out although it differs.
QList<XlsxOutput::Parameter> comparisonParameters(db::Connection& connection,
                                                  const ReportOptions& options,
                                                  const balance::ComparisonResult& result);
// The same for the detail of one code: which code and kind, the search, the documents.
QList<XlsxOutput::Parameter> detailParameters(db::Connection& connection,
                                              const ReportOptions& options, int rows);

} // namespace finctb::tools
