// Outside programs that never end: each is ended at its time limit and its file fails with the
// reason, while the user's file stays as it was and nothing of the file is left behind.
#include "batchfixture.h"

#include "encoder/validator.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <csignal>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerLimits : public BatchFixture {};

TEST_F(WorkerLimits, AProgramThatNeverEndsIsEndedAtItsLimitAndItsFileFails)
{
    const QString validator = path("bin/validator");
    ASSERT_TRUE(writeFile(validator, "#!/bin/sh\nexec sleep 100000\n"));
    QFile::setPermissions(validator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    job.repair = [validator](const QString &file, qint64 limitMs, const std::atomic<bool> *stop) {
        return RepairWithValidator(validator, file, limitMs, stop);
    };
    // A second where a real file would get minutes.
    job.runLimit = RunLimit{1000, 0};

    struct Case
    {
        const char *name;
        bool needsRepair;
        QString control;
        QString reason;
        int encoderStarts;
    } cases[] = {
        {"validator", true, QString(),
         QStringLiteral("T%1").arg(TextId::ValidatorTimeLimitReason), 0},
        // The encoder waits for a file that never comes.
        {"encoder", false, QStringLiteral("hold=%1\n").arg(path("never")),
         QStringLiteral("T%1").arg(TextId::EncoderTimeLimitReason), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("bin/encoder.log"));
        results.clear();
        job.queue.clear();
        encoderControl(c.control);
        const QByteArray bytes(8192, 'x');
        const QString source = QStringLiteral("music/%1.mp3").arg(QString::fromLatin1(c.name));
        const int id = addSource(source, bytes, c.needsRepair);
        runWorker();

        const FileResult result = resultFor(id);
        EXPECT_EQ(result.status, FileStatus::EncodingFailed);
        EXPECT_EQ(result.errorText, c.reason);
        const QList<EncoderStart> starts = encoderStarts();
        ASSERT_EQ(starts.size(), c.encoderStarts);
        // Killed and reaped: no encoder of the file is left running.
        for (const EncoderStart &start : starts)
            EXPECT_NE(::kill(pid_t(start.pid), 0), 0);
        EXPECT_EQ(readFile(path(source)), bytes);
        EXPECT_FALSE(QFile::exists(path("out/") + QString::fromLatin1(c.name) + ".mp3"));
        EXPECT_EQ(QDir(path("out")).entryList({"*.out"}, QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(QDir(job.tempFolder).entryList(QDir::Files), QStringList());
    }
}

} // namespace
