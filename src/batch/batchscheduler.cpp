/*
 * Runs a batch as several slot threads that each take the next queued file through a BatchWorker,
 * while the thread that called run() only starts the encoders the slots queue for it. One mutex,
 * `lock`, with the condition `changed`, guards what the slots share: the next file, the files in
 * work keyed by queue order, target claims, held results and queued launches. Results are appended
 * to the ResultList only once every earlier file has settled, so their order never depends on
 * which slot finishes first.
 */
#include "batch/batchscheduler.h"

#include "batch/batchclock.h"
#include "batch/batchtargets.h"
#include "batch/batchui.h"
#include "batch/childprocess.h"
#include "batch/outputfiles.h"
#include "batch/outputjournal.h"
#include "joblist/joblist.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <future>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {

// How much nicer than the thread that runs the batch its slots run.
constexpr int SlotNiceStep = 5;

// Makes the calling slot thread SlotNiceStep nicer, capped at 19; a thread id passed to
// setpriority addresses just that thread. errno is cleared first because -1 is also a valid
// priority, so only errno tells a failed read apart.
void lowerThisThreadPriority()
{
    const pid_t thread = gettid();
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(current + SlotNiceStep, 19));
}

} // namespace

int DefaultParallelFiles()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs in this process's affinity mask rather than all cores; a failed query gives
    // 1, and the count is clamped to 1..MaximumParallelFiles.
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::clamp(CPU_COUNT(&set), 1, MaximumParallelFiles);
}

BatchScheduler::BatchScheduler(const BatchJob &job, BatchState &state, ResultList &results, BatchUi &ui,
                               const TextTable &texts)
    : job(job), state(state), texts(texts), results(results), ui(ui)
{
}

BatchScheduler::~BatchScheduler() = default;

bool BatchScheduler::run()
{
    QString journalFolder = job.outputJournalFolder;
    if (journalFolder.isEmpty() && !job.tempFolder.isEmpty())
        journalFolder = job.tempFolder + QStringLiteral("outputs/");
    // Outputs left beside their targets by a batch that was killed go before this one starts.
    RemoveAbandonedOutputs(journalFolder, job.encoderPath);
    OutputJournal own(journalFolder);
    outputJournal = &own;

    entries.clear();
    totalBytes = 0;
    for (int id : job.queue) {
        if (std::optional<FileEntry> entry = job.jobList->find(id)) {
            entries.push_back(*entry);
            // Each file weighs at least one byte, so empty files still move the progress and
            // totalBytes is positive whenever any file was found.
            totalBytes += std::max<qint64>(entry->size, 1);
        }
    }
    const int total = static_cast<int>(entries.size());
    state.totalFiles = total;
    state.filesLeft = total;

    commonBase = BatchBaseFolder(*job.jobList, job.settings, job.structureBase);
    CreateFolderChain(job.tempFolder);

    nextFile = 0;
    ending = false;
    inWork.clear();
    doneBytes = 0;
    finished.assign(entries.size(), std::nullopt);
    settled.assign(entries.size(), false);
    appended = 0;
    batchStart = BatchClockMs();
    estimate = TimeLeftEstimate();
    rememberedAnswer = BatchWorker::Answer::None;
    runner = std::this_thread::get_id();
    slotCount = std::clamp(job.parallelFiles, 1, MaximumParallelFiles);
    // The setting is clamped to 1..MaximumParallelFiles, then to the file count, never below 1: 3
    // files with parallelFiles 8 give 3 slots, an empty queue gives 1 slot that ends at once.
    slotCount = std::max(1, std::min(slotCount, total));

    std::vector<std::thread> slotThreads;
    {
        std::lock_guard<std::mutex> guard(lock);
        activeSlots = slotCount;
    }
    for (int n = 0; n < slotCount; ++n) {
        try {
            slotThreads.emplace_back([this] { runSlot(); });
        } catch (const std::system_error &) {
            std::lock_guard<std::mutex> guard(lock);
            // A thread that cannot be created ends the start-up: with 4 slots and a failure at n =
            // 2, the two never started are taken off and 2 slots run.
            activeSlots -= slotCount - n;
            break;
        }
    }
    const bool started = !slotThreads.empty();

    // The batch's own thread starts the encoders the slots ask for until every slot is done.
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return !launches.empty() || activeSlots == 0; });
        while (!launches.empty()) {
            std::function<void()> launch = std::move(launches.front());
            launches.pop_front();
            // The lock is released while a launch runs so the slots can go on; the slot that
            // queued it waits on its future and stays counted as active, so its launch is run
            // before the loop can end.
            guard.unlock();
            launch();
            guard.lock();
        }
        if (activeSlots == 0)
            break;
    }
    // Files never taken because the batch ended have no result and add nothing here.
    appendReadyResults(true);
    guard.unlock();
    for (std::thread &slot : slotThreads)
        slot.join();
    outputJournal = nullptr;
    return started;
}

