// What the command leaves out it names: folders with a copied or planted output mark, files deeper
// than the system opens, web addresses in playlists, names that are not UTF-8. And nothing of an
// outside name reaches the terminal as bytes that steer it.
#include "batchcommandfixture.h"

#include "platform/outputmark.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Adds helpers on top of BatchCommand: one picks JSON lines by type, one writes a file under a
// name given as raw bytes, and one checks that a stream holds no byte that steers a terminal.
class LeftOutNamed : public BatchCommand
{
protected:
    // Returns the first object whose "type" matches, or an empty object; lookups on the empty
    // object give empty strings and 0, so a missing entry fails the comparisons instead of
    // crashing.
    static QJsonObject firstOfType(const QList<QJsonObject> &objects, const QString &type)
    {
        for (const QJsonObject &object : objects) {
            if (object["type"].toString() == type)
                return object;
        }
        return {};
    }

    // Copies `source` to a name given as bytes (one that may not be UTF-8).
    static void copyToNative(const QString &source, const QByteArray &target)
    {
        const QByteArray bytes = readFile(source);
        // Opened by bytes, so a name that is not UTF-8 reaches the file system unchanged; an
        // ASSERT here only leaves this helper, which is why the caller checks HasFatalFailure
        // afterwards.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

    // Bytes that would steer a terminal: ESC, BEL, the 8-bit CSI raw or as UTF-8, and any byte
    // that is not part of valid UTF-8.
    static void expectNothingSteers(const QByteArray &stream, const char *name)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(stream.contains('\x1B')) << stream.toStdString();
        EXPECT_FALSE(stream.contains('\x07'));
        EXPECT_FALSE(stream.contains("\xC2\x9B"));
        // Decoding and re-encoding gives back the same bytes only when they were valid UTF-8,
        // because invalid sequences come back as replacement characters.
        EXPECT_EQ(QString::fromUtf8(stream).toUtf8(), stream) << "bytes that are not UTF-8 went out raw";
    }
};

TEST_F(LeftOutNamed, AFolderWithAnOutputMarkIsNamedAndItsFilesCounted)
{
    song(0, "music/keep.mp3");
    // A mark copied along with a folder of the user's own songs.
    song(1, "music/copied/one.mp3");
    song(2, "music/copied/two.mp3");
    // An empty file under the mark's name is enough for the folder to be left out.
    ASSERT_TRUE(testsupport::writeFile(path("music/copied/") + platform::OutputMarkFileName, ""));
    const QString marked = path("music/copied");
    const QString reason = "a folder this program made for its new files";

    const CliRun info = cli({"info", path("music")});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // info names the marked folder once, with its reason and the count of files below it, instead
    // of one line per file.
    EXPECT_TRUE(info.out.contains(marked + "\t" + reason + ", 2 files\n")) << info.out.toStdString();

    const CliRun infoJson = cli({"info", "--json", path("music")});
    const QList<QJsonObject> infoObjects = jsonLines(infoJson.out);
    const QJsonObject infoLeftOut = firstOfType(infoObjects, "left_out");
    EXPECT_EQ(infoLeftOut["path"].toString(), marked);
    EXPECT_EQ(infoLeftOut["reason"].toString(), "output_folder");
    EXPECT_EQ(infoLeftOut["reason_text"].toString(), reason);
    EXPECT_EQ(infoLeftOut["files"].toInt(), 2);
    // Only keep.mp3 is listed; the two files under the mark count as left out.
    EXPECT_EQ(firstOfType(infoObjects, "summary")["listed"].toInt(), 1);
    EXPECT_EQ(firstOfType(infoObjects, "summary")["left_out"].toInt(), 2);

    const QString message = "sonivex-cli batch: left out, " + reason + ", 2 files: " + marked + "\n";
    const CliRun dry = batch({"--dry-run", "--no-skip-smaller", "-o", path("out"), path("music")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.err.contains(message)) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(marked + "\tleft out (" + reason + ", 2 files)\t-\t-\t-\n")) << dry.out.toStdString();
    // The dry run counts the left-out files in its estimate: 1 file listed plus 2 left out gives
    // 3.
    EXPECT_TRUE(dry.out.contains("Estimated for 3 files (2 left out)")) << dry.out.toStdString();

    const CliRun run = batch({"--json", "--no-skip-smaller", "-o", path("out"), path("music")});
    EXPECT_EQ(run.exitCode, 0) << "files left out of an output folder are no failure: " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    const QList<QJsonObject> objects = jsonLines(run.out);
    const QJsonObject leftOut = firstOfType(objects, "left_out");
    EXPECT_EQ(leftOut["path"].toString(), marked);
    EXPECT_EQ(leftOut["reason"].toString(), "output_folder");
    EXPECT_EQ(leftOut["files"].toInt(), 2);
    EXPECT_EQ(firstOfType(objects, "summary")["files"].toInt(), 1);
    EXPECT_EQ(firstOfType(objects, "summary")["left_out"].toInt(), 2);
    EXPECT_EQ(sourceState(path("music/copied/one.mp3"), 1), SourceState::Intact);
    // The marked folder's files are neither changed nor copied to the output.
    EXPECT_FALSE(QFile::exists(path("out/copied")));
}

