#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

namespace finctb::db {
class Query;
}

namespace finctb::tools {

// Both outputs are opened before the query runs, so that a path that cannot be written is
// refused before any work (UsageError), and each file takes its name only when it is
// complete: a failed run leaves an earlier file of that name as it was.

// CSV text for a file or, with "-", for standard output.
class CsvOutput
{
public:
    explicit CsvOutput(const QString& path);
    // Writes the text and puts the file in place; throws Error.
    void commit(const QByteArray& text);

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_; // null for standard output
};

// An .xlsx workbook written under a temporary name beside its target, then renamed over it.
class XlsxOutput
{
public:
    explicit XlsxOutput(const QString& path);
    // One sheet: a header row with the column names, then every row of the open query from
    // the first, numbers as numbers and dates as dates. Throws Error.
    void commit(const QString& sheetName, const QStringList& columns, db::Query& query);

private:
    QString path_;
    QTemporaryFile temporary_;
};

} // namespace finctb::tools