void BatchScheduler::runSlot()
{
    lowerThisThreadPriority();
    for (;;) {
        int order = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Once a file ended the batch no slot takes another file; files already in work still
            // finish.
            if (ending || nextFile >= entries.size())
                break;
            order = static_cast<int>(nextFile++);
            InWork &file = inWork[order];
            file.entry = entries[static_cast<std::size_t>(order)];
            publish();
        }
        state.filesLeft.fetch_sub(1);
        FileResult result;
        BatchWorker worker(*this, entries[static_cast<std::size_t>(order)], order);
        const BatchWorker::FileEnd end = worker.run(result);
        endFile(order, end, result);
    }
    std::lock_guard<std::mutex> guard(lock);
    --activeSlots;
    changed.notify_all();
}

void BatchScheduler::endFile(int order, BatchWorker::FileEnd end, const FileResult &result)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto index = static_cast<std::size_t>(order);
    // Only a Record end keeps a result; other ends settle the file without adding a row.
    if (end == BatchWorker::FileEnd::Record)
        finished[index] = result;
    settled[index] = true;
    if (end == BatchWorker::FileEnd::EndBatch)
        ending = true;
    doneBytes += std::max<qint64>(entries[index].size, 1);
    if (const auto file = inWork.find(order); file != inWork.end() && !file->second.target.isEmpty())
        dropClaim(order, file->second.target);
    passClaimTurn(order); // a file that ended before its claim holds up no later one
    inWork.erase(order);
    // A skip not taken yet passes to the file that is now the oldest: it looks again.
    if (state.skipRequested.load() == 1)
        state.wake.notify();
    appendReadyResults(false);
    publish();
    changed.notify_all(); // a reserved target is free again
}

void BatchScheduler::appendReadyResults(bool all)
{
    // Job-list order: a result waits for those of the files before it.
    while (appended < finished.size() && (all || settled[appended])) {
        // A settled file without a result is passed over; the first unsettled one stops the loop
        // unless `all` is set. With files 0 and 2 settled and 1 in work, only 0 is appended; when
        // 1 settles, 1 and 2 follow.
        if (finished[appended])
            results.append(*finished[appended]);
        ++appended;
    }
}

void BatchScheduler::publish()
{
    std::vector<BatchState::FileInWork> shown;
    double bytes = static_cast<double>(doneBytes);
    for (const auto &[order, file] : inWork) {
        shown.push_back({file.entry.id, file.entry.fileName, file.entry.folder, file.progress});
        // Files in work count in proportion to their progress: 100 bytes done plus a 200-byte file
        // at 50 percent, out of 300, shows 66.7 percent.
        bytes += static_cast<double>(std::max<qint64>(file.entry.size, 1)) * file.progress / 100.0;
    }
    state.setFilesInWork(shown);
    if (totalBytes > 0)
        state.overallProgress = static_cast<float>(std::clamp(bytes * 100.0 / static_cast<double>(totalBytes), 0.0, 100.0));
}

bool BatchScheduler::askOverwrite(const QString &target)
{
    // questionLock keeps one question on screen at a time and also orders the reads and writes of
    // rememberedAnswer.
    std::lock_guard<std::mutex> question(questionLock);
    // An answer for the rest of the batch given while this file waited holds for it too.
    if (rememberedAnswer == BatchWorker::Answer::KeepAll)
        return false;
    if (rememberedAnswer == BatchWorker::Answer::ReplaceAll)
        return true;
    const qint64 asked = BatchClockMs();
    const OverwriteAnswer answer = ui.askOverwrite(MakeOverwriteRequest(texts, target));
    discountTime(BatchClockMs() - asked);
    switch (answer) {
    case OverwriteAnswer::ReplaceAll:
        rememberedAnswer = BatchWorker::Answer::ReplaceAll;
        return true;
    case OverwriteAnswer::Replace:
        return true;
    case OverwriteAnswer::KeepAll:
        rememberedAnswer = BatchWorker::Answer::KeepAll;
        return false;
    // Any other answer keeps just this target, and the next one is asked again.
    default:
        return false;
    }
}

