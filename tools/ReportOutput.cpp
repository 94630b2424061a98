#include "ReportOutput.h"

#include "CauseColumns.h"
#include "ReportOptions.h"

#include "platform/db/Query.h"
#include "platform/sheet/SheetWriter.h"

#include <QList>
#include <sys/stat.h>
#include <utility>

namespace finctb::tools {

namespace {

// What a name ends in: the file itself when it exists, else its folder and the name in it.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name; // empty when the file exists
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const QByteArray& path)
{
    const QByteArray target = core::ReplacingFile::finalTarget(path);
    struct stat node;
    if (::stat(target.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, {}};
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : target.left(slash);
    if (::stat(folder.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, target.mid(slash + 1)};
    return {0, 0, target}; // the folder is missing: opening it fails later anyway
}

QString optionOf(const ReportOptions& options, const QByteArray* path)
{
    if (path == &options.csvPath)
        return QStringLiteral("--csv");
    if (path == &options.xlsxPath)
        return QStringLiteral("--xlsx");
    return QStringLiteral("--pdf");
}

QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

void checkDistinctOutputs(const ReportOptions& options)
{
    QList<std::pair<const QByteArray*, Identity>> seen;
    for (const QByteArray* path : {&options.csvPath, &options.xlsxPath, &options.pdfPath}) {
        if (path->isEmpty())
            continue;
        Identity identity;
        try {
            identity = *path == "-" ? Identity{0, 0, "-"} : identityOf(*path);
        } catch (const core::FileError& e) {
            throw UsageError(
                QStringLiteral("cannot write %1: %2").arg(displayName(*path), e.reason()));
        }
        for (const auto& [other, otherIdentity] : std::as_const(seen))
            if (otherIdentity == identity)
                throw UsageError(QStringLiteral("%1 and %2 name the same file (%3)")
                                     .arg(optionOf(options, other), optionOf(options, path),
                                          displayName(*path)));
        seen.append({path, identity});
    }
}

core::ReplacingFile OutputFile::open(const QByteArray& path)
{
    struct stat node;
    if (path != "-" && ::stat(path.constData(), &node) == 0 && S_ISDIR(node.st_mode))
        throw UsageError(QStringLiteral("cannot write %1: it is a folder").arg(displayName(path)));
    try {
        return core::ReplacingFile(core::ReplacingFile::NativeName{path});
    } catch (const core::FileError& e) {
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(displayName(path), e.reason()));
    }
}

OutputFile::OutputFile(const QByteArray& nativePath) : path_(nativePath), file_(open(nativePath))
{
    file_.deferPublishing();
}

void OutputFile::writing(const std::function<void(core::ReplacingFile&)>& write)
{
    try {
        write(file_);
    } catch (const core::FileError& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(displayName(path_), e.reason()));
    } catch (const Error& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(displayName(path_), e.message()));
    }
}

void OutputFile::publish()
{
    writing([](core::ReplacingFile& file) { file.publish(); });
}

void CsvOutput::write(const QByteArray& text)
{
    writing([&](core::ReplacingFile& file) {
        file.write(text);
        file.commit();
    });
}

QStringList XlsxOutput::write(const QString& sheetName, const QStringList& columns,
                              db::Query& query, const std::function<void()>& checkpoint,
                              const ExtraColumns* extra)
{
    QStringList warnings;
    const QStringList allColumns = extra ? columns + extra->names : columns;
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        writer->addSheet(sheetName);
        for (int c = 0; c < allColumns.size(); ++c)
            writer->writeText(0, c, allColumns[c]);
        int row = 1;
        for (query.first(); !query.eof(); query.next()) {
            QList<QStringList> extraRows = extra ? extra->rowsOf(query) : QList<QStringList>{};
            if (extraRows.isEmpty())
                extraRows << QStringList{};
            for (const QStringList& cells : std::as_const(extraRows)) {
                if (row % 256 == 0)
                    checkpoint();
                for (int c = 0; c < query.fieldCount(); ++c)
                    writer->writeValue(row, c, query.fieldAt(c).value());
                for (int e = 0; e < cells.size(); ++e) {
                    if (cells[e].isEmpty())
                        continue;
                    if (extra->numeric.contains(e))
                        writer->writeNumber(row, query.fieldCount() + e, cells[e].toDouble());
                    else
                        writer->writeText(row, query.fieldCount() + e, cells[e]);
                }
                ++row;
            }
        }
        checkpoint();
        writer->close();
        for (const sheet::SheetWriter::CutCell& cell : writer->cutCells())
            warnings << QStringLiteral("%1: row %2, column %3 (%4): a text of %5 characters was "
                                       "cut to the %6 a cell holds")
                            .arg(displayName(path()))
                            .arg(cell.row + 1)
                            .arg(columnLetters(cell.column), allColumns.value(cell.column))
                            .arg(cell.length)
                            .arg(sheet::SheetWriter::kMaxCellText);
    });
    return warnings;
}

} // namespace finctb::tools
