#pragma once

#include "joblist/createentry.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class JobList;

// Examines files on several threads while the adding job takes the results one by one in the
// order it handed the files in, so the job list comes out as if one thread had done it all.
// With one thread no worker is started and every file is examined by the caller of take().
class ExaminePool
{
public:
    // `threads` 0 means every core the program may run on.
    ExaminePool(const AddOptions &options, const JobList &list, int threads);
    ~ExaminePool(); // drops the files not yet begun and waits for those being examined
    ExaminePool(const ExaminePool &) = delete;
    ExaminePool &operator=(const ExaminePool &) = delete;

    int threads() const { return threads_; }

    // Hands in a file; returns its ticket (0, 1, 2, ... in order).
    int64_t submit(const QString &path, const std::optional<platform::FileFacts> &facts);

    // The result for the oldest ticket not yet taken, which must be `ticket`. Examines the file
    // on the calling thread when no worker has begun it; otherwise waits for the worker.
    FileExam take(int64_t ticket);

    // Files handed in and not yet taken.
    int64_t pending() const;

private:
    enum class State { Queued, Running, Done };
    struct Job
    {
        QString path;
        std::optional<platform::FileFacts> facts;
        State state = State::Queued;
        FileExam exam;
    };

    void work();
    FileExam examine(const Job &job) const;

    const AddOptions &options_;
    const JobList &list_;
    int threads_;
    mutable std::mutex mutex_;
    std::condition_variable queued_; // a job was handed in, or the pool stops
    std::condition_variable done_;   // a job was examined
    std::deque<Job> jobs_;           // not yet taken; the front has ticket first_
    int64_t first_ = 0;
    int64_t nextToBegin_ = 0;        // ticket of the oldest job no one has begun
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The number of cores this process may run on (its CPU affinity), at least 1.
int UsableCores();
