// The command line of sonivex-cli: how options are written, help and version, and every way of
// asking for something that cannot be done, which must end the command before anything is
// touched.
#include "batchcommandfixture.h"

namespace {

// The fixture adds nothing to BatchCommand; these tests use only its inherited helpers such as
// song, cli, batch, path, root and readFile.
class CommandLine : public BatchCommand
{
};

// Every case must end with exit status 2, print nothing on standard output, and leave the source,
// the music folder and the absent output folder as they were, with no temporary leftovers.
TEST_F(CommandLine, BadInvocationsSayWhatIsWrongAndTouchNothing)
{
    const QString source = song(0, "music/one.mp3");
    // The source's bytes before any case runs, compared after each case to show that no invocation
    // wrote to it.
    const QByteArray original = readFile(source);
    // A regular file put where a folder is expected, so that making an output folder at it or
    // below it fails.
    ASSERT_TRUE(testsupport::writeFile(path("plain.txt"), "not a folder\n"));
    const QString hint = QStringLiteral("Try 'sonivex-cli --help'.\n");
    struct Case
    {
        QStringList arguments;
        // Only a prefix of the error output is checked, so a message may stop early, as "choose
        // one of" does, and the rest of the line is not pinned; the words PATH and SOURCE in it
        // are replaced below by the test root and the song's path.
        const char *message;
        // When false, the error must not carry the help hint and may be followed by text not fixed
        // here, such as the reason an output folder cannot be made.
        bool usage; // a usage error: one line and the hint to the help
    } cases[] = {
        {{}, "sonivex-cli: no command given", true},
        {{"frobnicate"}, "sonivex-cli: unknown command \"frobnicate\"", true},
        {{"--frobnicate"}, "sonivex-cli: unknown option \"--frobnicate\"", true},
        {{"help", "frobnicate"}, "sonivex-cli: unknown command \"frobnicate\"", true},
        {{"help", "batch", "info"}, "sonivex-cli: help takes one command", true},
        {{"info"}, "sonivex-cli info: no file, folder or playlist given", true},
        {{"info", "--fast", source}, "sonivex-cli info: unknown option \"--fast\"", true},
        {{"info", "-q", source}, "sonivex-cli info: unknown option \"-q\"", true},
        {{"presets", "a", "b"}, "sonivex-cli presets: one Presets file at most", true},
        {{"presets", "--bogus"}, "sonivex-cli presets: unknown option \"--bogus\"", true},
        {{"presets", "PATH/missing"}, "sonivex-cli presets: PATH/missing: no such file", false},
        {{"presets", source}, "sonivex-cli presets: SOURCE: not a Presets file", false},
        {{"presets", "PATH/music"}, "sonivex-cli presets: PATH/music: not a Presets file (not a regular file)", false},
        {{"batch"}, "sonivex-cli batch: no file, folder or playlist given", true},
        {{"batch", "--frobnicate", source}, "sonivex-cli batch: unknown option \"--frobnicate\"", true},
        {{"batch", "-x", source}, "sonivex-cli batch: unknown option \"-x\"", true},
        {{"batch", source, "--output"}, "sonivex-cli batch: missing value after '--output'", true},
        {{"batch", "--yes=1", source}, "sonivex-cli batch: unexpected value after '--yes'", true},
        {{"batch", "--output=", source}, "sonivex-cli batch: --output needs a folder", true},
        {{"batch", "--output=/x", "--beside", source}, "sonivex-cli batch: choose one of --output, --beside and --replace", true},
        {{"batch", "-o", "PATH/out", "--replace", "-y", source}, "sonivex-cli batch: choose one of", true},
        {{"batch", "--preset=12", source}, "sonivex-cli batch: the preset must be a number from 0 to 9", true},
        {{"batch", "-p", "one", source}, "sonivex-cli batch: the preset must be a number from 0 to 9", true},
        {{"batch", "--output=~nobody/out", source}, "sonivex-cli batch: --output \"~nobody\": only a leading \"~/\"", true},
        {{"batch", "--preset=7", "-o", "PATH/out", source}, "sonivex-cli batch: preset 7 does not exist; the presets are 0 to 5", false},
        {{"batch", "--replace", source}, "sonivex-cli batch: replacing the source files cannot be undone; add --yes", false},
        {{"batch", "--output", "PATH/plain.txt/out", source}, "sonivex-cli batch: the output folder PATH/plain.txt/out/ cannot be made: ", false},
        {{"batch", "-o", "PATH/plain.txt", source}, "sonivex-cli batch: the output folder PATH/plain.txt/ cannot be made: ", false},
        // Encoder settings: only what the window's settings and encoder options allow.
        {{"batch", "--cbr=100", source}, "sonivex-cli batch: --cbr must be one of 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 (kbps)", true},
        {{"batch", "--abr", "128", source}, "sonivex-cli batch: --abr must be one of 10, 30, 50,", true},
        {{"batch", "--vbr=11", source}, "sonivex-cli batch: --vbr must be a level from 0 (best) to 10, with one decimal at most", true},
        {{"batch", "--vbr=2.55", source}, "sonivex-cli batch: --vbr must be a level from 0 (best) to 10", true},
        {{"batch", "--vbr=-1", source}, "sonivex-cli batch: --vbr must be a level from 0 (best) to 10", true},
        {{"batch", "--vbr=2", "--cbr=128", source}, "sonivex-cli batch: choose one of --cbr, --abr and --vbr", true},
        {{"batch", "--min=96", source}, "sonivex-cli batch: --min, --max and --strict-min go with --vbr", true},
        {{"batch", "--cbr=128", "--strict-min", source}, "sonivex-cli batch: --min, --max and --strict-min go with --vbr", true},
        {{"batch", "--vbr=2", "--max=100", source}, "sonivex-cli batch: --max must be one of 8, 16,", true},
        {{"batch", "--vbr=2", "--min=192", "--max=160", source}, "sonivex-cli batch: the lowest bitrate (192 kbps) is above the highest (160 kbps)", true},
        {{"batch", "--vbr=2", "--min=192", source}, "sonivex-cli batch: the lowest bitrate (192 kbps) is above the highest (160 kbps)", true},
        {{"batch", "--channels=quad", source}, "sonivex-cli batch: --channels must be auto, mono, joint, stereo or dual", true},
        {{"batch", "--resample=44.1", source}, "sonivex-cli batch: --resample must be off or one of 8000, 11025,", true},
        {{"batch", "--quality=10", source}, "sonivex-cli batch: --quality must be a number from 0 to 9", true},
        {{"batch", "--priority=+1", source}, "sonivex-cli batch: --priority must be a number from 0 to 4", true},
        {{"batch", "--keep-dates", "--no-keep-dates", source}, "sonivex-cli batch: choose one of --keep-dates and --no-keep-dates", true},
        {{"batch", "--repair=yes", source}, "sonivex-cli batch: unexpected value after '--repair'", true},
        {{"batch", "--base=", source}, "sonivex-cli batch: --base needs a folder", true},
        {{"batch", "--beside", "--base", "PATH/elsewhere", source}, "sonivex-cli batch: --base PATH/elsewhere/ does not hold SOURCE", false},
        // Output forms and path lists.
        {{"info", "--json=1", source}, "sonivex-cli info: unexpected value after '--json'", true},
        {{"info", "--null", source}, "sonivex-cli info: --null goes with --files-from", true},
        {{"batch", "--null", source}, "sonivex-cli batch: --null goes with --files-from", true},
        {{"info", "--files-from="}, "sonivex-cli info: --files-from needs a file (\"-\" for standard input)", true},
        {{"info", "--files-from"}, "sonivex-cli info: missing value after '--files-from'", true},
        {{"info", "--files-from=PATH/missing"}, "sonivex-cli info: --files-from PATH/missing: No such file or directory", false},
        {{"batch", "--files-from", "PATH/missing"}, "sonivex-cli batch: --files-from PATH/missing: No such file or directory", false},
        {{"batch", "--files-from=PATH/music"}, "sonivex-cli batch: --files-from PATH/music: ", false},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.arguments;
        // Replaces PATH inside each argument, so "PATH/out" becomes the test root followed by
        // "/out".
        arguments.replaceInStrings("PATH", root.path());
        QString message = QString::fromUtf8(c.message);
        message.replace("PATH", root.path()).replace("SOURCE", source);
        // Labels any failure below with the case's command line, since all cases share one test.
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = cli(arguments);
        // Usage errors and the other refusals both give 2, which sets them apart from the 1 of a
        // batch that ran and found a problem.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(message)) << run.err.toStdString();
        if (c.usage) {
            // Exactly two newlines: the message line and the hint line after it.
            EXPECT_EQ(run.err.count('\n'), 2) << run.err.toStdString();
            EXPECT_TRUE(run.err.endsWith(hint)) << run.err.toStdString();
        } else {
            EXPECT_FALSE(run.err.contains(hint)) << run.err.toStdString();
        }
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(readFile(source), original);
        // Even cases that get as far as the output folder, such as preset 7 with -o PATH/out, must
        // not make it.
        EXPECT_FALSE(QFileInfo::exists(path("out")));
        // The music folder still holds only the song, so no case put a new file beside the source,
        // as --beside or --replace would.
        EXPECT_EQ(QDir(path("music")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"one.mp3"});
        EXPECT_EQ(temporaryLeftovers(), QStringList());
    }
    // Nothing to do is no usage error: the work found a problem.
    const CliRun nothing = batch({"--output=" + path("out"), path("nothing-here")});
    EXPECT_EQ(nothing.exitCode, 1);
}

TEST_F(CommandLine, OptionsTakeTheirValueEitherWayAndInShortForm)
{
    // Preset 1 keeps the source's date, so its output shows which preset was applied.
    storePreset([](EncoderSettings &s) { s.keepFileDates = 1; });
    const QString source = song(0, "music/one.mp3");
    // A fixed time far from the present, so a new file's modification time can only equal it when
    // the source's date was carried over.
    const QDateTime dated = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The block closes the file before any run reads it.
        ASSERT_TRUE(file.setFileTime(dated, QFileDevice::FileModificationTime));
    }
    struct Case
    {
        QStringList options;
        const char *made;
        // Whether the run applies preset 1, which makes the new file's date equal the source's.
        bool presetOne;
    } cases[] = {
        {{"--output=PATH/a", "--preset=1"}, "a/one.mp3", true},
        {{"--output", "PATH/b", "--preset", "1"}, "b/one.mp3", true},
        {{"-o", "PATH/c", "-p", "1"}, "c/one.mp3", true},
        {{"-p1", "-oPATH/d"}, "d/one.mp3", true},
        {{"-o", "PATH/e", "-p", "0"}, "e/one.mp3", false},
        {{"-o", "PATH/f/deeper/still"}, "f/deeper/still/one.mp3", false},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.options;
        arguments.replaceInStrings("PATH", root.path());
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // Case d shows short options with their value attached, and case f that missing parent
        // folders of the output are made.
        const CliRun run = batch(arguments + QStringList{source});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString made = path(c.made);
        // The normal output starts with the new file's path followed by a tab.
        EXPECT_TRUE(run.out.startsWith(made + "\t")) << run.out.toStdString();
        // A size above 10000 bytes is the sign that a real encoding was written, not an empty
        // file.
        EXPECT_GT(QFileInfo(made).size(), 10000);
        EXPECT_EQ(QFileInfo(made).lastModified() == dated, c.presetOne);
    }

