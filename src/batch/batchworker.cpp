#include "batch/batchworker.h"

#include "batch/batchclock.h"
#include "batch/batchplacement.h"
#include "batch/batchplan.h"
#include "batch/batchscheduler.h"
#include "batch/batchtargets.h"
#include "batch/batchui.h"
#include "analysis/audiolength.h"
#include "analysis/streamscan.h"
#include "batch/outputcheck.h"
#include "batch/outputfiles.h"
#include "batch/outputjournal.h"
#include "batch/sourcelock.h"
#include "joblist/joblist.h"
#include "platform/fileinfo.h"
#include "platform/outputmark.h"
#include "platform/privatefolder.h"
#include "platform/uniquefd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr qint64 ShortRunMs = 750;
constexpr qint64 SmallOutputBytes = 262144;
constexpr qint64 MinimumAudioBytes = 4096;
constexpr qint64 RepairFirstRunMs = 1000;
// Less free space than this where an encoder failed means the file system is full: the encoder
// writes its output in buffers of a few hundred KB at most.
constexpr unsigned long long FullVolumeBytes = 1 << 20;

// The runner reports an encoder ended by a signal as 128 + the signal's number. Such an encoder
// was killed from outside (by the user, by the system running out of memory): whatever output it
// left is cut short, however large, and must not replace anything.
bool EndedBySignal(quint32 exitCode)
{
    return exitCode > 128 && exitCode <= 128 + 64;
}

// The folder at `path` (which may end with "/"), opened once: the output is created, checked and
// renamed in it, whatever becomes of the names leading to it meanwhile.
platform::UniqueFd openFolder(const QString &path)
{
    return platform::UniqueFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Copies the whole file open at `from` into a new file at `to`, private to the user. Returns 0 or
// the system error code.
int copyToNewFile(int from, const QString &to)
{
    const platform::UniqueFd out(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return errno;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        errno = 0;
        if (!platform::writeAll(out.get(), buffer.constData(), got))
            return errno != 0 ? errno : EIO;
        offset += got;
    }
}

} // namespace

BatchWorker::BatchWorker(BatchScheduler &batch, const FileEntry &entry, int order)
    : batch(batch), entry(entry), order(order), job(batch.job), state(batch.state), texts(batch.texts)
{
}

BatchWorker::~BatchWorker() = default;

BatchWorker::FileEnd BatchWorker::run(FileResult &result)
{
    return processFile(entry, result);
}

void BatchWorker::discountTime(qint64 milliseconds)
{
    batch.discountTime(milliseconds);
}

QString BatchWorker::outputFolderFor(const FileEntry &entry) const
{
    return OutputFolderFor(entry, job.settings, batch.baseFolder());
}

