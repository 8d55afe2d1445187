#pragma once

#include "batch/batchqueue.h"
#include "batch/batchworker.h"

#include <atomic>
#include <functional>
#include <thread>

class BatchFrontEnd;
class SystemShutdown;

// What happens once a batch is over, decided from the request flags and the settings.
enum class CompletionAction { ShutDown, EndProgram, ShowResults };

CompletionAction DecideCompletion(const BatchState &state, bool exitAfterBatch);

// Frames one batch on a thread of its own, so the caller's thread (the main thread with its
// event loop) never waits: resets the shared state, hides the main window, opens the progress
// display, runs the batch's scheduler (whose slots run at lower priority) and waits for it, lets an open
// stop question be answered, closes the progress display and carries out the completion action.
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
    ~BatchController(); // waits for the batch thread
    BatchController(const BatchController &) = delete;
    BatchController &operator=(const BatchController &) = delete;

    // Starts the batch thread and returns at once. `whenFinished` runs on the batch thread as
    // its last act (not when the program was ended).
    void start(std::function<void()> whenFinished = {});
    // Runs the whole batch on the calling thread.
    void run();
    void wait();
    bool finished() const { return done.load(); }

private:
    bool runWorker();

    BatchJob job;
    Parts parts;
    std::thread thread;
    std::atomic<bool> done{false};
    std::function<void()> onFinished;
};
