/*
 * Runs sonivex-cli info on paths under a temporary folder to check how folders, playlists and
 * named paths expand: their order, duplicates, and the reason printed for each path that adds
 * nothing. info() always puts "--" before the paths. song() gives a valid stream, which
 * InfoPaths::write() places. shown() turns each output line into a short text relative to the test
 * folder, so the expected lists stay readable.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliResult
{
    int exitCode = -1;
    // Standard output split at line feeds, with empty pieces dropped.
    QStringList lines;
};

CliResult info(const QStringList &paths)
{
    QProcess process;
    // The "--" ends option parsing, so every following argument is taken as a path.
    process.start(testsupport::binaryPath(QStringLiteral("sonivex-cli")), QStringList{"info", "--"} + paths);
    CliResult r;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = process.exitCode();
    r.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return r;
}

// 20 frames of MPEG-1 Layer III, 128 kbps, 44100 Hz.
QByteArray song()
{
    // 20 × 417 = 8,340 bytes, above the 4,096 bytes that small.mp3 below falls one byte short of.
    QByteArray frame("\xFF\xFB\x90\x00", 4);
    frame.resize(417, '\0');
    return frame.repeated(20);
}

class InfoPaths : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets shown() strip root and leave "music/b.mp3" rather than
        // "/music/b.mp3".
        root = dir.path() + '/';
    }
    void write(const QString &relative, const QByteArray &bytes) { ASSERT_TRUE(testsupport::writeFile(root + relative, bytes)); }

    // The first field of every line, relative to the test folder; refusals keep their reason.
    QStringList shown(const CliResult &r) const
    {
        QStringList out;
        for (const QString &line : r.lines) {
            const QStringList fields = line.split('\t');
            QString first = fields[0].startsWith(root) ? fields[0].mid(root.size()) : fields[0];
            // A line with exactly two fields is a refusal, path and reason; an accepted file has
            // twelve fields and shows only its path.
            out << (fields.size() == 2 ? first + " | " + fields[1] : first);
        }
        return out;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(InfoPaths, FoldersListTheirFilesOnceInNameOrder)
{
    write("music/b.mp3", song());
    write("music/A.MP3", song());
    write("music/.hidden.mp3", song());
    write("music/broken.mp3", QByteArray(5000, 'x'));
    write("music/cover.jpg", song());
    write("music/disc 2/c.mp3", song());

    // b.mp3 and ./A.MP3 lie inside music as well, yet each file shows once; .hidden.mp3,
    // broken.mp3 and cover.jpg produce no line and leave the exit code at 0, and the subfolder is
    // searched.
    const CliResult r = info({root + "music", root + "music/b.mp3", root + "music/./A.MP3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(shown(r), (QStringList{"music/A.MP3", "music/b.mp3", "music/disc 2/c.mp3"}));
    for (const QString &line : r.lines)
        EXPECT_EQ(line.count('\t'), 11) << line.toStdString();
}

TEST_F(InfoPaths, PlaylistsExpandInOrderAndNameTheFoldersAndWebAddressesTheyLeaveOut)
{
    write("a.mp3", song());
    write("b.mp3", song());
    write("folder/f.mp3", song());
    // Backslash separators are read too: "..\folder\" names the folder, shown as "folder".
    // gone.mp3 does not exist and produces no line.
    write("lists/mix.m3u8", "#EXTM3U\n../b.mp3\nhttp://radio.example/x.mp3\n..\\folder\\\n../gone.mp3\nother.pls\n../a.mp3\n");
    write("lists/other.pls", "[playlist]\nFile1=../a.mp3\n");

    const CliResult r = info({root + "lists/mix.m3u8"});
    EXPECT_EQ(r.exitCode, 0);
    // Accepted files come first, and a.mp3, reachable twice, shows once; the left-out entries
    // follow and still leave the exit code at 0.
    EXPECT_EQ(shown(r), (QStringList{"b.mp3", "a.mp3",
                                     "http://radio.example/x.mp3 | a playlist entry that is a web address, not a file",
                                     "folder | a playlist entry that names a folder"}));
}

TEST_F(InfoPaths, NamedPathsThatAddNothingSayWhy)
{
    // 4,095 bytes, one under the size named in its reason.
    write("small.mp3", song().left(4095));
    write(".hidden.mp3", song());
    write("text.mp3", QByteArray("no audio here\n").repeated(400));
    write("song.ogg", song());
    write("ok.mp3", song());
    write("empty.pls", "[playlist]\nNumberOfEntries=0\n");
    write("dead.m3u", "gone.mp3\n");
    write("nothing/readme.txt", "hello");
    const CliResult r = info({root + "small.mp3", root + ".hidden.mp3", root + "text.mp3", root + "song.ogg",
                        root + "missing.mp3", root + "ok.mp3", root + "empty.pls", root + "dead.m3u",
                        root + "nothing", root + "ok.mp3"});
    // Exit 1 because several named paths add nothing; ok.mp3, named twice, shows once, at the
    // place it was first named.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(shown(r), (QStringList{
                            "small.mp3 | smaller than 4096 bytes",
                            ".hidden.mp3 | hidden, or not a regular file",
                            "text.mp3 | not an MPEG audio stream",
                            "song.ogg | not an MPEG audio file (mp1, mp2, mp3) or playlist",
                            "missing.mp3 | No such file or directory",
                            "ok.mp3",
                            "empty.pls | nothing added from this playlist",
                            "dead.m3u | nothing added from this playlist",
                            "nothing | nothing added from this folder",
                        }));
}

TEST_F(InfoPaths, AFolderOfAlreadyListedFilesIsNoFailure)
{
    write("album/one.mp3", song());
    // The folder adds only a file already listed, which counts neither as a refusal nor as an
    // empty folder.
    const CliResult r = info({root + "album/one.mp3", root + "album"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(shown(r), QStringList{"album/one.mp3"});
}

} // namespace
