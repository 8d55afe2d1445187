/*
 * Runs the examine pool. submit queues a job under the mutex and wakes one worker. Workers begin
 * jobs in ticket order, examine a copy with the lock released, then mark the job done. take
 * returns only the front job, examining it on its own thread when no worker has begun it. The
 * mutex guards jobs_, first_, nextToBegin_ and stopping_.
 */
#include "joblist/examinepool.h"

#include <sched.h>

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Uses the affinity mask, then the reported core count, which may be 0, and finally 1.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? int(reported) : 1;
}

ExaminePool::ExaminePool(const AddOptions &options, const JobList &list, int threads)
    : options_(options), list_(list), threads_(threads > 0 ? threads : UsableCores())
{
    // With one thread no worker is started, so take examines every file itself.
    if (threads_ > 1) {
        workers_.reserve(size_t(threads_));
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back(&ExaminePool::work, this);
    }
}

ExaminePool::~ExaminePool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
}

int64_t ExaminePool::submit(const QString &path, const std::optional<platform::FileFacts> &facts)
{
    int64_t ticket;
    {
        std::lock_guard lock(mutex_);
        // For example, with first_ at 5 and two jobs waiting, the new ticket is 7.
        ticket = first_ + int64_t(jobs_.size());
        jobs_.push_back(Job{path, facts, State::Queued, FileExam()});
    }
    queued_.notify_one();
    return ticket;
}

int64_t ExaminePool::pending() const
{
    std::lock_guard lock(mutex_);
    return int64_t(jobs_.size());
}

FileExam ExaminePool::take(int64_t ticket)
{
    std::unique_lock lock(mutex_);
    if (jobs_.empty() || ticket != first_)
        return FileExam(); // not the oldest: a caller's fault, answered with a missing file
    Job &job = jobs_.front();
    if (job.state == State::Queued) {
        // No worker has begun it (or there are none): examine it here rather than wait.
        job.state = State::Running;
        // A queued front job means nextToBegin_ equals first_, so advancing it keeps workers from
        // beginning this job too.
        ++nextToBegin_;
        const Job copy{job.path, job.facts, State::Running, FileExam()};
        lock.unlock();
        FileExam exam = examine(copy);
        lock.lock();
        jobs_.pop_front();
        ++first_;
        return exam;
    }
    // Woken by any worker's notify_all, so the check repeats until the front job in particular is
    // done.
    done_.wait(lock, [&] { return jobs_.front().state == State::Done; });
    FileExam exam = std::move(jobs_.front().exam);
    jobs_.pop_front();
    ++first_;
    return exam;
}

void ExaminePool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || nextToBegin_ < first_ + int64_t(jobs_.size()); });
        // Stopping wins over waiting jobs: jobs still queued are dropped.
        if (stopping_)
            return;
        // Jobs are begun in ticket order, and only the oldest is ever taken, so the job with
        // ticket nextToBegin_ stays in place while it is examined.
        const int64_t ticket = nextToBegin_++;
        Job &job = jobs_[size_t(ticket - first_)];
        job.state = State::Running;
        const Job copy{job.path, job.facts, State::Running, FileExam()};
        lock.unlock();
        FileExam exam = examine(copy);
        lock.lock();
        // Older jobs may have been taken while the lock was released, moving first_, so the index
        // is worked out again.
        Job &finished = jobs_[size_t(ticket - first_)];
        finished.exam = std::move(exam);
        finished.state = State::Done;
        done_.notify_all();
    }
}

FileExam ExaminePool::examine(const Job &job) const
{
    return ExamineFile(options_, list_, job.path, job.facts ? &*job.facts : nullptr);
}
