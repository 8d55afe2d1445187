/*
 * Checks that AddingJob adds paths to a JobList on a worker thread and reports back through
 * signals. Each test writes fixture songs with songs(), connects lambdas whose context object
 * lives on the test's thread so that they run queued there, calls addPaths and then spins the
 * event loop with settle. Lambdas connected with Qt::DirectConnection, with the job as context,
 * run on the job's thread instead. Tests use those to hand over more paths or to request an abort
 * in the middle of a run.
 */
#include "joblist/addingjob.h"
#include "joblist/joblist.h"

#include "mpegfixture.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

struct AddingJobTest : ::testing::Test
{
    QTemporaryDir dir;
    JobList list;
    QString root;
    AddOptions options;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        options.repairInvalid = false;
    }
    void songs(const QString &folder, int count)
    {
        // Names are padded to four digits, so i = 7 gives "0007.mp3" and name order is the order
        // of creation.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writeFile(root + folder + QStringLiteral("/%1.mp3").arg(i, 4, 10, QLatin1Char('0')),
                                  fixture::mpegFile(5000)));
    }
    // Lets queued signals arrive until the job has ended and its last signal was handled.
    static void settle(AddingJob &job, const bool &finished)
    {
        QElapsedTimer timer;
        timer.start();
        // Both conditions are needed because the job can already be idle while its queued finished
        // signal still waits in the event queue. The 30-second limit turns a job that never ends
        // into a failed check instead of a hung test.
        while ((job.isBusy() || !finished) && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(AddingJobTest, SignalsReachTheMainThreadInOrder)
{
    songs("a", 5);
    AddingJob job(list);
    // Because window lives on this thread and the job emits from its own, the default connection
    // is queued and each lambda runs here.
    QObject window; // lives on the main thread, like the main window
    QStringList events;
    bool finished = false;
    bool allOnMainThread = true;
    const QThread *main = QThread::currentThread();
    QObject::connect(&job, &AddingJob::started, &window, [&] {
        allOnMainThread = allOnMainThread && QThread::currentThread() == main;
        events << "started";
    });
    QObject::connect(&job, &AddingJob::entryAdded, &window, [&](qint32 id, const QString &rowText, bool checked, int count) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == main;
        EXPECT_TRUE(rowText.startsWith(QStringLiteral("\n%1\n").arg(id)));
        EXPECT_TRUE(checked);
        // left(8) keeps "row 3 of" from "row 3 of 5", so only the order of the ids is compared,
        // not the count.
        events << QStringLiteral("row %1 of %2").arg(id).arg(count).left(8);
    });
    QObject::connect(&job, &AddingJob::finished, &window, [&](bool aborted) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == main;
        EXPECT_FALSE(aborted);
        events << "finished";
        finished = true;
    });
    job.addPaths({root + "a"}, options);
    // Right after addPaths the job must either still be busy or have listed all five songs.
    EXPECT_TRUE(job.isBusy() || list.count() == 5);
    settle(job, finished);
    EXPECT_TRUE(allOnMainThread);
    EXPECT_EQ(events, (QStringList{"started", "row 1 of", "row 2 of", "row 3 of", "row 4 of", "row 5 of", "finished"}));
}

TEST_F(AddingJobTest, PathsHandedOverWhileBusyAreAddedByTheSameRun)
{
    songs("first", 30);
    songs("second", 3);
    AddingJob job(list);
    int starts = 0;
    bool finished = false;
    QObject window;
    QObject::connect(&job, &AddingJob::started, &window, [&] { ++starts; });
    QObject::connect(&job, &AddingJob::finished, &window, [&] { finished = true; });
    // Handed over from the job's own thread on its first row, so certainly while it runs.
    bool handedOver = false;
    QObject::connect(&job, &AddingJob::entryAdded, &job, [&] {
        if (!handedOver) {
            handedOver = true;
            // This call is made on the job's thread during the run, so the second folder is taken
            // by the running job instead of starting a new run.
            job.addPaths({root + "second"}, options);
        }
    }, Qt::DirectConnection);
    job.addPaths({root + "first"}, options);
    settle(job, finished);
    // One started signal with 33 rows means the three songs of "second" were added by the run that
    // began with "first".
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(list.count(), 33);
    EXPECT_TRUE(list.containsPath(root + "second/0002.mp3"));

    // Once idle, a new hand-over starts a new run.
    finished = false;
    songs("third", 1);
    job.addPaths({root + "third"}, options);
    settle(job, finished);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(list.count(), 34);
}

TEST_F(AddingJobTest, AbortStopsWithinOneFileAndDropsPendingPaths)
{
    songs("big", 60);
    songs("later", 2);
    AddingJob job(list);
    bool finished = false;
    bool wasAborted = false;
    QObject window;
    QObject::connect(&job, &AddingJob::finished, &window, [&](bool aborted) {
        finished = true;
        wasAborted = aborted;
    });
    // The abort is requested from the job's own thread right after its first row, so only that row
    // may stay and the "later" folder is dropped.
    QObject::connect(&job, &AddingJob::entryAdded, &job, [&] { job.requestAbort(); }, Qt::DirectConnection);
    job.addPaths({root + "big", root + "later"}, options);
    settle(job, finished);
    EXPECT_TRUE(wasAborted);
    EXPECT_EQ(list.count(), 1);
}

TEST_F(AddingJobTest, DestroyingABusyJobEndsItsThread)
{
    songs("big", 200);
    {
        AddingJob job(list);
        job.addPaths({root + "big"}, options);
    } // aborts and waits
    const int count = list.count();
    // If the destructor did not wait for the thread, rows could still be added during this pause.
    QThread::msleep(50);
    EXPECT_EQ(list.count(), count); // nothing runs on behind the list's back
}

} // namespace