    // An existing output is kept without -y and replaced with it, in either form.
    const QByteArray before = readFile(path("a/one.mp3"));
    ASSERT_TRUE(testsupport::writeFile(path("a/one.mp3"), "mine"));
    // Without -y the existing file is kept and the batch ends with status 1.
    EXPECT_EQ(batch({"-o", path("a"), source}).exitCode, 1);
    EXPECT_EQ(readFile(path("a/one.mp3")), QByteArray("mine"));
    EXPECT_EQ(batch({"-o", path("a"), "-y", "-p", "1", source}).exitCode, 0);
    EXPECT_EQ(readFile(path("a/one.mp3")), before);
    ASSERT_TRUE(testsupport::writeFile(path("a/one.mp3"), "mine"));
    EXPECT_EQ(batch({"--yes", "--output", path("a"), "--preset", "1", source}).exitCode, 0);
    EXPECT_EQ(readFile(path("a/one.mp3")), before);
}

TEST_F(CommandLine, LeadingTildeIsTheHomeFolder)
{
    // "--output=~/x" reaches the program unexpanded; it must not make a folder named "~".
    const QString source = song(0, "music/one.mp3");
    QDir().mkpath(path("work"));
    // The runs start in this empty folder, so a folder literally named "~" would show up in it.
    workingFolder = path("work");
    for (const QString &option : {QStringLiteral("--output=~/songs"), QStringLiteral("--output=~")}) {
        SCOPED_TRACE(option.toStdString());
        const CliRun run = batch({option, "--yes", source});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QDir(path("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
    // Both forms land in the test's home folder: "~/songs" below it and a bare "~" in it.
    EXPECT_GT(QFileInfo(path("home/songs/one.mp3")).size(), 10000);
    EXPECT_GT(QFileInfo(path("home/one.mp3")).size(), 10000);
}

TEST_F(CommandLine, HelpForEveryCommandAndTheVersion)
{
    InfoTable info;
    // The display name and version that both programs' --version lines must show.
    ASSERT_TRUE(LoadInfoTable(info));
    // Each way of asking gives the same text: the overall help or the command's.
    const QStringList overall = {"--help", "-h", "help"};
    for (const QString &asked : overall) {
        const CliRun run = cli({asked});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith("usage: sonivex-cli COMMAND")) << run.out.toStdString();
        // Each form of overall help is compared with the output of "help".
        EXPECT_EQ(run.out, cli({"help"}).out);
    }
    for (const QString command : {"info", "presets", "batch"}) {
        SCOPED_TRACE(command.toStdString());
        const CliRun help = cli({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("usage: sonivex-cli " + command + " ")) << help.out.toStdString();
        EXPECT_EQ(help.err, QString());
        // A "-h" followed by an operand, here the literal word PATH, still gives the command's
        // help instead of treating the operand.
        for (const QStringList &asked : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"-h", "PATH"}}) {
            const CliRun run = cli(QStringList{command} + asked);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.out, help.out);
        }
    }
    // After "--" a "-h" is a name, not a request for help.
    EXPECT_EQ(cli({"info", "--", "-h"}).exitCode, 1);

    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out,
              QStringLiteral("sonivex-cli (%1) %2\n").arg(info.text(InfoId::DisplayName), info.text(InfoId::Version)));
    // Guards the comparison above, which would also hold with an empty version.
    EXPECT_FALSE(info.text(InfoId::Version).isEmpty());
    EXPECT_EQ(version.err, QString());

    // The window program answers without a display, a window or its settings.
    QProcess window;
    // The display variables are removed so that a program needing a display would fail here.
    QProcessEnvironment env = environment();
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(display);
    window.setProcessEnvironment(env);
    window.start(testsupport::binaryPath("sonivex"), {"--version"});
    ASSERT_TRUE(window.waitForFinished(60000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(window.readAllStandardOutput()),
              QStringLiteral("sonivex (%1) %2\n").arg(info.text(InfoId::DisplayName), info.text(InfoId::Version)));
    EXPECT_EQ(window.readAllStandardError(), QByteArray());
    // Neither the window program's --version nor the earlier runs may create the home folder with
    // its data folder.
    EXPECT_FALSE(QFileInfo::exists(path("home"))) << "no data folder";
}

TEST_F(CommandLine, ReadOnlyCommandsCreateNothing)
{
    const QString source = song(0, "music/one.mp3");
    EXPECT_EQ(cli({"info", source}).exitCode, 0);
    const CliRun listed = cli({"presets"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // With no data folder the Presets file is reported as missing and the start preset as 0.
    EXPECT_TRUE(listed.out.startsWith("file: " + dataFolder() + "Presets (missing)\nstart preset: 0\n")) << listed.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("home"))) << "no data folder";
    // The runtime folder stays empty as well, so the read-only commands leave nothing there
    // either.
    EXPECT_EQ(QDir(path("runtime")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
