#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct TrashPlace
{
    QString folder;     // the trash folder holding "files" and "info"
    QString pathPrefix; // what is cut off the file's path for the record ("" keeps it absolute)
};

std::optional<dev_t> deviceOf(const QByteArray &path)
{
    struct stat facts {};
    if (::stat(path.constData(), &facts) != 0)
        return std::nullopt;
    return facts.st_dev;
}

// The device of the nearest folder on the way up from `path` that exists.
std::optional<dev_t> deviceOfNearest(QString path)
{
    for (;;) {
        if (const std::optional<dev_t> device = deviceOf(QFile::encodeName(path)))
            return device;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
}

// A folder of our own: created with mode 0700 when missing; refused when it is a symbolic link,
// not a folder or someone else's.
bool ownFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat facts {};
    return ::lstat(name.constData(), &facts) == 0 && S_ISDIR(facts.st_mode) && facts.st_uid == ::getuid();
}

// The top of the file system that holds `folder`: the highest folder above it on the same device.
QString topOfFileSystem(const QString &folder, dev_t device)
{
    QString top = folder;
    for (;;) {
        const QString parent = QFileInfo(top).path();
        if (parent == top)
            return top;
        const std::optional<dev_t> parentDevice = deviceOf(QFile::encodeName(parent));
        if (!parentDevice || *parentDevice != device)
            return top;
        top = parent;
    }
}

std::optional<TrashPlace> trashFor(const QString &folder, dev_t device)
{
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Trash");
    if (QFileInfo(homeTrash).isAbsolute() && deviceOfNearest(homeTrash) == device) {
        QDir().mkpath(QFileInfo(homeTrash).path());
        if (ownFolder(homeTrash))
            return TrashPlace{homeTrash, QString()};
        return std::nullopt;
    }
    const QString top = topOfFileSystem(folder, device);
    const QString prefix = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
    const QString uid = QString::number(::getuid());
    // A shared ".Trash" counts only as a real, sticky folder; each user has a folder inside it.
    struct stat shared {};
    const QByteArray sharedName = QFile::encodeName(prefix + QStringLiteral(".Trash"));
    if (::lstat(sharedName.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const QString mine = prefix + QStringLiteral(".Trash/") + uid;
        if (ownFolder(mine))
            return TrashPlace{mine, prefix};
    }
    const QString mine = prefix + QStringLiteral(".Trash-") + uid;
    if (ownFolder(mine))
        return TrashPlace{mine, prefix};
    return std::nullopt;
}

QByteArray trashInfo(const QString &recordedPath)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + QFile::encodeName(recordedPath).toPercentEncoding("/")
           + QByteArrayLiteral("\nDeletionDate=")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()
           + QByteArrayLiteral("\n");
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// Renames without replacing a file that appeared under the new name meanwhile, where the file
// system can promise that.
bool renameNew(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

bool moveToTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray source = QFile::encodeName(absolute);
    struct stat facts {};
    if (::lstat(source.constData(), &facts) != 0)
        return false;
    const QString folder = QFileInfo(absolute).path();
    const std::optional<TrashPlace> place = trashFor(folder, facts.st_dev);
    if (!place || !ownFolder(place->folder + QStringLiteral("/files")) || !ownFolder(place->folder + QStringLiteral("/info")))
        return false;
    const QString recorded = place->pathPrefix.isEmpty() ? absolute : absolute.mid(place->pathPrefix.size());

    const QString name = QFileInfo(absolute).fileName();
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        QString candidate = name;
        if (attempt > 1) {
            candidate = base + QLatin1Char('.') + QString::number(attempt);
            if (!suffix.isEmpty() && !base.isEmpty())
                candidate += QLatin1Char('.') + suffix;
        }
        // The record claims the name: whoever creates it first owns the name in "files" too.
        const QByteArray record = QFile::encodeName(place->folder + QStringLiteral("/info/") + candidate
                                                    + QStringLiteral(".trashinfo"));
        const int descriptor = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const QByteArray target = QFile::encodeName(place->folder + QStringLiteral("/files/") + candidate);
        struct stat existing {};
        const bool taken = ::lstat(target.constData(), &existing) == 0;
        const bool written = !taken && writeAll(descriptor, trashInfo(recorded)) && ::fsync(descriptor) == 0;
        ::close(descriptor);
        if (taken) {
            ::unlink(record.constData());
            continue;
        }
        if (!written || !renameNew(source, target)) {
            ::unlink(record.constData());
            return false;
        }
        return true;
    }
    return false;
}

} // namespace platform
