#pragma once

#include "joblist/addcontext.h"
#include "platform/fileinfo.h"

#include <QString>
#include <QStringList>

// The body of the adding job. Each path, taken whole and with "." and ".." pieces cleaned out of
// its text, is added as a folder (its files, and its subfolders' when recurseFolders is on), as
// an MPEG audio file, or as a playlist whose entries are then handled right after it, in order,
// as files: an entry that names a folder is left out with its reason. Stops early when the abort
// request is set. Returns the number of entries added.
//
// The files are examined on `threads` threads at once (every usable core by default) while they
// join the list one by one in the walk's order, so the list, its ids, the duplicates and the
// listener's reports come out exactly as with one thread.
int AddPaths(AddContext &context, const QStringList &paths);

// Adds the files of a folder, and of its subfolders when `recursive`, in name order. Symbolic
// links to folders are not entered, so a link cannot lead the walk in circles or out of the
// folder; each is left out with its reason.
void AddFolder(AddContext &context, const QString &folder, bool recursive);

// Adds the file if its extension is mp1, mp2 or mp3 (in any case) and CreateEntry accepts it;
// the listener hears of the new entry.
EntryOutcome AddFile(AddContext &context, const QString &path, const platform::FileFacts *facts = nullptr);
