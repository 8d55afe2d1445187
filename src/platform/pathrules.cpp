/*
 * Splits POSIX paths at the last "/" and checks their syntax piece by piece. IsValidFilePath
 * relies on FolderPart, NamePart and IsValidFolderPath, and IsValidFolderPath checks each inner
 * piece with IsValidFileName.
 */
#include "platform/pathrules.h"

#include <QList>

QString FolderPart(const QString &path)
{
    // With no "/", lastIndexOf returns -1, so "a.txt" has an empty folder part and is all name.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool IsValidFileName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c.unicode() < 32 || c == QLatin1Char('/'))
            return false;
    }
    return true;
}

bool IsValidFolderPath(const QString &path, bool driveOnly)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    if (driveOnly)
        return true;
    if (!path.endsWith(QLatin1Char('/')))
        return false;
    if (path.size() == 1)
        return true; // the root itself
    // Pieces between the leading and the trailing separator.
    const QStringView inner = QStringView(path).mid(1, path.size() - 2);
    for (QStringView piece : inner.split(QLatin1Char('/'))) {
        if (!IsValidFileName(piece))
            return false;
    }
    return true;
}

bool IsValidFilePath(const QString &path)
{
    const QString name = NamePart(path);
    // A path ending in "/" has an empty name, so a valid folder path is also a valid file path.
    return IsValidFolderPath(FolderPart(path), false) && (name.isEmpty() || IsValidFileName(name));
}

QString LowerExtension(const QString &path)
{
    const QString name = NamePart(path);
    // Only the name is searched: "/x/Song.MP3" gives "mp3", while "/x.y/file" gives nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}
