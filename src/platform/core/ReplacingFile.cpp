#include "platform/core/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace finctb::core {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileError::FileError(const QString& path, const QString& reason)
    : Error(ReplacingFile::failure(path, reason)), path_(path), reason_(reason)
{
}

QString ReplacingFile::failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

ReplacingFile::ReplacingFile(const QString& target)
{
    if (target == QLatin1String("-")) {
        target_ = target;
        fd_ = STDOUT_FILENO;
        ownsDescriptor_ = false;
        return;
    }
    const QFileInfo info(target);
    // Replacing a link replaces the file it points to, not the link.
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : QString();
    target_ = resolved.isEmpty() ? info.absoluteFilePath() : resolved;
    const QByteArray encoded = QFile::encodeName(target_);

    struct stat existing;
    if (::stat(encoded.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            fd_ = ::open(encoded.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0)
                fail(errno);
            return;
        }
        // A file nobody may write is not replaced, not even by a user the system would let.
        if (::access(encoded.constData(), W_OK) != 0)
            fail(errno);
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            fail(EACCES);
    }

    const QFileInfo targetInfo(target_);
    const QDir folder(targetInfo.absolutePath());
    // Created with 0666 so that the process's umask gives a new file its usual permissions.
    for (int attempt = 0;; ++attempt) {
        const QString candidate = folder.filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(targetInfo.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd_ = ::open(QFile::encodeName(candidate).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = candidate;
            return;
        }
        if (errno != EEXIST || attempt == 100)
            fail(errno);
    }
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        discard();
}

void ReplacingFile::discard()
{
    if (fd_ >= 0 && ownsDescriptor_)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

void ReplacingFile::fail(int error)
{
    discard();
    committed_ = true; // nothing left to clean up
    throw FileError(target_, systemReason(error));
}

void ReplacingFile::write(const char* data, qint64 size)
{
    if (fd_ < 0)
        throw FileError(target_, QStringLiteral("o arquivo já foi fechado"));
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (written == 0)
            fail(ENOSPC);
        data += written;
        size -= written;
    }
}

void ReplacingFile::writeFileContents(const QString& path)
{
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        fail(errno);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(source);
            fail(error);
        }
        if (got == 0)
            break;
        try {
            write(buffer, got);
        } catch (...) {
            ::close(source);
            throw;
        }
    }
    ::close(source);
}

void ReplacingFile::commit()
{
    if (fd_ < 0)
        throw FileError(target_, QStringLiteral("o arquivo já foi fechado"));
    if (!replaces()) {
        if (ownsDescriptor_) {
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0)
                fail(errno);
        }
        committed_ = true;
        return;
    }
    const QByteArray target = QFile::encodeName(target_);
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(fd_, existing.st_mode & 07777) != 0)
        fail(errno);
    // fsync reports what a delayed write could not put on disk (a full disk, most often).
    if (::fsync(fd_) != 0)
        fail(errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(QFile::encodeName(temporary_).constData(), target.constData()) != 0)
        fail(errno);
    temporary_.clear();
    committed_ = true;
}

} // namespace finctb::core
