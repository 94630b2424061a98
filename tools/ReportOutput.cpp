#include "ReportOutput.h"

#include "ReportOptions.h"

#include "platform/db/Query.h"
#include "platform/sheet/SheetWriter.h"

#include <QFileInfo>

namespace finctb::tools {

namespace {

QString shownPath(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("standard output") : path;
}

} // namespace

core::ReplacingFile OutputFile::open(const QString& path)
{
    if (path != QLatin1String("-") && QFileInfo(path).isDir())
        throw UsageError(QStringLiteral("cannot write %1: it is a folder").arg(path));
    try {
        return core::ReplacingFile(path);
    } catch (const core::FileError& e) {
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(shownPath(path), e.reason()));
    }
}

OutputFile::OutputFile(const QString& path) : path_(path), file_(open(path))
{
}

void OutputFile::writing(const std::function<void(core::ReplacingFile&)>& write)
{
    try {
        write(file_);
    } catch (const core::FileError& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(shownPath(path_), e.reason()));
    } catch (const Error& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(shownPath(path_), e.message()));
    }
}

void CsvOutput::commit(const QByteArray& text)
{
    writing([&](core::ReplacingFile& file) {
        file.write(text);
        file.commit();
    });
}

void XlsxOutput::commit(const QString& sheetName, const QStringList& columns, db::Query& query)
{
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        writer->addSheet(sheetName);
        for (int c = 0; c < columns.size(); ++c)
            writer->writeText(0, c, columns[c]);
        int row = 1;
        for (query.first(); !query.eof(); query.next(), ++row)
            for (int c = 0; c < query.fieldCount(); ++c)
                writer->writeValue(row, c, query.fieldAt(c).value());
        writer->close();
    });
}

} // namespace finctb::tools
