/*
 * Finds the program's standard folders through Qt's standard locations and /proc, and passes each
 * through withTrailingSlash so that callers can append names directly.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString programFolder()
{
    // /proc/self/exe is a symbolic link to the running executable, and its target's folder is the
    // program folder.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    if (target.isEmpty())
        return {};
    return withTrailingSlash(QFileInfo(target).absolutePath());
}

QString applicationDataFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString firstExistingFolder(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        // An empty location (Qt returns one when it cannot tell) or a relative text is skipped.
        if (!candidate.isEmpty() && candidate.startsWith(QLatin1Char('/')) && QFileInfo(candidate).isDir())
            return withTrailingSlash(candidate);
    }
    return {};
}

QString outputBaseFolder()
{
    return firstExistingFolder({QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                QDir::homePath()});
}

} // namespace platform
