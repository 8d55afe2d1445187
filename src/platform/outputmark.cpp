/*
 * Sets and reads two marks: one on folders the program made for its output, and one on a written
 * file giving its target. A folder mark is an extended attribute if possible, otherwise a note
 * file in the folder; the target mark exists only as an attribute.
 */
#include "platform/outputmark.h"

#include "platform/folders.h"

#include <QFile>
#include <QSaveFile>

#include <sys/xattr.h>

namespace platform {

bool markOutputFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    static const char value[] = "1";
    // Flags 0 create or replace the attribute; the terminating NUL of the value is not stored.
    if (::setxattr(path.constData(), OutputMarkAttribute, value, sizeof value - 1, 0) == 0)
        return true;
    // QSaveFile writes to a temporary file and renames it on commit, so the note appears whole or
    // not at all.
    QSaveFile note(withTrailingSlash(folder) + QLatin1String(OutputMarkFileName));
    if (!note.open(QIODevice::WriteOnly))
        return false;
    note.write("This folder holds new files made by Sonivex; adding a folder leaves it out.\n");
    return note.commit();
}

bool isMarkedOutputFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // A size-only query (null buffer, zero size) succeeds whenever the attribute exists, even if
    // its value is empty.
    if (::getxattr(path.constData(), OutputMarkAttribute, nullptr, 0) >= 0)
        return true;
    return QFile::exists(withTrailingSlash(folder) + QLatin1String(OutputMarkFileName));
}

bool markWrittenTarget(const QString &file, const QString &target)
{
    // Cutting to MaxTargetMarkBytes keeps the stored value within the buffer that writtenTarget
    // reads into.
    const QByteArray value = target.toLatin1().left(MaxTargetMarkBytes);
    return ::setxattr(QFile::encodeName(file).constData(), TargetMarkAttribute, value.constData(),
                      size_t(value.size()), 0)
        == 0;
}

QString writtenTarget(const QString &file)
{
    char value[MaxTargetMarkBytes];
    // A longer value fails with ERANGE: it is nothing this program wrote.
    const ssize_t length = ::getxattr(QFile::encodeName(file).constData(), TargetMarkAttribute, value, sizeof value);
    // A present but empty attribute counts as no mark.
    if (length <= 0)
        return {};
    return QString::fromLatin1(value, length);
}

} // namespace platform
