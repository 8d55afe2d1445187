/*
 * Tests AddPaths, which turns named files, folders and playlists into JobList entries in one call.
 * It works through an AddContext that carries the options, the listener and an optional abort
 * flag. Collector records each added path in order and each PathReport, one per named path. The
 * tests compare these with the return value, which counts new entries, and with the context's
 * listed count of files already in the list and its leftOut items. Songs are fixture MPEG files,
 * while text() writes playlists and other bytes exactly as given, all under a fresh temporary
 * folder.
 */
#include "joblist/addfiles.h"
#include "joblist/joblist.h"

#include "mpegfixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::writeFile;

// Collects what the adding functions report, and can pull the abort request.
struct Collector : AddListener
{
    QStringList added;
    std::vector<PathReport> reports;
    // When set, the first added entry raises this flag, so a test that also gives the flag to the
    // context as its abort request stops adding after one file.
    std::atomic<bool> *abortAfterFirst = nullptr;

    void entryAdded(const FileEntry &entry, bool) override
    {
        added << entry.path;
        if (abortAfterFirst)
            abortAfterFirst->store(true);
    }
    void pathDone(const PathReport &report) override { reports.push_back(report); }
};

struct AddPathsTest : ::testing::Test
{
    QTemporaryDir dir;
    JobList list;
    Collector collector;
    QString root;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
    }
    void song(const QString &relative) { ASSERT_TRUE(writeFile(root + relative, fixture::mpegFile(5000))); }
    void text(const QString &relative, const QByteArray &bytes) { ASSERT_TRUE(writeFile(root + relative, bytes)); }

    // Subfolders are entered unless recurse is false, and repairInvalid is off in every context
    // made here.
    AddContext context(bool recurse = true)
    {
        AddContext c(list);
        c.options.recurseFolders = recurse;
        c.options.repairInvalid = false;
        c.listener = &collector;
        return c;
    }
    // Strips the temporary folder prefix, so root + "album/A.mp3" becomes "album/A.mp3".
    QStringList relativeAdded() const
    {
        QStringList out;
        for (const QString &path : collector.added)
            out << path.mid(root.size());
        return out;
    }
};

TEST_F(AddPathsTest, FoldersInNameOrderWithAndWithoutSubfolders)
{
    song("album/b.mp3");
    song("album/A.mp3");
    song("album/c.MP3");
    song("album/.hidden.mp3");
    song("album/cover.jpg");
    song("album/disc 2/d.mp3");
    song("album/disc 2/deeper/e.mp3");

    AddContext flat = context(false);
    // Without recursion only the folder's own songs count. The hidden file, the .jpg and both
    // subfolders are left out, and the upper-case .MP3 extension is accepted.
    EXPECT_EQ(AddPaths(flat, {root + "album"}), 3);
    EXPECT_EQ(relativeAdded(), (QStringList{"album/A.mp3", "album/b.mp3", "album/c.MP3"}));

    collector.added.clear();
    AddContext deep = context(true);
    // Only two are new, because the first call already put album's three top-level songs into the
    // same list. The trailing slash names the same folder.
    EXPECT_EQ(AddPaths(deep, {root + "album/"}), 2);
    EXPECT_EQ(relativeAdded(), (QStringList{"album/disc 2/d.mp3", "album/disc 2/deeper/e.mp3"}));
}

