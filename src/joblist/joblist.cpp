/*
 * Keeps the entries in a list ordered by id, beside two sets for duplicate checks: the paths and
 * the device and inode pairs. Each public method takes the mutex. append and remove change the
 * list and both sets together so they stay in step.
 */
#include "joblist/joblist.h"

#include <algorithm>
#include <unordered_set>

qsizetype JobList::indexOf(std::int32_t id) const
{
    // A binary search, which works because ids only ascend along the list.
    const auto it = std::lower_bound(entries_.cbegin(), entries_.cend(), id,
                                     [](const FileEntry &e, std::int32_t value) { return e.id < value; });
    return it != entries_.cend() && it->id == id ? it - entries_.cbegin() : -1;
}

std::int32_t JobList::append(FileEntry entry, const std::function<void(FileEntry &)> &withId)
{
    std::lock_guard lock(mutex_);
    // An inode of 0 is taken as unknown, so it is neither checked nor stored.
    if (paths_.contains(entry.path) || (entry.inode != 0 && files_.count({entry.device, entry.inode}) != 0))
        return 0;
    // The id is used up only on success, so a duplicate leaves lastId_ unchanged. withId runs
    // under the lock and must not call back into the list, because the mutex is not recursive.
    entry.id = ++lastId_;
    if (withId)
        withId(entry);
    paths_.insert(entry.path);
    if (entry.inode != 0)
        files_.insert({entry.device, entry.inode});
    entries_.append(std::move(entry));
    return lastId_;
}

bool JobList::containsPath(const QString &path) const
{
    std::lock_guard lock(mutex_);
    return paths_.contains(path);
}

bool JobList::containsFile(std::uint64_t device, std::uint64_t inode) const
{
    std::lock_guard lock(mutex_);
    return inode != 0 && files_.count({device, inode}) != 0;
}

std::optional<FileEntry> JobList::find(std::int32_t id) const
{
    std::lock_guard lock(mutex_);
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return entries_.at(i);
}

QString JobList::pathOf(std::int32_t id) const
{
    std::lock_guard lock(mutex_);
    const qsizetype i = indexOf(id);
    return i < 0 ? QString() : entries_.at(i).path;
}

bool JobList::remove(std::int32_t id)
{
    return remove(std::vector<std::int32_t>{id}) == 1;
}

int JobList::remove(const std::vector<std::int32_t> &ids)
{
    // Built before locking; an id listed twice still deletes one entry.
    const std::unordered_set<std::int32_t> wanted(ids.begin(), ids.end());
    std::lock_guard lock(mutex_);
    const qsizetype before = entries_.size();
    entries_.removeIf([&](const FileEntry &e) {
        if (wanted.count(e.id) == 0)
            return false;
        paths_.remove(e.path);
        // For an entry stored with inode 0 the pair was never inserted, so this erase does
        // nothing.
        files_.erase({e.device, e.inode});
        return true;
    });
    return int(before - entries_.size());
}

int JobList::count() const
{
    std::lock_guard lock(mutex_);
    return int(entries_.size());
}

std::int32_t JobList::lastId() const
{
    std::lock_guard lock(mutex_);
    return lastId_;
}

std::vector<FileEntry> JobList::entries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.cbegin(), entries_.cend()};
}
