#include "platform/core/ReplacingFile.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace finctb::core {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope; close() reports the final error.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace

QString ReplacingFile::failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

ReplacingFile::ReplacingFile(const QString& target)
{
    const QFileInfo info(target);
    // Replacing a link replaces the file it points to, not the link.
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : QString();
    target_ = resolved.isEmpty() ? info.absoluteFilePath() : resolved;
    const QFileInfo targetInfo(target_);
    const QString folder = targetInfo.absolutePath();
    // Created with 0666 so that the process's umask gives a new file its usual permissions.
    for (int attempt = 0;; ++attempt) {
        const QString candidate =
            QDir(folder).filePath(QStringLiteral(".%1.%2.tmp")
                                      .arg(targetInfo.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16,
                                           QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Descriptor created(fd);
            temporary_ = candidate;
            if (!created.close())
                throw Error(failure(target_, systemReason(errno)));
            return;
        }
        if (errno != EEXIST || attempt == 100)
            throw Error(failure(target_, systemReason(errno)));
    }
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_ && !temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
}

void ReplacingFile::commit()
{
    const QByteArray temporary = QFile::encodeName(temporary_);
    const QByteArray target = QFile::encodeName(target_);
    Descriptor file(::open(temporary.constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw Error(failure(target_, systemReason(errno)));
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        throw Error(failure(target_, systemReason(errno)));
    if (::fsync(file.get()) != 0 || !file.close())
        throw Error(failure(target_, systemReason(errno)));
    if (::rename(temporary.constData(), target.constData()) != 0)
        throw Error(failure(target_, systemReason(errno)));
    committed_ = true;
}

} // namespace finctb::core
