/*
 * Keeps a per-disk count of bytes promised to copies in progress, so several threads asking at
 * once cannot together take more room than the disk has. Each claim adds its bytes under the
 * disk's device number and hands back a move-only Claim. When that Claim is released, destroyed or
 * overwritten, it gives the same bytes back through give. The free space is read while the mutex
 * is held, so the check and the booking happen as one step.
 */
#include "platform/roombudget.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#include <sys/stat.h>

namespace platform {

namespace {

qint64 systemFreeSpace(const QString &folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

} // namespace

// An empty FreeSpace function is replaced by the system query, so freeSpace is never empty when
// claim calls it.
RoomBudget::RoomBudget(qint64 keepFree, FreeSpace freeSpace)
    : keepFree(keepFree), freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(systemFreeSpace))
{
}

QString RoomBudget::diskOf(const QString &folder) const
{
    // Folders on one file system share its room, whatever path leads there.
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        return QString::number(qulonglong(st.st_dev));
    // When stat fails, the path text itself becomes the key, so two different paths to that folder
    // are counted apart.
    return folder;
}

RoomBudget::Claim RoomBudget::claim(const QString &folder, qint64 bytes)
{
    Claim granted;
    const QString disk = diskOf(folder);
    // A negative size books nothing and is checked as 0.
    bytes = std::max<qint64>(bytes, 0);
    std::lock_guard<std::mutex> guard(lock);
    // Looked at under the lock: two asking at once cannot both count the same free bytes.
    const qint64 free = freeSpace(folder);
    // operator[] inserts a zero entry for a disk not yet seen, and the map keeps that reference
    // valid.
    qint64 &held = heldOnDisk[disk];
    // A negative free value means unknown, so the claim is always granted. Otherwise, with 100 MB
    // free, 30 MB held, 64 MB keepFree and a 10 MB copy, 100 - 30 = 70 is below 74, so the claim
    // is refused.
    if (free >= 0 && free - held < bytes + keepFree) {
        // Removes the zero entry that operator[] has just inserted, so refusals leave no empty
        // keys behind.
        if (held == 0)
            heldOnDisk.erase(disk);
        return granted;
    }
    held += bytes;
    granted.budget = this;
    granted.disk = disk;
    granted.bytes = bytes;
    return granted;
}

qint64 RoomBudget::held(const QString &folder) const
{
    const QString disk = diskOf(folder);
    std::lock_guard<std::mutex> guard(lock);
    const auto found = heldOnDisk.find(disk);
    return found == heldOnDisk.end() ? 0 : found->second;
}

// Takes back the bytes of one released claim; an entry at zero or below is dropped.
void RoomBudget::give(const QString &disk, qint64 bytes)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = heldOnDisk.find(disk);
    if (found == heldOnDisk.end())
        return;
    found->second -= bytes;
    if (found->second <= 0)
        heldOnDisk.erase(found);
}

RoomBudget &RoomBudget::repairCopies()
{
    // A function-local static is built once, on first use, even when several threads call at the
    // same time. The shift gives 64 MiB.
    static RoomBudget budget(qint64(64) << 20);
    return budget;
}

RoomBudget::Claim::Claim(Claim &&other) noexcept
    : budget(other.budget), disk(std::move(other.disk)), bytes(other.bytes)
{
    // Clearing the source's budget stops its destructor from returning the same bytes a second
    // time.
    other.budget = nullptr;
}

RoomBudget::Claim &RoomBudget::Claim::operator=(Claim &&other) noexcept
{
    if (this != &other) {
        // Any room this claim already holds is returned before it takes over the other claim's
        // room.
        release();
        budget = other.budget;
        disk = std::move(other.disk);
        bytes = other.bytes;
        other.budget = nullptr;
    }
    return *this;
}

RoomBudget::Claim::~Claim()
{
    release();
}

void RoomBudget::Claim::release()
{
    if (budget)
        budget->give(disk, bytes);
    // Clearing the budget makes a second release, or the destructor after release, do nothing.
    budget = nullptr;
}

} // namespace platform
