/*
 * Runs sonivex-cli info as a child process on small MPEG files made in a temporary folder, and
 * checks its tab-separated lines, its exit codes and how it cleans tag text. The exit codes
 * checked are 0 when all is accepted, 1 when something is refused, empty or missing, and 2 for a
 * usage error. info() starts the binary and collects the exit code and both streams. frames() and
 * id3v1() build the bytes that InfoCommand::write() stores under the fixture's QTemporaryDir,
 * which is removed after each test.
 */
#include "support/testsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one run; exitCode stays -1 when the process did not finish within the wait or did not
// end normally, so a hang or crash fails every exit-code check.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the binary with `arguments`, from `workingFolder` when one is given so that relative paths
// resolve there, waits up to 60 seconds and decodes both streams as UTF-8.
CliRun info(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(testsupport::binaryPath(QStringLiteral("sonivex-cli")), arguments);
    CliRun r;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// `count` MPEG-1 Layer III frames of 128 kbps at 44100 Hz (417 bytes each); `headerByte3` holds
// the channel mode, copyright, original and emphasis bits.
QByteArray frames(int count, char headerByte3 = 0)
{
    QByteArray frame("\xFF\xFB\x90", 3);
    frame += headerByte3;
    // The fourth header byte is appended, then zeros pad the frame to 417 bytes, so frames(200)
    // gives 83,400 bytes.
    frame.resize(417, '\0');
    return frame.repeated(count);
}

QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    // Each field is cut or zero-padded to exactly 30 bytes, so "TAG" plus three fields is 93
    // bytes; the rest of the fixed 128 stays zero.
    auto field = [](QByteArray text) {
        text.resize(30, '\0');
        return text;
    };
    QByteArray tag = "TAG" + field(title) + field(artist) + field(album);
    tag.resize(128, '\0');
    return tag;
}

QString dateOf(const QString &path)
{
    // Takes the file's own modification time in local time, so the expected line does not depend
    // on when the test runs.
    return QFileInfo(path).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

class InfoCommand : public testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned
        // and the run that follows shows the effect.
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(InfoCommand, PrintsTheColumnsOfAnAcceptedFile)
{
    // Mono (bits 11), copyright and original set: 0xC0 | 0x08 | 0x04.
    const QString song = write(QStringLiteral("song.mp3"), frames(2600, '\xCC') + id3v1("Title", "Artist", "Album"));
    const CliRun r = info({"info", song});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole line is compared as one string, so any extra, missing or reordered field fails.
    const QString expected = QStringList{song, "Title", "Artist", "Album", "1.03", dateOf(song), "128", "Constant",
                                         "Mono", "44100", "x", "x"}
                                 .join('\t')
                             + '\n';
    EXPECT_EQ(r.out, expected);
}

TEST_F(InfoCommand, ExitCodesAndRefusedFiles)
{
    const QString good = write(QStringLiteral("good.mp3"), frames(200));
    const QString other = write(QStringLiteral("other.mp3"), frames(100, '\x40'));
    const QString text = write(QStringLiteral("notes.mp3"), QByteArray("just some text\n").repeated(300));
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));
    const QString emptyFolder = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        // An accepted file without a tag has an empty title, hence its path followed by two tabs;
        // a refused or missing path is followed by one tab and then its reason.
        QStringList firstFields; // per output line: its first two fields
    };
    const QString refused = QStringLiteral("not an MPEG audio stream");
    const Case cases[] = {
        {"all accepted", {good, other}, 0, {good + "\t\t", other + "\t\t"}},
        {"one refused", {good, text}, 1, {good + "\t\t", text + '\t' + refused}},
        {"an empty folder", {emptyFolder}, 1, {emptyFolder + '\t'}},
        {"a missing file", {missing, good}, 1, {missing + '\t', good + "\t\t"}},
        {"after --", {"--", good}, 0, {good + "\t\t"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = info(QStringList{"info"} << c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Empty pieces are dropped, so the final line feed does not count as a line.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.firstFields.size()) << r.out.toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.firstFields[i])) << lines[i].toStdString();
        // The line of a refused file holds exactly two fields.
        for (const QString &line : lines) {
            if (line.contains(refused)) {
                // section(0, 0) is the path; any field after the reason would make the line
                // differ.
                EXPECT_EQ(line, line.section('\t', 0, 0) + '\t' + refused);
            }
        }
    }
}

TEST_F(InfoCommand, UsageErrorsAndHelp)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *outputContains;
    };
    const Case cases[] = {
        {"no command", {}, 2, "no command given"},
        {"unknown command", {"frobnicate"}, 2, "unknown command"},
        {"info without paths", {"info"}, 2, "no file, folder or playlist given"},
        {"unknown option", {"info", "--fast", "x.mp3"}, 2, "unknown option"},
        {"info help", {"info", "--help"}, 0, "not an MPEG audio stream"},
        {"overall help", {"--help"}, 0, "info"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = info(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE((r.out + r.err).contains(QString::fromLatin1(c.outputContains))) << (r.out + r.err).toStdString();
        // A usage error writes nothing to standard output, so a script reading it gets no partial
        // line.
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
}

TEST_F(InfoCommand, RelativePathsAndHostileTexts)
{
    // A tag holding a tab and a line break must not break the line into more fields or lines,
    // and one holding an escape sequence or a C1 control (U+009B, the terminal's CSI) must not
    // steer the terminal.
    write(QStringLiteral("sub/tricky.mp3"), frames(200) + id3v1("Tab\there", "Line\nbreak", "Esc\x1B[31m C1\xC2\x9B" "2J"));
    // Runs from the temporary folder with a relative path; the first field must come back
    // absolute.
    const CliRun r = info({"info", "sub/tricky.mp3"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sub/tricky.mp3"));
    ASSERT_EQ(r.out.count('\n'), 1) << r.out.toStdString();
    const QStringList fields = r.out.chopped(1).split('\t');
    ASSERT_EQ(fields.size(), 12);
    EXPECT_EQ(fields[0], path);
    EXPECT_EQ(fields[1], QStringLiteral("Tab here"));
    EXPECT_EQ(fields[2], QStringLiteral("Line break"));
    // Each control character (tab, line feed, ESC and the two-byte UTF-8 U+009B) becomes one
    // space, so "Esc\x1B[31m C1\xC2\x9B2J" is shown as "Esc [31m C1 2J".
    EXPECT_EQ(fields[3], QStringLiteral("Esc [31m C1 2J"));
}
