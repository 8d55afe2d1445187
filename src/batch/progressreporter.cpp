/*
 * A QTimer polls a snapshot of the shared BatchState on each tick, and refresh() turns that
 * snapshot into display and taskbar updates. Flags and last-shown values keep unchanged fields
 * from being rewritten. The first refresh that sees the batch no longer running marks the reporter
 * done and clears the taskbar entry; the timer then calls finish(), which stops the timer and
 * emits finished.
 */
#include "batch/progressreporter.h"

#include "batch/batchclock.h"
#include "batch/progressformat.h"
#include "batch/taskbarprogress.h"

#include <cmath>

ProgressSnapshot SnapshotOf(const BatchState &state)
{
    ProgressSnapshot snapshot;
    // Each field is loaded on its own, so counts and progress may come from slightly different
    // moments.
    snapshot.running = state.running.load() != 0;
    snapshot.holding = state.holding();
    snapshot.totalFiles = state.totalFiles.load();
    snapshot.filesLeft = state.filesLeft.load();
    snapshot.fileProgress = state.fileProgress.load();
    snapshot.overallProgress = state.overallProgress.load();
    snapshot.secondsLeft = state.secondsLeft.load();
    snapshot.current = state.currentFile();
    snapshot.inWork = state.filesInWork();
    return snapshot;
}

ProgressReporter::ProgressReporter(ProgressDisplay &display, std::unique_ptr<TaskbarProgress> taskbar,
                                   const QString &programName, const QString &pausedText, QObject *parent)
    : QObject(parent), display(display), taskbar(std::move(taskbar)), programName(programName),
      pausedText(pausedText)
{
    timer.setInterval(TickMs);
    connect(&timer, &QTimer::timeout, this, [this] {
        // A false result means the batch has ended, and finish() stops further ticks.
        if (source && !refresh(source(), BatchClockMs()))
            finish();
    });
}

ProgressReporter::~ProgressReporter()
{
    // Gone before the batch ended (the program is closing): take the bar off the launcher.
    if (!done && taskbar)
        taskbar->release(true);
}

void ProgressReporter::start(const BatchState &state)
{
    // The state is captured by reference, so it must outlive the ticking until finish() drops the
    // source.
    source = [&state] { return SnapshotOf(state); };
    timer.start();
}

void ProgressReporter::finish()
{
    timer.stop();
    source = nullptr;
    emit finished();
}

bool ProgressReporter::refresh(const ProgressSnapshot &snapshot, qint64 nowMs)
{
    if (done)
        return false;
    if (!snapshot.running) {
        done = true;
        if (taskbar)
            taskbar->release(true);
        return false;
    }
    // Nothing to show until the worker has taken up its first file. Files that end at once (kept
    // outputs, missing sources) may go by between two looks: any file taken up counts.
    if (!started) {
        // For example, with totalFiles 10, a filesLeft of 10 means no file has been taken up yet.
        // A filesLeft of 9 starts the display, even if that file has already ended.
        if (snapshot.totalFiles <= 0 || snapshot.filesLeft >= snapshot.totalFiles)
            return true;
        started = true;
    }

    if (snapshot.holding) {
        // The paused title and taskbar state are set once per hold. The next normal refresh clears
        // pauseShown, so a later hold shows again.
        if (!pauseShown) {
            display.setTitle(PausedProgressTitle(snapshot.overallProgress, pausedText, programName));
            if (taskbar)
                taskbar->setState(TaskbarProgress::Paused);
            pauseShown = true;
        }
        return true;
    }

    // With ticks every 100 ms, a refresh at 1000 ms is followed by the next one at 1600 ms,
    // because the gap must exceed 500 ms.
    if (!refreshedOnce || nowMs - lastRefresh > RefreshMs) {
        refreshedOnce = true;
        lastRefresh = nowMs;
        display.setTitle(ProgressTitle(snapshot.overallProgress, programName));
        if (taskbar) {
            taskbar->setState(TaskbarProgress::Normal);
            taskbar->setValue(int(std::lround(snapshot.overallProgress)));
        }
        // Until the first estimate the field keeps the text the window opened with.
        estimated = estimated || snapshot.secondsLeft != BatchState::InitialSecondsLeft;
        display.setTimeLeft(estimated ? FormatTimeLeft(snapshot.secondsLeft) : UnestimatedTimeLeftText());
    }
    if (snapshot.current.id != lastShownId) {
        display.setFileName(LiteralLabelText(snapshot.current.fileName));
        display.setFolder(LiteralLabelText(snapshot.current.folder));
        display.setFilesLeft(QString::number(snapshot.filesLeft));
    }
    // The bars are set on every tick, without the 500 ms limit.
    display.setFileBar(int(std::lround(snapshot.fileProgress)));
    display.setOverallBar(int(std::lround(snapshot.overallProgress)));
    QList<ProgressDisplay::FileLine> lines;
    // A single file in work leaves the list empty, which the display takes as one file at a time.
    if (snapshot.inWork.size() > 1) {
        for (const BatchState::FileInWork &file : snapshot.inWork)
            lines.append({file.fileName, int(std::lround(file.progress))});
    }
    // Lines compare by name and rounded percent, so only a visible change is sent to the display.
    if (lines != shownLines) {
        display.setFilesInWork(lines);
        shownLines = lines;
    }
    pauseShown = false;
    lastShownId = snapshot.current.id;
    return true;
}
