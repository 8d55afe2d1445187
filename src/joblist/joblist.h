#pragma once

#include "joblist/fileentry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The ordered list of files to re-encode. The adding job appends from its own thread while the
// main thread reads and removes, so every access goes through the lock. Entries are found by
// their id, never by their position: the view may show them in any order.
class JobList
{
public:
    JobList() = default;
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;

    // Appends the entry with the next id unless an entry with exactly the same path, or the same
    // file (device and inode, when known) under another path, is already listed. `withId`, when
    // given, completes the entry once its id is known (the row text shows the id). Returns the id
    // given, or 0 when the entry was a duplicate.
    std::int32_t append(FileEntry entry, const std::function<void(FileEntry &)> &withId = {});

    bool containsPath(const QString &path) const;
    // True when a listed entry is this file (an inode of 0 is never listed).
    bool containsFile(std::uint64_t device, std::uint64_t inode) const;
    std::optional<FileEntry> find(std::int32_t id) const;
    QString pathOf(std::int32_t id) const; // empty when no entry has the id

    // Deletes the entry with this id; false when there was none.
    bool remove(std::int32_t id);
    // Deletes every entry whose id is listed; returns how many were deleted.
    int remove(const std::vector<std::int32_t> &ids);

    int count() const;
    std::int32_t lastId() const;
    std::vector<FileEntry> entries() const; // a copy, in list order

private:
    mutable std::mutex mutex_;
    qsizetype indexOf(std::int32_t id) const; // caller holds the lock

    QList<FileEntry> entries_; // ids ascend along the list: appended in order, never renumbered
    QSet<QString> paths_;      // every listed path, for the duplicate check
    std::set<std::pair<std::uint64_t, std::uint64_t>> files_; // device and inode of every listed file
    std::int32_t lastId_ = 0;
};
