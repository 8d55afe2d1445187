// sonivex-cli batch --replace under faults from outside: a misbehaving encoder, folders that
// cannot be written or are full, files that vanish, a missing validator, the command killed.
// After each, every source is whole or replaced by a whole encoding, and once the next command
// has ended in order no temporary file is left anywhere.
#include "batchcommandfixture.h"

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class BatchFaults : public BatchCommand
{
protected:
    // Copies of songs 0 and 1 in `folder`.
    QStringList twoSongs(const QString &folder)
    {
        return {song(0, folder + "/one.mp3"), song(1, folder + "/two.mp3")};
    }

    void expectWholeSources(const QStringList &sources)
    {
        for (int n = 0; n < sources.size(); ++n)
            EXPECT_NE(sourceState(sources[n], n), SourceState::Damaged) << sources[n].toStdString();
    }

    // Runs a command that ends in order (nothing to do) and checks that nothing temporary stays.
    void expectNoLeftoversAfterNextRun()
    {
        batch({"--output=" + path("out"), path("nothing-here")});
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
};

TEST_F(BatchFaults, EncoderThatCrashesOrHangsAWhile)
{
    // The built-in preset repairs and retries a file whose run failed, so a crash costs one
    // more run and every file is done in the end.
    struct Case
    {
        const char *name;
        std::function<void(pid_t)> fault;
    } cases[] = {
        {"segmentation fault", [](pid_t encoder) { ::kill(encoder, SIGSEGV); }},
        {"abort", [](pid_t encoder) { ::kill(encoder, SIGABRT); }},
        {"stopped for two seconds",
         [](pid_t encoder) {
             ::kill(encoder, SIGSTOP);
             QThread::msleep(2000);
             ::kill(encoder, SIGCONT);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("music")).removeRecursively();
        const QStringList sources = twoSongs("music");
        QProcess process;
        start(process, {"--replace", "--yes", sources[0], sources[1]});
        const qint64 encoder = encoderOf(process.processId());
        ASSERT_GT(encoder, 0);
        c.fault(static_cast<pid_t>(encoder));
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(sourceState(sources[n], n), SourceState::Replaced);
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
}

// Makes a folder read-only for everyone, root included, for one test.
class ReadOnlyBind
{
public:
    explicit ReadOnlyBind(const QString &folder) : folder(QFile::encodeName(folder))
    {
        const char *name = this->folder.constData();
        bound = ::mount(name, name, nullptr, MS_BIND, nullptr) == 0;
        if (bound)
            active = ::mount(nullptr, name, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyBind()
    {
        if (bound)
            ::umount2(folder.constData(), MNT_DETACH);
    }
    bool active = false;

private:
    QByteArray folder;
    bool bound = false;
};

TEST_F(BatchFaults, FoldersThatCannotTakeTheOutput)
{
    // The sources' own folder read-only: nothing can be written beside them.
    {
        const QStringList sources = twoSongs("locked");
        ReadOnlyBind locked(path("locked"));
        if (!locked.active)
            GTEST_SKIP() << "a read-only bind mount needs the right to mount";
        const CliRun run = batch({"--replace", "--yes", sources[0], sources[1]});
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(sourceState(sources[n], n), SourceState::Intact);
    }
    // The sources on a file system with room for them and little more.
    {
        Mount small(path("small"), "tmpfs", "size=240k", 0);
        ASSERT_TRUE(small.mounted);
        const QStringList sources = twoSongs("small");
        const CliRun run = batch({"--replace", "--yes", sources[0], sources[1]});
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        expectWholeSources(sources);
        EXPECT_EQ(QDir(path("small")).entryList(QDir::Files), QStringList({"one.mp3", "two.mp3"}));
    }
    // A target that is a read-only file in a writable folder: replaced, as the user said yes.
    {
        const QString source = song(0, "music/one.mp3");
        const QString target = song(1, "out/one.mp3");
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner));
        const CliRun run = batch({"--output=" + path("out"), "--yes", source});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
        EXPECT_EQ(sourceState(target, 0), SourceState::Replaced);
    }
    expectNoLeftoversAfterNextRun();
}

// The encoder reports success when the disk fills up as its last buffer goes out: its output is
// cut short by less than a page. Such an output must never take the source's place.
TEST_F(BatchFaults, OutputCutShortByAFullDiskNeverReplacesTheSource)
{
    // The size of the whole output, from an undisturbed run.
    const QString probe = song(0, "probe/one.mp3");
    ASSERT_EQ(batch({"--output=" + path("probed"), probe}).exitCode, 0);
    const qint64 outputSize = QFileInfo(path("probed/one.mp3")).size();
    ASSERT_GT(outputSize, 8192);
    const auto pages = [](qint64 bytes) { return (bytes + 4095) / 4096; };

    // Room for the source and for the output but its last page.
    const qint64 sourceSize = QFileInfo(probe).size();
    const qint64 size = 4096 * (pages(sourceSize) + pages(outputSize) - 1);
    Mount tight(path("tight"), "tmpfs", QByteArray("size=" + QByteArray::number(size)).constData(), 0);
    if (!tight.mounted)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    const QString source = song(0, "tight/one.mp3");
    const CliRun run = batch({"--replace", "--yes", source});
    // Almost always the output is cut short and the source stays; the check is that it never
    // ends up damaged, whichever way the space went.
    EXPECT_NE(sourceState(source, 0), SourceState::Damaged) << run.out.toStdString();
    EXPECT_EQ(QDir(path("tight")).entryList(QDir::Files), QStringList({"one.mp3"}));
}

TEST_F(BatchFaults, FilesThatVanishDuringTheBatch)
{
    const QStringList sources = twoSongs("music");
    const QString target = song(2, "out/one.mp3");
    QProcess process;
    start(process, {"--output=" + path("out"), "--yes", sources[0], sources[1]});
    ASSERT_GT(encoderOf(process.processId()), 0);
    // While the first file is encoded, its existing target and the next source go.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::remove(sources[1]));
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString();
    EXPECT_EQ(sourceState(target, 0), SourceState::Replaced);
    EXPECT_EQ(sourceState(sources[0], 0), SourceState::Intact);
    EXPECT_FALSE(QFile::exists(path("out/two.mp3")));
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

TEST_F(BatchFaults, ValidatorThatCannotBeHadStopsBeforeAnything)
{
    const QStringList sources = twoSongs("music");
    // Something the program cannot replace stands where the validator belongs.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + "Validator.exe/keep"));
    const CliRun run = batch({"--replace", "--yes", sources[0], sources[1]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("validator")) << run.err.toStdString();
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(sourceState(sources[n], n), SourceState::Intact);
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

TEST_F(BatchFaults, WhatAKilledCommandLeftIsRemovedByTheNext)
{
    const QStringList sources = twoSongs("music");
    QProcess process;
    // One file at a time, so the encoder found is the first file's.
    start(process, {"--replace", "--yes", "--jobs=1", sources[0], sources[1]});
    const qint64 encoder = encoderOf(process.processId());
    ASSERT_GT(encoder, 0);
    // The encoder is held so the command is surely in the middle of the first file.
    ::kill(static_cast<pid_t>(encoder), SIGSTOP);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(10000);
    ::kill(static_cast<pid_t>(encoder), SIGKILL);
    QThread::msleep(200);
    EXPECT_TRUE(QFile::exists(sources[0] + ".out"));
    EXPECT_FALSE(temporaryLeftovers().isEmpty());
    expectWholeSources(sources);

    expectNoLeftoversAfterNextRun();
    expectWholeSources(sources);
}

} // namespace
