#pragma once

#include "analysis/streaminfo.h"
#include "analysis/tagtexts.h"
#include "joblist/addcontext.h"
#include "platform/fileinfo.h"

#include <QString>

class JobList;

// Decides whether the file joins the job list and, if so, appends its entry. The rules, in
// order: not hidden and a regular file; at least 4096 bytes; no entry with this path or file;
// the stream scan accepts it, or (with repairing on) accepts a copy that the validator repaired,
// which marks the entry `needsRepair`; a copy that cannot be made (no room, a read-only repair
// folder) or a validator that passes its time limit gives that reason instead of NotMpeg. `facts` saves a second look at a file the caller has
// already examined; `added` receives the new entry. The copy lives in the private temp folder and never outlives this call; the
// user's file is only read.
EntryOutcome CreateEntry(AddContext &context, const QString &path, const platform::FileFacts *facts = nullptr,
                         FileEntry *added = nullptr);

// What examining a file found: everything CreateEntry decides by, but whether the list already
// holds the file. Examining only reads the file, so many files can be examined at once.
struct FileExam
{
    platform::FileFacts facts;
    // The stream was examined; it is not when the file is refused by its facts alone or the list
    // already held it when it was examined.
    bool streamExamined = false;
    EntryOutcome streamOutcome = EntryOutcome::NotMpeg; // Added when the stream was accepted
    StreamInfo summary;
    bool needsRepair = false;
    TagTexts tags;
    int64_t tagBytes = 0;        // a leading ID3v2 and a trailing ID3v1 tag
    double countedSeconds = 0;   // from the encoder's frame count, 0 without one
    QString writtenTarget;       // the target this program wrote the file at, if marked
};

// Examines the file for CreateEntry; `list` only spares the work for a file it already holds.
// Safe to call from several threads at once.
FileExam ExamineFile(const AddOptions &options, const JobList &list, const QString &path,
                     const platform::FileFacts *facts = nullptr);

// CreateEntry on a file examined before: the same rules, in the same order, with the list as it
// is now. Examines the stream when that was left out and is needed after all.
EntryOutcome EnterExaminedFile(AddContext &context, const QString &path, FileExam &exam,
                               FileEntry *added = nullptr);

// The smallest file that can join the list.
constexpr qint64 MinimumFileSize = 4096;
