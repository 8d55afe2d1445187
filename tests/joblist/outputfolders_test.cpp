// Folders that a batch made for its new files are left out when their parent folder is added
// again, so that new files are never taken for sources a second time.
#include "batch/outputfiles.h"
#include "joblist/addfiles.h"
#include "joblist/addingjob.h"
#include "joblist/joblist.h"
#include "mpegfixture.h"
#include "platform/outputmark.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class OutputFolders : public testing::Test
{
protected:
    QTemporaryDir root;
    QString music = root.filePath(QStringLiteral("music/"));

    void SetUp() override
    {
        const QByteArray song = fixture::mpegFile(5200);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("song%1.mp3").arg(i), song));
        // What a batch "beside the source files" leaves: output/ with the new files, made and
        // marked by the batch; a folder the user made that is also named output/ stays a source.
        ASSERT_TRUE(CreateFolderChain(music + QStringLiteral("output/deeper/"), true));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("output/song%1.mp3").arg(i), song));
        ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("output/deeper/extra.mp3"), song));
        ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("output/notes.txt"), song));
        ASSERT_TRUE(QDir().mkpath(music + QStringLiteral("live/output")));
        ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("live/output/take.mp3"), song));
    }

    int add(AddContext &context, const QString &path)
    {
        context.options.repairInvalid = false;
        return AddPaths(context, QStringList{path});
    }
};

TEST_F(OutputFolders, BatchMarksOnlyTheFoldersItMade)
{
    EXPECT_TRUE(platform::isMarkedOutputFolder(music + QStringLiteral("output/")));
    EXPECT_TRUE(platform::isMarkedOutputFolder(music + QStringLiteral("output/deeper/")));
    EXPECT_FALSE(platform::isMarkedOutputFolder(music)) << "it existed before";
    EXPECT_FALSE(platform::isMarkedOutputFolder(music + QStringLiteral("live/output/")));
    EXPECT_TRUE(CreateFolderChain(music + QStringLiteral("plain/"))) << "other folders go unmarked";
    EXPECT_FALSE(platform::isMarkedOutputFolder(music + QStringLiteral("plain/")));
}

TEST_F(OutputFolders, AddingAFolderLeavesTheNewFilesOutAndCountsThem)
{
    JobList list;
    AddContext context(list);
    EXPECT_EQ(add(context, music), 4); // three songs and the take in the user's own output/
    EXPECT_EQ(context.leftOutOutputs, 4); // output/ and output/deeper/, not the text file
    for (const FileEntry &entry : list.entries())
        EXPECT_FALSE(entry.path.startsWith(music + QStringLiteral("output/"))) << entry.path.toStdString();
    // The folder is named once, with all its files, for the front ends to tell the user.
    ASSERT_EQ(context.leftOut.size(), 1);
    EXPECT_EQ(context.leftOut[0].path, music + QStringLiteral("output"));
    EXPECT_EQ(context.leftOut[0].reason, LeftOutReason::OutputFolder);
    EXPECT_EQ(context.leftOut[0].files, 4);
    EXPECT_EQ(LeftOutText(context.leftOut[0]), QStringLiteral("a folder this program made for its new files, 4 files"));

    // Named on its own, the folder is the user's choice and is added.
    JobList direct;
    AddContext named(direct);
    EXPECT_EQ(add(named, music + QStringLiteral("output")), 4);
    EXPECT_EQ(named.leftOutOutputs, 0);
    EXPECT_TRUE(named.leftOut.isEmpty());
}

TEST_F(OutputFolders, AFolderMarkedByItsHiddenFileOrAttributeIsNamedEvenWhenEmpty)
{
    // A mark copied along with a folder (or planted) leaves the folder out just the same: the
    // user must hear of it, files or not.
    ASSERT_TRUE(QDir().mkpath(music + QStringLiteral("copied/empty")));
    ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("copied/") + platform::OutputMarkFileName, ""));
    ASSERT_TRUE(testsupport::writeFile(music + QStringLiteral("copied/song.mp3"), fixture::mpegFile(5200)));
    ASSERT_TRUE(QDir().mkpath(music + QStringLiteral("bare")));
    ASSERT_TRUE(platform::markOutputFolder(music + QStringLiteral("bare")));
    JobList list;
    AddContext context(list);
    add(context, music);
    QStringList named;
    for (const LeftOut &item : std::as_const(context.leftOut))
        named << QStringLiteral("%1 %2").arg(item.path.mid(music.size())).arg(item.files);
    EXPECT_EQ(named, (QStringList{"bare 0", "copied 1", "output 4"}));
    EXPECT_EQ(context.leftOutOutputs, 5);
}

TEST_F(OutputFolders, AddingJobReportsTheCountBeforeItEnds)
{
    JobList list;
    AddingJob job(list);
    QList<int> events; // counts, then -1 for the end
    QStringList folders;
    QObject::connect(
        &job, &AddingJob::outputFilesLeftOut, &job,
        [&](int count, const QStringList &named) {
            events << count;
            folders << named;
        },
        Qt::DirectConnection);
    QObject::connect(&job, &AddingJob::finished, &job, [&] { events << -1; }, Qt::DirectConnection);
    AddOptions options;
    options.repairInvalid = false;
    job.addPaths({music}, options);
    job.waitUntilIdle();
    EXPECT_EQ(events, (QList<int>{4, -1}));
    EXPECT_EQ(folders, QStringList{music + QStringLiteral("output")});
    EXPECT_EQ(list.count(), 4);
}

} // namespace
