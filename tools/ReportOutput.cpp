#include "ReportOutput.h"

#include "ReportOptions.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/sheet/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace finctb::tools {

namespace {

void refuseFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        throw UsageError(QStringLiteral("cannot write %1: it is a folder").arg(path));
}

// The permissions of the file being replaced, or what a new file gets under the umask.
mode_t modeFor(const QByteArray& path)
{
    struct stat existing = {};
    if (::stat(path.constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CsvOutput::CsvOutput(const QString& path) : path_(path)
{
    if (path == QLatin1String("-"))
        return;
    refuseFolder(path);
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly))
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(path, file_->errorString()));
}

void CsvOutput::commit(const QByteArray& text)
{
    if (!file_) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(text) != text.size() ||
            !out.flush())
            throw Error(QStringLiteral("cannot write to standard output"));
        return;
    }
    if (file_->write(text) != text.size() || !file_->commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path_, file_->errorString()));
}

XlsxOutput::XlsxOutput(const QString& path)
    : path_(path), temporary_(QFileInfo(path).absoluteDir().filePath(
                       QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())))
{
    refuseFolder(path);
    if (!temporary_.open())
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(path, temporary_.errorString()));
    temporary_.close();
}

void XlsxOutput::commit(const QString& sheetName, const QStringList& columns, db::Query& query)
{
    auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, temporary_.fileName());
    writer->addSheet(sheetName);
    for (int c = 0; c < columns.size(); ++c)
        writer->writeText(0, c, columns[c]);
    int row = 1;
    for (query.first(); !query.eof(); query.next(), ++row)
        for (int c = 0; c < query.fieldCount(); ++c)
            writer->writeValue(row, c, query.fieldAt(c).value());
    writer->close();

    const QByteArray from = QFile::encodeName(temporary_.fileName());
    const QByteArray to = QFile::encodeName(path_);
    if (::chmod(from.constData(), modeFor(to)) != 0 ||
        std::rename(from.constData(), to.constData()) != 0)
        throw Error(QStringLiteral("cannot write %1: %2")
                        .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
    temporary_.setAutoRemove(false);
}

} // namespace finctb::tools
