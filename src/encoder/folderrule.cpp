/*
 * Tells whether a text is an absolute folder path ending in "/" whose names are non-empty and hold
 * no control characters.
 */
#include "encoder/folderrule.h"

#include <QList>

bool IsUsableOutputFolder(const QString &folder)
{
    if (folder.size() < 1 || !folder.startsWith(QLatin1Char('/')) || !folder.endsWith(QLatin1Char('/')))
        return false;
    if (folder.size() == 1)
        return true; // the root folder itself
    // Dropping the first and last '/' leaves "a/b" for "/a/b/"; a doubled '/' then splits into an
    // empty name and fails.
    const QStringView names = QStringView(folder).mid(1, folder.size() - 2);
    for (QStringView name : names.split(QLatin1Char('/'))) {
        if (name.isEmpty())
            return false;
        for (QChar c : name) {
            if (c.unicode() < 32)
                return false;
        }
    }
    return true;
}
