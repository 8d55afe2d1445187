// sonivex-cli batch --replace with the real encoder: a source that its new file would not make
// smaller stays as it was, beside one that shrinks and is replaced.
#include "batchcommandfixture.h"

namespace {

TEST_F(BatchCommand, ReplaceKeepsASourceThatWouldNotShrink)
{
    // A 32 kbps mono encode; the preset asks for 128 kbps constant, four times the rate.
    const QString wav = path("tone.wav");
    ASSERT_EQ(runProgram("sox", {"-n", "-r", "44100", "-c", "1", wav, "synth", QString::number(SongSeconds),
                                 "sine", "440", "pinknoise", "vol", "0.4"}),
              0);
    QDir().mkpath(path("music"));
    const QString low = path("music/low.mp3");
    ASSERT_EQ(runProgram("lame", {"--quiet", "-b", "32", "-m", "m", wav, low}), 0);
    const QByteArray lowBefore = readFile(low);
    ASSERT_FALSE(lowBefore.isEmpty());
    // A 192 kbps stereo song: 128 kbps makes it smaller.
    const QString high = song(0, "music/high.mp3");
    const QByteArray highBefore = readFile(high);

    storePreset([](EncoderSettings &s) {
        s.bitrateMode = 0;
        s.bitrateIndex = 11; // 128 kbps
        s.skipSmaller = 0;   // encoded although it is below the target, to see it kept
    });
    const CliRun run = batch({"--preset=1", "--replace", "--yes", low, high});
    // A kept source is a file done with, not a failure.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    EXPECT_EQ(readFile(low), lowBefore);
    QString lowLine;
    for (const QString &line : run.out.split('\n'))
        if (line.startsWith(low + "\t"))
            lowLine = line;
    EXPECT_TRUE(lowLine.startsWith(low + "\tkept: the new file would not be smaller\t")) << run.out.toStdString();
    EXPECT_TRUE(lowLine.endsWith("\t0.00%")) << lowLine.toStdString();

    EXPECT_EQ(sourceState(high, 0), SourceState::Replaced);
    EXPECT_LT(readFile(high).size(), highBefore.size());
    EXPECT_TRUE(run.err.contains("Files processed: 2")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("Failed")) << run.out.toStdString();
    EXPECT_EQ(temporaryLeftovers(), QStringList());
}

} // namespace
