#pragma once

#include <QString>

#include <sys/types.h>

// The source file a batch works on, from the moment its work begins until its new file is placed.
//
// - It is opened once, and everything that reads it later (the encoder included) reads it through
//   that descriptor (platform/uniquefd.h: descriptorPath), never through its name again: whoever
//   may change the folder cannot put another file, or a link to one, in its place for a later read.
// - It is locked (an advisory lock on the file, close-on-exec, so no other program inherits it
//   unless handed it on purpose): a second batch, in this program or another, leaves a file in
//   work out instead of encoding it a second time.
// - Its identity is recorded (device, inode, size, modification time to the nanosecond), so that a
//   source that was written to, replaced or renamed over while it was encoded is noticed before
//   its encoding takes any file's place.
// - Its owner, group, permissions and user extended attributes can be handed on to the new file.
class SourceLock
{
public:
    enum class Outcome { Locked, InUse, Failed };

    explicit SourceLock(const QString &path);
    // The file named `path` in the folder open at `folderFd` (only the name part of `path`
    // counts), never through a symbolic link: a link there fails with ELOOP. Its name is then
    // checked in that very folder as well (see unchanged()).
    SourceLock(int folderFd, const QString &path);
    ~SourceLock();
    SourceLock(const SourceLock &) = delete;
    SourceLock &operator=(const SourceLock &) = delete;

    // Locked: the file is ours and its identity recorded. InUse: another batch holds it.
    // Failed: it cannot be opened (errorCode tells why). A file system without advisory locks
    // gives Locked with its identity recorded.
    Outcome outcome() const { return result; }
    int errorCode() const { return error; }

    // True while the file at the path is still the very file recorded, unchanged. With a folder
    // descriptor the name must lead to it without a symbolic link.
    bool unchanged() const;
    // The locked file's descriptor (-1 unless Locked), and its permission bits when locked.
    int descriptor() const { return fd; }
    mode_t permissions() const { return mode & 07777; }
    // How many names the file had when its work began.
    nlink_t linkCount() const { return links; }

    // Gives the file at `output` the source's owner and group (as far as this process may; a
    // group alone when the owner cannot be given) and its `user.*` extended attributes. Call it
    // before the permissions are set: a change of owner clears set-id bits.
    void handOnOwnership(const QString &output) const;
    // The same for the file open at `outputFd`.
    void handOnOwnership(int outputFd) const;

private:
    void open(int folderFd, const QByteArray &name, int flags);

    QString path;
    int folder = -1; // not owned
    QByteArray name; // with `folder`: the file's name in it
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
    mode_t mode = 0;
};
