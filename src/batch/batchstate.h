#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// What the worker, the controller and the progress display share while a batch runs. Numbers
// and flags are atomics that each side polls; the two texts of the current file sit behind a
// small lock so a reader never sees them half replaced.
struct BatchState
{
    static constexpr int InitialSecondsLeft = 35999;

    std::atomic<int> running{0};
    std::atomic<int> skipRequested{0};
    std::atomic<int> pauseRequested{0};
    std::atomic<int> stopRequested{0};
    std::atomic<int> stopQuestionOpen{0};
    std::atomic<int> quitRequested{0};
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

private:
    mutable std::mutex textLock;
    QString fileName;
    QString folder;
    std::vector<FileInWork> inWork;
};
