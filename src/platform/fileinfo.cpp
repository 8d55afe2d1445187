/*
 * Wraps Linux file calls. queryFile fills a FileFacts from a single statx call, and fileSize and
 * isSameFile are built on it; the remaining functions change times or permissions, or write a
 * whole buffer.
 */
#include "platform/fileinfo.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileFacts queryFile(const QString &path)
{
    FileFacts facts;
    if (path.isEmpty())
        return facts;
    const QByteArray native = QFile::encodeName(path);
    struct statx stx {};
    // Flags 0 follow symbolic links. The birth time is asked for, but not every file system
    // returns it, and the returned mask shows whether it did.
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return facts;
    facts.exists = true;
    facts.isFolder = S_ISDIR(stx.stx_mode);
    facts.size = qint64(stx.stx_size);
    facts.hidden = QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
    facts.system = !S_ISREG(stx.stx_mode);
    facts.readOnly = (stx.stx_mode & S_IWUSR) == 0;
    facts.created = (stx.stx_mask & STATX_BTIME) ? qint64(stx.stx_btime.tv_sec) : 0;
    facts.modified = qint64(stx.stx_mtime.tv_sec);
    facts.accessed = qint64(stx.stx_atime.tv_sec);
    // Major and minor numbers form one value, with the major number in the high 32 bits.
    facts.device = quint64(stx.stx_dev_major) << 32 | stx.stx_dev_minor;
    facts.inode = stx.stx_ino;
    return facts;
}

qint64 fileSize(const QString &path)
{
    const FileFacts facts = queryFile(path);
    if (!facts.exists || facts.isFolder)
        return -1;
    return facts.size;
}

bool isSameFile(const QString &a, const QString &b)
{
    const FileFacts fa = queryFile(a);
    const FileFacts fb = queryFile(b);
    return fa.exists && fb.exists && fa.device == fb.device && fa.inode == fb.inode;
}

bool setFileTimes(const QString &path, qint64 accessed, qint64 modified)
{
    // The array is zero-initialised, so the nanosecond parts are 0 and any fraction of a second is
    // dropped.
    struct timespec times[2] {};
    times[0].tv_sec = time_t(accessed);
    times[1].tv_sec = time_t(modified);
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool copyPermissions(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    return ::chmod(QFile::encodeName(to).constData(), st.st_mode & 0777) == 0;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace platform
