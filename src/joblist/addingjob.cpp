/*
 * Runs AddPaths on a worker thread and turns its results into signals. addPaths queues paths under
 * pendingMutex_ and starts a thread only when busy_ was false; the thread keeps calling
 * takePending until it comes back empty, which clears busy_ under the same lock. So every path
 * handed over is either taken by the running job or starts a new one.
 */
#include "joblist/addingjob.h"

#include "joblist/addfiles.h"
#include "joblist/joblist.h"

// Turns the adding functions' reports into the job's signals.
class AddingJob::Relay : public AddListener
{
public:
    explicit Relay(AddingJob &job) : job_(job) {}
    void entryAdded(const FileEntry &entry, bool checked) override
    {
        // The list count is read at emit time, on the adding thread.
        emit job_.entryAdded(entry.id, entry.rowText, checked, job_.list_.count());
    }

private:
    AddingJob &job_;
};

AddingJob::AddingJob(JobList &list, QObject *parent) : QObject(parent), list_(list) {}

AddingJob::~AddingJob()
{
    // Aborting first lets the join return after the file at hand instead of after every pending
    // path.
    requestAbort();
    waitUntilIdle();
}

void AddingJob::addPaths(const QStringList &paths, const AddOptions &options)
{
    if (paths.isEmpty())
        return;
    {
        std::lock_guard lock(pendingMutex_);
        pendingPaths_ += paths;
        if (busy_.load())
            return; // the running job takes them before it ends
        busy_.store(true);
        abortRequest_.store(false);
    }
    std::lock_guard threadLock(threadMutex_);
    // The earlier thread may still be sending its last signals after clearing busy_; assigning
    // over a joinable std::thread would end the program.
    if (thread_.joinable())
        thread_.join(); // a job that has ended but whose thread has not been collected
    thread_ = std::thread(&AddingJob::run, this, options);
}

void AddingJob::requestAbort()
{
    if (busy_.load())
        abortRequest_.store(true);
}

void AddingJob::waitUntilIdle()
{
    std::lock_guard threadLock(threadMutex_);
    if (thread_.joinable())
        thread_.join();
}

QStringList AddingJob::takePending()
{
    std::lock_guard lock(pendingMutex_);
    QStringList paths;
    paths.swap(pendingPaths_);
    // After an abort the queued paths are dropped and busy_ is cleared, which ends the loop in
    // run.
    if (abortRequest_.load())
        paths.clear();
    if (paths.isEmpty())
        busy_.store(false);
    return paths;
}

void AddingJob::run(AddOptions options)
{
    emit started();
    Relay relay(*this);
    AddContext context(list_);
    context.options = std::move(options);
    context.abortRequest = &abortRequest_;
    context.options.stopRepair = &abortRequest_;
    context.listener = &relay;
    bool aborted = false;
    for (;;) {
        const QStringList paths = takePending();
        if (paths.isEmpty())
            break;
        AddPaths(context, paths);
        aborted = aborted || abortRequest_.load();
    }
    QStringList outputFolders;
    // Output folders gathered over every round are announced once, before finished.
    for (const LeftOut &item : std::as_const(context.leftOut)) {
        if (item.reason == LeftOutReason::OutputFolder)
            outputFolders << item.path;
    }
    if (!outputFolders.isEmpty())
        emit outputFilesLeftOut(context.leftOutOutputs, outputFolders);
    emit finished(aborted);
}
