#include "batch/batchplacement.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates `name` in the folder open at `folderFd` only when nothing is there, not even a link.
// Returns 0 or the system error code; the new file's descriptor goes to `*fd`. It is held open for
// reading only (a file open for writing would keep its file system from turning read-only):
// writers open it again through its descriptor's name, which its owner's permission allows.
int createExclusive(int folderFd, const QString &name, int *fd)
{
    const int created = ::openat(folderFd, QFile::encodeName(name).constData(),
                                 O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0)
        return errno;
    *fd = created;
    return 0;
}

QString namePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int flush(const QByteArray &name, int flags)
{
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int code = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        code = errno;
    ::close(fd);
    return code;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

} // namespace

QString ReserveEncoderOutput(const QString &target, int *errorCode,
                             const std::function<void(const QString &)> &beforeClaiming)
{
    const int folder = ::open(QFile::encodeName(folderOf(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        if (errorCode)
            *errorCode = errno;
        return QString();
    }
    int fd = -1;
    const QString output = ReserveEncoderOutput(folder, target, &fd, errorCode, beforeClaiming);
    if (fd >= 0)
        ::close(fd);
    ::close(folder);
    return output;
}

QString ReserveEncoderOutput(int folderFd, const QString &target, int *outputFd, int *errorCode,
                             const std::function<void(const QString &)> &beforeClaiming)
{
    const QString folder = folderOf(target) + QLatin1Char('/');
    auto claim = [&](const QString &name) {
        if (beforeClaiming)
            beforeClaiming(folder + name);
        return createExclusive(folderFd, name, outputFd);
    };
    const QString targetName = namePart(target);
    const QString plain = targetName + QStringLiteral(".out");
    int code = claim(plain);
    if (code == 0)
        return folder + plain;
    if (code == EEXIST || code == ENAMETOOLONG) {
        // A target name near the longest a folder allows leaves no room for the suffix: its
        // output then gets a short hidden name in the same folder, so the rename stays in one
        // file system.
        const QString stem = code == ENAMETOOLONG ? QStringLiteral(".") : targetName + QLatin1Char('.');
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString other = stem
                + QString::number(QRandomGenerator::global()->bounded(2147483647)) + QStringLiteral(".out");
            code = claim(other);
            if (code == 0)
                return folder + other;
            if (code != EEXIST)
                break;
        }
    }
    if (errorCode)
        *errorCode = code;
    return QString();
}

int PlaceOutput(const QString &output, const QString &target)
{
    const QByteArray from = QFile::encodeName(output);
    const QByteArray to = QFile::encodeName(target);
    // A full disk often shows only here: blocks written by the encoder are allocated late.
    if (const int code = flush(from, O_RDONLY))
        return code;
    if (::rename(from.constData(), to.constData()) != 0)
        return errno;
    // The rename itself is durable only once the folder is flushed; the file is in place
    // either way, so a failure here is no failure of the placement.
    flush(QFile::encodeName(folderOf(target)), O_RDONLY | O_DIRECTORY);
    return 0;
}

bool NameLeadsTo(int folderFd, const QString &name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(folderFd, QFile::encodeName(namePart(name)).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(fd, &held) == 0 && S_ISREG(named.st_mode) && sameFile(named, held);
}

int PlaceOutput(int folderFd, int outputFd, const QString &output, const QString &target)
{
    if (::fsync(outputFd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    if (!NameLeadsTo(folderFd, output, outputFd))
        return ESTALE;
    const QByteArray from = QFile::encodeName(namePart(output));
    const QByteArray to = QFile::encodeName(namePart(target));
    if (::renameat(folderFd, from.constData(), folderFd, to.constData()) != 0)
        return errno;
    // Whatever came between the look and the rename shows now: the target must be the output.
    if (!NameLeadsTo(folderFd, target, outputFd))
        return ESTALE;
    ::fsync(folderFd);
    return 0;
}

void RemoveOwnFile(int folderFd, const QString &name, int fd)
{
    if (NameLeadsTo(folderFd, name, fd))
        ::unlinkat(folderFd, QFile::encodeName(namePart(name)).constData(), 0);
}
