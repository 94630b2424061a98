#include "platform/core/ReplacingFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // left as it is.
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

namespace {

QByteArray folderOf(const QByteArray& path)
{
    // "/tmp/a.txt" gives "/tmp"; "/a.txt" gives "/", since cutting at the slash would leave
    // nothing.
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// "." NAME "." then 8 hexadecimal digits and ".tmp": the bytes a temporary adds to a name.
constexpr qsizetype kTemporaryExtra = 1 + 1 + 8 + 4;

// What the temporaries of the target `name` in `folder` start with: ".NAME.", or for a name
// too long for that, ".CUT~HASH." within the file system's limit on a name's length.
QByteArray temporaryStem(const QByteArray& folder, const QByteArray& name)
{
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    if (name.size() + kTemporaryExtra <= limit)
        return '.' + name + '.';
    const QByteArray hash =
        QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(8);
    qsizetype keep = qMax<qsizetype>(0, limit - kTemporaryExtra - 1 - hash.size());
    while (keep > 0 && (uchar(name[keep]) & 0xC0) == 0x80) // not inside a UTF-8 character
        --keep;
    return '.' + name.left(keep) + '~' + hash + '.';
}

bool isTemporaryOf(const char* entry, const QByteArray& stem)
{
    const qsizetype length = qsizetype(std::strlen(entry));
    if (length != stem.size() + 8 + 4 || std::strncmp(entry, stem.constData(), size_t(stem.size())))
        return false;
    for (qsizetype i = stem.size(); i < stem.size() + 8; ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
            return false;
    return std::strcmp(entry + stem.size() + 8, ".tmp") == 0;
}

// Removes the temporaries of this target that a killed process left: files of the
// temporary's own pattern, regular, the user's own, that nobody holds locked. Nothing else
// is touched; a failure only leaves the file.
void removeLeftovers(const QByteArray& folder, const QByteArray& stem)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = folder == "/" ? QByteArray("/") : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, stem))
            continue;
        const QByteArray path = prefix + entry->d_name;
        struct stat named;
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray absoluteName(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    // With a null buffer getcwd allocates the result itself, so it is released with free.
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
        // A name that does not exist also ends the walk here, which is how a dangling link yields
        // the file to create.
        if (::lstat(current.constData(), &node) != 0 || !S_ISLNK(node.st_mode))
            return current;
        // Some special links report a size of 0, hence the fallback of 4096.
        QByteArray link(qsizetype(node.st_size > 0 ? node.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (size < 0)
            return current;
        link.truncate(qMin<qsizetype>(size, link.size()));
        // A relative link counts from the folder that holds it: "/data/out" pointing to "new/out"
        // leads to "/data/new/out".
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    throw FileError(QFile::decodeName(nativeName), systemReason(ELOOP));
}

ReplacingFile::ReplacingFile(const QString& target)
{
    open(target == QLatin1String("-") ? QByteArray("-") : QFile::encodeName(target));
}

ReplacingFile::ReplacingFile(const NativeName& target, Waiter waiter) : waiter_(std::move(waiter))
{
    open(target.bytes);
}

void ReplacingFile::openStraight(const QByteArray& target)
{
    if (!waiter_) {
        fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            fail(errno);
        return;
    }
    // Without a reader a named pipe is not opened at all (ENXIO) rather than waited for in
    // open(), where nothing but a reader ends the wait.
    for (;;) {
        fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ >= 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != ENXIO)
            fail(errno);
        waiter_(-1);
    }
}

void ReplacingFile::createTemporary(const QByteArray& folder, const QByteArray& name)
{
    const QByteArray stem = temporaryStem(folder, name);
    removeLeftovers(folder, stem);
    const QByteArray prefix = (folder == "/" ? QByteArray() : folder) + '/' + stem;
    // Created with 0666 so that the process's umask gives a new file its usual permissions.
    for (int attempt = 0;; ++attempt) {
        const QByteArray candidate =
            prefix +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
            ".tmp";
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno != EEXIST || attempt == 100)
                fail(errno);
            continue;
        }
        // Locked, on a descriptor of its own that outlives the writing one, so that another
        // run's removeLeftovers() leaves it alone. Where the file system has no locks it goes
        // unlocked (and no leftover there is ever taken for one). One that another run took
        // for a leftover between its creation and the lock is left to that run to remove.
        lock_ = ::dup(fd_);
        if (lock_ < 0) {
            const int error = errno;
            ::close(std::exchange(fd_, -1));
            ::unlink(candidate.constData());
            fail(error);
        }
        if (::flock(lock_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
            struct stat created, named;
            if (::fstat(fd_, &created) == 0 && ::stat(candidate.constData(), &named) == 0 &&
                named.st_dev == created.st_dev && named.st_ino == created.st_ino) {
                temporary_ = candidate;
                return;
            }
        }
        ::close(std::exchange(fd_, -1));
        ::close(std::exchange(lock_, -1));
        if (attempt == 100)
            fail(EEXIST);
    }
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
            openStraight(target);
            return;
        }
        // A file nobody may write is not replaced, not even by a user the system would let.
        if (::access(target.constData(), W_OK) != 0)
            fail(errno);
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            fail(EACCES);
    }

    const QByteArray folder = folderOf(target);
    createTemporary(folder, target.mid(folder.size() + (folder == "/" ? 0 : 1)));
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
    if (lock_ >= 0)
        ::close(std::exchange(lock_, -1));
}

void ReplacingFile::fail(int error)
{
    // The cleanup has to happen here: when the constructor throws, the destructor does not run.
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
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waiter_) {
                waiter_(fd_); // a pipe full until its reader reads
                continue;
            }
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
            // close() may change errno, so the reason is saved first.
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
            // fd_ is given up before closing, so that a failure does not make discard() close the
            // same number a second time.
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0)
                fail(errno);
        }
        committed_ = true;
        return;
    }
    const QByteArray target = targetName_;
    struct stat existing;
    // The mask keeps the permission bits and drops the file type. A target that does not exist
    // leaves the temporary with its creation permissions.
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
    if (lock_ >= 0)
        ::close(std::exchange(lock_, -1));
    committed_ = true;
}

} // namespace finctb::core
