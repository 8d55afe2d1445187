/*
 * Finds, creates and clears the program's private per-user folders. Paths lose their trailing
 * slashes, then each folder is opened with O_NOFOLLOW and checked by fstat on that descriptor, and
 * mode changes go through the same descriptor. userRuntimeFolder and userCacheFolder return paths
 * ending with "/" and create their folders through createPrivateFolder. That function makes
 * missing parents with default modes and only the last folder with mode 0700.
 */
#include "platform/privatefolder.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Without trailing slashes: "dir/" would make the kernel follow a final symbolic link.
QByteArray nativePath(const QString &path)
{
    QString p = path;
    // The root "/" stays as it is; "/a/b//" becomes "/a/b".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QFile::encodeName(p);
}

// Opens the folder itself, never a link in its place; -1 when it is not a folder of this user.
int openOwnFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The owner must be the effective user, whose id new files get.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool makePrivate(const QByteArray &path)
{
    // EEXIST is accepted: openOwnFolder then refuses an existing entry that is a link, not a
    // folder, or another user's.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = openOwnFolder(path);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Only the permission bits are compared; a mode such as 0755 is reduced to 0700 through the
    // descriptor.
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString userRuntimeFolder(const QString &name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // An unset or relative value is ignored and the cache fallback is used.
    if (runtime.startsWith('/')) {
        const int fd = ::open(nativePath(QFile::decodeName(runtime)).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            const bool usable = ::fstat(fd, &st) == 0 && isPrivateRuntimeFolder(st, ::geteuid());
            ::close(fd);
            if (usable)
                return withTrailingSlash(QFile::decodeName(runtime));
        }
    }
    const QString cache = userCacheFolder(name);
    if (cache.isEmpty())
        return {};
    QString host = QSysInfo::machineHostName();
    // A host name that is empty, contains a separator or starts with a dot is not a plain folder
    // name, so "local" is used.
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.startsWith(QLatin1Char('.')))
        host = QStringLiteral("local");
    // The cache path already ends with "/", which gives "<cache>/<name>/runtime-<host>".
    const QString folder = cache + QStringLiteral("runtime-") + host;
    if (!createPrivateFolder(folder))
        return {};
    return withTrailingSlash(folder);
}

bool isPrivateRuntimeFolder(const struct stat &facts, uid_t user)
{
    // Group and others may still read and enter the folder; only their write bits make it unfit.
    return S_ISDIR(facts.st_mode) && facts.st_uid == user && (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString userCacheFolder(const QString &name)
{
    QString cache = QFile::decodeName(qgetenv("XDG_CACHE_HOME"));
    if (!cache.startsWith(QLatin1Char('/'))) {
        const QString home = QDir::homePath();
        // An unset or root home folder would put the cache in a relative or shared place, so
        // nothing is returned.
        if (!home.startsWith(QLatin1Char('/')) || home == QLatin1String("/"))
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    const QString folder = withTrailingSlash(cache) + name;
    // An empty name would make the cache root itself private and change its mode, so it is
    // refused.
    if (name.isEmpty() || !createPrivateFolder(folder))
        return {};
    return withTrailingSlash(folder);
}

bool createPrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = nativePath(path);
    // The parent is taken from the slash-stripped path, so "/a/b/" gives "/a".
    const QString parent = QFileInfo(QFile::decodeName(native)).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return false;
    return makePrivate(native);
}

void removeFolderFiles(const QString &path)
{
    if (path.isEmpty())
        return;
    const QByteArray native = nativePath(path);
    const int fd = openOwnFolder(native);
    if (fd < 0)
        return;
    // fdopendir takes over the descriptor, and closedir closes it later; fstatat below still uses
    // it while the stream is open.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        // Entries are examined relative to the opened folder without following links, so a link is
        // removed itself and never its target. Folders and entries that cannot be read are
        // skipped.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        ::unlinkat(fd, name, 0);
    }
    ::closedir(dir);
    ::rmdir(native.constData());
}

} // namespace platform
