/*
 * Tests how playlist entries become absolute file paths. ResolveEntryPath joins an entry to the
 * playlist's folder and climbs "..", TrimChars strips chosen characters at either end, and
 * PlaylistParser takes bytes over any number of feed calls and yields entries after finish.
 * ReadPlaylist picks the parser by file extension, resolves entries against the playlist's own
 * folder and appends them to the caller's list. The parse helper shows the call order the parser
 * needs: construct with kind and base folder, feed, finish, then read entries.
 */
#include "joblist/playlist.h"

#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::writeFile;

// Feeds the whole buffer in one call; the default base ends in a separator as the folder rules
// require, so relative entries land under /music/pop/.
QStringList parse(PlaylistKind kind, const QByteArray &bytes, const QString &base = QStringLiteral("/music/pop/"))
{
    PlaylistParser parser(kind, base);
    parser.feed(bytes.constData(), bytes.size());
    parser.finish();
    return parser.entries();
}

TEST(ResolveEntryPath, Cases)
{
    struct Case
    {
        const char *entry;
        const char *base;
        const char *expected;
    };
    // Backslashes count as separators in relative entries, and each ".." drops the last folder of
    // the base: for "../../song.mp3" in "/a/b/c/", dropping c and then b leaves "/a/", giving
    // "/a/song.mp3". Only a bare "./" vanishes; "./song.mp3" keeps its dot.
    const Case cases[] = {
        {"song.mp3", "/music/pop/", "/music/pop/song.mp3"},
        {"sub/song.mp3", "/music/", "/music/sub/song.mp3"},
        {"sub\\song.mp3", "/music/", "/music/sub/song.mp3"},       // made on Windows
        {"/abs/song.mp3", "/music/", "/abs/song.mp3"},
        {"", "/music/", "/music/"},
        {"./", "/music/", "/music/"},
        {".\\", "/music/", "/music/"},
        {"./song.mp3", "/music/", "/music/./song.mp3"},
        // Climbing: three folders below the root, two steps up leave one folder.
        {"../../song.mp3", "/a/b/c/", "/a/song.mp3"},
        {"..\\..\\song.mp3", "/a/b/c/", "/a/song.mp3"},
        {"..\\../song.mp3", "/a/b/c/", "/a/song.mp3"},
        // A one-letter folder is cut like any other.
        {"../song.mp3", "/music/x/", "/music/song.mp3"},
        // Never above the root.
        {"../../song.mp3", "/", "/song.mp3"},
        {"../../../song.mp3", "/a/", "/song.mp3"},
        {"../", "/a/b/", "/a/"},
        // Windows-only forms stay as they are (and then fail the path check).
        {"C:\\Music\\song.mp3", "/music/", "C:\\Music\\song.mp3"},
        {"\\\\server\\share\\song.mp3", "/music/", "\\\\server\\share\\song.mp3"},
        {"%USERPROFILE%\\song.mp3", "/music/", "%USERPROFILE%\\song.mp3"},
        // Rooted at the Windows drive: joined, so the doubled separator fails the path check.
        {"\\Music\\song.mp3", "/music/", "/music//Music/song.mp3"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResolveEntryPath(QString::fromUtf8(c.entry), QString::fromUtf8(c.base)), QString::fromUtf8(c.expected))
            << c.entry << " in " << c.base;
    }
}

TEST(TrimChars, Sides)
{
    const QString text = QStringLiteral("\" \tsong.mp3\t\" ");
    const QString set = QStringLiteral("\" \t");
    // The set holds quote, space and tab; each flag trims one end on its own, so with only the
    // left flag the trailing tab, quote and space stay.
    EXPECT_EQ(TrimChars(text, set, true, true), QStringLiteral("song.mp3"));
    EXPECT_EQ(TrimChars(text, set, true, false), QStringLiteral("song.mp3\t\" "));
    EXPECT_EQ(TrimChars(text, set, false, true), QStringLiteral("\" \tsong.mp3"));
    // With an empty set the expectations show a default set that covers space, tab and U+00FF.
    EXPECT_EQ(TrimChars(QStringLiteral(" \u00FF\tx \t\u00FF"), QString(), true, true), QStringLiteral("x"));
    // A text made only of set characters trims down to an empty string.
    EXPECT_EQ(TrimChars(QStringLiteral("\"\"\""), set, true, true), QString());
}

