// The encoder run of one file: start it, follow its status line, end it early on request.
#include "batch/batchclock.h"
#include "batch/batchscheduler.h"
#include "batch/batchplacement.h"
#include "batch/batchworker.h"
#include "batch/childprocess.h"
#include "batch/outputjournal.h"
#include "encoder/encoder.h"
#include "platform/fileinfo.h"
#include "platform/systemerror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qint64 ParseSpacingMs = 250;
// Only where the system gives no descriptor for the child's end (no pidfd) or for the requests
// (no eventfd): how long the loop waits before it looks again.
constexpr int FallbackPacingMs = 20;
// Where the system gives both descriptors, how often the loop looks at the encoder's time limit
// while nothing else wakes it.
constexpr qint64 LimitLookMs = 1000;
// Lines the worker takes from the pipe in one turn; enough to keep a fast encoder from
// blocking on a full pipe, few enough that the request flags are seen promptly.
constexpr int LinesPerTurn = 64;

bool readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace

void BatchWorker::encode(const FileEntry &entry, FileWork &work)
{
    if (work.status != FileStatus::Unfinished)
        return;

    const QStringList arguments =
        job.encoder->fileArguments(job.encoderArguments, EncoderInputName(entry.fileName, entry.layer), work.source,
                                   work.output);

    // Nothing starts once the user has asked to stop or hold.
    if (endRequested()) {
        work.killed = true;
        return;
    }

    const qint64 runStart = BatchClockMs();
    // An encoder still at work past this is taken to hang: it is ended and the file fails.
    const qint64 limitMs = job.runLimit.msFor(platform::fileSize(work.source), entry.seconds);
    int startCode = 0;
    int startError = 0;
    if (batch.encoderStarting)
        batch.encoderStarting(order);
    // The encoder gets the file it reads and its output as descriptors of its own, under the
    // numbers their names ("/dev/fd/N") give: it opens the very files this file's work holds.
    std::unique_ptr<ChildProcess> child =
        batch.startEncoder(arguments, &startCode, &startError, {work.readFd, work.outputFd.get()});
    if (!child) {
        const int code = startError != 0 ? startError : ENOENT;
        work.status = FileStatus::EncoderNotStarted;
        work.errorText = platform::systemErrorText(code);
        work.runDuration = BatchClockMs() - runStart;
        return;
    }

    if (batch.journal())
        batch.journal()->encoderStarted(child->processId);

    // The loop wakes when the encoder writes or ends, or a request of the user's changes; it
    // has no timer unless the system lacks one of the descriptors.
    const int endFd = int(::syscall(SYS_pidfd_open, child->processId, 0));
    BatchWake::Listener requests(state.wake);
    const qint64 pacingMs = endFd >= 0 && requests.fd() >= 0 ? LimitLookMs : FallbackPacingMs;
    bool pipeOpen = true;

    const std::unique_ptr<ProgressReader> progress = job.encoder->progressReader();
    qint64 parseTick = BatchClockMs() + ParseSpacingMs;
    setFileProgress(0.0f);
    while (IsChildRunning(*child)) {
        // Emptied before the flags are looked at: a request made after the look wakes the poll.
        requests.drain();
        // The newest complete line waiting in the pipe; older ones are stale anyway.
        QString line;
        for (int taken = 0; taken < LinesPerTurn && readable(child->stderrRead); ++taken) {
            const QString next = ReadChildLine(child->stderrRead);
            if (!next.isEmpty())
                line = next;
        }
        const qint64 now = BatchClockMs();
        if (!line.isEmpty() && now - parseTick > ParseSpacingMs) {
            parseTick = now;
            if (const std::optional<float> percent = progress->parse(line)) {
                setFileProgress(*percent);
                batch.takeTimeSample();
            }
        }
        if (endRequested()) {
            work.killed = true;
            // Killed and reaped: the encoder writes nothing more to its output once this returns.
            TerminateChildProcess(*child, 2);
            RemoveOwnFile(work.folderFd, work.encoderOutput, work.outputFd.get());
            break;
        }
        const qint64 left = runStart + limitMs - now;
        if (left <= 0) {
            if (TerminateChildProcess(*child, 1)) {
                (void)!::truncate(QFile::encodeName(work.output).constData(), 0);
                work.status = FileStatus::EncodingFailed;
                work.errorText = texts.text(TextId::EncoderTimeLimitReason).arg(RunLimit::seconds(limitMs));
            }
            break;
        }
        pollfd waitFor[3] = {
            {pipeOpen ? child->stderrRead : -1, POLLIN, 0}, {endFd, POLLIN, 0}, {requests.fd(), POLLIN, 0}};
        if (::poll(waitFor, 3, int(std::min(left, pacingMs))) > 0 && (waitFor[0].revents & POLLIN) == 0
            && (waitFor[0].revents & (POLLHUP | POLLERR)) != 0)
            pipeOpen = false;
    }
    if (endFd >= 0)
        ::close(endFd);
    work.exitCode = ChildExitCode(*child);
    // An encoder that ended as the user stopped or held the batch (Ctrl+C reaches it as well)
    // ended on the user's word: not a failure to repair and run again.
    if (!work.killed && work.exitCode != 0 && endRequested())
        work.killed = true;
    CloseChildProcess(std::move(child));
    work.runDuration = BatchClockMs() - runStart;
    if (work.killed && batch.encoderEndedOnRequest)
        batch.encoderEndedOnRequest(order);
}
