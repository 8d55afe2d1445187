// sonivex-cli batch with the real encoder: files already at or below the target are left out with
// their reason, a dry run says what a batch would do and writes nothing, and its estimate meets
// what a batch then saves.
#include "batchcommandfixture.h"

#include "platform/outputmark.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/xattr.h>

namespace {

// Test fixture that makes MP3 sources at a chosen rate and reads one file's outcome from a batch's
// tab-separated result lines.
class BatchSkip : public BatchCommand
{
protected:
    // A constant-bitrate encode of song `n`'s audio at `kbps`, at `relative`.
    QString encodeAt(int n, int kbps, const QString &relative)
    {
        // The decoded audio of song `n` is kept per song number, so later calls for the same song
        // skip the decode and only encode again.
        const QString wav = path(QStringLiteral("tone%1.wav").arg(n));
        if (!QFile::exists(wav)) {
            // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
            // functions returning void; a failed decode is recorded and the helper still returns a
            // path.
            EXPECT_EQ(runProgram("lame", {"--decode", "--quiet", songs->filePath(QStringLiteral("song%1.mp3").arg(n)), wav}), 0);
        }
        const QString target = path(relative);
        // Creates the target's folder so that lame has somewhere to write the output.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A single `-b` rate gives a constant-bitrate file, so its frames state exactly `kbps`.
        EXPECT_EQ(runProgram("lame", {"--quiet", "-b", QString::number(kbps), wav, target}), 0);
        return target;
    }

