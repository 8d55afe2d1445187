#include "joblist/addfiles.h"
#include "joblist/joblist.h"

#include "mpegfixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

// Collects what the adding functions report, and can pull the abort request.
struct Collector : AddListener
{
    QStringList added;
    std::vector<PathReport> reports;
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

    AddContext context(bool recurse = true)
    {
        AddContext c(list);
        c.options.recurseFolders = recurse;
        c.options.repairInvalid = false;
        c.listener = &collector;
        return c;
    }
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
    EXPECT_EQ(AddPaths(flat, root + "album"), 3);
    EXPECT_EQ(relativeAdded(), (QStringList{"album/A.mp3", "album/b.mp3", "album/c.MP3"}));

    collector.added.clear();
    AddContext deep = context(true);
    EXPECT_EQ(AddPaths(deep, root + "album/"), 2);
    EXPECT_EQ(relativeAdded(), (QStringList{"album/disc 2/d.mp3", "album/disc 2/deeper/e.mp3"}));
}

TEST_F(AddPathsTest, LinkedFoldersAreNotEntered)
{
    song("top/a.mp3");
    ASSERT_TRUE(QFile::link(root + "top", root + "top/loop"));
    AddContext c = context();
    EXPECT_EQ(AddPaths(c, root + "top"), 1);
    EXPECT_EQ(relativeAdded(), QStringList{"top/a.mp3"});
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
    text("lists/mix.m3u", "#EXTM3U\n../c.mp3\nhttp://radio.example/e.mp3\n..\\folder\\\ninner.m3u\n../b.mp3\n");
    text("lists/inner.m3u", "../inner.mp3\n"); // never read: playlists do not nest

    AddContext c = context();
    EXPECT_EQ(AddPaths(c, root + "a.mp3\n" + root + "lists/mix.m3u\n" + root + "d.mp3\n"), 6);
    EXPECT_EQ(relativeAdded(),
              (QStringList{"a.mp3", "c.mp3", "folder/f1.mp3", "folder/sub/f2.mp3", "b.mp3", "d.mp3"}));
    std::vector<std::int32_t> ids;
    for (const FileEntry &e : list.entries())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AddPathsTest, PlaylistFolderFollowsTheRecurseSetting)
{
    song("folder/f1.mp3");
    song("folder/sub/f2.mp3");
    text("list.pls", "[playlist]\nFile1=folder/\n");
    AddContext c = context(false);
    EXPECT_EQ(AddPaths(c, root + "list.pls"), 1);
    EXPECT_EQ(relativeAdded(), QStringList{"folder/f1.mp3"});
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
    QString paths;
    for (const QString &n : named)
        paths += root + n + "\n";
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
    collector.abortAfterFirst = &abort;
    AddContext c = context();
    c.abortRequest = &abort;
    EXPECT_EQ(AddPaths(c, root + "big\n" + root + "big/sub1\n"), 1);
    EXPECT_EQ(list.count(), 1);
}

} // namespace
