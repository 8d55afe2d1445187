/*
 * Checks a helper encoder program that is copied in as Encoder.exe with a ".control" file of
 * key=value lines beside it, and that, as these tests expect, sets its exit code, output size,
 * tags, status lines and run log from that file. A bracketed section applies only when it matches
 * the input's name. encode() starts the child through the childprocess functions and reads its
 * error output line by line into LameStatusLine. After the child ends it drains the pipe, then
 * collects the percentages, the frame total and the exit code. The last test runs the real lame on
 * a tone made by sox, to show that its progress parses the same way.
 */
#include "batch/childprocess.h"
#include "batch/outputfiles.h"
#include "encoder/lamestatusline.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The result of one run. If the child never starts, every field keeps its default: no percentages,
// a total of 0 and an exit code of 0.
struct EncoderRun
{
    QList<float> percentages;
    int total = 0;
    quint32 exitCode = 0;
};

// Runs an encoder the way the batch does: poll, read one error-output line, parse it.
EncoderRun encode(const QString &encoder, const QStringList &arguments)
{
    EncoderRun run;
    auto child = StartChildProcess(encoder, arguments, 0);
    if (!child)
        return run;
    LameStatusLine parser;
    QElapsedTimer timer;
    timer.start();
    // Polling stops when the child exits or once 60000 ms have passed. Empty reads are skipped and
    // never reach the parser.
    while (IsChildRunning(*child) && timer.elapsed() < 60000) {
        const QString line = ReadChildLine(child->stderrRead);
        if (line.isEmpty())
            continue;
        // Only lines the parser takes for progress give a value, so other error output is ignored.
        if (const auto percent = parser.parse(line))
            run.percentages.append(*percent);
    }
    // The rest of the output may still wait in the pipe when the child has ended; at its end
    // every read gives an empty line at once.
    for (int i = 0; i < 100; ++i)
        if (const auto percent = parser.parse(ReadChildLine(child->stderrRead)))
            run.percentages.append(*percent);
    // The total is read only after every line, including the drained ones, has been parsed.
    run.total = parser.total();
    run.exitCode = ChildExitCode(*child);
    CloseChildProcess(std::move(child));
    return run;
}

// The control bytes become the whole control file, so an empty array gives an empty file and the
// helper's defaults.
QString fakeEncoderIn(const QTemporaryDir &dir, const QByteArray &control)
{
    // Copied under the name the batch uses, with its control file beside it.
    const QString path = dir.filePath("Encoder.exe");
    QFile::copy(testsupport::helperPath("fake_encoder"), path);
    writeFile(path + ".control", control);
    return path;
}

} // namespace

TEST(FakeEncoder, BehavesAsItsControlFileSays)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("in put.mp3");
    ASSERT_TRUE(writeFile(input, QByteArray(3000, 'i')));
    const QString output = dir.filePath("in put.mp3.out");
    // An outputSize of -1 means no file, and a tagBytes of -1 is what TagByteCount gives for a
    // missing file. For example, "copy with both tags" expects the 3000-byte input plus a
    // 1000-byte ID3v2 tag and a 128-byte ID3v1 tag: 4128 bytes, of which 1128 are tag bytes.
    const struct
    {
        const char *name;
        QByteArray control;
        quint32 exitCode;
        qint64 outputSize; // -1: no output file
        qint64 tagBytes;
    } cases[] = {
        {"defaults", "", 0, 300000, 0},
        {"failure with a small output", "frames=500\nlines=5\nsize=2000\nexit=1\n", 1, 2000, 0},
        {"no output at all", "size=-1\nexit=3\n", 3, -1, -1},
        {"copy with both tags", "copy=1\nid3v2=1000\nid3v1=1\n", 0, 3000 + 1000 + 128, 1128},
        {"a section for another input does not apply", "exit=0\n[other.mp3]\nexit=1\n", 0, 300000, 0},
        {"a section for this input applies", "exit=0\n[put.mp3]\nexit=7\n", 7, 300000, 0},
    };
    // Each case gets a fresh encoder folder, and the old output is removed first, so neither a
    // control file nor an output carries over from the previous case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        QTemporaryDir encoderDir;
        const QString encoder = fakeEncoderIn(encoderDir, c.control);
        const EncoderRun run = encode(encoder, {"--mp3input", "--abr", "130", "-m", "a", input, output});
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Even the failing cases must report progress that never goes down and ends at exactly
        // 100.
        ASSERT_FALSE(run.percentages.isEmpty());
        EXPECT_EQ(run.percentages.last(), 100.0f);
        EXPECT_TRUE(std::is_sorted(run.percentages.begin(), run.percentages.end()));
        EXPECT_EQ(QFileInfo(output).exists() ? QFileInfo(output).size() : -1, c.outputSize);
        EXPECT_EQ(TagByteCount(output, BothTags), c.tagBytes);
    }
}

