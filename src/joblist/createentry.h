#pragma once

#include "joblist/addcontext.h"
#include "platform/fileinfo.h"

#include <QString>

// Decides whether the file joins the job list and, if so, appends its entry. The rules, in
// order: not hidden and a regular file; at least 4096 bytes; no entry with this path or file;
// the stream scan accepts it, or (with repairing on) accepts a copy that the validator repaired,
// which marks the entry `needsRepair`. `facts` saves a second look at a file the caller has
// already examined; `added` receives the new entry. The copy lives in the private temp folder and never outlives this call; the
// user's file is only read.
EntryOutcome CreateEntry(AddContext &context, const QString &path, const platform::FileFacts *facts = nullptr,
                         FileEntry *added = nullptr);

// The smallest file that can join the list.
constexpr qint64 MinimumFileSize = 4096;
