// What happens to a source and its output between the encoder's start and the placement: the
// fake encoder waits before it writes until the test has done its part and creates a file.
#include "batchfixture.h"
#include "batch/outputjournal.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <sys/mount.h>
#include <thread>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerSafety : public BatchFixture
{
protected:
    // Runs the batch on a thread of its own; `meanwhile` runs once the encoder has started and
    // waits for path("go"), which is created after it.
    void runWhileEncoding(const std::function<void()> &meanwhile)
    {
        encoderControl(QStringLiteral("hold=") + path("go") + QLatin1Char('\n'));
        const qsizetype before = encoderStarts().size();
        std::thread batch([this] { runWorker(); });
        bool started = false;
        for (int waited = 0; waited < 120000 && !started; waited += 10) {
            started = encoderStarts().size() > before;
            if (!started)
                QThread::msleep(10);
        }
        EXPECT_TRUE(started);
        meanwhile();
        EXPECT_TRUE(writeFile(path("go"), "go"));
        batch.join();
    }

    QStringList outputsLeft(const QString &folder) const
    {
        return QDir(path(folder)).entryList({"*.out"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(WorkerSafety, SourceThatChangesWhileItIsEncodedIsLeftAsItIs)
{
    struct Case
    {
        const char *name;
        int outputMode;
        std::function<void(const QString &source, const QString &incoming)> change;
    } cases[] = {
        {"written to at its end", 2,
         [](const QString &source, const QString &) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(4096, 'y'));
         }},
        {"another song renamed over it", 2,
         [](const QString &source, const QString &incoming) {
             ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(source).constData()), 0);
         }},
        {"rewritten in place, same bytes", 0,
         [](const QString &source, const QString &) {
             const QByteArray bytes = readFile(source);
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(bytes);
         }},
        {"another song renamed over it, new file elsewhere", 0,
         [](const QString &source, const QString &incoming) {
             ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(source).constData()), 0);
         }},
    };
    const BatchJob initial = job;
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        job = initial;
        job.queue.clear();
        results.clear();
        QFile::remove(path("go"));
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        job.settings.outputMode = static_cast<qint8>(c.outputMode);
        // A new name each round: the job list holds a path once.
        const QString name = QStringLiteral("a%1.mp3").arg(++round);
        const int id = addSource("music/" + name);
        const QString source = path("music/" + name);
        ASSERT_TRUE(writeFile(path("music/incoming.mp3"), QByteArray(6000, 'z')));
        QByteArray changed;
        runWhileEncoding([&] {
            c.change(source, path("music/incoming.mp3"));
            changed = readFile(source);
        });
        EXPECT_EQ(resultFor(id).status, FileStatus::SourceChanged);
        EXPECT_EQ(readFile(source), changed);
        EXPECT_FALSE(QFileInfo::exists(path("out/" + name)));
        EXPECT_EQ(outputsLeft("music"), QStringList());
        EXPECT_EQ(outputsLeft("out"), QStringList());
    }
}

TEST_F(WorkerSafety, ReadOnlyRemountKeepsTheOutputRecordedUntilItCanGo)
{
    const QByteArray music = QFile::encodeName(path("music"));
    QDir().mkpath(path("music"));
    if (::mount("tmpfs", music.constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a file system needs the right to mount";
    struct Unmount
    {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{music};
    job.settings.outputMode = 2;
    const int id = addSource("music/a.mp3");
    const QByteArray before = readFile(path("music/a.mp3"));

    // The file system turns read-only after the output was reserved and before the encoder
    // writes it.
    runWhileEncoding([&] { ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0); });
    EXPECT_EQ(resultFor(id).status, FileStatus::OutputNotWritten);
    EXPECT_EQ(resultFor(id).errorText, QStringLiteral("Read-only file system"));
    EXPECT_EQ(readFile(path("music/a.mp3")), before);
    EXPECT_EQ(outputsLeft("music"), QStringList{"a.mp3.out"});

    // Its record outlives the batch; once the file system is writable, the next batch removes it.
    const QString journals = job.tempFolder + QStringLiteral("outputs/");
    EXPECT_EQ(RemoveAbandonedOutputs(journals), 0);
    ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT, nullptr), 0);
    EXPECT_EQ(RemoveAbandonedOutputs(journals), 1);
    EXPECT_EQ(outputsLeft("music"), QStringList());
    EXPECT_EQ(QDir(journals).entryList(QDir::Files), QStringList());
}

} // namespace