TEST_F(AddPathsTest, LinkedFoldersAreLeftOutWithTheirReason)
{
    song("top/a.mp3");
    song("top/inner/b.mp3");
    song("elsewhere/c.mp3");
    // The link named loop leads back into top and "out" leads outside it; both folder links must
    // be left out, while the link to a file is followed.
    ASSERT_TRUE(QFile::link(root + "top", root + "top/inner/loop"));
    ASSERT_TRUE(QFile::link(root + "elsewhere", root + "top/out"));
    ASSERT_TRUE(QFile::link(root + "elsewhere/c.mp3", root + "top/linked.mp3")); // a file: followed
    AddContext c = context();
    EXPECT_EQ(AddPaths(c, {root + "top"}), 3);
    EXPECT_EQ(relativeAdded(), (QStringList{"top/a.mp3", "top/inner/b.mp3", "top/linked.mp3"}));
    // One named path gives one report, which lists both linked folders in name order, each with
    // LinkedFolder.
    ASSERT_EQ(collector.reports.size(), 1u);
    const QList<LeftOut> &leftOut = collector.reports[0].leftOut;
    ASSERT_EQ(leftOut.size(), 2);
    EXPECT_EQ(leftOut[0].path, root + "top/inner/loop");
    EXPECT_EQ(leftOut[1].path, root + "top/out");
    for (const LeftOut &item : leftOut)
        EXPECT_EQ(item.reason, LeftOutReason::LinkedFolder);
    EXPECT_EQ(c.leftOut.size(), 2);

    // Named directly, a link to a folder is what the user means: it is entered.
    AddContext named = context();
    // In a fresh context on the same list, entering the link finds only c.mp3, so nothing is added
    // and listed counts that file once.
    EXPECT_EQ(AddPaths(named, {root + "top/out"}), 0) << "c.mp3 is listed already, through top/linked.mp3";
    EXPECT_EQ(named.listed, 1);
}

