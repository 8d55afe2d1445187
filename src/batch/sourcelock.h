#pragma once

#include <QString>

#include <sys/types.h>

// The source file a batch works on, from the moment its work begins until its new file is placed.
//
// - It is locked (an advisory lock on the file, close-on-exec, so no encoder inherits it): a
//   second batch, in this program or another, leaves a file in work out instead of encoding it a
//   second time.
// - Its identity is recorded (device, inode, size, modification time to the nanosecond), so that a
//   source that was written to, replaced or renamed over while it was encoded is noticed before
//   its encoding takes any file's place.
// - Its owner, group and user extended attributes can be handed on to the new file.
class SourceLock
{
public:
    enum class Outcome { Locked, InUse, Failed };

    explicit SourceLock(const QString &path);
    ~SourceLock();
    SourceLock(const SourceLock &) = delete;
    SourceLock &operator=(const SourceLock &) = delete;

    // Locked: the file is ours and its identity recorded. InUse: another batch holds it.
    // Failed: it cannot be opened (errorCode tells why). A file system without advisory locks
    // gives Locked with its identity recorded.
    Outcome outcome() const { return result; }
    int errorCode() const { return error; }

    // True while the file at the path is still the very file recorded, unchanged.
    bool unchanged() const;
    // How many names the file had when its work began.
    nlink_t linkCount() const { return links; }

    // Gives the file at `output` the source's owner and group (as far as this process may; a
    // group alone when the owner cannot be given) and its `user.*` extended attributes. Call it
    // before the permissions are set: a change of owner clears set-id bits.
    void handOnOwnership(const QString &output) const;

private:
    QString path;
    int fd = -1;
    Outcome result = Outcome::Failed;
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1;
};
