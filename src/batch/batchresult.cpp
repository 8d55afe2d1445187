/*
 * Maps each file outcome to the text-table entry that names it and turns system error codes into
 * the system's own message. It also keeps a batch's results in a list guarded by one mutex, so the
 * worker's appends and the readers' copies never overlap. Every ResultList method holds the lock
 * for its whole body and hands out copies, so a caller never holds a reference into the list.
 */
#include "batch/batchresult.h"

#include "textids.h"

#include <cstring>

int FileStatusTextEntry(FileStatus status)
{
    switch (status) {
    case FileStatus::Unfinished: return TextId::StatusUnfinished;
    case FileStatus::Done: return TextId::StatusDone;
    case FileStatus::SourceMissing: return TextId::StatusSourceMissing;
    case FileStatus::SameAsSource: return TextId::StatusSameAsSource;
    case FileStatus::RepairCopyFailed: return TextId::StatusRepairCopyFailed;
    case FileStatus::EncoderNotStarted: return TextId::StatusEncoderNotStarted;
    case FileStatus::EncodingFailed: return TextId::StatusEncodingFailed;
    case FileStatus::PlacementFailed: return TextId::StatusPlacementFailed;
    case FileStatus::OutputFolderFailed: return TextId::StatusOutputFolderFailed;
    case FileStatus::Restored: return TextId::StatusRestored;
    case FileStatus::SourceChanged: return TextId::StatusSourceChanged;
    case FileStatus::OutputNotWritten: return TextId::StatusOutputNotWritten;
    case FileStatus::SourceInUse: return TextId::StatusSourceInUse;
    case FileStatus::NotSmaller: return TextId::StatusNotSmaller;
    case FileStatus::LeftOut: return TextId::StatusLeftOut;
    }
    // Reached only for a value outside the enumeration; it is shown as unfinished.
    return TextId::StatusUnfinished;
}

QString ErrorCodeText(int code)
{
    char buffer[256];
    // The GNU form: the text may be a static one instead of the buffer.
    const char *text = ::strerror_r(code, buffer, sizeof buffer);
    // fromLocal8Bit because the system text comes in the locale's encoding.
    return QString::fromLocal8Bit(text);
}

void ResultList::append(const FileResult &result)
{
    std::lock_guard<std::mutex> guard(lock);
    results.append(result);
}

void ResultList::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    results.clear();
}

int ResultList::size() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(results.size());
}

FileResult ResultList::at(int index) const
{
    std::lock_guard<std::mutex> guard(lock);
    // An index out of range gives a default record (id 0, status Unfinished, sizes -1) instead of
    // failing.
    return index >= 0 && index < results.size() ? results.at(index) : FileResult();
}

QList<FileResult> ResultList::all() const
{
    std::lock_guard<std::mutex> guard(lock);
    return results;
}

bool ResultList::replace(int index, const FileResult &result)
{
    std::lock_guard<std::mutex> guard(lock);
    // Checked under the same lock as the edit, so the size cannot change between the check and the
    // change.
    if (index < 0 || index >= results.size())
        return false;
    results[index] = result;
    return true;
}

bool ResultList::removeAt(int index)
{
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= results.size())
        return false;
    results.removeAt(index);
    return true;
}
