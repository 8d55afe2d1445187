// sonivex-cli batch against what happens around a file before its new version takes its place: a
// source that changes while it is encoded, a user's file under the output's name, a second batch
// on the same files, other users' files, a reader or terminal that goes away, a file system that
// turns read-only or fills up. The encoder is the fake one where a test must act while it runs.
#include "batchcommandfixture.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int LongWaitMs = 120000;

class BatchSafety : public BatchCommand
{
protected:
    // The fake encoder in the real one's place, logging to `log` and, with `hold`, waiting
    // before it writes its output until that file exists.
    void useHeldEncoder(const QString &hold = QString())
    {
        useFakeEncoder();
        extraEnvironment["FAKE_ENCODER_LOG"] = path("encoder.log");
        if (!hold.isEmpty())
            extraEnvironment["FAKE_ENCODER_HOLD"] = hold;
    }

    // Waits until the fake encoder has started `count` runs in all.
    bool encoderStarted(int count = 1) const
    {
        for (int waited = 0; waited < LongWaitMs; waited += 10) {
            if (readFile(path("encoder.log")).count("start\t") >= count)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    void release(const QString &hold) { ASSERT_TRUE(testsupport::writeFile(hold, "go")); }

    static CliRun finish(QProcess &process)
    {
        CliRun run;
        if (!process.waitForFinished(LongWaitMs) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The result line of the file whose new file was planned at `target`.
    static QString resultLine(const CliRun &run, const QString &target)
    {
        for (const QString &line : run.out.split(QLatin1Char('\n'))) {
            if (line.startsWith(target + QLatin1Char('\t')))
                return line;
        }
        return QStringLiteral("no result line for ") + target + QStringLiteral(" in:\n") + run.out;
    }
};

TEST_F(BatchSafety, SourceThatChangesWhileItIsEncodedIsLeftAsItIs)
{
    struct Case
    {
        const char *name;
        bool replace;
        // `incoming` is another song beside the source.
        std::function<void(const QString &source, const QString &incoming)> change;
    } cases[] = {
        {"written to at its end", true,
         [](const QString &source, const QString &) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(4096, '\x55'));
         }},
        {"another song renamed over it", true,
         [](const QString &source, const QString &incoming) {
             ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(source).constData()), 0);
         }},
        {"rewritten in place, same bytes, same size", false,
         [](const QString &source, const QString &) {
             const QByteArray bytes = readFile(source);
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(bytes);
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        QFile::remove(path("encoder.log"));
        const QString hold = path(QStringLiteral("hold-%1").arg(round));
        useHeldEncoder(hold);
        const QString source = song(0, "music/a.mp3");
        const QString incoming = song(1, "music/incoming.mp3");
        const QString target = c.replace ? source : path("out/a.mp3");

        QProcess process;
        start(process, c.replace ? QStringList{"--replace", "--yes", source} : QStringList{"--output=" + path("out"), source});
        ASSERT_TRUE(encoderStarted());
        c.change(source, incoming);
        const QByteArray changed = readFile(source);
        release(hold);
        const CliRun run = finish(process);

        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(resultLine(run, target).contains("The source changed while it was encoded"))
            << resultLine(run, target).toStdString();
        EXPECT_EQ(readFile(source), changed);
        if (!c.replace)
            EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
}

TEST_F(BatchSafety, UsersFileUnderTheOutputsNameIsNeverTaken)
{
    // Room for three files: the folder itself, the song and the user's "one.mp3.out". The
    // encoder could write into that existing file, so the batch must not hand it out.
    Mount full(path("full"), "tmpfs", "nr_inodes=3,size=4m", 0);
    if (!full.mounted)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
    const QString source = song(0, "full/one.mp3");
    ASSERT_TRUE(testsupport::writeFile(source + ".out", "my notes"));

    const CliRun run = batch({"--replace", "--yes", source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(resultLine(run, source).contains("The new file could not be written. (No space left on device)"))
        << resultLine(run, source).toStdString();
    EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
    EXPECT_EQ(readFile(source + ".out"), QByteArray("my notes"));
}

TEST_F(BatchSafety, FileInWorkIsLeftOutByASecondBatch)
{
    const QString hold = path("hold");
    useHeldEncoder(hold);
    const QString source = song(0, "music/one.mp3");
    QProcess first;
    start(first, {"--output=" + path("first"), source});
    ASSERT_TRUE(encoderStarted());

    // A second batch, from another terminal or the window program, meets the locked source.
    const CliRun second = batch({"--output=" + path("second"), source});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(resultLine(second, path("second/one.mp3")).contains("Left out: another batch is working on this file."))
        << second.out.toStdString();
    EXPECT_FALSE(QFile::exists(path("second/one.mp3")));
    EXPECT_EQ(readFile(path("encoder.log")).count("start\t"), 1);

    release(hold);
    const CliRun run = finish(first);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(QFile::exists(path("first/one.mp3")));
    EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

TEST_F(BatchSafety, ReplacedFileKeepsOwnerGroupAndAttributesAndNamesItsOtherLinks)
{
    const QString source = song(0, "music/one.mp3");
    const QByteArray native = QFile::encodeName(source);
    if (::chown(native.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file away needs root";
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    const bool attributes = ::setxattr(native.constData(), "user.comment", "mine", 4, 0) == 0;
    const QString linked = song(1, "music/linked.mp3");
    const QString alias = path("music/alias.mp3");
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(alias).constData()), 0);
    const QByteArray aliasBefore = readFile(alias);

    const CliRun run = batch({"--replace", "--yes", source, linked});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    ASSERT_EQ(sourceState(source, 0), SourceState::Replaced);
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(native.constData(), "user.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "mine");
    }
    EXPECT_FALSE(resultLine(run, source).contains("keep the old audio")) << resultLine(run, source).toStdString();

    // The new audio reaches one name only; the result says so, and the other name is as it was.
    EXPECT_EQ(sourceState(linked, 1), SourceState::Replaced);
    EXPECT_TRUE(resultLine(run, linked).contains("its other names (hard links) keep the old audio"))
        << resultLine(run, linked).toStdString();
    EXPECT_EQ(readFile(alias), aliasBefore);
}

TEST_F(BatchSafety, ReaderOrTerminalThatGoesAwayEndsTheBatchInOrder)
{
    // `| head -n 1`: the reader is gone after the first line; the second song's encoder waits
    // until then, so the batch surely writes into the closed pipe while it still has work.
    {
        useHeldEncoder();
        const QString control = path("encoder.control");
        ASSERT_TRUE(testsupport::writeFile(control, "[two]\nhold=" + QFile::encodeName(path("released")) + "\n"));
        extraEnvironment["FAKE_ENCODER_CONTROL"] = control;
        const QStringList sources = {song(0, "piped/one.mp3"), song(1, "piped/two.mp3"), song(2, "piped/three.mp3")};
        QProcess shell;
        shell.setProcessEnvironment(environment());
        shell.start("bash", {"-c",
                             "\"$0\" batch --output=\"$5\" \"$1\" \"$2\" \"$3\" 2>&1 | "
                             "{ head -n 1 >/dev/null; exec 0<&-; : >\"$4\"; }; echo \"${PIPESTATUS[0]}\"",
                             testsupport::binaryPath("sonivex-cli"), sources[0], sources[1], sources[2],
                             path("released"), path("piped-out")});
        ASSERT_TRUE(shell.waitForFinished(LongWaitMs));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), "1"); // not 141, SIGPIPE's
        // The third song is never finished: the batch stopped at the failed write.
        EXPECT_FALSE(QFile::exists(path("piped-out/three.mp3")));
        EXPECT_EQ(temporaryLeftovers(), QStringList());
        extraEnvironment.remove("FAKE_ENCODER_CONTROL");
    }
    // The terminal closes (SIGHUP) while a file is encoded: as on SIGTERM, the batch ends in order.
    {
        QFile::remove(path("encoder.log"));
        useHeldEncoder(path("never"));
        const QString source = song(0, "hungup/one.mp3");
        QProcess process;
        start(process, {"--replace", "--yes", source});
        ASSERT_TRUE(encoderStarted());
        ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
        const CliRun run = finish(process);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
}

TEST_F(BatchSafety, ReadOnlyAndFullFileSystemsAreReportedAsSuch)
{
    // The music's file system turns read-only while a file is encoded: the encoder cannot write
    // its output, and the reserved, empty output cannot be removed.
    {
        Mount music(path("music"), "tmpfs", "size=4m", 0);
        if (!music.mounted)
            GTEST_SKIP() << "mounting a file system needs the right to mount";
        const QString hold = path("hold");
        useHeldEncoder(hold);
        const QString source = song(0, "music/one.mp3");
        QProcess process;
        start(process, {"--replace", "--yes", source});
        ASSERT_TRUE(encoderStarted());
        const QByteArray folder = QFile::encodeName(path("music"));
        ASSERT_EQ(::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << errno;
        release(hold);
        const CliRun run = finish(process);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(resultLine(run, source).contains("The new file could not be written. (Read-only file system)"))
            << resultLine(run, source).toStdString();
        EXPECT_FALSE(run.out.contains("0x")) << run.out.toStdString();
        EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
        // The output stays recorded until it can be removed.
        EXPECT_TRUE(QFile::exists(source + ".out"));
        EXPECT_TRUE(temporaryLeftovers().join(' ').contains(".journal")) << temporaryLeftovers().join(' ').toStdString();
        ASSERT_EQ(::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT, nullptr), 0) << errno;
        batch({"--output=" + path("out"), path("nothing-here")});
        EXPECT_EQ(temporaryLeftovers(), QStringList());
        EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
        extraEnvironment.clear();
        QFile::remove(dataFolder() + "Encoder.exe");
    }
    // A file system with room for the sources and little more, with the real encoder.
    {
        Mount small(path("small"), "tmpfs", "size=240k", 0);
        ASSERT_TRUE(small.mounted);
        const QStringList sources = {song(0, "small/one.mp3"), song(1, "small/two.mp3")};
        const CliRun run = batch({"--replace", "--yes", sources[0], sources[1]});
        EXPECT_EQ(run.exitCode, 1);
        for (int n = 0; n < 2; ++n) {
            EXPECT_TRUE(resultLine(run, sources[n]).contains("(No space left on device)"))
                << resultLine(run, sources[n]).toStdString();
            EXPECT_EQ(sourceState(sources[n], n), SourceState::Intact);
        }
        EXPECT_FALSE(run.out.contains("0x")) << run.out.toStdString();
    }
}

} // namespace
