#include "batch/batchresult.h"

#include <cstring>

int FileStatusTextEntry(FileStatus status)
{
    switch (status) {
    case FileStatus::Unfinished: return 264;
    case FileStatus::Done: return 265;
    case FileStatus::SourceMissing: return 263;
    case FileStatus::SameAsSource: return 262;
    case FileStatus::RepairCopyFailed: return 259;
    case FileStatus::EncoderNotStarted: return 261;
    case FileStatus::EncodingFailed: return 258;
    case FileStatus::PlacementFailed: return 260;
    case FileStatus::OutputFolderFailed: return 254;
    case FileStatus::Restored: return 256;
    case FileStatus::SourceChanged: return 302;
    case FileStatus::OutputNotWritten: return 303;
    case FileStatus::SourceInUse: return 304;
    case FileStatus::NotSmaller: return 306;
    case FileStatus::LeftOut: return LeftOutStatusEntry;
    }
    return 264;
}

QString ErrorCodeText(int code)
{
    char buffer[256];
    // The GNU form: the text may be a static one instead of the buffer.
    const char *text = ::strerror_r(code, buffer, sizeof buffer);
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
