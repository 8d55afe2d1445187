#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Wakes whoever waits for the user's requests to a batch, with no timer: a thread that only
// waits does so on a condition (waitUntil); a loop that waits on descriptors as well (the
// encoder's pipe and end) adds a Listener's eventfd to its poll() set. Every change of a
// request flag calls notify(). Not for signal handlers: notify() takes a lock.
class BatchWake
{
public:
    // Wakes every waiter and makes every listener's descriptor readable.
    void notify();

    // Returns once `done` holds; `done` is looked at under the wake's lock, at once and after
    // every notify(). It must not take locks of its own.
    template <typename Done> void waitUntil(Done done)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, done);
    }

    // How many times notify() ran.
    std::uint64_t generation() const;

    // An eventfd that becomes readable at every notify() while the listener lives.
    class Listener
    {
    public:
        explicit Listener(BatchWake &wake);
        ~Listener();
        Listener(const Listener &) = delete;
        Listener &operator=(const Listener &) = delete;

        // -1 when no eventfd could be made: the owner then has to look again after a while.
        int fd() const { return descriptor; }
        // Empties the descriptor; call it before looking at the flags, so a change made after
        // the look makes it readable again.
        void drain();

    private:
        BatchWake &wake;
        int descriptor = -1;
    };

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::uint64_t count = 0;
    std::vector<int> listeners;
};

// A request flag of a batch: reads like an atomic int, and every store wakes the waiters of its
// BatchWake, so no writer has to remember to.
class RequestFlag
{
public:
    explicit RequestFlag(BatchWake &wake) : wake(wake) {}
    RequestFlag(const RequestFlag &) = delete;
    RequestFlag &operator=(const RequestFlag &) = delete;

    int load() const { return value.load(); }
    void store(int newValue)
    {
        value.store(newValue);
        wake.notify();
    }
    RequestFlag &operator=(int newValue)
    {
        store(newValue);
        return *this;
    }

private:
    BatchWake &wake;
    std::atomic<int> value{0};
};

// What the worker, the controller and the progress display share while a batch runs. Numbers
// are atomics; the user's requests are RequestFlags, whose every change wakes the threads that
// wait for one through `wake`; the two texts of the current file sit behind a small lock so a
// reader never sees them half replaced.
struct BatchState
{
    static constexpr int InitialSecondsLeft = 35999;

    BatchWake wake;
    RequestFlag running{wake};
    RequestFlag skipRequested{wake};
    RequestFlag pauseRequested{wake};
    RequestFlag stopRequested{wake};
    RequestFlag stopQuestionOpen{wake};
    // Another question of the progress display is on screen (the files go on meanwhile): the
    // display must stay until it is answered.
    RequestFlag questionOpen{wake};
    RequestFlag quitRequested{wake};
    std::atomic<int> shutdownWhenDone{0};

    std::atomic<int> totalFiles{0};
    std::atomic<int> filesLeft{0};
    std::atomic<float> fileProgress{0.0f};
    std::atomic<float> overallProgress{0.0f};
    std::atomic<int> secondsLeft{InitialSecondsLeft};
    std::atomic<int> currentId{0};
    // Files in work that have ended their encoder and wait for the pause or the stop question to
    // end.
    std::atomic<int> filesHolding{0};

    struct CurrentFile
    {
        int id = 0;
        QString fileName;
        QString folder;
    };

    // One file in work, for the display's line per file.
    struct FileInWork
    {
        int id = 0;
        QString fileName;
        QString folder;
        float progress = 0.0f;
    };

    // Publishes the file in work; the id changes last, so whoever sees the new id under the
    // lock also sees its texts.
    void setCurrentFile(int id, const QString &fileName, const QString &folder);
    CurrentFile currentFile() const;

    // Publishes every file in work, oldest first; the first becomes the current file.
    void setFilesInWork(const std::vector<FileInWork> &files);
    std::vector<FileInWork> filesInWork() const;

    // Back to the values a new batch starts from.
    void reset();

    // True while the worker should hold still: paused, or the stop question is on screen.
    bool holding() const { return pauseRequested.load() != 0 || stopQuestionOpen.load() != 0; }
    // True while a question of the progress display is on screen: the batch's end waits for it.
    bool questionOnScreen() const { return stopQuestionOpen.load() != 0 || questionOpen.load() != 0; }

private:
    mutable std::mutex textLock;
    QString fileName;
    QString folder;
    std::vector<FileInWork> inWork;
};
