#pragma once

#include "batch/batchqueue.h"
#include "batch/batchresult.h"
#include "encoder/encodersettings.h"
#include "joblist/fileentry.h"
#include "platform/texttable.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class JobList;

// What a batch is expected to do with each file before it starts: which files it leaves out
// because re-encoding them could only cost quality, and how large the new files will be.

// The kbps the settings produce: the constant or average level, or for variable bitrate the
// typical rate of its quality (held within the minimum and maximum of the advanced settings).
int TargetKbps(const EncoderSettings &settings);

// The typical average of the encoder's variable-bitrate quality `level` (0 best .. 9.999; a
// fraction lies between its neighbours), for 44.1 kHz stereo music.
double TypicalVariableKbps(double level);

// The mark this program leaves on the files it writes ("cbr 128", "abr 130", "vbr 190": the mode
// and the kbps the settings produce), and the kbps read back from one; nothing for a mark that
// is not of that form.
QString TargetMarkText(const EncoderSettings &settings);
std::optional<int> MarkedTargetKbps(const QString &mark);

enum class LeaveOutReason {
    None,
    AtOrBelowTarget, // the source's own average is no higher than the target
    WrittenAtTarget, // this program wrote the file at the same or a lower target
};

enum class PlannedAction {
    Encode,  // a new file is written
    Replace, // the new file takes the source's place
    Keep,    // replace mode, but the new file is not expected to be smaller: the source stays
    LeaveOut,
};

struct FilePlan
{
    PlannedAction action = PlannedAction::Encode;
    LeaveOutReason reason = LeaveOutReason::None;
    int targetKbps = 0;
    int sourceKbps = 0;     // the source's average, or its mark's kbps when that is the reason
    qint64 sourceBytes = 0;
    qint64 newBytes = 0;    // the estimated new file; the source's size when nothing is written
};

// Why the file would be left out (None when `skipSmaller` is off or nothing speaks for it).
LeaveOutReason LeaveOutReasonFor(const FileEntry &entry, const EncoderSettings &settings);

// The estimated size of the new file: the playing time at the target rate, plus the tags that
// are carried over.
qint64 EstimatedNewBytes(const FileEntry &entry, const EncoderSettings &settings);

FilePlan PlanFile(const FileEntry &entry, const EncoderSettings &settings);

// The sizes of the sources and, after the batch, of what will take their places (left-out and
// kept files count at their own size).
struct BatchEstimate
{
    int files = 0;
    int leftOut = 0;
    qint64 before = 0;
    qint64 after = 0;
    qint64 saving() const { return before - after; }
};
BatchEstimate EstimateBatch(const QList<FileEntry> &entries, const EncoderSettings &settings);

// The estimate of the given files (ids of `jobs`) as the main window's status bar shows it:
// entry 317 with the number of files, the MB after the batch and the MB saved; empty for no
// file.
QString EstimateStatusText(const JobList &jobs, const std::vector<std::int32_t> &ids,
                           const EncoderSettings &settings, const TextTable &texts);

// The reason of a left-out file, in words.
QString LeaveOutText(const FilePlan &plan, const TextTable &texts);

// Takes the files to be left out off `queue` and returns a result for each, in queue order.
QList<FileResult> TakeLeftOutFiles(const JobList &jobs, BatchQueue &queue, const EncoderSettings &settings,
                                   const TextTable &texts);

// Gives every result of `results` the estimated size of its new file.
void AddEstimates(ResultList &results, const JobList &jobs, const EncoderSettings &settings);

// "Estimated saving X MB, actual Y MB" over the results that carry an estimate; empty when none
// does.
QString EstimateComparisonText(const QList<FileResult> &results, const JobList &jobs, const TextTable &texts);