bool BatchScheduler::askYesNo(const QString &title, const QString &text)
{
    std::lock_guard<std::mutex> question(questionLock);
    const qint64 asked = BatchClockMs();
    const bool yes = ui.askYesNo(title, text);
    discountTime(BatchClockMs() - asked);
    return yes;
}

std::unique_ptr<ChildProcess> BatchScheduler::startEncoder(const QStringList &arguments, int *startCode, int *error,
                                                           const std::vector<int> &inherited)
{
    auto start = [this, &arguments, startCode, error, &inherited] {
        // `starting` is the same lock holdEncoderStarts hands out, so no encoder is forked while a
        // file takes its source's lock.
        const std::lock_guard<std::mutex> noLocking(starting);
        errno = 0;
        std::unique_ptr<ChildProcess> child =
            StartChildProcess(job.encoderPath, arguments, 0, startCode, job.encoderNice, inherited);
        *error = errno;
        return child;
    };
    if (std::this_thread::get_id() == runner)
        return start();
    std::packaged_task<std::unique_ptr<ChildProcess>()> task(start);
    std::future<std::unique_ptr<ChildProcess>> started = task.get_future();
    {
        std::lock_guard<std::mutex> guard(lock);
        launches.emplace_back([&task] { task(); });
        changed.notify_all();
    }
    return started.get();
}

void BatchScheduler::reserveTarget(int order, const QString &target)
{
    const QString key = QDir::cleanPath(target);
    std::unique_lock<std::mutex> guard(lock);
    InWork &file = inWork[order];
    if (file.target != key) {
        // Claims are made in the queue's order (each file claims first thing, so the wait is
        // short): of two files for one target the earlier one writes it first, whatever order the
        // slots reach this in, as it would one file at a time.
        changed.wait(guard, [&] { return claimTurn >= order; });
        if (!file.target.isEmpty())
            dropClaim(order, file.target);
        file.target = key;
        claims[key].push_back(order);
        passClaimTurn(order);
        changed.notify_all();
    }
    // A second file for the same target goes on once the first is done, and then finds its output
    // there like any existing file.
    changed.wait(guard, [&] {
        const auto claim = claims.find(key);
        // The file goes on when it is first in the target's queue, or the queue is gone.
        return claim == claims.end() || claim->second.empty() || claim->second.front() == order;
    });
}

void BatchScheduler::dropClaim(int order, const QString &key)
{
    auto claim = claims.find(key);
    if (claim == claims.end())
        return;
    std::deque<int> &waiting = claim->second;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), order), waiting.end());
    if (waiting.empty())
        claims.erase(claim);
}

void BatchScheduler::passClaimTurn(int order)
{
    if (order < claimTurn)
        return;
    passedClaimTurns.insert(order);
    // Turns may be passed in any order but claimTurn only moves over an unbroken run: with
    // claimTurn 0, passing 1 leaves it at 0; passing 0 then moves it to 2.
    while (passedClaimTurns.erase(claimTurn) != 0)
        ++claimTurn;
}

bool BatchScheduler::claimSkip(int order)
{
    std::lock_guard<std::mutex> guard(lock);
    auto file = inWork.find(order);
    if (file == inWork.end())
        return false;
    if (file->second.skipped)
        return true;
    // Only the file with the lowest order in work, the map's first key, may take a pending skip;
    // taking it resets the request so no other file takes it as well.
    if (state.skipRequested.load() != 1 || inWork.begin()->first != order)
        return false;
    state.skipRequested = 0;
    file->second.skipped = true;
    return true;
}

void BatchScheduler::setFileProgress(int order, float percent)
{
    std::lock_guard<std::mutex> guard(lock);
    auto file = inWork.find(order);
    if (file == inWork.end())
        return;
    file->second.progress = std::clamp(percent, 0.0f, 100.0f);
    publish();
}

void BatchScheduler::takeTimeSample()
{
    std::lock_guard<std::mutex> guard(lock);
    state.secondsLeft = estimate.sample(state.overallProgress.load(), batchStart, BatchClockMs(),
                                        state.secondsLeft.load());
}

void BatchScheduler::discountTime(qint64 milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    // One waiting file holds up one slot; the others go on meanwhile.
    batchStart += milliseconds / std::max(1, slotCount);
}
