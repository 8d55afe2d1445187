#pragma once

#include "batch/batchqueue.h"
#include "batch/batchworker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class BatchFrontEnd;
class QObject;
class SystemShutdown;

// What happens once a batch is over, decided from the request flags and the settings.
enum class CompletionAction { ShutDown, EndProgram, ShowResults };

CompletionAction DecideCompletion(const BatchState &state, bool exitAfterBatch);

// Frames one batch in three steps. The begin step, on the caller's thread, clears the results,
// resets the shared state, takes the queue and the files left out, hides the main window and
// opens the progress display. The files step, on a thread of its own, runs the batch's scheduler
// (whose slots run at lower priority) and then waits, woken by the state's requests, until no
// question of the progress display is open. The finish step, back on the caller's thread, adds the totals and
// estimates, closes the progress display and carries out the completion action. Every
// BatchFrontEnd call thus comes on the caller's thread; the worker's questions (BatchUi) come on
// the slots' threads.
class BatchController
{
public:
    struct Parts
    {
        BatchQueue *queue = nullptr; // the program's queue; copied at start, emptied at the end
        BatchState *state = nullptr;
        ResultList *results = nullptr;
        BatchUi *ui = nullptr;
        const TextTable *texts = nullptr;
        BatchFrontEnd *frontEnd = nullptr;
        SystemShutdown *shutdown = nullptr; // none: the batch never powers the computer off
    };

    // `job` holds everything but the queue, which comes from parts.queue.
    BatchController(const BatchJob &job, const Parts &parts);
    // Waits for the files' thread. A finish step that has not run by then is dropped.
    ~BatchController();
    BatchController(const BatchController &) = delete;
    BatchController &operator=(const BatchController &) = delete;

    // Runs the begin step, starts the files' thread and returns. The finish step comes back to
    // the calling thread as a queued call, so that thread's Qt event loop must run (or wait() be
    // called there); `whenFinished` runs right after it, on that thread (not after a fatal error).
    void start(std::function<void()> whenFinished = {});
    // Runs the whole batch, all three steps, on the calling thread.
    void run();
    // On the thread that called start(): waits for the files' thread and runs the finish step
    // if its queued call has not come yet.
    void wait();
    // True once the files step has ended and its finish step is due (queued, with start()).
    bool filesEnded() const { return filesDone.load(); }
    // True once the finish step has run.
    bool finished() const { return done.load(); }

private:
    void begin();
    bool runFiles();
    void finish(bool started);
    void queueFinish();     // from the files' thread
    void finishFromQueue(); // the queued call, on the thread that called start()

    BatchJob job;
    Parts parts;
    qsizetype leftOut = 0;
    std::thread thread;
    std::atomic<bool> filesDone{false};
    bool filesStarted = false; // set by the files step before filesDone
    bool finishBegun = false; // on the caller's thread: a nested event loop of the finish step
                              // does not run it again
    std::atomic<bool> done{false};
    std::function<void()> onFinished;
    // Lives on the thread that called start(); the finish step is queued to it. Its end drops a
    // queued finish step that has not run.
    std::unique_ptr<QObject> home;
};
