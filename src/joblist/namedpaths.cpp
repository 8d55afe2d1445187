#include "joblist/namedpaths.h"

#include <QSet>
#include <QStringView>

QStringList PathsThatBroughtNothing(const QStringList &named, const std::vector<FileEntry> &entries)
{
    // Every entry's path and each of its folders (each prefix that ends with "/", and the empty
    // text that every path starts with): a named path brought something when it is one of them,
    // as it is or as a folder.
    QSet<QStringView> brought;
    for (const FileEntry &entry : entries) {
        const QStringView path(entry.path);
        brought.insert(path);
        brought.insert(path.first(0));
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            brought.insert(path.first(slash + 1));
    }
    QStringList nothing;
    QSet<QStringView> namedOnce;
    for (const QString &path : named) {
        if (brought.contains(path) || namedOnce.contains(path))
            continue;
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && brought.contains(path + QLatin1Char('/')))
            continue;
        namedOnce.insert(path);
        nothing << path;
    }
    return nothing;
}
