#pragma once

#include <QString>

// What the results window does to files after a batch: copy a source back over its new file,
// and send a new file to the trash.

// Copies `source` over `target`: the copy is written beside the target under a hidden temporary
// name, given the source's permissions and dates, flushed and renamed over the target in one
// step, so the target is either the old file whole or the copy whole. Creates the target's
// folder when it is missing. False when anything failed; the target is then untouched.
bool RestoreSourceOver(const QString &source, const QString &target);

enum class TrashOutcome {
    Trashed, // the file is in the desktop's trash
    Missing, // nothing was there (removed meanwhile)
    Failed,  // the file is still there
};

// Moves `path` to the desktop's trash. A file that cannot go to the trash is left in place,
// never deleted for good.
TrashOutcome TrashFile(const QString &path);