TEST_F(LeftOutNamed, HostileNamesReachTheTerminalShownNotSent)
{
    // Valid UTF-8 that steers (ESC, BEL, C1 CSI), and bytes that are no UTF-8 around an escape
    // sequence that would set the window's title.
    const QString steering = song(0, QString::fromUtf8("music/red \x1B[31m bell \x07 csi \xC2\x9B" "2J.mp3"));
    // Built as bytes: \xFF and \x9B standing alone are not valid UTF-8, so this name cannot pass
    // through a QString unchanged.
    const QByteArray foreign = QFile::encodeName(path("music/")) + "\xFF\x1B]0;pwned\x07\x9B" "2J.mp3";
    copyToNative(songs->filePath("song1.mp3"), foreign);
    ASSERT_FALSE(HasFatalFailure());

    const CliRun run = batch({"-o", path("out"), path("music")});
    EXPECT_EQ(run.exitCode, 1) << "the name that cannot be read is left out: " << run.err.toStdString();
    expectNothingSteers(run.rawErr, "batch, standard error");
    expectNothingSteers(run.rawOut, "batch, standard output");
    // Each invalid byte is written as \x and two hex digits, and ESC and BEL become spaces, so
    // "\xFF\x1B]0;pwned\x07\x9B2J" is shown as "\xFF ]0;pwned \x9B2J".
    EXPECT_TRUE(run.err.contains("not valid UTF-8: " + path("music/") + "\\xFF ]0;pwned \\x9B2J.mp3\n")) << run.err.toStdString();
    // The readable name is encoded under its own bytes but shown with ESC, BEL and the C1 CSI each
    // replaced by a space.
    EXPECT_TRUE(run.out.startsWith(path("out/red  [31m bell   csi  2J.mp3") + "\t")) << run.out.toStdString();
    EXPECT_EQ(sourceState(path("out/") + QFileInfo(steering).fileName(), 0), SourceState::Replaced);

    // The same names through info: a folder's files, and a list read with --files-from.
    const QString list = path("list");
    // Both names are written as raw bytes, one per line, so --files-from meets the same names as
    // the folder scan.
    ASSERT_TRUE(testsupport::writeFile(list, QFile::encodeName(steering) + "\n" + foreign + "\n"));
    for (const QStringList &arguments : {QStringList{"info", path("music")}, QStringList{"info", "--files-from", list}}) {
        const CliRun info = cli(arguments);
        expectNothingSteers(info.rawErr, "info, standard error");
        expectNothingSteers(info.rawOut, "info, standard output");
        EXPECT_TRUE(info.out.startsWith(path("music/red  [31m bell   csi  2J.mp3") + "\t")) << info.out.toStdString();
    }
    ::unlink(foreign.constData()); // a name the temporary folder's clean-up cannot address
}

