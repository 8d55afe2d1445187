#include "batch/batchplacement.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Creates `path` only when nothing is there. Returns 0 or the system error code.
int createExclusive(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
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
    auto claim = [&](const QString &path) {
        if (beforeClaiming)
            beforeClaiming(path);
        return createExclusive(path);
    };
    const QString plain = target + QStringLiteral(".out");
    int code = claim(plain);
    if (code == 0)
        return plain;
    if (code == EEXIST || code == ENAMETOOLONG) {
        // A target name near the longest a folder allows leaves no room for the suffix: its
        // output then gets a short hidden name in the same folder, so the rename stays in one
        // file system.
        const QString stem = code == ENAMETOOLONG ? folderOf(target) + QStringLiteral("/.") : target + QLatin1Char('.');
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString other = stem
                + QString::number(QRandomGenerator::global()->bounded(2147483647)) + QStringLiteral(".out");
            code = claim(other);
            if (code == 0)
                return other;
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
