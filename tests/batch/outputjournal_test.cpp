// Encoder outputs left behind by a batch that was killed are removed by the next batch, and
// nothing else is.
#include "batch/outputjournal.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class Journal : public testing::Test
{
protected:
    QString path(const QString &relative) const { return root.filePath(relative); }
    QString journals() const { return path("temp/outputs/"); }

    // Runs `batch` with a journal in a child process that then ends without an orderly end, as a
    // killed batch does.
    void inKilledBatch(const std::function<void(OutputJournal &)> &batch)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputJournal journal(journals());
            if (journal.active())
                batch(journal);
            ::_exit(journal.active() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    QTemporaryDir root;
};

TEST_F(Journal, RemovesOnlyTheVeryFilesAKilledBatchLeftBehind)
{
    // Names no line-based record could hold, and bytes that are not UTF-8.
    const QString odd = path("music/new\nline \"quoted\" ") + QFile::decodeName("\xff\xfe.mp3.out");
    struct Case
    {
        QString output;
        std::function<void(const QString &)> afterKill;
        bool kept;
        bool there; // afterwards
    } cases[] = {
        {path("music/left.mp3.out"), [](const QString &) {}, false, false},
        {odd, [](const QString &) {}, false, false},
        // Kept on purpose: it could not be placed and may be the only good copy.
        {path("music/kept.mp3.out"), [](const QString &) {}, true, true},
        // Someone made a new file of that name since: not ours. (The old one is moved away, not
        // deleted, so that the new one cannot get its inode number.)
        {path("music/remade.mp3.out"),
         [this](const QString &output) {
             QFile::rename(output, path("music/moved away"));
             writeFile(output, "the user's own");
         },
         false, true},
        // Placed: it is the target now and the recorded name is free.
        {path("music/placed.mp3.out"),
         [this](const QString &output) { QFile::rename(output, path("music/placed.mp3")); }, false, false},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(writeFile(c.output, "encoder output"));
    inKilledBatch([&](OutputJournal &journal) {
        for (const Case &c : cases) {
            journal.target(c.output.chopped(4));
            journal.reserved(c.output);
            if (c.kept)
                journal.kept(c.output);
        }
    });
    for (const Case &c : cases)
        c.afterKill(c.output);

    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(QFile::exists(c.output), c.there);
    }
    EXPECT_EQ(readFile(path("music/remade.mp3.out")), QByteArray("the user's own"));
    EXPECT_EQ(readFile(path("music/moved away")), QByteArray("encoder output"));
    EXPECT_EQ(readFile(path("music/placed.mp3")), QByteArray("encoder output"));
    // The journal itself is gone; a second clean-up finds nothing.
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 0);
}

TEST_F(Journal, ARunningBatchKeepsItsOutputsAndAnOrderlyEndLeavesNoJournal)
{
    const QString output = path("music/working.mp3.out");
    ASSERT_TRUE(writeFile(output, "being written"));
    // A killed batch had reserved the same name; the running one has it now.
    inKilledBatch([&](OutputJournal &journal) {
        journal.target(path("music/working.mp3"));
        journal.reserved(output);
    });
    {
        OutputJournal running(journals());
        ASSERT_TRUE(running.active());
        running.target(path("music/working.mp3"));
        running.reserved(output);
        EXPECT_EQ(RemoveAbandonedOutputs(journals()), 0);
        EXPECT_TRUE(QFile::exists(output));
        EXPECT_EQ(QDir(journals()).entryList(QDir::Files).size(), 1);
        // The batch is done with its output, as the worker is once it has placed or removed it.
        ASSERT_TRUE(QFile::remove(output));
    }
    EXPECT_FALSE(QFileInfo::exists(journals()));
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 0);
}

