#pragma once

// Copies the batch's progress into the progress display and the taskbar entry, ten times a
// second on the thread that owns the display. Title, taskbar and time left change at most every
// 500 ms; the file's name, folder and the count of files left only when the file changes.

#include "batch/batchstate.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TaskbarProgress;

// The fields of the progress display the reporter fills.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;
    virtual void setTitle(const QString &title) = 0;
    virtual void setTimeLeft(const QString &text) = 0;
    // Texts for labels that take "&" as a mnemonic mark: ampersands come doubled.
    virtual void setFileName(const QString &text) = 0;
    virtual void setFolder(const QString &text) = 0;
    virtual void setFilesLeft(const QString &text) = 0;
    virtual void setFileBar(int percent) = 0;
    virtual void setOverallBar(int percent) = 0;

    // One line per file in work when several are, oldest first (an empty list: one file at a
    // time). The name is plain text. A display without such lines ignores the list.
    struct FileLine
    {
        QString name;
        int percent = 0;
        bool operator==(const FileLine &) const = default;
    };
    virtual void setFilesInWork(const QList<FileLine> &lines) { Q_UNUSED(lines); }
};

// What the reporter reads of the batch, taken at one moment.
struct ProgressSnapshot
{
    bool running = false;
    bool holding = false; // paused, or the stop question is open
    int totalFiles = 0;
    int filesLeft = 0;
    double fileProgress = 0.0;
    double overallProgress = 0.0;
    int secondsLeft = BatchState::InitialSecondsLeft;
    BatchState::CurrentFile current;
    std::vector<BatchState::FileInWork> inWork;
};

ProgressSnapshot SnapshotOf(const BatchState &state);

class ProgressReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 100;
    static constexpr qint64 RefreshMs = 500;

    // `taskbar` may be null (no taskbar entry); it is made showing 0 of 100, state Normal, and
    // the reporter clears it when the batch ends or the reporter goes. `pausedText` is the word shown in the title
    // while the batch holds.
    ProgressReporter(ProgressDisplay &display, std::unique_ptr<TaskbarProgress> taskbar,
                     const QString &programName, const QString &pausedText, QObject *parent = nullptr);
    ~ProgressReporter() override;

    // Refreshes from `state` every 100 ms until `running` drops to 0; then emits finished.
    void start(const BatchState &state);

    // One refresh from `snapshot` at `nowMs`; false once the batch has ended, when the taskbar
    // entry has been cleared and released.
    bool refresh(const ProgressSnapshot &snapshot, qint64 nowMs);

signals:
    void finished();

private:
    void finish();

    ProgressDisplay &display;
    std::unique_ptr<TaskbarProgress> taskbar;
    QString programName;
    QString pausedText;
    QTimer timer;
    std::function<ProgressSnapshot()> source;

    bool started = false;
    bool done = false;
    bool pauseShown = false;
    bool refreshedOnce = false;
    bool estimated = false; // the time left has left its initial value
    qint64 lastRefresh = 0;
    int lastShownId = -1;
    QList<ProgressDisplay::FileLine> shownLines;
};
