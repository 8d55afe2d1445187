#include "joblist/addwalk.h"

#include "platform/pathrules.h"
#include "joblist/playlist.h"
#include "platform/folders.h"
#include "platform/outputmark.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool HasAudioExtension(const QString &path)
{
    const QString ext = LowerExtension(path);
    return ext == QLatin1String("mp3") || ext == QLatin1String("mp2") || ext == QLatin1String("mp1");
}

AddWalk::AddWalk(const QStringList &paths, bool recurseFolders, const std::atomic<bool> *abortRequest)
    : abortRequest_(abortRequest), recurseFolders_(recurseFolders)
{
    for (const QString &path : paths) {
        if (!path.isEmpty())
            queue_.push_back({path, true});
    }
}

AddWalk::AddWalk(const QString &folder, bool recursive, const std::atomic<bool> *abortRequest)
    : abortRequest_(abortRequest), recurseFolders_(recursive)
{
    enterFolder(folder, recursive);
}

bool AddWalk::aborted() const
{
    return abortRequest_ && abortRequest_->load(std::memory_order_relaxed);
}

bool AddWalk::next(AddStep &step)
{
    while (!aborted()) {
        if (!ready_.empty()) {
            step = std::move(ready_.front());
            ready_.pop_front();
            return true;
        }
        if (!frames_.empty()) {
            if (nextInFolder(step))
                return true;
            continue;
        }
        if (queue_.empty())
            return false;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        walkItem(std::move(item));
    }
    return false;
}

void AddWalk::enterFolder(const QString &folder, bool recursive)
{
    Frame frame;
    frame.base = platform::withTrailingSlash(folder);
    // The new files of an earlier batch are not sources; inside an output folder that the user
    // named (or reached), its own subfolders are.
    frame.inOutputFolder = recursive && platform::isMarkedOutputFolder(frame.base);
    frame.recursive = recursive;
    frame.items = listFolder(frame.base);
    frames_.push_back(std::move(frame));
}

// The next step inside the innermost folder; false when that folder is done or a subfolder was
// entered (the caller asks again).
bool AddWalk::nextInFolder(AddStep &step)
{
    Frame &frame = frames_.back();
    if (frame.next == frame.items.size()) {
        frames_.pop_back();
        return false;
    }
    const FolderItem &item = frame.items[frame.next++];
    const QString path = frame.base + item.name;
    // Deeper than the system opens by path: neither the file nor the folder can be had, but
    // the user hears which one was left out (of what would have been taken).
    const bool wanted = item.isFolder ? frame.recursive
                                      : HasAudioExtension(item.name) && !item.name.startsWith(QLatin1Char('.'));
    if (wanted && QFile::encodeName(path).size() >= PATH_MAX) {
        step = AddStep();
        step.kind = AddStep::Kind::LeftOut;
        step.path = path;
        step.reason = LeftOutReason::PathTooLong;
        return true;
    }
    if (item.isLinkedFolder) {
        step = AddStep();
        step.kind = AddStep::Kind::LeftOut;
        step.path = path;
        step.reason = LeftOutReason::LinkedFolder;
        return true;
    }
    if (item.isFolder) {
        if (!frame.recursive)
            return false;
        if (!frame.inOutputFolder && platform::isMarkedOutputFolder(path)) {
            step = AddStep();
            step.kind = AddStep::Kind::OutputsLeftOut;
            step.path = path;
            step.count = countAudioFiles(path);
            return true;
        }
        enterFolder(path, true); // `frame` is not used after this
        return false;
    }
    step = AddStep();
    step.kind = AddStep::Kind::File;
    step.path = path;
    return true;
}

void AddWalk::walkItem(Item item)
{
    if (item.named) {
        AddStep begin;
        begin.kind = AddStep::Kind::NamedPath;
        begin.path = item.path;
        ready_.push_back(std::move(begin));
    }
    // "x/../../y" in a playlist must not reach outside the folders the list shows, nor place
    // an output above the output folder when the folder structure is kept.
    item.path = QDir::cleanPath(item.path);
    const platform::FileFacts facts = platform::queryFile(item.path);
    if (facts.isFolder) {
        AddStep step;
        step.path = item.path;
        if (!item.named) {
            step.kind = AddStep::Kind::LeftOut;
            step.reason = LeftOutReason::FolderInPlaylist;
            ready_.push_back(std::move(step));
            return;
        }
        step.kind = AddStep::Kind::FolderPath;
        ready_.push_back(std::move(step));
        enterFolder(item.path, recurseFolders_);
        return;
    }
    AddStep file;
    file.kind = AddStep::Kind::File;
    file.path = item.path;
    file.named = item.named;
    file.facts = facts;
    ready_.push_back(std::move(file));
    // A file with an audio extension is never a playlist, whatever adding it gives.
    if (HasAudioExtension(item.path) || PlaylistKindOf(item.path) == PlaylistKind::None)
        return;
    if (item.named) {
        AddStep playlist;
        playlist.kind = AddStep::Kind::PlaylistPath;
        playlist.path = item.path;
        ready_.push_back(std::move(playlist));
    }
    QStringList entries;
    QStringList webAddresses;
    ReadPlaylist(item.path, entries, &webAddresses);
    for (const QString &address : std::as_const(webAddresses)) {
        AddStep step;
        step.kind = AddStep::Kind::LeftOut;
        step.path = address;
        step.reason = LeftOutReason::WebAddress;
        ready_.push_back(std::move(step));
    }
    // Taken next, in order, ahead of the remaining paths.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        queue_.push_front({*it, false});
}

// The audio files in `folder` and below it, for the count of files left out.
int AddWalk::countAudioFiles(const QString &folder) const
{
    int count = 0;
    const QString base = platform::withTrailingSlash(folder);
    for (const FolderItem &item : listFolder(base)) {
        if (aborted())
            break;
        if (item.isFolder)
            count += countAudioFiles(base + item.name);
        else if (HasAudioExtension(item.name) && !item.name.startsWith(QLatin1Char('.')))
            ++count;
    }
    return count;
}

// The folder's entries without "." and "..". Linux lists names in no useful order, so they are
// sorted (ignoring case, as a file manager shows them) to add files in a predictable order.
std::vector<AddWalk::FolderItem> AddWalk::listFolder(const QString &folder)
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