TEST_F(AddPathsTest, PlaylistEntriesComeRightAfterThePlaylist)
{
    song("a.mp3");
    song("b.mp3");
    song("c.mp3");
    song("d.mp3");
    song("folder/f1.mp3");
    song("folder/sub/f2.mp3");
    song("inner.mp3");
    text("lists/mix.m3u", "#EXTM3U\n../c.mp3\nhttp://radio.example/e.mp3\n..\\folder\\f1.mp3\ninner.m3u\n../b.mp3\n");
    text("lists/inner.m3u", "../inner.mp3\n"); // never read: playlists do not nest

    AddContext c = context();
    // The playlist's entries are placed between a.mp3 and d.mp3. Its web address is skipped, the
    // backslash entry resolves from lists/ to folder/f1.mp3, and inner.m3u is not opened. As a
    // result inner.mp3 and folder/sub/f2.mp3 never appear.
    EXPECT_EQ(AddPaths(c, {root + "a.mp3", root + "lists/mix.m3u", root + "d.mp3"}), 5);
    EXPECT_EQ(relativeAdded(), (QStringList{"a.mp3", "c.mp3", "folder/f1.mp3", "b.mp3", "d.mp3"}));
    std::vector<std::int32_t> ids;
    for (const FileEntry &e : list.entries())
        ids.push_back(e.id);
    // Ids follow the order of adding, so they match the expanded order rather than the order of
    // the named paths.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(AddPathsTest, PlaylistEntriesAreCleanedFilesNeverFolders)
{
    song("music/lists/a.mp3");
    song("music/esc/b.mp3");
    song("music/other.mp3");
    ASSERT_TRUE(QFile::link(root + "music/lists", root + "music/linked"));
    ASSERT_EQ(::link(QFile::encodeName(root + "music/lists/a.mp3").constData(),
                     QFile::encodeName(root + "music/hard.mp3").constData()),
              0);
    // Folders in every spelling (the PLS form once added a whole machine with "File1=/"), a climb
    // out of the playlist's folder, and one file under six texts.
    text("music/lists/list.pls", "[playlist]\nFile1=../\nFile2=..\nFile3=./\nFile4=../../music/\n"
                                 "File5=x/../../esc/b.mp3\nFile6=a.mp3\nFile7=./a.mp3\nFile8=sub/../a.mp3\n"
                                 "File9=../linked/a.mp3\nFile10=../hard.mp3\nFile11=../lists/./a.mp3\n");
    AddContext c = context();
    // Only two files are new. File5 cleans to music/esc/b.mp3 because x/.. cancels out, and File6
    // adds a.mp3. The five other spellings of that file, including the folder link and the hard
    // link, find it already in the list, which gives listed == 5.
    EXPECT_EQ(AddPaths(c, {root + "music/lists/list.pls"}), 2);
    EXPECT_EQ(relativeAdded(), (QStringList{"music/esc/b.mp3", "music/lists/a.mp3"}));
    EXPECT_EQ(c.listed, 5);
    ASSERT_EQ(collector.reports.size(), 1u);
    const PathReport &report = collector.reports[0];
    EXPECT_EQ(report.kind, PathReport::Kind::Playlist);
    QStringList leftOut;
    for (const LeftOut &item : report.leftOut) {
        EXPECT_EQ(item.reason, LeftOutReason::FolderInPlaylist);
        leftOut << item.path.mid(root.size());
    }
    // Each folder entry is reported by its cleaned path with no trailing slash: "../", ".." and
    // "../../music/" all become music, and "./" becomes music/lists. music/other.mp3 is never
    // added, so no folder was entered.
    EXPECT_EQ(leftOut, (QStringList{"music", "music", "music/lists", "music"}));
}

TEST_F(AddPathsTest, WebAddressesInAPlaylistAreNamedAndNamesThatMerelyStartWithHttpAreFiles)
{
    song("lists/song.mp3");
    song("lists/httpd-live.mp3");
    text("lists/mix.m3u", "http://radio.example/a.mp3\nsong.mp3\nHTTPS://Radio.Example/B\nhttpd-live.mp3\n"
                          "ftp://host/c.mp3\nC:\\Music\\d.mp3\n");
    AddContext c = context();
    // Only the two local files are added. Upper-case schemes count as web addresses too, while a
    // file name that merely begins with http stays a file.
    EXPECT_EQ(AddPaths(c, {root + "lists/mix.m3u"}), 2);
    EXPECT_EQ(relativeAdded(), (QStringList{"lists/song.mp3", "lists/httpd-live.mp3"}));
    ASSERT_EQ(collector.reports.size(), 1u);
    QStringList named;
    for (const LeftOut &item : collector.reports[0].leftOut) {
        EXPECT_EQ(item.reason, LeftOutReason::WebAddress);
        named << item.path;
    }
    // Only the three web addresses are left out with a reason. The drive-letter line adds nothing
    // and is not among the left-out items.
    EXPECT_EQ(named, (QStringList{"http://radio.example/a.mp3", "HTTPS://Radio.Example/B", "ftp://host/c.mp3"}));
}

TEST_F(AddPathsTest, FilesDeeperThanTheSystemOpensAreNamed)
{
    // Folders of 200-byte names down to just below PATH_MAX, made one inside the other by
    // descriptor (no path that long can be made by name), then a song whose path passes it.
    const QByteArray level(200, 'd');
    QByteArray path = QFile::encodeName(root) + "deep";
    ASSERT_TRUE(QDir().mkpath(root + "deep"));
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each level adds 201 bytes, and the loop stops while the folder's own path still fits. For
    // example, with PATH_MAX 4096 and a 30-byte start, 20 levels are made, ending at 4050 bytes.
    while (path.size() + 1 + level.size() < PATH_MAX - 10) {
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0700), 0);
        const int inner = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
        path += "/" + level;
    }
    const QByteArray name = QByteArray(246, 's') + ".mp3"; // 250 bytes: past PATH_MAX
    const QByteArray bytes = fixture::mpegFile(5000);
    // The file is created relative to the deepest descriptor, since its full path cannot be opened
    // by name.
    const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(fd);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(file);
    song("deep/shallow.mp3");

    AddContext c = context();
    // Only the shallow song is added. The deep one appears as a single left-out item with reason
    // PathTooLong and its full path, compared as encoded bytes.
    EXPECT_EQ(AddPaths(c, {root + "deep"}), 1);
    EXPECT_EQ(relativeAdded(), QStringList{"deep/shallow.mp3"});
    ASSERT_EQ(collector.reports.size(), 1u);
    const QList<LeftOut> &leftOut = collector.reports[0].leftOut;
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_EQ(leftOut[0].reason, LeftOutReason::PathTooLong);
    EXPECT_EQ(QFile::encodeName(leftOut[0].path), path + "/" + name);
    // The temporary folder's clean-up cannot reach so deep by path.
    EXPECT_EQ(testsupport::runProgram("rm", {"-rf", root + "deep"}), 0);
}

