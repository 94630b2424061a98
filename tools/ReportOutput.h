#pragma once

#include "platform/core/ReplacingFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace finctb::db {
class Query;
}

namespace finctb::tools {

// Every output is opened before the query runs, so that a path that cannot be written is
// refused before any work (UsageError), and each file takes its name only when it is
// complete: a failed run leaves an earlier file of that name as it was. Devices, named pipes
// and "-" (standard output) are written straight into.
class OutputFile
{
public:
    explicit OutputFile(const QString& path);
    core::ReplacingFile& file() { return file_; }
    // Runs write on the file; a failure reads "cannot write PATH: reason" (Error).
    void writing(const std::function<void(core::ReplacingFile&)>& write);

private:
    static core::ReplacingFile open(const QString& path);
    QString path_;
    core::ReplacingFile file_;
};

// CSV text for a file or, with "-", for standard output.
class CsvOutput : public OutputFile
{
public:
    using OutputFile::OutputFile;
    // Writes the text and puts the file in place; throws Error.
    void commit(const QByteArray& text);
};

// An .xlsx workbook.
class XlsxOutput : public OutputFile
{
public:
    using OutputFile::OutputFile;
    // One sheet: a header row with the column names, then every row of the open query from
    // the first, numbers as numbers and dates as dates. Throws Error.
    void commit(const QString& sheetName, const QStringList& columns, db::Query& query);
};

} // namespace finctb::tools
