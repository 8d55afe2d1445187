#pragma once

#include <QString>
#include <QtGlobal>

// What the program needs to know about a file, and the few things it changes about one.
// Symbolic links are followed: these describe the file the user means.
namespace platform {

struct FileFacts
{
    bool exists = false;
    bool isFolder = false;
    qint64 size = 0;          // bytes
    bool hidden = false;      // the name starts with "."
    bool system = false;      // not a regular file (folder, device, pipe, socket)
    bool readOnly = false;    // the owner has no write permission
    qint64 created = 0;       // birth time, seconds since 1970 UTC; 0 when the file system keeps none
    qint64 modified = 0;      // seconds since 1970 UTC
    qint64 accessed = 0;      // seconds since 1970 UTC
    quint64 device = 0;       // with `inode`: the file's identity
    quint64 inode = 0;
};

// Facts about `path`; `exists` is false when it cannot be examined.
FileFacts queryFile(const QString &path);

// Size in bytes of the file at `path`, -1 when there is no such file (or it is a folder).
qint64 fileSize(const QString &path);

// True when both paths name the same file (same device and inode), whatever their texts say.
bool isSameFile(const QString &a, const QString &b);

// Sets the last-access and last-modification times (seconds since 1970 UTC). Linux cannot set a
// birth time. False on failure.
bool setFileTimes(const QString &path, qint64 accessed, qint64 modified);

// Gives `to` the read, write and execute permission bits of `from` (no set-id bits). False on failure.
bool copyPermissions(const QString &from, const QString &to);

// Writes all `size` bytes to `fd`, going on after interrupted and partial writes. False on failure.
bool writeAll(int fd, const char *data, qint64 size);

} // namespace platform