TEST(PlaylistParser, M3uEntries)
{
    // Lines may end in CR LF, LF or a lone CR, and the embedded NUL also splits entries, as
    // "four.mp1" and "five.mp3" show; the last entry needs no line end. Comment and blank lines,
    // URLs in either case, nested playlists of any of the three kinds in any case and the
    // drive-letter path give nothing, while a folder entry is kept.
    static const char m3u[] = "#EXTM3U\r\n"
                           "#EXTINF:123,Artist - Title\r\n"
                           "song one.mp3\r\n"
                           "\r\n"
                           "../other/two.mp3\n"
                           "/abs/three.mp2\r"
                           "http://example.com/stream.mp3\n"
                           "HTTP://EXAMPLE.COM/LOUD.mp3\n"
                           "nested.m3u\n"
                           "deeper/nested.PLS\n"
                           "also.m3u8\n"
                           "folder/\n"
                           "C:\\Music\\win.mp3\n"
                           "four.mp1\0five.mp3";
    const QStringList expected = {
        QStringLiteral("/music/pop/song one.mp3"), QStringLiteral("/music/other/two.mp3"),
        QStringLiteral("/abs/three.mp2"),          QStringLiteral("/music/pop/folder/"),
        QStringLiteral("/music/pop/four.mp1"),     QStringLiteral("/music/pop/five.mp3"),
    };
    // Subtracting one leaves out the literal's closing NUL, while the NUL inside the text stays
    // because the length is passed explicitly.
    EXPECT_EQ(parse(PlaylistKind::M3u, QByteArray(m3u, sizeof m3u - 1)), expected);
}

TEST(PlaylistParser, PlsEntries)
{
    // Only keys spelled "File" in this case are read, with or without a number, so "file4" is
    // skipped. Values lose surrounding quotes, spaces and tabs and may hold further equals signs;
    // a line with no equals sign, an empty quoted value and a stream URL give nothing, and other
    // keys are ignored.
    const QByteArray pls = "[playlist]\n"
                           "NumberOfEntries=5\n"
                           "File1=\"/abs/quoted song.mp3\"\n"
                           "Title1=Quoted\n"
                           "Length1=123\n"
                           "File2= \t rel\\win.mp3 \t\n"
                           "File3=\"\"\n"
                           "file4=/lower/case/key.mp3\n"
                           "File5=http://radio.example/stream\n"
                           "File=/no/number.mp3\n"
                           "File6 /no/equals.mp3\n"
                           "File7=a=b.mp3\n"
                           "Version=2\n";
    const QStringList expected = {QStringLiteral("/abs/quoted song.mp3"), QStringLiteral("/music/pop/rel/win.mp3"),
                                  QStringLiteral("/no/number.mp3"), QStringLiteral("/music/pop/a=b.mp3")};
    EXPECT_EQ(parse(PlaylistKind::Pls, pls), expected);
}

TEST(PlaylistParser, TextDetails)
{
    // A byte-order mark must not spoil the first entry.
    EXPECT_EQ(parse(PlaylistKind::M3u, "\xEF\xBB\xBFsong.mp3\n"), QStringList{QStringLiteral("/music/pop/song.mp3")});
    // The mark is skipped even before the header line, so "#EXTM3U" is still taken as a comment
    // rather than as an entry.
    EXPECT_EQ(parse(PlaylistKind::M3u, "\xEF\xBB\xBF#EXTM3U\nsong.mp3"), QStringList{QStringLiteral("/music/pop/song.mp3")});
    // UTF-8 names.
    EXPECT_EQ(parse(PlaylistKind::M3u, "Mot\xC3\xB6rhead.mp3\n"), QStringList{QStringLiteral("/music/pop/Mot\u00F6rhead.mp3")});
    // Lines of control characters other than line ends fail the path check.
    EXPECT_TRUE(parse(PlaylistKind::M3u, "bad\x01name.mp3\n").isEmpty());
}

