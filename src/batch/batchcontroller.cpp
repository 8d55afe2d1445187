#include "batch/batchcontroller.h"

#include "batch/batchfrontend.h"
#include "batch/batchplan.h"
#include "batch/batchscheduler.h"
#include "batch/batchshutdown.h"
#include "batch/batchtargets.h"

#include <QMetaObject>
#include <QObject>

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
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    home.reset();
}

void BatchController::start(std::function<void()> whenFinished)
{
    onFinished = std::move(whenFinished);
    done = false;
    filesDone = false;
    finishBegun = false;
    home = std::make_unique<QObject>();
    begin();
    try {
        thread = std::thread([this] {
            filesStarted = runFiles();
            queueFinish();
            filesDone = true;
        });
    } catch (const std::system_error &) {
        // The caller's thread takes over: the batch then blocks it, but it still runs.
        filesStarted = runFiles();
        filesDone = true;
        finish(filesStarted);
    }
}

void BatchController::wait()
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    if (filesDone.load() && !done.load())
        finish(filesStarted);
}

void BatchController::queueFinish()
{
    // The thread's last act; the controller lives until the call has come or was dropped.
    QMetaObject::invokeMethod(home.get(), [this] { finishFromQueue(); }, Qt::QueuedConnection);
}

void BatchController::finishFromQueue()
{
    if (thread.joinable())
        thread.join();
    if (finishBegun)
        return;
    BatchState &state = *parts.state;
    if (filesStarted && state.questionOnScreen()) {
        // The user opened a question of the progress display after the files' thread saw none:
        // it is on screen in an event loop beneath this call, and closing the display now would
        // pull it from under its answer. The finish step comes once it is answered.
        try {
            thread = std::thread([this, &state] {
                state.wake.waitUntil([&state] { return !state.questionOnScreen(); });
                queueFinish();
            });
            return;
        } catch (const std::system_error &) {
            // Finished now, under the question.
        }
    }
    finish(filesStarted);
}

void BatchController::run()
{
    onFinished = nullptr;
    done = false;
    finishBegun = false;
    begin();
    filesStarted = runFiles();
    filesDone = true;
    finish(filesStarted);
}

void BatchController::begin()
{
    BatchState &state = *parts.state;
    BatchFrontEnd &frontEnd = *parts.frontEnd;

    parts.results->clear();
    state.reset();
    job.queue = *parts.queue;
    // Files that re-encoding could only make worse are taken off the queue before it starts.
    leftOut = 0;
    if (job.jobList) {
        const QList<FileResult> leftOutResults = TakeLeftOutFiles(*job.jobList, job.queue, job.settings, *parts.texts);
        leftOut = leftOutResults.size();
        for (const FileResult &result : leftOutResults)
            parts.results->append(result);
        // No file of the batch is written over by another one's new file.
        const QString baseFolder = BatchBaseFolder(*job.jobList, job.settings, job.structureBase);
        const QList<FileResult> colliding = TakeCollidingFiles(*job.jobList, job.queue, job.settings, baseFolder,
                                                               *parts.texts);
        leftOut += colliding.size();
        for (const FileResult &result : colliding)
            parts.results->append(result);
    }
    frontEnd.hideMainWindow();
    state.running = 1;
    frontEnd.openProgress(state);
}

bool BatchController::runFiles()
{
    BatchState &state = *parts.state;
    // The scheduler's slots run at lower priority; the encoders start on this thread.
    BatchScheduler scheduler(job, state, *parts.results, *parts.ui, *parts.texts);
    const bool started = scheduler.run();
    // A question of the progress display still on screen is answered before the display goes;
    // its answer wakes this wait.
    if (started)
        state.wake.waitUntil([&state] { return !state.questionOnScreen(); });
    return started;
}

void BatchController::finish(bool started)
{
    if (finishBegun)
        return; // a nested event loop of the finish step met its queued call
    finishBegun = true;
    BatchState &state = *parts.state;
    BatchFrontEnd &frontEnd = *parts.frontEnd;

    if (!started) {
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