TEST(FakeEncoder, LogsItsRunsAndLeavesAPartialOutputWhenKilled)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("song.mp3");
    const QString output = dir.filePath("song.mp3.out");
    const QString log = dir.filePath("runs.log");
    ASSERT_TRUE(writeFile(input, "x"));
    const QString encoder = fakeEncoderIn(dir, "lines=20\ndelay_ms=200\nsize=100000\nlog=" + log.toUtf8() + "\n");

    // The trailing 10 comes back as the third field of the expected log line.
    auto child = StartChildProcess(encoder, {"-q", "3", input, output}, 0, nullptr, 10);
    ASSERT_TRUE(child);
    QString line;
    // Waits for the first status line, which the test recognises by "/100 ".
    while (!line.contains("/100 ") && IsChildRunning(*child))
        line = ReadChildLine(child->stderrRead);
    // A couple of status lines in: the output is being written.
    ReadChildLine(child->stderrRead);
    ReadChildLine(child->stderrRead);
    const qint64 pid = child->processId;
    ASSERT_TRUE(TerminateChildProcess(*child, 2));
    CloseChildProcess(std::move(child));
    // A size strictly between 0 and 100000 shows that the output was cut off mid-write.
    const qint64 partial = QFileInfo(output).size();
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, 100000);

    const QStringList lines = QString::fromUtf8(readFile(log)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1); // started, never ended
    EXPECT_EQ(lines[0], QStringLiteral("start\t%1\t10\t-q\t3\t%2\t%3").arg(pid).arg(input, output));
}

TEST(FakeEncoder, AMissingInputFailsLikeTheEncoder)
{
    QTemporaryDir dir;
    const QString encoder = fakeEncoderIn(dir, "");
    const EncoderRun run = encode(encoder, {dir.filePath("missing.mp3"), dir.filePath("out")});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
}

TEST(FakeEncoder, TheRealEncoderReportsProgressTheSameWay)
{
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty() || QStandardPaths::findExecutable("sox").isEmpty())
        GTEST_SKIP() << "lame and sox are needed";
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    ASSERT_EQ(testsupport::runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "sine", "440"}), 0);
    const QString output = dir.filePath("tone.mp3.out");
    const EncoderRun run = encode(lame, {"--cbr", "-b", "128", "-m", "j", "-q", "3", "-t", "--nohist", "--noreplaygain", wav, output});
    EXPECT_EQ(run.exitCode, 0u);
    // 20 s at 44100 Hz is 882000 samples, or about 765 frames of 1152 samples each.
    EXPECT_GT(run.total, 700); // 20 s of 1152-sample frames
    ASSERT_FALSE(run.percentages.isEmpty());
    EXPECT_EQ(run.percentages.last(), 100.0f);
    // At 128 kbit/s, 20 s makes 2560000 bits, which is 320000 bytes of audio.
    EXPECT_GT(AudioByteCount(output), 300000);
}
