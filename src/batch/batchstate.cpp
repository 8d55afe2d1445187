/*
 * Keeps the batch state shared with the display, and a wake-up signal that threads can wait on
 * through a condition variable or, via a Listener, as a readable eventfd.
 */
#include "batch/batchstate.h"

#include <algorithm>
#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

void BatchWake::notify()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ++count;
        const std::uint64_t one = 1;
        // Each write adds 1 to the listener's eventfd counter, making it readable until drained.
        for (int fd : listeners) {
            // A full counter (EAGAIN) is readable already.
            while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
            }
        }
    }
    changed.notify_all();
}

std::uint64_t BatchWake::generation() const
{
    std::lock_guard<std::mutex> guard(lock);
    return count;
}

BatchWake::Listener::Listener(BatchWake &wake) : wake(wake), descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Without an eventfd the listener stays unregistered and drain does nothing.
    if (descriptor < 0)
        return;
    std::lock_guard<std::mutex> guard(wake.lock);
    wake.listeners.push_back(descriptor);
}

BatchWake::Listener::~Listener()
{
    if (descriptor < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(wake.lock);
        // Removed under the lock before closing, so notify never writes to a closed or reused
        // descriptor.
        wake.listeners.erase(std::remove(wake.listeners.begin(), wake.listeners.end(), descriptor), wake.listeners.end());
    }
    ::close(descriptor);
}

void BatchWake::Listener::drain()
{
    if (descriptor < 0)
        return;
    std::uint64_t ignored = 0;
    // One read empties an eventfd counter; on an empty one the non-blocking read fails with EAGAIN
    // and the loop ends.
    while (::read(descriptor, &ignored, sizeof ignored) < 0 && errno == EINTR) {
    }
}

void BatchState::setCurrentFile(int id, const QString &newFileName, const QString &newFolder)
{
    std::lock_guard<std::mutex> guard(textLock);
    fileName = newFileName;
    folder = newFolder;
    currentId.store(id);
}

BatchState::CurrentFile BatchState::currentFile() const
{
    std::lock_guard<std::mutex> guard(textLock);
    return CurrentFile{currentId.load(), fileName, folder};
}

void BatchState::setFilesInWork(const std::vector<FileInWork> &files)
{
    std::lock_guard<std::mutex> guard(textLock);
    inWork = files;
    // The first file in work stands for the current file; an empty list leaves the last one shown.
    if (!files.empty()) {
        fileName = files.front().fileName;
        folder = files.front().folder;
        fileProgress = files.front().progress;
        currentId.store(files.front().id);
    }
}

std::vector<BatchState::FileInWork> BatchState::filesInWork() const
{
    std::lock_guard<std::mutex> guard(textLock);
    return inWork;
}

void BatchState::reset()
{
    totalFiles = 0;
    filesLeft = 0;
    fileProgress = 0.0f;
    overallProgress = 0.0f;
    secondsLeft = InitialSecondsLeft;
    running = 0;
    skipRequested = 0;
    pauseRequested = 0;
    stopRequested = 0;
    stopQuestionOpen = 0;
    questionOpen = 0;
    quitRequested = 0;
    shutdownWhenDone = 0;
    filesHolding = 0;
    // Called before taking textLock, since setCurrentFile locks it itself and the mutex is not
    // recursive.
    setCurrentFile(0, QString(), QString());
    std::lock_guard<std::mutex> guard(textLock);
    inWork.clear();
}