TEST_F(AddPathsTest, APathIsTakenWholeWhateverItHolds)
{
    // Split at the line feed, the first would add the whole Album folder, the second the folder
    // above sub/.
    song("Album/one.mp3");
    song("Album\nx.mp3");
    song("sub/..\nfoo.mp3"); // hidden: refused on its own
    song("foo.mp3");
    AddContext c = context();
    // Each path is taken as one name, line feed included, so "Album\nx.mp3" is added as a single
    // file. The second path yields neither foo.mp3 nor the folder above sub.
    EXPECT_EQ(AddPaths(c, {root + "Album\nx.mp3", root + "sub/..\nfoo.mp3"}), 1);
    EXPECT_EQ(relativeAdded(), QStringList{"Album\nx.mp3"});
    ASSERT_EQ(collector.reports.size(), 2u);
    EXPECT_EQ(collector.reports[1].outcome, EntryOutcome::HiddenOrSystem);
}

TEST_F(AddPathsTest, ReportsForEveryNamedPath)
{
    song("ok.mp3");
    text("bad.mp3", fixture::noise(6000));
    song("album/x.mp3");
    text("album/junk.mp3", fixture::noise(6000)); // refused inside a folder: no report of its own
    QDir().mkpath(root + "empty");
    text("list.m3u", "album/x.mp3\nok.mp3\n");
    text("dead.m3u", "gone.mp3\n");
    text("notes.txt", "hello");

    AddContext c = context();
    const QStringList named = {"ok.mp3", "bad.mp3", "album", "empty", "list.m3u", "dead.m3u", "notes.txt", "gone.mp3"};
    QStringList paths;
    for (const QString &n : named)
        paths << root + n;
    // ok.mp3 and album/x.mp3 are the only new entries, and the eight named paths give eight
    // reports in the order named.
    EXPECT_EQ(AddPaths(c, paths), 2);

    struct Expected
    {
        PathReport::Kind kind;
        EntryOutcome outcome;
        int added;
        int listed;
    };
    using K = PathReport::Kind;
    using O = EntryOutcome;
    // There is one row per named path, in order. album counts its one good song as added, the
    // empty folder adds nothing, gone.mp3 was never written and so is Missing, and dead.m3u, whose
    // only entry does not exist, adds and lists nothing.
    const Expected expected[] = {
        {K::File, O::Added, 1, 0},
        {K::File, O::NotMpeg, 0, 0},
        {K::Folder, O::Missing, 1, 0},
        {K::Folder, O::Missing, 0, 0},
        {K::Playlist, O::WrongExtension, 0, 2}, // both files were already listed
        {K::Playlist, O::WrongExtension, 0, 0},
        {K::File, O::WrongExtension, 0, 0},
        {K::File, O::Missing, 0, 0},
    };
    ASSERT_EQ(collector.reports.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PathReport &r = collector.reports[i];
        EXPECT_EQ(r.path, root + named[int(i)]);
        EXPECT_EQ(r.kind, expected[i].kind) << i;
        // Folder reports are compared by their counts only, and their outcome is not checked.
        if (r.kind == K::File || r.kind == K::Playlist) {
            EXPECT_EQ(r.outcome, expected[i].outcome) << i;
        }
        EXPECT_EQ(r.added, expected[i].added) << i;
        EXPECT_EQ(r.listed, expected[i].listed) << i;
    }
}

TEST_F(AddPathsTest, AbortStopsWithinOneFile)
{
    for (int i = 0; i < 40; ++i)
        song(QStringLiteral("big/sub%1/%2.mp3").arg(i % 3).arg(i, 2, 10, QLatin1Char('0')));
    std::atomic<bool> abort{false};
    // The same flag serves both sides: Collector sets it on the first added entry and AddPaths
    // reads it through abortRequest.
    collector.abortAfterFirst = &abort;
    AddContext c = context();
    c.abortRequest = &abort;
    // Songs lie in sub0 to sub2 under big. The first one added raises the flag, so the call adds
    // only that song, and big/sub1, named second, adds nothing.
    EXPECT_EQ(AddPaths(c, {root + "big", root + "big/sub1"}), 1);
    EXPECT_EQ(list.count(), 1);
}

} // namespace