TEST_F(Journal, AnOutputThatCouldNotBeRemovedKeepsItsRecordUntilItIsGone)
{
    // The music's file system turns read-only while the batch runs: its reserved output can be
    // neither removed by the batch nor by the clean-up, until the file system is writable again.
    const QByteArray music = QFile::encodeName(path("music"));
    QDir().mkpath(path("music"));
    if (::mount("tmpfs", music.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a file system needs the right to mount";
    struct Unmount
    {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{music};
    const QString output = path("music/song.mp3.out");
    const QString other = path("music/other.mp3.out");
    bool removedWhileReadOnly = true;
    {
        OutputJournal journal(journals());
        ASSERT_TRUE(journal.active());
        ASSERT_TRUE(writeFile(output, "") && writeFile(other, ""));
        journal.target(path("music/song.mp3"));
        journal.target(path("music/other.mp3"));
        journal.reserved(output);
        journal.reserved(other);
        ASSERT_TRUE(QFile::remove(other));
        ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        removedWhileReadOnly = QFile::remove(output);
    }
    EXPECT_FALSE(removedWhileReadOnly);
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 0);
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files).size(), 1);

    ASSERT_EQ(::mount("tmpfs", music.constData(), "tmpfs", MS_REMOUNT, nullptr), 0);
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 1);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files), QStringList());
}

// A batch killed just as it forked an encoder: the child, not yet the encoder, still holds the
// journal's lock for a moment after the batch has gone. The next batch waits for it instead of
// taking the journal for a running batch's and leaving the output for good.
TEST_F(Journal, AKilledBatchsChildHoldingTheLockIsWaitedFor)
{
    const QString output = path("music/forked.mp3.out");
    ASSERT_TRUE(writeFile(output, "encoder output"));
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    inKilledBatch([&](OutputJournal &journal) {
        journal.target(path("music/forked.mp3"));
        journal.reserved(output);
        if (::fork() == 0) {
            ::close(release[1]);
            char byte;
            while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
    });
    ::close(release[0]);
    const QStringList names = QDir(journals()).entryList({"*.journal"}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    {
        QFile journal(journals() + names.first());
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        ASSERT_NE(::flock(journal.handle(), LOCK_EX | LOCK_NB), 0) << "the child should hold the lock";
    }
    std::thread releaser([&] {
        QThread::msleep(300);
        ::close(release[1]);
    });
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 1);
    releaser.join();
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files), QStringList());
}

// Killed between claiming a name (an empty file) and recording the claim: the note made before
// the claim lets the next batch remove that empty file, and nothing that could be someone's.
TEST_F(Journal, ANameClaimedWithoutItsRecordGoesWhenItIsStillEmpty)
{
    struct Case
    {
        const char *name;
        QByteArray content; // written after the note; null: no file made
        bool there;         // afterwards
    } cases[] = {
        {"claimed.mp3.out", "", false},
        {"written.mp3.out", "someone's bytes", true},
        {"never-made.mp3.out", QByteArray(), false},
    };
    QDir().mkpath(path("music"));
    inKilledBatch([&](OutputJournal &journal) {
        for (const Case &c : cases) {
            journal.target(path("music/") + QString::fromLatin1(c.name).chopped(4));
            journal.claiming(path("music/") + c.name);
            if (!c.content.isNull())
                writeFile(path("music/") + c.name, c.content);
        }
    });
    EXPECT_EQ(RemoveAbandonedOutputs(journals()), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFile::exists(path("music/") + c.name), c.there);
    }
    EXPECT_EQ(QDir(journals()).entryList(QDir::Files), QStringList());
}

TEST_F(Journal, AnEncoderThatOutlivedItsBatchIsEndedBeforeItsOutputIsRemoved)
{
    // An encoder of a killed batch that still writes: it appends to its output, creating it anew
    // whenever it is gone, as an encoder that gets to opening its output late would.
    const QString output = path("music/late.mp3.out");
    ASSERT_TRUE(writeFile(output, "started"));
    auto writer = [&](QProcess &process, const QString &file) {
        process.start("/bin/sh", {"-c", "while :; do echo frame >> \"$1\"; sleep 0.01; done", "sh", file});
        return process.waitForStarted(10000);
    };
    QProcess encoder;
    ASSERT_TRUE(writer(encoder, output));
    // Another process of the same id but not the one recorded (the system reused the id): the
    // record names a start time it does not have, so it is left alone.
    const QString other = path("music/other.out");
    QProcess unrelated;
    ASSERT_TRUE(writer(unrelated, other));
    inKilledBatch([&](OutputJournal &journal) {
        journal.target(path("music/late.mp3"));
        journal.reserved(output);
        journal.encoderStarted(pid_t(encoder.processId()));
    });
    ASSERT_TRUE(writeFile(journals() + "reused.journal", "P " + QByteArray::number(unrelated.processId()) + " 1\n"));

    // The stand-in encoder is a shell.
    EXPECT_EQ(RemoveAbandonedOutputs(journals(), "/bin/sh"), 1);
    ASSERT_TRUE(encoder.waitForFinished(10000));
    EXPECT_EQ(encoder.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(output));
    QThread::msleep(50); // a writer left running would have made it again by now
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished(10000);
}

