// sonivex-cli batch end to end: the real encoder on generated songs, and the faults a user's
// files must survive.
#include "batchcommandfixture.h"

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

TEST_F(BatchCommand, OutputPlacesAndWhatTheOutputsCarry)
{
    struct Case
    {
        const char *name;
        QStringList options;
        const char *one;
        const char *two;
    } cases[] = {
        {"output folder", {"--output=OUT"}, "out/one.mp3", "out/b/two.mp3"},
        {"beside", {"--beside"}, "music/a/output/one.mp3", "music/a/b/output/two.mp3"},
        {"replace", {"--replace", "--yes"}, "music/a/one.mp3", "music/a/b/two.mp3"},
    };
    storePreset([](EncoderSettings &s) { s.keepFileDates = 1; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh folders, since the replace case overwrites the sources and
        // an earlier case's output folder would otherwise still hold files.
        QDir(path("music")).removeRecursively();
        QDir(path("out")).removeRecursively();
        const QString one = song(0, "music/a/one.mp3");
        const QString two = song(1, "music/a/b/two.mp3");
        const qint64 sourceSize = QFileInfo(one).size();
        // A fixed date far from the time of the run, so a date the program kept can't be mistaken
        // for one the file system just set; only the first source gets it.
        const QDateTime dated = QDateTime::fromSecsSinceEpoch(1000000000);
        QFile file(one);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(dated, QFileDevice::FileModificationTime));
        file.close();

        QStringList options = c.options;
        // Swaps the "OUT" placeholder for the test's own output folder; cases without it are left
        // as they are.
        options.replaceInStrings("OUT", path("out"));
        // The music folder is given rather than the two files, so the command has to find two.mp3
        // in the subfolder b as well.
        const CliRun run = batch(QStringList{"--preset=1"} + options + QStringList{path("music")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

        for (const char *output : {c.one, c.two}) {
            SCOPED_TRACE(output);
            const QString made = path(output);
            // Each finished file is reported on standard output as its full path followed by a
            // tab.
            EXPECT_TRUE(run.out.contains(made + "\t")) << run.out.toStdString();
            // The tolerance is two MPEG-1 Layer III frames of 1152 samples each, which leaves room
            // for the encoder's padding at the ends.
            EXPECT_NEAR(static_cast<double>(decodedSamples(made, path("."))), static_cast<double>(SongSamples),
                        2 * 1152.0);
            // Lower bitrate, smaller file; the tags came along (ID3v2 at the front, ID3v1 at the end).
            const QByteArray bytes = readFile(made);
            // The sources were made at 192 kbps in SetUpTestSuite, so an output below 80 % of the
            // source's size shows it was encoded again.
            EXPECT_LT(bytes.size(), sourceSize * 8 / 10);
            EXPECT_TRUE(bytes.startsWith("ID3"));
            EXPECT_EQ(bytes.right(128).left(3), QByteArray("TAG"));
            // ID3v1 keeps the title in the last 128 bytes; lame wrote "Title N" there for song N.
            EXPECT_TRUE(bytes.right(128).contains("Title")) << bytes.right(128).toStdString();
        }
        EXPECT_EQ(QFileInfo(path(c.one)).lastModified(), dated);
        // The summary goes to standard error, while the file list goes to standard output.
        EXPECT_TRUE(run.err.contains("Files processed: 2")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("Total size: ")) << run.err.toStdString();
        // Only the *.out files directly in music/a are looked for, not those in b.
        EXPECT_EQ(leftovers("music/a"), QStringList());
    }

    // The data folder holds both programs; the run's own temp folder is gone.
    const QStringList data = QDir(path("home/data")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // One data folder per user, into which both programs were unpacked.
    ASSERT_EQ(data.size(), 1);
    EXPECT_TRUE(QFile::exists(path("home/data/") + data.first() + "/Encoder.exe"));
    EXPECT_TRUE(QFile::exists(path("home/data/") + data.first() + "/Validator.exe"));
    QStringList temp;
    // Run folders may remain, but each must be empty.
    for (const QString &folder : QDir(path("runtime")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        temp += QDir(path("runtime/") + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(temp, QStringList());
}

TEST_F(BatchCommand, ExistingFilesAreKeptUnlessTheUserSaidYes)
{
    const QString source = song(0, "music/one.mp3");
    QDir().mkpath(path("out"));
    ASSERT_TRUE(testsupport::writeFile(path("out/one.mp3"), "mine"));

    // Without --yes an existing target is kept: exit code 1, the file untouched, and its path
    // named on standard error.
    CliRun run = batch({"--output=" + path("out"), source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(path("out/one.mp3")), QByteArray("mine"));
    EXPECT_TRUE(run.err.contains(path("out/one.mp3"))) << run.err.toStdString();

    run = batch({"--output=" + path("out"), "--yes", source});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --yes the four bytes of "mine" are replaced by a whole encoding, far larger than 10000
    // bytes.
    EXPECT_GT(QFileInfo(path("out/one.mp3")).size(), 10000);
}

TEST_F(BatchCommand, TargetThatCannotBeReplaced)
{
    const QString source = song(0, "music/one.mp3");
    // A folder in the target's place, which no file can replace.
    QDir().mkpath(path("out/one.mp3"));
    const CliRun run = batch({"--output=" + path("out"), "--yes", source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("could not be moved")) << run.out.toStdString();
    EXPECT_TRUE(QFileInfo(path("out/one.mp3")).isDir());
    // The finished output is kept beside it.
    EXPECT_NEAR(static_cast<double>(decodedSamples(path("out/one.mp3.out"), path("."))),
                static_cast<double>(SongSamples), 2 * 1152.0);
}

// Two small tmpfs mounts: one of 32 KB that fills up, and one mounted read-only with MS_RDONLY.
TEST_F(BatchCommand, FullOrReadOnlyOutputFolderLeavesSourcesAlone)
{
    struct Case
    {
        const char *name;
        const char *options;
        unsigned long flags;
        // The system's error text in parentheses, as it appears after the program's own sentence.
        const char *reason; // the system's text, as the result shows it
    } cases[] = {
        {"full", "size=32k", 0, "(No space left on device)"},
        {"read-only", "size=1m", MS_RDONLY, "(Read-only file system)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("mnt-%1").arg(c.name));
        Mount mount(folder, "tmpfs", c.options, c.flags);
        // Skipping here also ends the later case; Mount's destructor still unmounts the one that
        // was made.
        if (!mount.mounted)
            GTEST_SKIP() << "mounting a small file system needs the right to mount";
        const QString one = song(0, QStringLiteral("music-%1/one.mp3").arg(c.name));
        const QString two = song(1, QStringLiteral("music-%1/two.mp3").arg(c.name));
        const CliRun run = batch({"--output=" + folder, one, two});
        EXPECT_EQ(run.exitCode, 1);
        // Said as it is, not as a failure of the encoder.
        EXPECT_EQ(run.out.count(QStringLiteral("The new file could not be written. ") + c.reason), 2)
            << run.out.toStdString();
        expectIntactOrComplete(one, 0);
        expectIntactOrComplete(two, 1);
        // A failed write must leave no partial .out file in the mount.
        EXPECT_EQ(QDir(folder).entryList({"*.out"}, QDir::Files), QStringList());
    }
}

TEST_F(BatchCommand, KilledEncoderOrProgramNeverLeavesAHalfSource)
{
    const QString one = song(0, "music/one.mp3");
    const QString two = song(1, "music/two.mp3");
    const QString three = song(2, "music/three.mp3");

    // The encoder is killed in the middle of the first file.
    {
        QProcess process;
        // encoderOf polls /proc until the command has an Encoder.exe child, so the kill hits an
        // encoding in progress.
        start(process, {"--replace", "--yes", one, two});
        const qint64 encoder = encoderOf(process.processId());
        ASSERT_GT(encoder, 0);
        ::kill(static_cast<pid_t>(encoder), SIGKILL);
        // The command must still come to an end by itself after losing its encoder.
        ASSERT_TRUE(process.waitForFinished(120000));
        expectIntactOrComplete(one, 0);
        expectIntactOrComplete(two, 1);
    }
    // The program itself is killed while it replaces sources.
    for (const QString &source : {one, two, three})
        QFile::remove(source);
    song(0, "music/one.mp3");
    song(1, "music/two.mp3");
    song(2, "music/three.mp3");
    for (int delayMs : {300, 900}) {
        QProcess process;
        start(process, {"--replace", "--yes", one, two, three});
        // The result is not used: the call only waits until encoding has started, then the two
        // delays kill the command at different points of the run.
        encoderOf(process.processId());
        QThread::msleep(delayMs);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        QThread::msleep(1500); // an orphaned encoder finishes its output; nobody places it
        expectIntactOrComplete(one, 0);
        expectIntactOrComplete(two, 1);
        expectIntactOrComplete(three, 2);
    }
}

TEST_F(BatchCommand, InterruptEndsTheBatchInOrder)
{
    // Ctrl+C in a terminal reaches every process of the foreground group, not only the command.
    for (const bool wholeGroup : {false, true}) {
        SCOPED_TRACE(wholeGroup ? "Ctrl+C to the terminal's group" : "signal to the command");
        const QString one = song(0, "music/one.mp3");
        const QString two = song(1, "music/two.mp3");
        QProcess process;
        // Makes the command the leader of its own process group, so -command below reaches it and
        // the encoder it starts, as Ctrl+C in a terminal would.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        start(process, {"--replace", "--yes", one, two});
        ASSERT_GT(encoderOf(process.processId()), 0);
        const pid_t command = static_cast<pid_t>(process.processId());
        ::kill(wholeGroup ? -command : command, SIGINT);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // An orderly end by SIGINT reports 128 + 2 = 130.
        EXPECT_EQ(process.exitCode(), 128 + SIGINT);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Interrupted during the first file, no file is listed as finished.
        EXPECT_FALSE(out.contains("one.mp3")) << out.toStdString();
        // Nothing was skipped by choice: the summary names the interruption, and only that.
        EXPECT_FALSE(out.contains("No file was processed")) << out.toStdString();
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_FALSE(err.contains("No file was processed")) << err.toStdString();
        EXPECT_TRUE(err.contains("Summary\n")) << err.toStdString();
        EXPECT_TRUE(err.contains("- the batch was interrupted (signal 2)")) << err.toStdString();
        EXPECT_TRUE(err.contains("sonivex-cli batch: the batch was interrupted")) << err.toStdString();
        expectIntactOrComplete(one, 0);
        expectIntactOrComplete(two, 1);
        EXPECT_EQ(leftovers("music"), QStringList());
        // QFile::copy won't overwrite, so the next round's song() needs these gone.
        QFile::remove(one);
        QFile::remove(two);
    }
}

// The built-in presets put the new files where the window program's do: into "output" on the
// desktop, else in the music folder, else in the home folder; never into a relative "output/"
// (on an account without a desktop folder the command once refused every file that way).
TEST_F(BatchCommand, BuiltInPresetsWriteBelowTheDesktopElseTheMusicElseTheHomeFolder)
{
    const QString home = path("home");
    QDir().mkpath(home);
    // user-dirs.dirs is read from the test's home, not the real one.
    extraEnvironment.insert("XDG_CONFIG_HOME", path("home/.config"));
    workingFolder = path("elsewhere");
    QDir().mkpath(workingFolder);
    // The cases build on each other: what prepare adds stays, so the last case has both a music
    // folder and a desktop.
    const struct
    {
        const char *name;
        std::function<void()> prepare;
        const char *folder;
    } cases[] = {
        {"neither desktop nor music folder", [] {}, "home/output/"},
        {"a music folder named in user-dirs.dirs",
         [&] {
             ASSERT_TRUE(testsupport::writeFile(path("home/.config/user-dirs.dirs"),
                                                "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n"));
             QDir().mkpath(path("home/Tunes"));
         },
         "home/Tunes/output/"},
        {"a desktop folder as well", [&] { QDir().mkpath(path("home/Desktop")); }, "home/Desktop/output/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QString folder = path(c.folder);
        const CliRun listing = cli({"presets"});
        ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
        // Preset 0's line ends with where its new files go: the folder in full.
        EXPECT_EQ(listing.out.section('\n', 2, 2).section('\t', 4), "folder\t" + folder) << listing.out.toStdString();

        // The case's index (0, 1, 2) gives each case its own source folder.
        const QString source = song(0, QStringLiteral("music-%1/song.mp3").arg(&c - cases));
        // No preset option, so the output goes to the folder that the listing showed.
        const CliRun run = batch({source});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(folder + "song.mp3\t")) << run.out.toStdString();
        EXPECT_NEAR(static_cast<double>(decodedSamples(folder + "song.mp3", path("."))),
                    static_cast<double>(SongSamples), 2 * 1152.0);
        QFile::remove(folder + "song.mp3");
        EXPECT_FALSE(QFileInfo::exists(workingFolder + "/output")) << "no relative output folder";
    }
}

// Settings a batch cannot start with stop the command before anything is touched, with the one
// reason that applies (the message once held both).
TEST_F(BatchCommand, SettingsABatchCannotStartWithNameTheirOneReason)
{
    TextTable texts;
    ASSERT_TRUE(LoadTextTable(2, texts));
    // The message holds two lines: the reason about the output folder, then the one about the
    // bitrate limits.
    const QStringList reasons = texts.text(TextId::FolderOrLimitsUnusable).split('\n');
    ASSERT_EQ(reasons.size(), 2);
    const QString source = song(0, "music/one.mp3");
    const QByteArray original = readFile(source);
    workingFolder = path("elsewhere");
    QDir().mkpath(workingFolder);
    // Variable bitrate with advanced limits whose lowest value is above its highest.
    auto invertedLimits = [](EncoderSettings &s) {
        s.bitrateMode = 2;
        s.vbrAdvanced = 1;
        s.vbrMinBitrate = 12;
        s.vbrMaxBitrate = 5;
    };
    const struct
    {
        const char *name;
        std::function<void(EncoderSettings &)> change;
        QStringList options;
        int reason; // 0: the output folder, 1: the bitrate limits
    } cases[] = {
        {"an output folder that is no full path", [](EncoderSettings &s) { s.outputFolder = "output/"; }, {}, 0},
        {"the lowest variable bitrate above the highest", invertedLimits, {"-o", path("out")}, 1},
        {"both: the folder comes first", invertedLimits, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the stored preset 1.
        storePreset(c.change);
        const CliRun run = batch(QStringList{"--preset=1"} + c.options + QStringList{source});
        // Exit code 2 with exactly one line on standard error, nothing on standard output, the
        // source unchanged and no output folder made.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "sonivex-cli batch: " + reasons[c.reason] + "\n");
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(readFile(source), original);
        EXPECT_FALSE(QFileInfo::exists(path("out")));
        EXPECT_FALSE(QFileInfo::exists(workingFolder + "/output"));
    }
}

} // namespace
