// The targets of one batch against each other: no two files write one name, and no file's new
// file lands on another file of the batch.
#include "batch/batchtargets.h"
#include "joblist/joblist.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TextTable numberedTexts()
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1 %2").arg(i).arg(QStringLiteral("%1"));
    return texts;
}

class BatchTargets : public testing::Test
{
protected:
    QString path(const QString &relative) const { return dir.filePath(relative); }

    // A listed file at `relative` (made on disk, so it has a device and inode).
    int add(const QString &relative)
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        EXPECT_TRUE(testsupport::writeFile(full, "song"));
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
        FileEntry entry;
        entry.path = full;
        entry.fileName = QFileInfo(full).fileName();
        entry.folder = QFileInfo(full).absolutePath() + QLatin1Char('/');
        entry.size = 4;
        entry.device = st.st_dev;
        entry.inode = st.st_ino;
        return jobs.append(entry);
    }

    EncoderSettings intoFolder(const QString &relative, bool keepStructure) const
    {
        EncoderSettings settings;
        settings.outputMode = 0;
        settings.outputFolder = path(relative) + QLatin1Char('/');
        settings.keepFolderStructure = keepStructure ? 1 : 0;
        return settings;
    }

    QList<FileResult> take(BatchQueue &queue, const EncoderSettings &settings) const
    {
        return TakeCollidingFiles(jobs, queue, settings, BatchBaseFolder(jobs, settings, QString()), texts);
    }

    QTemporaryDir dir;
    JobList jobs;
    const TextTable texts = numberedTexts();
};

TEST_F(BatchTargets, TheSecondFileForOneNameIsLeftOutNamingIt)
{
    const int first = add("music/a/song.mp3");
    const int second = add("music/b/song.mp3");
    const int third = add("music/c/song.mp3");
    const int other = add("music/c/other.mp3");

    // With the structure kept, every file has a name of its own.
    BatchQueue queue{first, second, third, other};
    EXPECT_TRUE(take(queue, intoFolder("out", true)).isEmpty());
    EXPECT_EQ(queue, (BatchQueue{first, second, third, other}));

    // Without it, all three songs would be written to out/song.mp3.
    const QList<FileResult> left = take(queue, intoFolder("out", false));
    EXPECT_EQ(queue, (BatchQueue{first, other}));
    ASSERT_EQ(left.size(), 2);
    const QString reason = QStringLiteral("T%1 %2").arg(TextId::TargetOfAnotherFile).arg(path("out/song.mp3"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(left[i].id, i == 0 ? second : third);
        EXPECT_EQ(left[i].status, FileStatus::LeftOut);
        EXPECT_EQ(left[i].errorText, reason);
        EXPECT_TRUE(left[i].outputPath.isEmpty()) << "nothing may be taken for a new file";
    }
}

TEST_F(BatchTargets, ANewFileNeverLandsOnAnotherSourceOfTheBatch)
{
    struct Case
    {
        const char *name;
        const char *outputFolder;  // relative to the test folder; empty: "output/" beside
        bool keepStructure;
        const char *listed[3];     // sources, in queue order
        int leftOut;               // index into `listed`, -1 for none
        const char *overwritten;   // the source it would have overwritten
    } cases[] = {
        {"output folder holds a later source", "music/out", false, {"music/one.mp3", "music/out/one.mp3", nullptr},
         0, "music/out/one.mp3"},
        {"output folder holds an earlier source", "music/out", false, {"music/out/one.mp3", "music/one.mp3", nullptr},
         1, "music/out/one.mp3"},
        {"beside: a source in a folder named output", "", false, {"music/two.mp3", "music/output/two.mp3", nullptr},
         0, "music/output/two.mp3"},
        {"structure kept onto a source below", "music/a/a", true,
         {"music/a/three.mp3", "music/a/a/three.mp3", nullptr}, 0, "music/a/a/three.mp3"},
        {"output folder is the sources' own folder", "music", false, {"music/four.mp3", nullptr, nullptr}, -1, ""},
    };
    for (const Case &c : cases) {
        for (const FileEntry &listed : jobs.entries())
            jobs.remove(listed.id);
        QDir(path("music")).removeRecursively();
        BatchQueue queue;
        for (const char *listed : c.listed) {
            if (listed)
                queue << add(QString::fromUtf8(listed));
        }
        const BatchQueue all = queue;
        EncoderSettings settings = intoFolder(QString::fromUtf8(c.outputFolder), c.keepStructure);
        if (!*c.outputFolder)
            settings.outputMode = 1;
        const QList<FileResult> left = take(queue, settings);
        if (c.leftOut < 0) {
            EXPECT_TRUE(left.isEmpty()) << c.name;
            EXPECT_EQ(queue, all) << c.name;
            continue;
        }
        ASSERT_EQ(left.size(), 1) << c.name;
        EXPECT_EQ(left[0].id, all[c.leftOut]) << c.name;
        EXPECT_EQ(left[0].errorText,
                  QStringLiteral("T%1 %2").arg(TextId::TargetIsBatchSource).arg(path(QString::fromUtf8(c.overwritten))))
            << c.name;
        EXPECT_FALSE(queue.contains(left[0].id)) << c.name;
        EXPECT_EQ(queue.size(), all.size() - 1) << c.name;
    }
}

TEST_F(BatchTargets, ANameThatReachesASourceThroughALinkIsCaught)
{
    // The output folder reaches a source through a link: the names differ, the file is the same.
    const int source = add("music/one.mp3");
    ASSERT_EQ(::symlink(QFile::encodeName(path("music")).constData(), QFile::encodeName(path("linked")).constData()), 0);
    const int other = add("elsewhere/one.mp3");
    BatchQueue queue{other, source};
    QList<FileResult> left = take(queue, intoFolder("linked", false));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, other);
    EXPECT_EQ(left[0].errorText, QStringLiteral("T%1 %2").arg(TextId::TargetIsBatchSource).arg(path("linked/one.mp3")));

    // In replace mode every file writes its own name; an id the list no longer holds stays.
    const int first = add("replace/song.mp3");
    const int second = add("replace/again.mp3");
    EncoderSettings replace;
    replace.outputMode = 2;
    queue = {first, 12345, second};
    EXPECT_TRUE(take(queue, replace).isEmpty());
    EXPECT_EQ(queue, (BatchQueue{first, 12345, second}));
}

} // namespace
