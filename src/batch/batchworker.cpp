#include "batch/batchworker.h"

#include "batch/batchclock.h"
#include "batch/batchplacement.h"
#include "batch/batchui.h"
#include "analysis/streamscan.h"
#include "batch/outputcheck.h"
#include "batch/outputfiles.h"
#include "batch/outputjournal.h"
#include "joblist/joblist.h"
#include "platform/fileinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

namespace {

constexpr qint64 ShortRunMs = 750;
constexpr qint64 SmallOutputBytes = 262144;
constexpr qint64 MinimumAudioBytes = 4096;
constexpr qint64 RepairFirstRunMs = 1000;
constexpr int HoldPollMs = 50;

// The runner reports an encoder ended by a signal as 128 + the signal's number. Such an encoder
// was killed from outside (by the user, by the system running out of memory): whatever output it
// left is cut short, however large, and must not replace anything.
bool EndedBySignal(quint32 exitCode)
{
    return exitCode > 128 && exitCode <= 128 + 64;
}

bool isFolder(const QString &path)
{
    const platform::FileFacts facts = platform::queryFile(path);
    return facts.exists && facts.isFolder;
}

} // namespace

BatchWorker::BatchWorker(const BatchJob &job, BatchState &state, ResultList &results, BatchUi &ui,
                         const TextTable &texts)
    : job(job), state(state), results(results), ui(ui), texts(texts)
{
}

BatchWorker::~BatchWorker() = default;

void BatchWorker::run()
{
    QString journalFolder = job.outputJournalFolder;
    if (journalFolder.isEmpty() && !job.tempFolder.isEmpty())
        journalFolder = job.tempFolder + QStringLiteral("outputs/");
    // Outputs left beside their targets by a batch that was killed go before this one starts.
    RemoveAbandonedOutputs(journalFolder);
    OutputJournal own(journalFolder);
    journal = &own;
    runQueue();
    journal = nullptr;
}

void BatchWorker::runQueue()
{
    std::vector<FileEntry> entries;
    for (int id : job.queue) {
        if (std::optional<FileEntry> entry = job.jobList->find(id))
            entries.push_back(*entry);
    }
    const int total = static_cast<int>(entries.size());
    state.totalFiles = total;
    state.filesLeft = total;

    baseFolder.clear();
    if (job.settings.keepFolderStructure == 1) {
        QStringList paths;
        for (const FileEntry &listed : job.jobList->entries())
            paths << listed.path;
        baseFolder = CommonBaseFolder(paths);
    }
    CreateFolderChain(job.tempFolder);
    batchStart = BatchClockMs();
    rememberedAnswer = Answer::None;
    estimate = TimeLeftEstimate();

    for (const FileEntry &entry : entries) {
        state.filesLeft.fetch_sub(1);
        state.setCurrentFile(entry.id, entry.fileName, entry.folder);
        FileResult result;
        const FileEnd end = processFile(entry, result);
        if (end == FileEnd::Record)
            results.append(result);
        else if (end == FileEnd::EndBatch)
            return;
    }
}

QString BatchWorker::outputFolderFor(const FileEntry &entry) const
{
    switch (job.settings.outputMode) {
    case 0: {
        const QString relative = baseFolder.isEmpty() ? QString() : RelativeFolder(entry.folder, baseFolder);
        return job.settings.outputFolder + relative;
    }
    case 1:
        return entry.folder + QStringLiteral("output/");
    default:
        return entry.folder;
    }
}

