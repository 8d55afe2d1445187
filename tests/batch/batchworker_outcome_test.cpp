// How the worker judges one file: the encoder's exit code, the plausibility of its output, and
// the early outcomes that need no encoder at all.
#include "batchfixture.h"

#include "platform/fileinfo.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerOutcome : public BatchFixture {};

TEST_F(WorkerOutcome, ExitCodeAndPlausibilityDecideTheStatus)
{
    struct Case
    {
        const char *name;
        const char *control;
        FileStatus status;
    } cases[] = {
        {"success", "size=300000\n", FileStatus::Done},
        {"exit code 1 is failure", "size=300000\nexit=1\n", FileStatus::EncodingFailed},
        // Any other exit code counts as success, subject to the plausibility check.
        {"short run, 5000 audio bytes", "exit=3\nsize=5000\nlines=3\ndelay_ms=150\n", FileStatus::Done},
        {"short run, 3000 audio bytes", "exit=3\nsize=3000\nlines=3\ndelay_ms=150\n",
         FileStatus::EncodingFailed},
        // A short run with a large output is checked too: mostly tag, too little audio.
        {"short run, big but mostly tag", "size=2000\nid3v2=298000\n", FileStatus::EncodingFailed},
        // A long run with a large output is not looked into.
        {"long run, big output", "size=1000\nid3v2=299000\nlines=4\ndelay_ms=250\n", FileStatus::Done},
        {"no output at all", "size=-1\n", FileStatus::EncodingFailed},
        {"output holds only a tag", "size=0\nid3v2=5000\n", FileStatus::EncodingFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(' ', '_').replace(',', '_');
        encoderControl(QStringLiteral("[%1]\n%2").arg(name, QString::fromLatin1(c.control)));
        results.clear();
        job.queue.clear();
        const int id = addSource(QStringLiteral("music/%1.mp3").arg(name));
        runWorker();
        ASSERT_EQ(results.size(), 1);
        const FileResult result = results.at(0);
        EXPECT_EQ(result.id, id);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.outputPath, path("out/" + name + ".mp3"));
        EXPECT_TRUE(result.errorText.isEmpty());
        if (c.status == FileStatus::Done) {
            EXPECT_GT(result.outputSize, 0);
            EXPECT_EQ(result.outputSize, QFileInfo(result.outputPath).size());
        } else {
            EXPECT_EQ(result.outputSize, -1);
        }
        // No encoder output is left behind either way.
        EXPECT_EQ(QDir(path("out")).entryList({"*.out"}, QDir::Files), QStringList());
    }
}

TEST_F(WorkerOutcome, EarlyOutcomesNeedNoEncoder)
{
    // A file deleted after it was listed.
    const int missing = addSource("music/gone.mp3");
    QFile::remove(path("music/gone.mp3"));
    // An output folder that is its source folder.
    const int same = addSource("out/here.mp3");
    runWorker();

    EXPECT_EQ(resultFor(missing).status, FileStatus::SourceMissing);
    EXPECT_EQ(resultFor(missing).outputSize, -1);
    EXPECT_EQ(resultFor(same).status, FileStatus::SameAsSource);
    EXPECT_EQ(resultFor(same).outputSize, 8192);
    EXPECT_EQ(readFile(path("out/here.mp3")), QByteArray(8192, 'x'));
    EXPECT_TRUE(encoderStarts().isEmpty());
}

TEST_F(WorkerOutcome, SameFileByIdentityIsNotOverwritten)
{
    // The output folder is another name for the source folder.
    const int id = addSource("music/song.mp3");
    ASSERT_TRUE(QFile::link(path("music"), path("linked")));
    job.settings.outputFolder = path("linked") + '/';
    ui.answerOverwrite({OverwriteAnswer::ReplaceAll});
    runWorker();

    EXPECT_EQ(resultFor(id).status, FileStatus::SameAsSource);
    EXPECT_EQ(readFile(path("music/song.mp3")), QByteArray(8192, 'x'));
    EXPECT_TRUE(encoderStarts().isEmpty());
    EXPECT_TRUE(ui.overwriteAsked().isEmpty());
}

TEST_F(WorkerOutcome, SystemFailuresCarryTheirErrorCode)
{
    struct Case
    {
        const char *name;
        std::function<void(BatchJob &)> arrange;
        FileStatus status;
        const char *errorText;
    } cases[] = {
        {"output folder below a file",
         [](BatchJob &j) {
             const QString file = j.settings.outputFolder + QStringLiteral("blocked");
             writeFile(file, "a file, not a folder");
             j.settings.outputFolder = file + QStringLiteral("/deeper/");
         },
         FileStatus::OutputFolderFailed, ""},
        {"encoder missing", [](BatchJob &j) { j.encoderPath += QStringLiteral(".missing"); },
         FileStatus::EncoderNotStarted, "No such file or directory"},
    };
    const BatchJob initial = job;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        job = initial;
        results.clear();
        job.queue.clear();
        c.arrange(job);
        const int id = addSource(QStringLiteral("music/%1.mp3").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        runWorker();
        EXPECT_EQ(resultFor(id).status, c.status);
        EXPECT_EQ(resultFor(id).errorText, QString::fromLatin1(c.errorText));
    }
}

TEST_F(WorkerOutcome, RepairCopyThatCannotBeMadeIsReported)
{
    writeFile(path("notafolder"), "file");
    job.tempFolder = path("notafolder/temp/");
    const int id = addSource("music/broken.mp3", QByteArray(8192, 'x'), true);
    runWorker();

    EXPECT_EQ(resultFor(id).status, FileStatus::RepairCopyFailed);
    // The system's text for the failure, never a number.
    EXPECT_FALSE(resultFor(id).errorText.isEmpty());
    EXPECT_FALSE(resultFor(id).errorText.startsWith("0x")) << resultFor(id).errorText.toStdString();
    EXPECT_TRUE(encoderStarts().isEmpty());
    EXPECT_TRUE(repairCalls().isEmpty());
}

TEST_F(WorkerOutcome, TargetThatCannotBeReplacedKeepsBothFiles)
{
    // A folder where the output should go: the rename cannot replace it.
    QDir().mkpath(path("out/song.mp3"));
    writeFile(path("out/song.mp3/keep.txt"), "kept");
    const int id = addSource("music/song.mp3");
    ui.answerOverwrite({OverwriteAnswer::Replace});
    runWorker();

    const FileResult result = resultFor(id);
    EXPECT_EQ(result.status, FileStatus::PlacementFailed);
    EXPECT_EQ(result.errorText, QStringLiteral("Is a directory"));
    EXPECT_EQ(readFile(path("out/song.mp3/keep.txt")), QByteArray("kept"));
    EXPECT_EQ(readFile(path("music/song.mp3")), QByteArray(8192, 'x'));
    // The finished encoder output stays beside the target.
    EXPECT_EQ(QFileInfo(path("out/song.mp3.out")).size(), 300000);
}

} // namespace
