#include "batch/sourcelock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr size_t MaxAttributeBytes = 65536; // the most a Linux extended attribute value holds

// The names of the file's extended attributes in the user namespace.
QList<QByteArray> userAttributeNames(int fd)
{
    QList<QByteArray> names;
    const ssize_t needed = ::flistxattr(fd, nullptr, 0);
    if (needed <= 0)
        return names;
    QByteArray list(needed, '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), size_t(list.size()));
    if (got <= 0)
        return names;
    list.truncate(got);
    for (const QByteArray &name : list.split('\0')) {
        if (name.startsWith("user."))
            names << name;
    }
    return names;
}

} // namespace

SourceLock::SourceLock(const QString &path) : path(path)
{
    open(AT_FDCWD, QFile::encodeName(path), 0);
}

SourceLock::SourceLock(int folderFd, const QString &path) : path(path), folder(folderFd)
{
    name = QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    open(folderFd, name, O_NOFOLLOW);
}

void SourceLock::open(int folderFd, const QByteArray &fileName, int flags)
{
    fd = ::openat(folderFd, fileName.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags);
    if (fd < 0) {
        error = errno;
        return;
    }
    struct stat st {};
    const bool examined = ::fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        error = examined ? EINVAL : errno;
        ::close(fd);
        fd = -1;
        return;
    }
    // An exclusive lock: whoever else locks the file the same way is kept out until this
    // descriptor closes. A file system that takes no such locks is worked on unlocked.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            result = Outcome::InUse;
            ::close(fd);
            fd = -1;
            return;
        }
        break;
    }
    // The identity is taken with the lock held, so it describes the file as this batch has it.
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        fd = -1;
        return;
    }
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    modified = st.st_mtim;
    owner = st.st_uid;
    group = st.st_gid;
    links = st.st_nlink;
    mode = st.st_mode;
    result = Outcome::Locked;
}

SourceLock::~SourceLock()
{
    if (fd >= 0)
        ::close(fd);
}

bool SourceLock::unchanged() const
{
    if (result != Outcome::Locked)
        return false;
    struct stat st {};
    const int looked = folder >= 0 ? ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW)
                                   : ::stat(QFile::encodeName(path).constData(), &st);
    if (looked != 0 || !S_ISREG(st.st_mode))
        return false;
    return st.st_dev == device && st.st_ino == inode && st.st_size == size
        && st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
}

void SourceLock::handOnOwnership(const QString &output) const
{
    const int out = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (out < 0)
        return;
    handOnOwnership(out);
    ::close(out);
}

void SourceLock::handOnOwnership(int out) const
{
    if (fd < 0 || out < 0)
        return;
    struct stat st {};
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Only root may give a file away; anyone may give it a group of their own.
    // The group is a courtesy: when even it is refused the output keeps the user's own.
    if ((st.st_uid != owner || st.st_gid != group) && ::fchown(out, owner, group) != 0)
        (void)!::fchown(out, uid_t(-1), group);
    QByteArray value(MaxAttributeBytes, '\0');
    for (const QByteArray &attribute : userAttributeNames(fd)) {
        const ssize_t got = ::fgetxattr(fd, attribute.constData(), value.data(), size_t(value.size()));
        if (got >= 0)
            ::fsetxattr(out, attribute.constData(), value.constData(), size_t(got), 0);
    }
}