TEST(PlaylistParser, SameResultWhateverTheChunks)
{
    // The expected list shows that the 70000-byte line yields no entry, while the lines on either
    // side of it still do.
    const QByteArray m3u = "#EXTM3U\r\none.mp3\r\ntwo.mp3\r\n" + QByteArray(70000, 'x') + "\nthree.mp3";
    const QStringList whole = parse(PlaylistKind::M3u, m3u);
    EXPECT_EQ(whole, (QStringList{QStringLiteral("/music/pop/one.mp3"), QStringLiteral("/music/pop/two.mp3"),
                                  QStringLiteral("/music/pop/three.mp3")}));
    // Chunks of 1, 2 and 3 bytes split CR LF pairs and the long line across feed calls; every
    // split must give the same list as a single feed.
    for (int chunk : {1, 2, 3, 7, 4096}) {
        PlaylistParser parser(PlaylistKind::M3u, QStringLiteral("/music/pop/"));
        for (qsizetype at = 0; at < m3u.size(); at += chunk)
            parser.feed(m3u.constData() + at, std::min<qsizetype>(chunk, m3u.size() - at));
        parser.finish();
        EXPECT_EQ(parser.entries(), whole) << "chunk " << chunk;
    }
}

TEST(ReadPlaylist, Files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The base ends in a separator so expected paths can be built by plain concatenation.
    const QString base = dir.path() + QStringLiteral("/lists/");
    ASSERT_TRUE(writeFile(base + "mix.M3U", "#EXTM3U\n#EXTINF:1,x\nsong.mp3\n"));
    // The ".." climbs out of lists/, hence dir.path() + "/up.mp3" in the expected list.
    ASSERT_TRUE(writeFile(base + "mix.pls", "[playlist]\nFile1=../up.mp3\n"));
    ASSERT_TRUE(writeFile(base + "mix.txt", "song.mp3\n"));
    ASSERT_TRUE(writeFile(base + "empty.m3u", "#EXTM3U\n"));

    // Prefilled to show that ReadPlaylist appends rather than replaces; its return value counts
    // only the entries it added.
    QStringList entries = {QStringLiteral("/kept/first")};
    EXPECT_EQ(ReadPlaylist(base + "mix.M3U", entries), 1);
    EXPECT_EQ(ReadPlaylist(base + "mix.pls", entries), 1);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("/kept/first"), base + "song.mp3", dir.path() + "/up.mp3"}));

    QStringList none;
    // A .txt extension is no playlist kind, so nothing is read even though the content would
    // parse. A header-only list, a missing file and a folder also return 0 and leave the list
    // untouched.
    EXPECT_EQ(ReadPlaylist(base + "mix.txt", none), 0);
    EXPECT_EQ(ReadPlaylist(base + "empty.m3u", none), 0);
    EXPECT_EQ(ReadPlaylist(base + "missing.m3u", none), 0);
    EXPECT_EQ(ReadPlaylist(base, none), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(ReadPlaylist, RelativePathIsTakenFromTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.path() + "/here.m3u", "song.mp3\n"));
    // The current folder is shared by the whole process, so it is restored straight after the call
    // and before the check.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QStringList entries;
    ReadPlaylist(QStringLiteral("here.m3u"), entries);
    QDir::setCurrent(before);
    // The expected folder is the canonical one, so the relative playlist name is resolved with
    // links followed, not just joined to the current folder.
    EXPECT_EQ(entries, QStringList{QDir(dir.path()).canonicalPath() + "/song.mp3"});
}

TEST(ReadPlaylist, FifoDoesNotBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.path() + "/pipe.m3u";
    // No writer ever opens this FIFO, so an ordinary blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList entries;
    EXPECT_EQ(ReadPlaylist(fifo, entries), 0); // returns at once instead of waiting for a writer
}

} // namespace