BatchWorker::FileEnd BatchWorker::processFile(const FileEntry &entry, FileResult &result)
{
    for (;;) {
        // Restart point: a file interrupted by a pause begins again here.
        state.fileProgress = 0.0f;
        state.overallProgress = shareBefore();
        FileWork work;

        const QString outputFolder = outputFolderFor(entry);
        work.source = entry.path;
        work.target = outputFolder + entry.fileName;
        result = FileResult{entry.id, work.target, -1, FileStatus::Unfinished, QString()};

        CreateFolderChain(outputFolder, true);
        if (!isFolder(outputFolder)) {
            work.status = FileStatus::OutputFolderFailed;
        } else if (platform::fileSize(work.source) < 0) {
            work.status = FileStatus::SourceMissing;
        } else if (job.settings.outputMode != 2
                   && (work.source == work.target || platform::isSameFile(work.source, work.target))) {
            work.status = FileStatus::SameAsSource;
        }
        if (work.status != FileStatus::Unfinished) {
            result.status = work.status;
            result.outputSize = platform::fileSize(work.target);
            return FileEnd::Record;
        }

        if (job.settings.outputMode != 2 && QFileInfo::exists(work.target)) {
            if (!askOverwrite(work.target, work.replace))
                return FileEnd::Abandon;
        }

        work.repairCopy = job.tempFolder
            + QString::number(QRandomGenerator::global()->bounded(2147483647)) + QStringLiteral(".mp3");
        work.encoderOutput = ReserveEncoderOutput(work.target);
        journal->reserved(work.encoderOutput);

        bool repairNow = entry.needsRepair;
        if (repairNow)
            work.runDuration = RepairFirstRunMs;
        for (;;) {
            if (repairNow && !repair(work))
                break;
            encode(entry, work);
            if (work.killed)
                break;
            check(entry, work);
            if (work.status != FileStatus::EncodingFailed || job.settings.repairInvalid != 1)
                break;
            repairNow = true;
        }

        // Clean-up. An output that could not be placed is kept: it may be the only good copy.
        if (work.repairDone)
            QFile::remove(work.repairCopy);
        if (work.status != FileStatus::PlacementFailed)
            QFile::remove(work.encoderOutput);
        else
            journal->kept(work.encoderOutput);

        if (waitWhileHolding(work))
            continue;
        if (state.skipRequested.load() == 1) {
            state.skipRequested = 0;
            return FileEnd::Abandon;
        }
        if (state.stopRequested.load() == 1 || state.running.load() == 0)
            return FileEnd::EndBatch;

        result.status = work.status;
        result.errorText = work.errorText;
        result.outputSize = platform::fileSize(work.target);
        return FileEnd::Record;
    }
}

bool BatchWorker::askOverwrite(const QString &target, bool &replace)
{
    if (rememberedAnswer == Answer::KeepAll)
        return false;
    if (rememberedAnswer == Answer::ReplaceAll) {
        replace = true;
        return true;
    }
    const qint64 asked = BatchClockMs();
    const OverwriteAnswer answer = ui.askOverwrite(MakeOverwriteRequest(texts, target));
    discountTime(BatchClockMs() - asked);
    switch (answer) {
    case OverwriteAnswer::ReplaceAll:
        rememberedAnswer = Answer::ReplaceAll;
        replace = true;
        return true;
    case OverwriteAnswer::Replace:
        replace = true;
        return true;
    case OverwriteAnswer::KeepAll:
        rememberedAnswer = Answer::KeepAll;
        return false;
    default:
        return false;
    }
}

bool BatchWorker::repair(FileWork &work)
{
    if (work.repairDone)
        return false;
    work.repairDone = true;
    state.fileProgress = 0.0f;
    state.overallProgress = shareBefore();
    discountTime(work.runDuration);
    work.status = FileStatus::Unfinished;
    work.errorText.clear();
    work.exitCode = 0;
    // Emptied rather than removed: the journal knows the reserved file by its identity.
    QFile::resize(work.encoderOutput, 0);

    QFile::remove(work.repairCopy);
    QFile source(work.source);
    if (!source.copy(work.repairCopy)) {
        const int code = errno != 0 ? errno : EIO;
        work.status = FileStatus::RepairCopyFailed;
        work.errorText = ErrorCodeText(code);
        return false;
    }
    if (job.repair)
        job.repair(work.repairCopy);
    work.source = work.repairCopy;
    return true;
}

