#pragma once

#include "batch/batchqueue.h"
#include "batch/batchresult.h"
#include "encoder/encodersettings.h"
#include "joblist/fileentry.h"
#include "platform/texttable.h"

#include <QList>
#include <QString>

class JobList;

// Where a batch's new files go. Every target is known before the batch starts, so the files of
// one batch are checked against each other then: no two write one name, and none writes over
// another's source.

// The folder whose subfolders are recreated below the output folder when the folder structure is
// kept (ending with "/"): `structureBase` when given, else the folder all listed files share.
// Empty when the structure is not kept.
QString BatchBaseFolder(const JobList &jobs, const EncoderSettings &settings, const QString &structureBase);

// The folder (ending with "/") that the new file of `entry` goes to.
QString OutputFolderFor(const FileEntry &entry, const EncoderSettings &settings, const QString &baseFolder);

// Takes off `queue` every file whose new file would go to the name that an earlier file of the
// queue already writes to ("another file of this batch is written to NAME"), or onto the source
// of another file of the queue, and returns a left-out result with that reason for each, in
// queue order. Names are compared as paths and, for files that exist, by device and inode.
QList<FileResult> TakeCollidingFiles(const JobList &jobs, BatchQueue &queue, const EncoderSettings &settings,
                                     const QString &baseFolder, const TextTable &texts);
