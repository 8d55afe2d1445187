#pragma once

#include "joblist/addcontext.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

class JobList;

// The background job that adds files, folders and playlists to the job list while the window
// stays responsive. Paths are handed over through `PendingPaths`; one job runs at a time and
// takes every path that arrives while it runs, so nothing handed over is lost. Its signals are
// emitted on the job's thread; connect them with a receiver (context object) that lives on
// the main thread, so that they arrive there queued.
class AddingJob : public QObject
{
    Q_OBJECT

public:
    explicit AddingJob(JobList &list, QObject *parent = nullptr);
    ~AddingJob() override; // aborts a running job and waits for it

    // Adds the paths to `PendingPaths` and starts the job unless it is already running, in which
    // case the running job takes them. `options` apply to the run that starts here. Each path is
    // taken whole, whatever characters it holds.
    void addPaths(const QStringList &paths, const AddOptions &options);

    bool isBusy() const { return busy_.load(); }

    // Makes the running job stop after the file at hand; paths still pending are dropped.
    void requestAbort();

    // Blocks until no job runs (for a command-line front end and tests; never on the main
    // thread of a window).
    void waitUntilIdle();

signals:
    // The job began: the window makes the list commands unavailable and shows the busy notice.
    void started();
    // A new entry joined the list: the window appends its row.
    void entryAdded(qint32 id, const QString &rowText, bool checked, int listCount);
    // Files in folders that the program made for its new files were left out (before finished):
    // how many, and the folders that held them.
    void outputFilesLeftOut(int count, const QStringList &folders);
    // The job ended (also after an abort): the window restores what `started` took away.
    void finished(bool aborted);

private:
    class Relay;
    void run(AddOptions options);
    QStringList takePending(); // empties PendingPaths; clears the busy flag when there was nothing

    JobList &list_;
    std::mutex pendingMutex_;
    QStringList pendingPaths_; // PendingPaths, under pendingMutex_
    std::atomic<bool> busy_{false};
    std::atomic<bool> abortRequest_{false};
    std::thread thread_;
    std::mutex threadMutex_; // guards thread_ against start and join at once
};
