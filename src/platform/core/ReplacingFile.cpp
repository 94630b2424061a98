#include "platform/core/ReplacingFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace finctb::core {

namespace {

// The system's own text follows the process locale, often English even for a Brazilian
// user: the reasons a write commonly fails read in Portuguese whatever the locale.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("arquivo ou pasta inexistente");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
    case EFBIG:
        return QStringLiteral("o arquivo passa do tamanho permitido");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case ELOOP:
        return QStringLiteral("o caminho tem links simbólicos demais");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há arquivos abertos demais");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    case ENOMEM:
        return QStringLiteral("memória insuficiente");
    default:
        return QStringLiteral("erro %1 do sistema (%2)")
            .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
    }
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

namespace {

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray absoluteName(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    QByteArray absolute = cwd ? QByteArray(cwd) : QByteArray(".");
    std::free(cwd);
    return absolute + '/' + path;
}

} // namespace

QByteArray ReplacingFile::finalTarget(const QByteArray& nativeName)
{
    QByteArray current = absoluteName(nativeName);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat node;
        if (::lstat(current.constData(), &node) != 0 || !S_ISLNK(node.st_mode))
            return current;
        QByteArray link(qsizetype(node.st_size > 0 ? node.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (size < 0)
            return current;
        link.truncate(qMin<qsizetype>(size, link.size()));
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    throw FileError(QFile::decodeName(nativeName), systemReason(ELOOP));
}

ReplacingFile::ReplacingFile(const QString& target)
{
    open(target == QLatin1String("-") ? QByteArray("-") : QFile::encodeName(target));
}

ReplacingFile::ReplacingFile(const NativeName& target)
{
    open(target.bytes);
}

void ReplacingFile::open(const QByteArray& nativeName)
{
    if (nativeName == "-") {
        target_ = QStringLiteral("-");
        fd_ = STDOUT_FILENO;
        ownsDescriptor_ = false;
        return;
    }
    target_ = QFile::decodeName(nativeName);
    const QByteArray target = finalTarget(nativeName);
    target_ = QFile::decodeName(target);
    targetName_ = target;

    struct stat existing;
    if (::stat(target.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0)
                fail(errno);
            return;
        }
        // A file nobody may write is not replaced, not even by a user the system would let.
        if (::access(target.constData(), W_OK) != 0)
            fail(errno);
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            fail(EACCES);
    }

    const QByteArray folder = folderOf(target);
    const QByteArray name = target.mid(folder.size() + (folder == "/" ? 0 : 1));
    // Created with 0666 so that the process's umask gives a new file its usual permissions.
    for (int attempt = 0;; ++attempt) {
        const QByteArray candidate =
            (folder == "/" ? QByteArray() : folder) + "/." + name + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
            ".tmp";
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        ::unlink(temporary_.constData());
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
    const QByteArray target = targetName_;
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
    written_ = true;
    if (!deferPublishing_)
        publish();
}

void ReplacingFile::publish()
{
    if (committed_)
        return;
    if (!written_)
        throw FileError(target_, QStringLiteral("o arquivo não foi concluído"));
    if (::rename(temporary_.constData(), targetName_.constData()) != 0)
        fail(errno);
    temporary_.clear();
    committed_ = true;
}

} // namespace finctb::core
