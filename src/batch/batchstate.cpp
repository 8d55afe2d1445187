#include "batch/batchstate.h"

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
    quitRequested = 0;
    shutdownWhenDone = 0;
    filesHolding = 0;
    setCurrentFile(0, QString(), QString());
    std::lock_guard<std::mutex> guard(textLock);
    inWork.clear();
}
