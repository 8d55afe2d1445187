// sonivex-cli batch against what happens around a file before its new version takes its place: a
// user's file under the output's name, a second batch on the same files, other users' files, a
// reader or terminal that goes away, a full file system. Where a test must act while a file is in
// work, the real encoder is stopped meanwhile. (A source changed while it is encoded and a
// read-only remount are staged with the fake encoder in tests/batch/batchworker_safety_test.cpp.)
#include "batchcommandfixture.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int LongWaitMs = 120000;

class BatchSafety : public BatchCommand
{
protected:
    // The command's encoder, stopped (SIGSTOP) so that the test can act while a file is in work.
    static pid_t stoppedEncoder(const QProcess &process)
    {
        const auto encoder = static_cast<pid_t>(encoderOf(process.processId()));
        if (encoder > 0)
            ::kill(encoder, SIGSTOP);
        return encoder;
    }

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
    const QString source = song(0, "music/one.mp3");
    QProcess first;
    start(first, {"--output=" + path("first"), source});
    const pid_t encoder = stoppedEncoder(first);
    ASSERT_GT(encoder, 0);

    // A second batch, from another terminal or the window program, meets the locked source.
    const CliRun second = batch({"--output=" + path("second"), source});
    ::kill(encoder, SIGCONT);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(resultLine(second, path("second/one.mp3")).contains("Left out: another batch is working on this file."))
        << second.out.toStdString();
    EXPECT_FALSE(QFile::exists(path("second/one.mp3")));

    const CliRun run = finish(first);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(sourceState(path("first/one.mp3"), 0), SourceState::Replaced);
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
    // `| head -n 1`: the reader is gone after the first progress line, and the command's next
    // write fails.
    {
        const QStringList sources = {song(0, "piped/one.mp3"), song(1, "piped/two.mp3"), song(2, "piped/three.mp3")};
        QProcess shell;
        shell.setProcessEnvironment(environment());
        shell.start("bash", {"-c",
                             "\"$0\" batch --output=\"$4\" \"$1\" \"$2\" \"$3\" 2>&1 | head -n 1 >/dev/null; "
                             "echo \"${PIPESTATUS[0]}\"",
                             testsupport::binaryPath("sonivex-cli"), sources[0], sources[1], sources[2], path("piped-out")});
        ASSERT_TRUE(shell.waitForFinished(LongWaitMs));
        const QString status = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
        EXPECT_NE(status, "141"); // SIGPIPE's
        EXPECT_TRUE(status == "0" || status == "1") << status.toStdString();
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(sourceState(sources[n], n), SourceState::Intact);
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
    // The terminal closes (SIGHUP) while a file is encoded: as on SIGTERM and Ctrl+C, the batch
    // ends in order. The encoder is stopped: it neither writes nor ends, so only the signal's
    // request can wake the command.
    for (const int signalNumber : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const QString source = song(0, QStringLiteral("signal%1/one.mp3").arg(signalNumber));
        QProcess process;
        start(process, {"--replace", "--yes", source});
        const pid_t encoder = stoppedEncoder(process);
        ASSERT_GT(encoder, 0);
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        const CliRun run = finish(process);
        ::kill(encoder, SIGCONT);
        EXPECT_EQ(run.exitCode, 128 + signalNumber);
        EXPECT_TRUE(run.err.contains("sonivex-cli batch: the batch was interrupted")) << run.err.toStdString();
        EXPECT_EQ(sourceState(source, 0), SourceState::Intact);
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
}

TEST_F(BatchSafety, FullFileSystemIsReportedAsSuch)
{
    // Room for the sources and little more, with the real encoder.
    Mount small(path("small"), "tmpfs", "size=240k", 0);
    if (!small.mounted)
        GTEST_SKIP() << "mounting a small file system needs the right to mount";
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

TEST_F(BatchSafety, EncoderWorksOnHandedFilesAndALinkedSourceIsNotReplaced)
{
    const QString source = song(0, "music/one.mp3");
    const QString secret = song(1, "private/secret.mp3");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray secretBytes = readFile(secret);
    const QString linked = path("music/two.mp3");
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(linked).constData()), 0);

    QProcess process;
    start(process, {"--replace", "--yes", "--jobs=1", source, linked});
    const pid_t encoder = stoppedEncoder(process);
    ASSERT_GT(encoder, 0);
    // The encoder reads and writes the files the batch opened, through descriptors of its own.
    const QList<QByteArray> arguments = readFile(QStringLiteral("/proc/%1/cmdline").arg(encoder)).split('\0');
    ASSERT_GE(arguments.size(), 3);
    const QString input = QString::fromUtf8(arguments[arguments.size() - 3]);
    const QString output = QString::fromUtf8(arguments[arguments.size() - 2]);
    ASSERT_TRUE(input.startsWith("/dev/fd/") && output.startsWith("/dev/fd/")) << input.toStdString();
    const QString descriptors = QStringLiteral("/proc/%1/fd/").arg(encoder);
    EXPECT_EQ(QFile::symLinkTarget(descriptors + input.mid(8)), source);
    EXPECT_EQ(QFile::symLinkTarget(descriptors + output.mid(8)), source + ".out");
    ::kill(encoder, SIGCONT);
    const CliRun run = finish(process);

    EXPECT_EQ(sourceState(source, 0), SourceState::Replaced);
    EXPECT_TRUE(resultLine(run, linked).contains(
        "a symbolic link: its new file would take the place of the link and leave the file it leads to as it was"))
        << resultLine(run, linked).toStdString();
    EXPECT_EQ(QFileInfo(linked).symLinkTarget(), secret);
    EXPECT_EQ(readFile(secret), secretBytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
