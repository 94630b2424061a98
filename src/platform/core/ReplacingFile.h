#pragma once

#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace finctb::core {

// A file that could not be written: the message names the path and the system's reason.
class FileError : public Error
{
public:
    FileError(const QString& path, const QString& reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// The one way the library writes a file. A regular file (or a new one) is written under a
// temporary name beside it and renamed over it only when every byte is on disk, so a failed
// write never damages or truncates the file that was there. A target that exists and is not
// a regular file (a device, a named pipe) and "-" (standard output) are written straight
// into, since replacing them would remove the node the reader is waiting on. Every write and
// the final flush are checked; any failure throws FileError and leaves no temporary behind.
// A symbolic link is written through: the file at the end of its chain is replaced (created,
// when the link dangles) and the link stays.
//
// The temporary is named ".NAME.XXXXXXXX.tmp" (8 hexadecimal digits) beside the target; a
// NAME too long for that within the file system's limit on a name's length is cut (on a
// character's boundary) and followed by "~" and 8 digits of its hash, so that every name the
// file system takes can be written. The temporary is locked (flock) while it exists; one of
// the target's own pattern that nobody locks is what a killed process (SIGKILL, a power
// failure) left, and the next write of the same target removes it.
class ReplacingFile
{
public:
    // A name in the file system's own bytes, kept as they are (one that is not valid UTF-8
    // included).
    struct NativeName
    {
        QByteArray bytes;
    };

    // How a caller waits for a target written straight into that is not ready: a named pipe
    // that nobody has opened for reading yet (called with -1: it waits a short while, say a
    // tenth of a second, and returns to try again), or a pipe or device that takes no more
    // bytes for now (called with its descriptor, to wait until it is writable). It throws to
    // give up; nothing is left behind. Without one, opening and writing such a target block
    // as long as the system makes them.
    using Waiter = std::function<void(int descriptor)>;

    // Opens the output at once, so a folder or target that cannot take it fails here.
    explicit ReplacingFile(const QString& target);
    explicit ReplacingFile(const NativeName& target, Waiter waiter = {});
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The file that is replaced (a symbolic link's own target), or the node written into.
    const QString& targetPath() const { return target_; }

    // The absolute name a name stands for once every symbolic link in its last part is
    // followed, a dangling one included; the name itself (made absolute) when it is no link.
    // Throws FileError when the links loop.
    static QByteArray finalTarget(const QByteArray& nativeName);
    // False when the target is written straight into.
    bool replaces() const { return !temporary_.isEmpty(); }

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Copies a finished file written by a library that only writes by name.
    void writeFileContents(const QString& path);

    // Flushes to disk, gives the temporary the permissions of the file it replaces (or the
    // defaults for a new file) and renames it over the target.
    void commit();

    // Makes commit() stop short of the rename; publish() does it. A caller writing several
    // files finishes all of them before any replaces its old one. Until publish(), the
    // temporary goes with the object.
    void deferPublishing() { deferPublishing_ = true; }
    void publish();

    // The user-facing text of a failed write of path.
    static QString failure(const QString& path, const QString& reason);

private:
    [[noreturn]] void fail(int error);
    void discard();

    void open(const QByteArray& nativeName);
    void openStraight(const QByteArray& target);
    void createTemporary(const QByteArray& folder, const QByteArray& name);

    QString target_;        // for messages
    QByteArray targetName_; // the file system's name of the target
    QByteArray temporary_;  // empty when writing straight into the target
    int fd_ = -1;
    int lock_ = -1; // holds the temporary's lock until it is renamed or removed
    Waiter waiter_;
    bool ownsDescriptor_ = true;
    bool committed_ = false;
    bool deferPublishing_ = false;
    bool written_ = false; // committed, waiting for publish()
};

} // namespace finctb::core
