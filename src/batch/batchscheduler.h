#pragma once

#include "batch/batchworker.h"
#include "batch/timeleft.h"

#include <QSet>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <thread>
#include <vector>

struct ChildProcess;
class OutputJournal;

// The number of files a batch works on at once unless told otherwise: the cores this program may
// run on (at least 1).
int DefaultParallelFiles();
// The most files one batch works on at once; a larger setting is taken as this.
inline constexpr int MaximumParallelFiles = 64;

// Runs one batch: hands the queued files, in job-list order, to up to `job.parallelFiles` slots,
// each a thread of its own at lower priority that takes one file at a time through all of its
// steps (a BatchWorker). What the files of a batch share goes through here: one question on
// screen at a time and the answers that hold for the rest of the batch, the targets reserved by
// the files in work, the results in job-list order whatever order the files end in, the progress
// of the whole batch, and the start of every encoder, which happens on the thread that called
// run() so that each encoder gets the nice value asked for although the slots run lowered.
class BatchScheduler
{
public:
    BatchScheduler(const BatchJob &job, BatchState &state, ResultList &results, BatchUi &ui,
                   const TextTable &texts);
    ~BatchScheduler();
    BatchScheduler(const BatchScheduler &) = delete;
    BatchScheduler &operator=(const BatchScheduler &) = delete;

    // Processes the whole queue; returns when it is done or a stop was seen. False when not one
    // slot could be started (nothing was done then).
    bool run();

    // Test seam: the system error code a placement onto `target` shall fail with (0: none).
    std::function<int(const QString &target)> placementFault;
    // Test seam: runs on a file's slot thread just before its encoder is started.
    std::function<void(int order)> encoderStarting;
    // Test seam: runs on a file's slot thread once its encoder was ended on the user's word,
    // before the file looks at the requests again.
    std::function<void(int order)> encoderEndedOnRequest;

    // What the files in work use, from their slots' threads.
    const BatchJob &job;
    BatchState &state;
    const TextTable &texts;
    OutputJournal *journal() const { return outputJournal; }
    const QString &baseFolder() const { return commonBase; }

    // The overwrite question for `target`, asked when no earlier answer of this batch covers it;
    // true when the file shall be replaced. One question is on screen at a time.
    bool askOverwrite(const QString &target);
    bool askYesNo(const QString &title, const QString &text);

    // Starts an encoder on the thread that runs the batch, handing it the descriptors `inherited`;
    // see StartChildProcess.
    std::unique_ptr<ChildProcess> startEncoder(const QStringList &arguments, int *startCode, int *error,
                                               const std::vector<int> &inherited = {});

    // Keeps encoders from starting while the returned lock is held. A file takes its source's
    // lock under it: a child forked meanwhile would hold a copy of the descriptor of an earlier
    // lock of that source until it has started its program, and keep the new lock out.
    std::unique_lock<std::mutex> holdEncoderStarts() { return std::unique_lock<std::mutex>(starting); }

    // Waits while another file in work has reserved `target`, then reserves it for file `order`;
    // the reservation ends with that file.
    void reserveTarget(int order, const QString &target);
    // True when the user's skip belongs to file `order`: the oldest file in work takes it; once
    // taken it stays taken.
    bool claimSkip(int order);
    void setFileProgress(int order, float percent);
    void takeTimeSample();
    // Time a file spent waiting for the user or on runs it throws away; taken out of the estimate
    // as far as it held the batch up.
    void discountTime(qint64 milliseconds);

private:
    struct InWork
    {
        FileEntry entry;
        float progress = 0.0f;
        bool skipped = false;
        QString target;
    };

    void runSlot();
    void endFile(int order, BatchWorker::FileEnd end, const FileResult &result);
    void publish(); // with `lock` held
    void appendReadyResults(bool all); // with `lock` held
    void dropClaim(int order, const QString &key); // with `lock` held
    void passClaimTurn(int order);                 // with `lock` held

    ResultList &results;
    BatchUi &ui;

    OutputJournal *outputJournal = nullptr;
    QString commonBase;
    std::vector<FileEntry> entries;
    qint64 totalBytes = 0;
    int slotCount = 1;
    std::thread::id runner;

    std::mutex lock;
    std::condition_variable changed;
    std::size_t nextFile = 0;
    int activeSlots = 0;
    bool ending = false;
    std::map<int, InWork> inWork;
    // Files waiting for a target, first the one writing it; claims are made in queue order: every
    // file before claimTurn has claimed or ended.
    std::map<QString, std::deque<int>> claims;
    int claimTurn = 0;
    std::set<int> passedClaimTurns;
    qint64 doneBytes = 0;
    std::vector<std::optional<FileResult>> finished;
    std::vector<bool> settled;
    std::size_t appended = 0;
    std::deque<std::function<void()>> launches;
    qint64 batchStart = 0;
    TimeLeftEstimate estimate;

    std::mutex starting;
    std::mutex questionLock;
    BatchWorker::Answer rememberedAnswer = BatchWorker::Answer::None;
};
