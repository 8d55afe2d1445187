#include "joblist/addfiles.h"

#include "joblist/createentry.h"
#include "joblist/joblist.h"
#include "joblist/pathrules.h"
#include "joblist/playlist.h"
#include "platform/folders.h"
#include "platform/outputmark.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FolderItem
{
    QString name;
    bool isFolder = false;
    bool isLinkedFolder = false; // a symbolic link that leads to a folder
};

// The folder's entries without "." and "..". Linux lists names in no useful order, so they are
// sorted (ignoring case, as a file manager shows them) to add files in a predictable order.
std::vector<FolderItem> listFolder(const QString &folder)
{
    std::vector<FolderItem> items;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return items;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isLink = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not tell the type while listing.
            struct stat info {};
            const bool known = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            isFolder = known && S_ISDIR(info.st_mode);
            isLink = known && S_ISLNK(info.st_mode);
        }
        struct stat target {};
        const bool linkedFolder = isLink && ::fstatat(::dirfd(dir), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        items.push_back({QFile::decodeName(name), isFolder, linkedFolder});
    }
    ::closedir(dir);
    std::sort(items.begin(), items.end(), [](const FolderItem &a, const FolderItem &b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return items;
}

bool hasAudioExtension(const QString &path)
{
    const QString ext = LowerExtension(path);
    return ext == QLatin1String("mp3") || ext == QLatin1String("mp2") || ext == QLatin1String("mp1");
}

// The audio files in `folder` and below it, for the count of files left out.
int countAudioFiles(const QString &folder, const AddContext &context)
{
    int count = 0;
    const QString base = platform::withTrailingSlash(folder);
    for (const FolderItem &item : listFolder(base)) {
        if (context.aborted())
            break;
        if (item.isFolder)
            count += countAudioFiles(base + item.name, context);
        else if (hasAudioExtension(item.name) && !item.name.startsWith(QLatin1Char('.')))
            ++count;
    }
    return count;
}

} // namespace

EntryOutcome AddFile(AddContext &context, const QString &path, const platform::FileFacts *facts)
{
    if (!hasAudioExtension(path))
        return EntryOutcome::WrongExtension;
    FileEntry entry;
    const EntryOutcome outcome = CreateEntry(context, path, facts, &entry);
    if (outcome == EntryOutcome::Added) {
        ++context.added;
        if (context.listener)
            context.listener->entryAdded(entry, context.options.checkNewFiles);
    } else if (outcome == EntryOutcome::AlreadyListed) {
        ++context.listed;
    }
    return outcome;
}

void AddFolder(AddContext &context, const QString &folder, bool recursive)
{
    const QString base = platform::withTrailingSlash(folder);
    // The new files of an earlier batch are not sources; inside an output folder that the user
    // named (or reached), its own subfolders are.
    const bool inOutputFolder = recursive && platform::isMarkedOutputFolder(base);
    for (const FolderItem &item : listFolder(base)) {
        if (context.aborted())
            return;
        if (item.isLinkedFolder) {
            context.leftOut.append({base + item.name, LeftOutReason::LinkedFolder});
        } else if (item.isFolder) {
            if (!recursive)
                continue;
            const QString sub = base + item.name;
            if (!inOutputFolder && platform::isMarkedOutputFolder(sub))
                context.leftOutOutputs += countAudioFiles(sub, context);
            else
                AddFolder(context, sub, true);
        } else {
            AddFile(context, base + item.name);
        }
    }
}

int AddPaths(AddContext &context, const QStringList &paths)
{
    struct Item
    {
        QString path;
        bool named; // handed in directly, not found in a playlist
    };
    std::deque<Item> queue;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            queue.push_back({path, true});
    }

    const int addedBefore = context.added;
    PathReport report;
    bool reporting = false;
    int reportAdded = 0;
    int reportListed = 0;
    qsizetype reportLeftOut = 0;
    auto finishReport = [&] {
        if (!reporting)
            return;
        report.added = context.added - reportAdded;
        report.listed = context.listed - reportListed;
        report.leftOut = context.leftOut.mid(reportLeftOut);
        if (context.listener)
            context.listener->pathDone(report);
        reporting = false;
    };

    while (!queue.empty() && !context.aborted()) {
        Item item = std::move(queue.front());
        queue.pop_front();
        if (item.named) {
            finishReport();
            report = PathReport();
            report.path = item.path;
            reporting = true;
            reportAdded = context.added;
            reportListed = context.listed;
            reportLeftOut = context.leftOut.size();
        }
        // "x/../../y" in a playlist must not reach outside the folders the list shows, nor place
        // an output above the output folder when the folder structure is kept.
        item.path = QDir::cleanPath(item.path);
        const platform::FileFacts facts = platform::queryFile(item.path);
        if (facts.isFolder) {
            if (!item.named) {
                context.leftOut.append({item.path, LeftOutReason::FolderInPlaylist});
                continue;
            }
            report.kind = PathReport::Kind::Folder;
            AddFolder(context, item.path, context.options.recurseFolders);
            continue;
        }
        const EntryOutcome outcome = AddFile(context, item.path, &facts);
        if (item.named)
            report.outcome = facts.exists ? outcome : EntryOutcome::Missing;
        if (outcome == EntryOutcome::Added || outcome == EntryOutcome::AlreadyListed)
            continue;
        if (PlaylistKindOf(item.path) == PlaylistKind::None)
            continue;
        if (item.named)
            report.kind = PathReport::Kind::Playlist;
        QStringList entries;
        ReadPlaylist(item.path, entries);
        // Handled next, in order, ahead of the remaining paths.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            queue.push_front({*it, false});
    }
    finishReport();
    return context.added - addedBefore;
}
