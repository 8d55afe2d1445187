#include "batch/batchcontroller.h"

#include "batch/batchclock.h"
#include "batch/batchfrontend.h"
#include "batch/batchplan.h"
#include "batch/batchscheduler.h"
#include "batch/batchshutdown.h"


namespace {

constexpr int StopQuestionPollMs = 50;

} // namespace

CompletionAction DecideCompletion(const BatchState &state, bool exitAfterBatch)
{
    const bool stop = state.stopRequested.load() == 1;
    const bool quit = state.quitRequested.load() == 1;
    if (!stop && !quit && state.shutdownWhenDone.load() == 1)
        return CompletionAction::ShutDown;
    if ((!stop && !quit && exitAfterBatch) || (stop && quit))
        return CompletionAction::EndProgram;
    return CompletionAction::ShowResults;
}

BatchController::BatchController(const BatchJob &job, const Parts &parts) : job(job), parts(parts) {}

BatchController::~BatchController()
{
    wait();
}

void BatchController::start(std::function<void()> whenFinished)
{
    onFinished = std::move(whenFinished);
    done = false;
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // The caller's thread takes over: the batch then blocks it, but it still runs.
        run();
    }
}

void BatchController::wait()
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

bool BatchController::runWorker()
{
    // The scheduler's slots run at lower priority; the encoders start on this thread.
    BatchScheduler scheduler(job, *parts.state, *parts.results, *parts.ui, *parts.texts);
    return scheduler.run();
}

void BatchController::run()
{
    BatchState &state = *parts.state;
    BatchFrontEnd &frontEnd = *parts.frontEnd;

    parts.results->clear();
    state.reset();
    job.queue = *parts.queue;
    // Files that re-encoding could only make worse are taken off the queue before it starts.
    qsizetype leftOut = 0;
    if (job.jobList) {
        const QList<FileResult> leftOutResults = TakeLeftOutFiles(*job.jobList, job.queue, job.settings, *parts.texts);
        leftOut = leftOutResults.size();
        for (const FileResult &result : leftOutResults)
            parts.results->append(result);
    }
    frontEnd.hideMainWindow();
    state.running = 1;
    frontEnd.openProgress(state);

    if (!runWorker()) {
        state.running = 0;
        frontEnd.closeProgress();
        frontEnd.showFatalError(QStringLiteral("Fatal error!\n\nCouldn't initialize process."));
        frontEnd.endProgram();
        done = true;
        return;
    }

    state.totalFiles += int(leftOut);
    if (job.jobList)
        AddEstimates(*parts.results, *job.jobList, job.settings);

    // A stop question still on screen is answered before the progress display goes.
    while (state.stopQuestionOpen.load() == 1)
        BatchSleepMs(StopQuestionPollMs);
    state.running = 0;
    frontEnd.closeProgress();

    switch (DecideCompletion(state, job.settings.exitAfterBatch == 1)) {
    case CompletionAction::ShutDown:
        if (parts.shutdown)
            parts.shutdown->powerOff();
        frontEnd.endProgram();
        break;
    case CompletionAction::EndProgram:
        frontEnd.endProgram();
        break;
    case CompletionAction::ShowResults:
        if (!parts.results->isEmpty())
            frontEnd.showResults(*parts.results);
        else
            frontEnd.showNoResultsNotice();
        parts.queue->clear();
        parts.results->clear();
        frontEnd.showMainWindow();
        break;
    }
    done = true;
    if (onFinished)
        onFinished();
}
