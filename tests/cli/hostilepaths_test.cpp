// Paths that try to widen a batch, through sonivex-cli batch and the real encoder: a line feed in
// a named path, playlist entries that name folders, climb out with "..", or name one file under
// several texts, and links to folders inside an added folder.
#include "batchcommandfixture.h"

namespace {

class HostilePaths : public BatchCommand
{
protected:
    // Every file below `folder` (the test folder when empty), by its path relative to it.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size() + 1);
        found.sort();
        return found;
    }
};

TEST_F(HostilePaths, ANamedPathIsNeverSplitAtALineFeed)
{
    // Split at the line feed, the first path would be the whole Album folder, the second the
    // parent folder of sub/.
    song(0, "music/Album/one.mp3");
    song(1, "music/Album/two.mp3");
    song(2, "music/Album\nx.mp3");
    song(0, "music/sub/..\nfoo.mp3"); // a hidden name: refused on its own
    song(1, "music/foo.mp3");

    const CliRun run = batch({"--output=" + path("out"), "--yes", "--", path("music/Album\nx.mp3"),
                              path("music/sub/..\nfoo.mp3")});
    EXPECT_TRUE(run.err.contains("Files processed: 1")) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(filesBelow(path("out")), QStringList{"Album\nx.mp3"});
    EXPECT_EQ(sourceState(path("music/Album/one.mp3"), 0), SourceState::Intact);
    EXPECT_EQ(sourceState(path("music/foo.mp3"), 1), SourceState::Intact);
}

TEST_F(HostilePaths, PlaylistsNameFilesOnlyAndOutputsStayInTheOutputFolder)
{
    song(0, "music/lists/a.mp3");
    song(1, "music/esc/b.mp3");
    song(2, "music/c.mp3");
    ASSERT_TRUE(QFile::link(path("music/lists"), path("music/linked")));
    ASSERT_EQ(::link(QFile::encodeName(path("music/lists/a.mp3")).constData(),
                     QFile::encodeName(path("music/hard.mp3")).constData()),
              0);
    ASSERT_TRUE(testsupport::writeFile(path("music/lists/list.m3u"),
                                       "../\n"              // the music folder
                                       "../../\n"           // the test's whole folder
                                       "a.mp3\n"
                                       "x/../../esc/b.mp3\n" // climbs out of lists/ into esc/
                                       "./a.mp3\nsub/../a.mp3\n../lists/a.mp3\n../linked/a.mp3\n../hard.mp3\n"));

    const QStringList before = filesBelow(root.path());
    const CliRun run = batch({"--output=" + path("out/deep"), "--yes", "--", path("music/lists/list.m3u")});
    EXPECT_TRUE(run.err.contains("Files processed: 2")) << run.out.toStdString() << run.err.toStdString();
    // The common folder of lists/a.mp3 and esc/b.mp3 is music/: both land below the output folder,
    // and nothing new appears anywhere else.
    QStringList added;
    for (const QString &file : filesBelow(root.path())) {
        if (!before.contains(file) && !file.startsWith("home/") && !file.startsWith("runtime/"))
            added << file;
    }
    EXPECT_EQ(added, (QStringList{"out/deep/esc/b.mp3", "out/deep/lists/a.mp3"}));
    EXPECT_TRUE(run.err.contains("left out, a playlist entry that names a folder: " + path("music") + "\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("left out, a playlist entry that names a folder: " + root.path() + "\n"))
        << run.err.toStdString();
    EXPECT_EQ(sourceState(path("music/c.mp3"), 2), SourceState::Intact);
}

TEST_F(HostilePaths, LinksToFoldersInsideAFolderAreLeftOutWithAWord)
{
    song(0, "music/real/a.mp3");
    song(1, "elsewhere/b.mp3");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("music/real/other")));

    const CliRun run = batch({"--output=" + path("out"), "--yes", "--", path("music")});
    EXPECT_TRUE(run.err.contains("Files processed: 1")) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(filesBelow(path("out")), QStringList{"a.mp3"});
    EXPECT_TRUE(run.err.contains("left out, a link to a folder, not followed: " + path("music/real/other") + "\n"))
        << run.err.toStdString();
}

} // namespace