    // The second column of the line for `file` in a batch's or dry run's output.
    static QString outcomeOf(const CliRun &run, const QString &file)
    {
        // The first line that starts with the file and a tab wins; section 1 is the second column,
        // so "x.mp3\tencode\t..." gives "encode".
        for (const QString &line : run.out.split('\n')) {
            if (line.startsWith(file + "\t"))
                return line.section('\t', 1, 1);
        }
        // A marker rather than an empty string, so that a missing line fails the startsWith checks
        // and shows up plainly in the message.
        return QStringLiteral("(no line)");
    }
};

// Outcome prefixes only: the tests match with startsWith, so the rates inside the parentheses are
// left out here and checked in full once, at the end of the next test.
constexpr char Encode[] = "encode";
constexpr char AtOrBelow[] = "left out (already at or below the target";
constexpr char Written[] = "left out (already written by this program";

TEST_F(BatchSkip, LeavesOutSourcesAtOrBelowEachKindOfTarget)
{
    const QString below = encodeAt(0, 96, "music/below.mp3");
    const QString at = encodeAt(0, 128, "music/at.mp3");
    const QString above = song(1, "music/above.mp3"); // 192 kbps
    // A variable-bitrate encode, lower than every target below but the lowest.
    const QString wav = path("tone2.wav");
    ASSERT_EQ(runProgram("lame", {"--decode", "--quiet", songs->filePath("song2.mp3"), wav}), 0);
    const QString vbr = path("music/vbr.mp3");
    ASSERT_EQ(runProgram("lame", {"--quiet", "-V", "9", wav, vbr}), 0);
    // A file this program wrote at 130 kbps average, whose own frames say 192.
    const QString written = song(2, "music/written.mp3");
    // The mark is stored beside the file's audio; if it could not be stored, `marks` is false and
    // the written file's column is not checked.
    const bool marks = platform::markWrittenTarget(written, "abr 130");

    struct Target
    {
        const char *name;
        std::function<void(EncoderSettings &)> settings;
        const char *below, *at, *above, *vbr, *written;
    };
    // Each row gives the expected outcome for below, at, above, vbr and written, in that order;
    // under "constant 32" every source is encoded, and only the average and variable targets leave
    // the marked file out as written.
    const Target targets[] = {
        {"constant 128", [](EncoderSettings &s) { s.bitrateMode = 0; s.bitrateIndex = 11; },
         AtOrBelow, AtOrBelow, Encode, AtOrBelow, Encode},
        {"average 130", [](EncoderSettings &s) { s.bitrateMode = 1; s.bitrateIndex = 6; },
         AtOrBelow, AtOrBelow, Encode, AtOrBelow, Written},
        {"variable -V 2", [](EncoderSettings &s) { s.bitrateMode = 2; s.bitrateIndex = 8; },
         AtOrBelow, AtOrBelow, Encode, AtOrBelow, Written},
        {"constant 32", [](EncoderSettings &s) { s.bitrateMode = 0; s.bitrateIndex = 3; },
         Encode, Encode, Encode, Encode, Encode},
    };
    for (const Target &target : targets) {
        SCOPED_TRACE(target.name);
        storePreset(target.settings);
        // A dry run over the whole folder, so the same sources serve every target without anything
        // being written.
        const CliRun run = batch({"--preset=1", "--dry-run", "-o", path("out"), path("music")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(outcomeOf(run, below).startsWith(target.below)) << outcomeOf(run, below).toStdString();
        EXPECT_TRUE(outcomeOf(run, at).startsWith(target.at)) << outcomeOf(run, at).toStdString();
        EXPECT_TRUE(outcomeOf(run, above).startsWith(target.above)) << outcomeOf(run, above).toStdString();
        EXPECT_TRUE(outcomeOf(run, vbr).startsWith(target.vbr)) << outcomeOf(run, vbr).toStdString();
        if (marks) {
            EXPECT_TRUE(outcomeOf(run, written).startsWith(target.written)) << outcomeOf(run, written).toStdString();
        }

        // Switched off for one batch, nothing is left out.
        const CliRun all = batch({"--preset=1", "--dry-run", "--no-skip-smaller", "-o", path("out"), path("music")});
        EXPECT_FALSE(all.out.contains("\tleft out")) << all.out.toStdString();
        EXPECT_TRUE(all.out.contains("(0 left out)")) << all.out.toStdString();
    }
    // The reason names both rates.
    storePreset([](EncoderSettings &s) { s.bitrateMode = 0; s.bitrateIndex = 11; });
    // Only the 96 kbps file, to check the whole reason text with both rates.
    const CliRun run = batch({"--preset=1", "--dry-run", "-o", path("out"), below});
    EXPECT_EQ(outcomeOf(run, below),
              "left out (already at or below the target: 96 kbps, the settings give about 128 kbps)");
}

TEST_F(BatchSkip, ABatchListsLeftOutFilesAndMarksWhatItWrites)
{
    const QString below = encodeAt(0, 96, "music/below.mp3");
    const QString above = song(1, "music/above.mp3");
    const QByteArray belowBefore = readFile(below);
    storePreset([](EncoderSettings &s) {
        s.bitrateMode = 0;
        s.bitrateIndex = 11; // 128 kbps
        // With the folder structure switched off, the output is expected directly as
        // out/above.mp3.
        s.keepFolderStructure = 0;
    });
    const CliRun run = batch({"--preset=1", "-o", path("out"), below, above});
    // A left-out file is done with, not a failure.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(outcomeOf(run, below).startsWith(AtOrBelow)) << run.out.toStdString();
    // A file that is done has its line keyed by its target path, while a left-out file's line is
    // keyed by its source.
    EXPECT_TRUE(outcomeOf(run, path("out/above.mp3")).startsWith("Done")) << run.out.toStdString();
    EXPECT_EQ(readFile(below), belowBefore);
    EXPECT_FALSE(QFile::exists(path("out/below.mp3")));
    // Left-out files still count as processed: two sources, two processed.
    EXPECT_TRUE(run.err.contains("Files processed: 2")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("- Estimated saving ")) << run.err.toStdString();

    // An empty result means no mark could be read, so the rest cannot be checked here.
    const QString written = platform::writtenTarget(path("out/above.mp3"));
    if (written.isEmpty())
        GTEST_SKIP() << "this file system keeps no extended attributes";
    // The mark records the mode and rate of the preset that wrote the file, here constant 128.
    EXPECT_EQ(written, "cbr 128");
    // The next batch over the new files leaves them out for what they are.
    storePreset([](EncoderSettings &s) { s.bitrateMode = 1; s.bitrateIndex = 6; }); // 130 kbps average
    // A different target (130 kbps average) still leaves the file out, because the mark says this
    // program wrote it.
    const CliRun again = batch({"--preset=1", "-o", path("again"), path("out/above.mp3")});
    EXPECT_TRUE(outcomeOf(again, path("out/above.mp3")).startsWith(Written)) << again.out.toStdString();
    EXPECT_FALSE(QFile::exists(path("again/above.mp3")));
}

// With --json a file left out at its target is counted as left out, not as done (nor failed).
TEST_F(BatchSkip, TheJsonSummaryCountsALeftOutFileAsLeftOut)
{
    const QString below = encodeAt(0, 96, "music/below.mp3");
    const QString above = song(1, "music/above.mp3");
    storePreset([](EncoderSettings &s) {
        s.bitrateMode = 0;
        s.bitrateIndex = 11; // 128 kbps
    });
    struct Case
    {
        const char *name;
        QStringList paths;
        int exitCode;
        QMap<QString, QString> statuses; // source, "status"
        QJsonObject summary;
    };
    // In the first case the missing path gives no file line and is not among "files", yet it
    // raises the exit code to 1 and the summary's left_out to 2.
    const Case cases[] = {
        {"beside a file done and a path that added nothing", {below, above, path("missing.mp3")}, 1,
         {{below, "left_out"}, {above, "done"}},
         {{"files", 2}, {"processed", 2}, {"done", 1}, {"failed", 0}, {"not_processed", 0}, {"left_out", 2}}},
        // Left out alone, the batch did all it should.
        {"alone", {below}, 0, {{below, "left_out"}},
         {{"files", 1}, {"processed", 1}, {"done", 0}, {"failed", 0}, {"not_processed", 0}, {"left_out", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("out")).removeRecursively();
        const CliRun run = batch(QStringList{"--json", "--preset=1", "-o", path("out")} + c.paths);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        QMap<QString, QString> statuses;
        QJsonObject summary;
        // Each non-empty output line is taken as one JSON object; lines of other types are
        // ignored.
        for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object["type"] == "file")
                statuses[object["source"].toString()] = object["status"].toString();
            else if (object["type"] == "summary")
                summary = object;
        }
        // The maps are compared whole, so an unexpected extra file line also fails.
        EXPECT_EQ(statuses, c.statuses) << run.out.toStdString();
        // Only the listed summary keys are checked; other keys may be present.
        for (auto it = c.summary.begin(); it != c.summary.end(); ++it)
            EXPECT_EQ(summary[it.key()], it.value()) << it.key().toStdString() << " in " << run.out.toStdString();
    }
}

// Every file below `folder` with its bytes, permissions and extended attributes.
QMap<QString, QByteArray> treeState(const QString &folder)
{
    // Maps each entry's path to a SHA-256 over its permissions, its bytes if it is a file, and the
    // names (not the values) of its extended attributes.
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info(file);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArray::number(int(info.permissions())));
        if (info.isFile())
            hash.addData(readFile(file));
        char names[4096];
        // A list of names longer than the buffer makes the call fail with -1, and then no names
        // are hashed.
        const ssize_t length = ::llistxattr(QFile::encodeName(file).constData(), names, sizeof names);
        if (length > 0)
            hash.addData(QByteArrayView(names, length));
        state.insert(file, hash.result());
    }
    return state;
}

TEST_F(BatchSkip, ADryRunChangesNothingOnDisk)
{
    song(0, "music/a.mp3");
    song(1, "music/sub/b.mp3");
    encodeAt(2, 96, "music/c.mp3");
    QFile::remove(path("tone2.wav"));
    QDir().mkpath(path("home"));
    // Snapshot of the whole test root, taken before any dry run, so a stray file anywhere shows up
    // as a difference.
    const QMap<QString, QByteArray> before = treeState(root.path());
    ASSERT_FALSE(before.isEmpty());

    // One dry run per way of placing the output; after each one the tree must match the snapshot
    // exactly.
    for (const QStringList &place : {QStringList{"-o", path("out")}, QStringList{"--replace"}, QStringList{"--beside"}}) {
        const CliRun run = batch(QStringList{"--dry-run"} + place + QStringList{path("music")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("Dry run, nothing was changed.")) << run.out.toStdString();
        EXPECT_EQ(treeState(root.path()), before) << place.join(' ').toStdString();
    }
    // Without --yes a real replacing batch refuses; a dry run of it plans what it would do.
    const CliRun replacing = batch({"--dry-run", "--replace", path("music/a.mp3")});
    EXPECT_EQ(outcomeOf(replacing, path("music/a.mp3")), "encode, replace the source");
    EXPECT_FALSE(QFile::exists(path("out")));
    EXPECT_FALSE(QFile::exists(path("home/data")));
}

TEST_F(BatchSkip, TheEstimateMeetsTheSavingOfARealBatch)
{
    // Ten-second songs at 256 kbps: long enough that a hundredth of a MB is a small share.
    const QString wav = path("long.wav");
    // Four different tones (220, 330, 440 and 550 Hz), so the songs differ in size and the
    // estimate is tested over several files.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(runProgram("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "10", "sine",
                                     QString::number(220 + 110 * i), "pinknoise", "vol", "0.4"}),
                  0);
        QDir().mkpath(path("music"));
        ASSERT_EQ(runProgram("lame", {"--quiet", "-b", "256", "--tt", "Title", "--add-id3v2", wav,
                                      path(QStringLiteral("music/%1.mp3").arg(i))}),
                  0);
    }
    // Reads the number after `before` up to the next space, so "saving 1.23 MB" gives 1.23; -1 if
    // the marker is missing.
    auto megabytes = [](const QString &text, const QString &before) {
        const int at = text.indexOf(before);
        return at < 0 ? -1.0 : text.mid(at + before.size()).section(' ', 0, 0).toDouble();
    };
    for (int index : {11, 12}) { // constant 128 and 160 kbps
        SCOPED_TRACE(index);
        storePreset([index](EncoderSettings &s) { s.bitrateMode = 0; s.bitrateIndex = qint8(index); });
        const CliRun dry = batch({"--preset=1", "--dry-run", "-o", path("out"), path("music")});
        const double estimated = megabytes(dry.out, "saving ");
        ASSERT_GT(estimated, 0) << dry.out.toStdString();

        // Same output folder for both presets; --yes lets the second real batch replace the first
        // one's outputs.
        const CliRun real = batch({"--preset=1", "--yes", "-o", path("out"), path("music")});
        ASSERT_EQ(real.exitCode, 0) << real.err.toStdString();
        // The real batch must print the very estimate that the dry run gave, compared as an exact
        // number.
        EXPECT_EQ(megabytes(real.err, "Estimated saving "), estimated) << real.err.toStdString();
        const double actual = megabytes(real.err, "MB, actual ");
        ASSERT_GT(actual, 0) << real.err.toStdString();
        // The estimate must be within 10% of what was actually saved; for example, an actual
        // saving of 2.00 MB allows estimates from 1.80 to 2.20.
        EXPECT_NEAR(estimated, actual, actual * 0.10) << real.err.toStdString();
    }
}

} // namespace