// A journal can be planted (or damaged): the clean-up acts only on what a batch could have
// recorded. A file goes only when it is an output name of a recorded target in a recorded folder
// that is still the very folder recorded; a process is ended only when it runs the encoder.
TEST_F(Journal, PlantedRecordsAreNotActedOnWhileAGenuineOneStillIs)
{
    const auto hex = [](const QString &file) { return QFile::encodeName(file).toHex(); };
    const auto identity = [](const QString &file) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino));
    };
    const auto folderRecord = [&](const QString &folder) { return "F " + identity(folder) + ' ' + hex(folder) + '\n'; };
    const auto outputRecords = [&](const QString &target, const QString &output) {
        return "T " + hex(target) + "\nR " + identity(output) + ' ' + hex(output) + '\n';
    };

    // An unrelated process, recorded with its true start time: only its program tells it apart.
    QProcess unrelated;
    unrelated.start("sleep", {"100000"});
    ASSERT_TRUE(unrelated.waitForStarted(10000));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(unrelated.processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray statLine = stat.readAll();
    const QList<QByteArray> fields = statLine.mid(statLine.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 19);
    const QByteArray startTime = fields[19];

    const QString music = path("music");
    const QString genuine = path("music/song.mp3.out");
    const QString notOut = path("music/notes.txt");
    const QString noTarget = path("music/other.mp3.out");
    const QString elsewhere = path("elsewhere/precious.mp3.out");
    const QString swapped = path("swapped/moved.mp3.out");
    for (const QString &file : {genuine, notOut, noTarget, elsewhere, swapped})
        ASSERT_TRUE(writeFile(file, "someone's bytes"));

    QByteArray records = folderRecord(music) + folderRecord(path("swapped"));
    records += outputRecords(path("music/song.mp3"), genuine);
    records += outputRecords(notOut, notOut); // not an output name
    records += "R " + identity(noTarget) + ' ' + hex(noTarget) + '\n'; // no target recorded
    records += outputRecords(path("elsewhere/precious.mp3"), elsewhere); // its folder not recorded
    records += outputRecords(path("swapped/moved.mp3"), swapped);
    records += "C 0 " + hex(path("music/../elsewhere/empty.mp3.out")) + "\nT " + hex(path("music/../elsewhere/empty.mp3")) + '\n';
    records += "P " + QByteArray::number(unrelated.processId()) + ' ' + startTime + '\n';
    ASSERT_TRUE(writeFile(path("elsewhere/empty.mp3.out"), ""));
    // The recorded folder is replaced by another of the same name, holding the recorded file.
    ASSERT_TRUE(QDir().rename(path("swapped"), path("swapped away")));
    ASSERT_TRUE(QDir().mkpath(path("swapped")));
    ASSERT_TRUE(QFile::rename(path("swapped away/moved.mp3.out"), swapped));
    ASSERT_TRUE(writeFile(journals() + "planted.journal", records));

    EXPECT_EQ(RemoveAbandonedOutputs(journals(), testsupport::helperPath("fake_encoder")), 1);
    EXPECT_FALSE(QFile::exists(genuine));
    for (const QString &file : {notOut, noTarget, elsewhere, swapped})
        EXPECT_EQ(readFile(file), QByteArray("someone's bytes")) << file.toStdString();
    EXPECT_TRUE(QFile::exists(path("elsewhere/empty.mp3.out")));
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished(10000);
}

TEST_F(Journal, NoFolderMeansNoJournal)
{
    ASSERT_TRUE(writeFile(path("blocked"), "a file"));
    OutputJournal journal(path("blocked/outputs/"));
    EXPECT_FALSE(journal.active());
    journal.reserved(path("blocked"));
    EXPECT_EQ(RemoveAbandonedOutputs(QString()), 0);
    EXPECT_EQ(readFile(path("blocked")), QByteArray("a file"));
}

} // namespace
