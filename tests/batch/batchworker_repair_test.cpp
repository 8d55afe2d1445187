// Repair with the validator: before encoding a file marked for it, and once after a failed run.
#include "batchfixture.h"

#include "support/testsupport.h"

#include <QDir>

namespace {

class WorkerRepair : public BatchFixture {};

TEST_F(WorkerRepair, FailedRunIsRepairedAndRetriedOnce)
{
    struct Case
    {
        const char *name;
        const char *control; // "[bad]" applies to the source only, not to its repair copy
        FileStatus status;
    } cases[] = {
        {"repair helps", "[bad]\nexit=1\n", FileStatus::Done},
        {"repair does not help", "exit=1\n", FileStatus::EncodingFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("bin/encoder.log"));
        forgetRepairs();
        results.clear();
        job.queue.clear();
        job.settings.repairInvalid = 1;
        encoderControl(QString::fromLatin1(c.control));
        const int id = addSource(QStringLiteral("music/bad-%1.mp3").arg(int(c.status)));
        runWorker();

        EXPECT_EQ(resultFor(id).status, c.status);
        const QList<EncoderStart> starts = encoderStarts();
        ASSERT_EQ(starts.size(), 2);
        EXPECT_EQ(starts[0].input(), path(QStringLiteral("music/bad-%1.mp3").arg(int(c.status))));
        // The second run reads the repaired copy in the temp folder.
        EXPECT_TRUE(starts[1].input().startsWith(job.tempFolder)) << starts[1].input().toStdString();
        const QStringList calls = repairCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], starts[1].input());
        // The copy is gone afterwards.
        EXPECT_EQ(QDir(job.tempFolder).entryList(QDir::Files), QStringList());
    }
}

TEST_F(WorkerRepair, FailureWithoutRepairIsNotRetried)
{
    encoderControl("exit=1\n");
    const int id = addSource("music/bad.mp3");
    runWorker();
    EXPECT_EQ(resultFor(id).status, FileStatus::EncodingFailed);
    EXPECT_EQ(encoderStarts().size(), 1);
    EXPECT_TRUE(repairCalls().isEmpty());
}

TEST_F(WorkerRepair, MarkedFileIsRepairedBeforeItsFirstRun)
{
    job.settings.repairInvalid = 0; // the mark alone asks for the repair
    const int id = addSource("music/marked.mp3", QByteArray(8192, 'x'), true);
    runWorker();

    EXPECT_EQ(resultFor(id).status, FileStatus::Done);
    const QList<EncoderStart> starts = encoderStarts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(starts[0].input().startsWith(job.tempFolder));
    EXPECT_EQ(repairCalls(), QStringList{starts[0].input()});
    EXPECT_EQ(QDir(job.tempFolder).entryList(QDir::Files), QStringList());
    // The user's file was never touched by the validator.
    EXPECT_EQ(testsupport::readFile(path("music/marked.mp3")), QByteArray(8192, 'x'));
}

} // namespace
