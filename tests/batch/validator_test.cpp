#include "analysis/streamscan.h"
#include "encoder/validator.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Counts MPEG-1 Layer III frames from the start of `bytes`, following each header's frame
// length; -1 when the chain breaks before the end (an ID3v1 tag may follow the last frame).
int chainedFrameCount(const QByteArray &bytes)
{
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    qsizetype pos = 0;
    int frames = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos == 128 && bytes.mid(pos, 3) == "TAG")
            break;
        if (bytes.size() - pos < 4)
            return -1;
        const auto b = [&](qsizetype i) { return quint8(bytes[pos + i]); };
        // Sync, MPEG-1, Layer III.
        if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA)
            return -1;
        const int bitrate = kbps[b(2) >> 4];
        const int rate = rates[(b(2) >> 2) & 3];
        if (bitrate == 0 || rate == 0)
            return -1;
        const qsizetype length = 144000 * bitrate / rate + ((b(2) >> 1) & 1);
        if (pos + length > bytes.size())
            return -1;
        pos += length;
        ++frames;
    }
    return frames;
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A script standing in for the validator: records its arguments and floods its output.
QString writeScript(const QString &folder, const QByteArray &body)
{
    const QString path = folder + QStringLiteral("/validator");
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(Validator, RepairsADamagedCopyIntoAnUnbrokenFrameChain)
{
    if (tool("sox").isEmpty() || tool("lame").isEmpty() || tool("mp3val").isEmpty())
        GTEST_SKIP() << "sox, lame and mp3val are needed";
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    const QString mp3 = dir.filePath("tone.mp3");
    ASSERT_EQ(testsupport::runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "4", "sine", "440"}), 0);
    ASSERT_EQ(testsupport::runProgram("lame", {"--quiet", "-b", "128", wav, mp3}), 0);
    const QByteArray good = readFile(mp3);
    const int goodFrames = chainedFrameCount(good);
    ASSERT_GT(goodFrames, 100);

    // Garbage in the middle breaks the frame chain.
    QByteArray damaged = good;
    const QByteArray garbage = QByteArray("\x12\x34garbage", 9).repeated(300);
    damaged.replace(good.size() / 2, garbage.size(), garbage);
    const QString copy = dir.filePath("a copy with blanks -f.mp3");
    ASSERT_TRUE(writeFile(copy, damaged));
    ASSERT_EQ(chainedFrameCount(damaged), -1);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    RepairWithValidator(tool("mp3val"), copy);

    const QByteArray repaired = readFile(copy);
    EXPECT_NE(repaired, damaged);
    const int frames = chainedFrameCount(repaired);
    EXPECT_GT(frames, goodFrames - 10); // only the frames the garbage hit are gone
    StreamInfo info;
    EXPECT_EQ(ScanStream(copy, info), 1);
    EXPECT_EQ(info.layer, StreamCode::Layer3);
    EXPECT_LT(frames, goodFrames);
    EXPECT_EQ(QFileInfo(copy).lastModified(), stamp);
    // No backup or temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(Validator, PassesTheFileAsOneArgumentAndDrainsAllOutput)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("arguments");
    // 2 MB of output: far more than a pipe holds, so an undrained pipe would stall the script.
    const QString validator = writeScript(
        dir.path(), "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + log.toUtf8()
                        + "'; done\nhead -c 2000000 /dev/zero | tr '\\0' 'x' | fold -w 100\n"
                          "head -c 100000 /dev/zero | tr '\\0' 'y' >&2\nexit 3\n");
    const QString file = dir.filePath("name with \"quotes\" and 'blanks'.mp3");
    ASSERT_TRUE(writeFile(file, "data"));

    RepairWithValidator(validator, file);

    EXPECT_EQ(readFile(log), "[" + file.toUtf8() + "]\n[-f]\n[-nb]\n[-t]\n");
    EXPECT_EQ(readFile(file), QByteArray("data"));
}

TEST(Validator, AMissingValidatorLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("copy.mp3");
    ASSERT_TRUE(writeFile(file, "unchanged"));
    RepairWithValidator(dir.filePath("no-such-validator"), file);
    RepairWithValidator(QString(), file);
    EXPECT_EQ(readFile(file), QByteArray("unchanged"));
}

// A validator that never ends is ended at its time limit (or at once when the caller asks it to
// stop), and nothing of it is left running.
TEST(Validator, AValidatorThatNeverEndsIsEndedAtItsLimit)
{
    struct Case
    {
        const char *name;
        qint64 limitMs;
        bool stop;
        RepairRun outcome;
    } cases[] = {
        {"past its limit", 1500, false, RepairRun::TimedOut},
        {"asked to stop", 600000, true, RepairRun::Stopped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        // Notes its process id, then sleeps for good in that same process.
        const QString validator =
            writeScript(dir.path(), "echo $$ > '" + pidFile.toUtf8() + ".new' && mv '" + pidFile.toUtf8() + ".new' '"
                                        + pidFile.toUtf8() + "'\nexec sleep 100000\n");
        const QString file = dir.filePath("copy.mp3");
        ASSERT_TRUE(writeFile(file, "data"));
        const std::atomic<bool> stop{c.stop};

        EXPECT_EQ(RepairWithValidator(validator, file, c.limitMs, &stop), c.outcome);
        // Killed and reaped: no process of that id is left (when it got as far as to note it).
        const pid_t pid = pid_t(readFile(pidFile).trimmed().toInt());
        if (pid > 0)
            EXPECT_NE(::kill(pid, 0), 0);
        EXPECT_EQ(readFile(file), QByteArray("data"));
    }
}
