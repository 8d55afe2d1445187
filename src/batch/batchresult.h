#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>

// The outcome of one processed file. The numbers are part of the results window's vocabulary
// and are kept stable.
enum class FileStatus : std::uint8_t {
    Unfinished = 0,
    Done = 1,
    SourceMissing = 2,
    SameAsSource = 3,
    RepairCopyFailed = 4,
    EncoderNotStarted = 5,
    EncodingFailed = 6,
    PlacementFailed = 8,
    OutputFolderFailed = 9,
    Restored = 11,
    SourceChanged = 12,    // written to, replaced or renamed over while it was encoded
    OutputNotWritten = 13, // no room for the new file: a read-only or full file system, a refused name
    SourceInUse = 14,      // another batch is working on the file
    NotSmaller = 15,       // the source was kept: its new file would not have been smaller
    LeftOut = 16,          // not encoded: already at or below the target (see batchplan.h)
};

// A source that stays as it was by design (kept, or left out): a file done with, without a new
// file.
inline bool SourceKeptAsItWas(FileStatus status)
{
    return status == FileStatus::NotSmaller || status == FileStatus::LeftOut;
}

// The text-table entry that names a status in the file report.
int FileStatusTextEntry(FileStatus status);

// A system error code as the user sees it: the system's own text for it ("No space left on
// device"), never a number.
QString ErrorCodeText(int code);

struct FileResult
{
    int id = 0;
    QString outputPath;    // the planned target, also when the file failed
    qint64 outputSize = -1; // size of outputPath when recorded; -1 when nothing is there
    FileStatus status = FileStatus::Unfinished;
    QString errorText;
    bool repaired = false; // the encoder read a copy that the validator had repaired
    qint64 estimatedSize = -1; // the new file's size expected before the batch; -1 unknown
};

// The results of one batch in processing order. The worker appends while the progress display
// may look; the results window changes records in place afterwards.
class ResultList
{
public:
    void append(const FileResult &result);
    void clear();
    int size() const;
    bool isEmpty() const { return size() == 0; }
    // A copy of the record at `index`; a default record for an index out of range.
    FileResult at(int index) const;
    QList<FileResult> all() const;
    // Replace or remove the record at `index`; false for an index out of range.
    bool replace(int index, const FileResult &result);
    bool removeAt(int index);

private:
    mutable std::mutex lock;
    QList<FileResult> results;
};
