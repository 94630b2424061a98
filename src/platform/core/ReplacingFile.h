#pragma once

#include <QString>

namespace finctb::core {

// A file written under a temporary name beside its target and renamed over the target
// only when it is complete, so a failed write never damages or truncates the file that was
// there. The temporary is created at once (a folder that cannot take it fails here) and
// removed again unless commit() succeeds.
class ReplacingFile
{
public:
    // Throws Error naming the target and the system's reason when the temporary cannot be
    // created.
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Where to write: an empty file, readable by the writer that opens it by name.
    const QString& temporaryPath() const { return temporary_; }
    // The file that is replaced (a symbolic link's own target).
    const QString& targetPath() const { return target_; }

    // Flushes the temporary to disk, gives it the permissions of the file it replaces (or
    // the defaults for a new file) and renames it over the target; throws Error naming
    // the target and the system's reason, leaving the target as it was.
    void commit();

    // The user-facing text of a failed write of path.
    static QString failure(const QString& path, const QString& reason);

private:
    QString target_;
    QString temporary_;
    bool committed_ = false;
};

} // namespace finctb::core