void BatchWorker::check(const FileEntry &entry, FileWork &work)
{
    if (work.status == FileStatus::Unfinished)
        work.status = work.exitCode == 1 || EndedBySignal(work.exitCode) ? FileStatus::EncodingFailed
                                                                        : FileStatus::Done;
    if (work.status != FileStatus::Done)
        return;

    if (work.runDuration < ShortRunMs || platform::fileSize(work.encoderOutput) < SmallOutputBytes) {
        if (AudioByteCount(work.encoderOutput) < MinimumAudioBytes) {
            work.status = FileStatus::EncodingFailed;
            return;
        }
    }

    // An output that takes the place of an existing file (the source itself, or a file the user
    // chose to replace) must be a whole MPEG audio stream: an encoder that wrote something else,
    // or whose output a full disk cut short while it still reported success, must not cost the
    // user the file it replaces.
    if (platform::fileSize(work.target) >= 0) {
        StreamInfo stream;
        if (ScanStream(work.encoderOutput, stream) != 1 || !IsWholeFrameChain(work.encoderOutput)) {
            work.status = FileStatus::EncodingFailed;
            return;
        }
    }

    if (job.settings.copyTags == 1)
        appendSourceId3v1(work.source, work.encoderOutput);
    else
        StripTags(work.encoderOutput, Id3v2Tag);

    place(entry, work);
}

void BatchWorker::place(const FileEntry &entry, FileWork &work)
{
    // Permissions and dates go onto the output before it takes the target's place, so the
    // target is never seen without them.
    platform::copyPermissions(entry.path, work.encoderOutput);
    if (job.settings.keepFileDates == 1)
        platform::setFileTimes(work.encoderOutput, entry.accessed, entry.modified);

    int code = placementFault ? placementFault(work.target) : 0;
    if (code == 0)
        code = PlaceOutput(work.encoderOutput, work.target);
    if (code == 0)
        return;
    work.status = FileStatus::PlacementFailed;
    work.errorText = ErrorCodeText(code);
    if (code == ENOSPC)
        askDiskFull(work.target);
}

void BatchWorker::askDiskFull(const QString &target)
{
    const QString volume = QStorageInfo(QFileInfo(target).absolutePath()).rootPath();
    const QString text = texts.text(284) + QStringLiteral(": \"") + volume + QStringLiteral("\"\n")
        + texts.text(288);
    const qint64 asked = BatchClockMs();
    if (ui.askYesNo(texts.text(286), text))
        state.stopRequested = 1;
    discountTime(BatchClockMs() - asked);
}

bool BatchWorker::waitWhileHolding(const FileWork &work)
{
    if (!state.holding())
        return false;
    const qint64 since = BatchClockMs();
    for (;;) {
        BatchSleepMs(HoldPollMs);
        if (state.running.load() == 0)
            break;
        if (state.holding())
            continue;
        if (state.skipRequested.load() == 0 && state.stopRequested.load() == 0 && work.killed) {
            discountTime(work.runDuration + (BatchClockMs() - since));
            return true;
        }
        break;
    }
    discountTime(BatchClockMs() - since);
    return false;
}

float BatchWorker::shareBefore() const
{
    const int total = state.totalFiles.load();
    if (total <= 0)
        return 0.0f;
    return static_cast<float>(total - state.filesLeft.load() - 1) * 100.0f / static_cast<float>(total);
}

void BatchWorker::setFileProgress(float percent)
{
    state.fileProgress = percent;
    const int total = state.totalFiles.load();
    float overall = 0.0f;
    if (total > 0)
        overall = (percent + static_cast<float>(total - state.filesLeft.load() - 1) * 100.0f)
            / static_cast<float>(total);
    state.overallProgress = std::clamp(overall, 0.0f, 100.0f);
}

void BatchWorker::takeTimeSample()
{
    state.secondsLeft = estimate.sample(state.overallProgress.load(), batchStart, BatchClockMs(),
                                        state.secondsLeft.load());
}