BatchWorker::FileEnd BatchWorker::processFile(const FileEntry &entry, FileResult &result)
{
    for (;;) {
        // Restart point: a file interrupted by a pause begins again here.
        setFileProgress(0.0f);
        FileWork work;

        const QString outputFolder = outputFolderFor(entry);
        work.source = entry.path;
        work.target = outputFolder + entry.fileName;
        result = FileResult{entry.id, work.target, -1, FileStatus::Unfinished, QString()};
        // No two files of the batch write one target at the same time.
        batch.reserveTarget(order, work.target);
        if (state.stopRequested.load() == 1 || state.running.load() == 0)
            return FileEnd::EndBatch;

        CreateFolderChain(outputFolder, true);
        const platform::UniqueFd folder = openFolder(outputFolder);
        work.folderFd = folder.get();
        if (!folder.valid()) {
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

        // The source stays locked until its file is done, so no other batch works on it meanwhile.
        // A source that is to be replaced is taken from the folder its new file goes to, never
        // through a symbolic link: the new file would replace the link and leave the file it leads
        // to as it was.
        std::unique_lock<std::mutex> noEncoderStarts = batch.holdEncoderStarts();
        std::optional<SourceLock> lock;
        if (job.settings.outputMode == 2)
            lock.emplace(work.folderFd, work.source);
        else
            lock.emplace(work.source);
        const SourceLock &sourceLock = *lock;
        noEncoderStarts.unlock();
        if (sourceLock.outcome() == SourceLock::Outcome::InUse
            || (job.settings.outputMode == 2 && sourceLock.errorCode() == ELOOP)) {
            const bool linked = sourceLock.errorCode() == ELOOP;
            result.status = linked ? FileStatus::LeftOut : FileStatus::SourceInUse;
            result.errorText = linked ? texts.text(TextId::SymbolicLinkSourceReason) : QString();
            result.outputSize = platform::fileSize(work.target);
            return FileEnd::Record;
        }
        if (sourceLock.outcome() == SourceLock::Outcome::Locked) {
            work.sourceLock = &sourceLock;
            work.readFd = sourceLock.descriptor();
            work.source = platform::descriptorPath(work.readFd);
        }

        if (job.settings.outputMode != 2 && QFileInfo::exists(work.target)) {
            work.replace = batch.askOverwrite(work.target);
            if (!work.replace)
                return FileEnd::Abandon;
        }

        work.repairCopy = repairFolder()
            + QString::number(QRandomGenerator::global()->bounded(2147483647)) + QStringLiteral(".mp3");
        int reserveCode = 0;
        OutputJournal *journal = batch.journal();
        if (journal)
            journal->target(work.target);
        int outputFd = -1;
        work.encoderOutput =
            ReserveEncoderOutput(work.folderFd, work.target, &outputFd, &reserveCode, [journal](const QString &path) {
                if (journal)
                    journal->claiming(path);
            });
        work.outputFd.reset(outputFd);
        work.output = platform::descriptorPath(outputFd);
        if (work.encoderOutput.isEmpty()) {
            // No name of our own beside the target: nothing is encoded, and no existing file
            // is ever taken for the output.
            work.status = FileStatus::OutputNotWritten;
            work.errorText = ErrorCodeText(reserveCode);
        } else {
            if (batch.journal())
                batch.journal()->reserved(work.encoderOutput);
            if (!work.sourceLock) {
                // A source that cannot even be opened cannot be encoded either.
                work.status = FileStatus::EncodingFailed;
                work.errorText = ErrorCodeText(sourceLock.errorCode());
            }
        }

        const bool canEncode = work.status == FileStatus::Unfinished;
        if (canEncode)
            work.originalLength = WalkAudioLength(work.source);
        bool repairNow = entry.needsRepair;
        if (repairNow)
            work.runDuration = RepairFirstRunMs;
        for (bool again = canEncode; again; repairNow = true) {
            if (repairNow && !repair(work))
                break;
            measureSource(work);
            encode(entry, work);
            if (work.killed)
                break;
            check(entry, work);
            again = work.status == FileStatus::EncodingFailed && job.settings.repairInvalid == 1
                && !endRequested();
        }
        if (work.status == FileStatus::EncodingFailed && !work.killed)
            explainFailedOutput(work);

        // Clean-up. An output that could not be placed is kept: it may be the only good copy.
        if (work.repairDone)
            QFile::remove(work.repairCopy);
        work.repairRoom.release();
        if (work.encoderOutput.isEmpty()) {
            // nothing was reserved
        } else if (work.status != FileStatus::PlacementFailed) {
            RemoveOwnFile(work.folderFd, work.encoderOutput, work.outputFd.get());
        } else {
            if (batch.journal())
                batch.journal()->kept(work.encoderOutput);
        }

        if (waitWhileHolding(work))
            continue;
        if (batch.claimSkip(order))
            return FileEnd::Abandon;
        if (state.stopRequested.load() == 1 || state.running.load() == 0)
            return FileEnd::EndBatch;

        result.status = work.status;
        result.errorText = work.errorText;
        result.outputSize = platform::fileSize(work.target);
        result.repaired = work.repaired;
        return FileEnd::Record;
    }
}

QString BatchWorker::repairFolder() const
{
    return job.repairFolder.isEmpty() ? job.tempFolder : job.repairFolder;
}

bool BatchWorker::repair(FileWork &work)
{
    if (work.repairDone)
        return false;
    work.repairDone = true;
    setFileProgress(0.0f);
    discountTime(work.runDuration);
    work.status = FileStatus::Unfinished;
    work.errorText.clear();
    work.exitCode = 0;
    work.repaired = false;
    // Emptied rather than removed: the journal knows the reserved file by its identity.
    (void)!::truncate(QFile::encodeName(work.output).constData(), 0);

    QFile::remove(work.repairCopy);
    // A copy that would fill the disk is not begun. The room is counted with the copies of the
    // other files in work (and of the adding), which take room on the same disk meanwhile.
    platform::createPrivateFolder(repairFolder());
    const qint64 sourceSize = platform::fileSize(work.source);
    platform::RoomBudget &budget = job.repairRoom ? *job.repairRoom : platform::RoomBudget::repairCopies();
    work.repairRoom = budget.claim(repairFolder(), sourceSize);
    if (!work.repairRoom) {
        work.status = FileStatus::RepairCopyFailed;
        work.errorText = ErrorCodeText(ENOSPC);
        return false;
    }
    // The copy is made from the locked source, and read back through a descriptor of its own once
    // the validator is done with it (the validator replaces the file it repairs).
    int code = copyToNewFile(work.readFd, work.repairCopy);
    if (code == 0 && job.repair) {
        const qint64 limitMs = job.runLimit.msFor(sourceSize);
        if (job.repair(work.repairCopy, limitMs, nullptr) == RepairRun::TimedOut) {
            // A half-repaired copy is not encoded.
            work.status = FileStatus::EncodingFailed;
            work.errorText = texts.text(TextId::ValidatorTimeLimitReason).arg(RunLimit::seconds(limitMs));
            return false;
        }
    }
    if (code == 0) {
        work.repairFd.reset(::open(QFile::encodeName(work.repairCopy).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!work.repairFd.valid())
            code = errno;
    }
    if (code != 0) {
        work.status = FileStatus::RepairCopyFailed;
        work.errorText = ErrorCodeText(code);
        work.repairRoom.release();
        return false;
    }
    work.readFd = work.repairFd.get();
    work.source = platform::descriptorPath(work.readFd);
    work.repaired = true;
    return true;
}

void BatchWorker::measureSource(FileWork &work)
{
    if (work.status != FileStatus::Unfinished)
        return;
    work.sourceLength = work.repaired ? WalkAudioLength(work.source) : work.originalLength;
    // The encoder's decoder stops where the format changes: only the first part would be encoded.
    if (work.sourceLength.formatChanges) {
        work.status = FileStatus::EncodingFailed;
        work.errorText = texts.text(TextId::FormatChangesReason);
    }
}

bool BatchWorker::checkLength(FileWork &work, bool &passed)
{
    // Against the file the encoder read and, after a repair, against the user's file as well: a
    // repair that dropped part of the song must not make a short file look whole.
    AudioLength reference = work.sourceLength;
    if (work.originalLength.readable && work.originalLength.seconds > reference.seconds)
        reference = work.originalLength;
    const LengthCheck length = CheckOutputLength(reference, work.output);
    if (length.verdict == LengthCheck::Verdict::Short) {
        work.status = FileStatus::EncodingFailed;
        work.errorText = texts.text(TextId::OutputShorterReason).arg(QString::number(length.shortfall, 'f', 1));
        return false;
    }
    // A short output whose length matches its source is a short song, not a failed encoding.
    passed = length.verdict == LengthCheck::Verdict::Passed;
    if (passed)
        return true;
    if (work.runDuration < ShortRunMs || platform::fileSize(work.output) < SmallOutputBytes) {
        if (AudioByteCount(work.output) < MinimumAudioBytes) {
            work.status = FileStatus::EncodingFailed;
            return false;
        }
    }
    return true;
}

void BatchWorker::check(const FileEntry &entry, FileWork &work)
{
    if (work.status == FileStatus::Unfinished)
        work.status = work.exitCode == 1 || EndedBySignal(work.exitCode) ? FileStatus::EncodingFailed
                                                                        : FileStatus::Done;
    if (work.status != FileStatus::Done)
        return;

    // No new file takes any place, or counts as done, unless it holds all of the source's audio.
    bool lengthPassed = false;
    if (!checkLength(work, lengthPassed))
        return;

    // An output that takes the place of an existing file (the source itself, or a file the user
    // chose to replace) must be a whole MPEG audio stream: an encoder that wrote something else,
    // or whose output a full disk cut short while it still reported success, must not cost the
    // user the file it replaces.
    if (platform::fileSize(work.target) >= 0) {
        // A walk that matched the source's length has recognised the stream already, short
        // clips included, which the scan's minimum of frames would refuse.
        StreamInfo stream;
        const bool recognised = lengthPassed || ScanStream(work.output, stream) == 1;
        if (!recognised || !IsWholeFrameChain(work.output)) {
            work.status = FileStatus::EncodingFailed;
            return;
        }
    }

    if (job.settings.copyTags == 1)
        appendSourceId3v1(work.source, work.output);
    else
        StripTags(work.output, Id3v2Tag);

    place(entry, work);
}

void BatchWorker::explainFailedOutput(FileWork &work)
{
    struct statvfs volume {};
    if (::fstatvfs(work.folderFd, &volume) != 0)
        return;
    const unsigned long long freeBlocks = ::geteuid() == 0 ? volume.f_bfree : volume.f_bavail;
    int code = 0;
    if (volume.f_flag & ST_RDONLY)
        code = EROFS;
    else if (freeBlocks * volume.f_frsize < FullVolumeBytes)
        code = ENOSPC;
    if (code == 0)
        return;
    work.status = FileStatus::OutputNotWritten;
    work.errorText = ErrorCodeText(code);
}

void BatchWorker::place(const FileEntry &entry, FileWork &work)
{
    // Owner, attributes, permissions and dates go onto the output before it takes the target's
    // place, so the target is never seen without them. The owner goes first: giving a file away
    // clears its set-id bits. All of them go through the output's descriptor, and come from the
    // locked source's.
    const int output = work.outputFd.get();
    if (work.sourceLock) {
        work.sourceLock->handOnOwnership(output);
        ::fchmod(output, work.sourceLock->permissions() & 0777);
    }
    if (job.settings.keepFileDates == 1) {
        struct timespec times[2] {};
        times[0].tv_sec = time_t(entry.accessed);
        times[1].tv_sec = time_t(entry.modified);
        ::futimens(output, times);
    }

    // An encoding of a file that was written to, replaced or renamed over since its encoder
    // started is an encoding of something else: it replaces nothing, in any output mode.
    if (!work.sourceLock || !work.sourceLock->unchanged()) {
        work.status = FileStatus::SourceChanged;
        return;
    }

    // A source is replaced only by a file that makes it smaller; otherwise it stays as it was and
    // the new file is dropped. In the other modes the new file is written whatever its size.
    const qint64 sourceSize = platform::fileSize(platform::descriptorPath(work.sourceLock->descriptor()));
    if (job.settings.outputMode == 2 && !SavesRoom(sourceSize, platform::fileSize(work.output))) {
        work.status = FileStatus::NotSmaller;
        return;
    }

    // The mark tells a later batch that this file is already at this target.
    platform::markWrittenTarget(work.output, TargetMarkText(job.settings));
    int code = batch.placementFault ? batch.placementFault(work.target) : 0;
    // The last look before the rename: the source's name still leads to the very file the encoder
    // read (in replace mode without a link), unchanged.
    if (code == 0 && !work.sourceLock->unchanged()) {
        work.status = FileStatus::SourceChanged;
        return;
    }
    if (code == 0)
        code = PlaceOutput(work.folderFd, output, work.encoderOutput, work.target);
    if (code == 0) {
        // The rename gave the new audio to one name only.
        if (job.settings.outputMode == 2 && work.sourceLock->linkCount() > 1)
            work.errorText = texts.text(TextId::OtherNamesKeepOldAudioNote);
        return;
    }
    work.status = FileStatus::PlacementFailed;
    work.errorText = ErrorCodeText(code);
    if (code == ENOSPC)
        askDiskFull(work.target);
}

void BatchWorker::askDiskFull(const QString &target)
{
    const QString volume = QStorageInfo(QFileInfo(target).absolutePath()).rootPath();
    const QString text = texts.text(TextId::DiskFullHeading) + QStringLiteral(": \"") + volume + QStringLiteral("\"\n")
        + texts.text(TextId::StopBatchQuestion);
    if (batch.askYesNo(texts.text(TextId::QuestionTitle), text))
        state.stopRequested = 1;
}

bool BatchWorker::waitWhileHolding(const FileWork &work)
{
    if (!state.holding())
        return false;
    const qint64 since = BatchClockMs();
    state.filesHolding.fetch_add(1);
    struct Counted
    {
        BatchState &state;
        ~Counted() { state.filesHolding.fetch_sub(1); }
    } counted{state};
    // Every change of a request wakes the wait; the hold ends with the pause, the stop question
    // or the batch.
    state.wake.waitUntil([this] { return state.running.load() == 0 || !state.holding(); });
    if (state.running.load() != 0 && !batch.claimSkip(order) && state.stopRequested.load() == 0 && work.killed) {
        discountTime(work.runDuration + (BatchClockMs() - since));
        return true;
    }
    discountTime(BatchClockMs() - since);
    return false;
}

bool BatchWorker::endRequested()
{
    return state.stopRequested.load() == 1 || state.running.load() == 0 || state.holding()
        || batch.claimSkip(order);
}

void BatchWorker::setFileProgress(float percent)
{
    batch.setFileProgress(order, percent);
}