TEST_F(LeftOutNamed, ABaseThatDoesNotHoldTheFilesCreatesNothing)
{
    song(0, "music/a.mp3");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    // music/a.mp3 is not below elsewhere/, so --base is refused as a usage error (exit 2), found
    // before any folder is made.
    const CliRun run = batch({"-o", path("made/deeper"), "--keep-structure", "--base", path("elsewhere"), path("music")});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--base " + path("elsewhere") + "/ does not hold " + path("music/a.mp3")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("made"))) << "the output folder was made before the check";
    EXPECT_EQ(temporaryLeftovers(), QStringList());
    EXPECT_EQ(sourceState(path("music/a.mp3"), 0), SourceState::Intact);
}

TEST_F(LeftOutNamed, WebAddressesAndFilesTooDeepToOpenAreNamed)
{
    song(0, "music/a.mp3");
    ASSERT_TRUE(testsupport::writeFile(path("music/mix.m3u"), "a.mp3\nhttp://radio.example/live.mp3\n"));
    // Folders down to just below PATH_MAX, made one inside the other by descriptor, and a song
    // whose path goes past it.
    const QByteArray level(200, 'd');
    QByteArray deep = QFile::encodeName(path("deep"));
    ASSERT_TRUE(QDir().mkpath(path("deep")));
    int fd = ::open(deep.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each level is made and opened relative to the descriptor of the one above, so no call is
    // given a path longer than PATH_MAX; the loop stops once another 201 bytes would reach
    // PATH_MAX - 10, which leaves deep at least PATH_MAX - 211 bytes long.
    while (deep.size() + 1 + level.size() < PATH_MAX - 10) {
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0700), 0);
        const int inner = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
        deep += "/" + level;
    }
    // 250 bytes: deep plus "/" plus this name is at least PATH_MAX - 211 + 251 = PATH_MAX + 40
    // bytes, too long to open by path.
    const QByteArray name = QByteArray(246, 's') + ".mp3";
    const QByteArray bytes = readFile(songs->filePath("song1.mp3"));
    const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(fd);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(file);

    const CliRun info = cli({"info", path("music/mix.m3u"), path("deep")});
    EXPECT_TRUE(info.out.contains("\nhttp://radio.example/live.mp3\ta playlist entry that is a web address, not a file\n"))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("\n" + QFile::decodeName(deep + "/" + name) + "\tthe path is longer than the system can open\n"))
        << info.out.left(300).toStdString();

    const CliRun run = batch({"--json", "-o", path("out"), path("music/mix.m3u"), path("deep")});
    QStringList reasons;
    for (const QJsonObject &object : jsonLines(run.out)) {
        if (object["type"].toString() == "left_out")
            reasons << object["reason"].toString();
    }
    // The web entry comes first, then the file too deep to open; the last reason comes from the
    // deep folder, which adds no file.
    EXPECT_EQ(reasons, (QStringList{"web_address", "path_too_long", "empty_folder"}));
    EXPECT_TRUE(run.err.contains("left out, a playlist entry that is a web address, not a file: http://radio.example/live.mp3\n"))
        << run.err.toStdString();
    EXPECT_EQ(testsupport::runProgram("rm", {"-rf", path("deep")}), 0);
}

TEST_F(LeftOutNamed, AnMp3NamedMp2IsReadByItsFrames)
{
    // The .mp2 name holds an MP3 stream; it is accepted by its frames, and its output keeps the
    // same name.
    song(0, "music/really an mp3.mp2");
    const CliRun run = batch({"-o", path("out"), path("music")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_EQ(sourceState(path("out/really an mp3.mp2"), 0), SourceState::Replaced);
    EXPECT_EQ(sourceState(path("music/really an mp3.mp2"), 0), SourceState::Intact);
}

} // namespace
