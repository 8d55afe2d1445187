#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// The room that copies in work take on a disk, shared by everyone who makes such copies at once
// (the threads that add files, the files a batch works on side by side). Each asks for room
// before it begins a copy and holds it until the copy is gone; the room is granted only when the
// disk's free space, less what the others already hold there, covers the copy and still leaves
// `keepFree` bytes. Without the shared count each would see the same free space and together
// they would fill the disk. A copy being written counts twice until it is done (in the free
// space it has taken and in its claim): the count errs on the side of refusing.
class RoomBudget
{
public:
    // Free bytes on the file system of `folder`; negative when unknown.
    using FreeSpace = std::function<qint64(const QString &folder)>;

    explicit RoomBudget(qint64 keepFree, FreeSpace freeSpace = {});
    RoomBudget(const RoomBudget &) = delete;
    RoomBudget &operator=(const RoomBudget &) = delete;

    // Room held for one copy; released when it goes. An empty claim holds nothing.
    class Claim
    {
    public:
        Claim() = default;
        Claim(Claim &&other) noexcept;
        Claim &operator=(Claim &&other) noexcept;
        ~Claim();
        explicit operator bool() const { return budget != nullptr; }
        void release();

    private:
        friend class RoomBudget;
        RoomBudget *budget = nullptr;
        QString disk;
        qint64 bytes = 0;
    };

    // Room for `bytes` in `folder` (which must exist); an empty claim when there is not enough.
    // A disk whose free space cannot be told is not limited.
    Claim claim(const QString &folder, qint64 bytes);

    // Bytes held on the disk of `folder` now.
    qint64 held(const QString &folder) const;

    // The one budget of this program's repair copies, which leaves 64 MB free on their disk.
    static RoomBudget &repairCopies();

private:
    QString diskOf(const QString &folder) const;
    void give(const QString &disk, qint64 bytes);

    const qint64 keepFree;
    FreeSpace freeSpace;
    mutable std::mutex lock;
    std::map<QString, qint64> heldOnDisk; // by device number
};

} // namespace platform
