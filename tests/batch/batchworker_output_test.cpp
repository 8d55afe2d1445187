// Where outputs go, what happens to existing targets, and what the outputs carry over.
#include "batchfixture.h"

#include "helpers/fakeaudio.h"
#include "encoder/encoder.h"
#include "platform/fileinfo.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class WorkerOutput : public BatchFixture
{
protected:
    // Lists the files ending in .out, hidden ones included, in one folder below the fixture's
    // root. The encoder writes to the target plus ".out" (see the argument test), so an empty list
    // means no unplaced encoder output is left in that folder.
    QStringList leftovers(const QString &folder) const
    {
        QStringList found;
        QDir dir(path(folder));
        for (const QString &name : dir.entryList({"*.out"}, QDir::Files | QDir::Hidden))
            found << name;
        return found;
    }
};

// Each case starts from empty trees and an empty entry list, so the common base folder comes only
// from this case's entries. With the base music/a, two.mp3 in music/a/b goes to out/b/two.mp3. An
// entry in music/other moves the base up to music/, which gives out/a/one.mp3 and out/a/b/two.mp3.
TEST_F(WorkerOutput, OutputModesAndFolderStructure)
{
    struct Case
    {
        const char *name;
        int outputMode;
        int keepStructure;
        bool otherEntry; // an unqueued entry higher up shortens the common base folder
        const char *one;
        const char *two;
    } cases[] = {
        {"into the output folder, flat", 0, 0, false, "out/one.mp3", "out/two.mp3"},
        {"into the output folder, structure kept", 0, 1, false, "out/one.mp3", "out/b/two.mp3"},
        {"structure below the base of all entries", 0, 1, true, "out/a/one.mp3", "out/a/b/two.mp3"},
        {"beside each source", 1, 1, false, "music/a/output/one.mp3", "music/a/b/output/two.mp3"},
        {"over the sources", 2, 1, false, "music/a/one.mp3", "music/a/b/two.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("out")).removeRecursively();
        QDir(path("music")).removeRecursively();
        results.clear();
        job.queue.clear();
        job.settings.outputMode = c.outputMode;
        job.settings.keepFolderStructure = c.keepStructure;
        // The base folder comes from every listed entry; keep earlier cases' entries out of it.
        while (jobs.count() > 0)
            jobs.remove(jobs.entries().front().id);
        // Larger than the encoder's output, so that it may replace them.
        const int one = addSource("music/a/one.mp3", QByteArray(400000, 'x'));
        const int two = addSource("music/a/b/two.mp3", QByteArray(400000, 'x'));
        if (c.otherEntry)
            addSource("music/other/three.mp3", QByteArray(8192, 'x'), false, false);
        runWorker();

        EXPECT_EQ(resultFor(one).status, FileStatus::Done);
        EXPECT_EQ(resultFor(two).status, FileStatus::Done);
        EXPECT_EQ(resultFor(one).outputPath, path(c.one));
        EXPECT_EQ(resultFor(two).outputPath, path(c.two));
        // Both outputs must equal the fake encoder's 300000-byte stream byte for byte, whichever
        // mode put them in place.
        EXPECT_EQ(readFile(path(c.one)), QByteArray::fromStdString(FakeEncoderAudio(300000)));
        EXPECT_EQ(readFile(path(c.two)), QByteArray::fromStdString(FakeEncoderAudio(300000)));
        EXPECT_EQ(resultFor(one).outputSize, 300000);
        EXPECT_EQ(leftovers("music/a"), QStringList());
        EXPECT_EQ(leftovers("out"), QStringList());
    }
}

// The expected order is: the input switch picked from the extension in any letter case, then the
// fixture's "--abr 130" settings, then the source, then the target with ".out" added. "-dash.mp3"
// is passed with its folder in front, so the argument does not begin with a dash.
TEST_F(WorkerOutput, EncoderGetsTheInputSwitchOfTheExtensionThenSettingsThenPaths)
{
    struct Case
    {
        const char *file;
        const char *inputSwitch;
    } cases[] = {
        {"upper.MP3", "--mp3input"},
        {"layer2.mp2", "--mp2input"},
        {"layer1.Mp1", "--mp1input"},
        {"-dash.mp3", "--mp3input"},
    };
    for (const Case &c : cases)
        addSource(QStringLiteral("music/") + c.file);
    runWorker();

    const QList<EncoderStart> starts = encoderStarts();
    ASSERT_EQ(starts.size(), 4);
    // Indexing starts by i assumes the encoder was started once per file, in the order the files
    // were added.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].file);
        const QString target = path("out/") + cases[i].file;
        EXPECT_EQ(starts[i].arguments,
                  (QStringList{cases[i].inputSwitch, "--abr", "130", path("music/") + cases[i].file,
                               target + ".out"}));
    }
}

// An encoder with a command line of its own: the batch asks it, not the LAME form, for each
// file's arguments and for one progress reader per run.
class OwnLineEncoder final : public Encoder
{
public:
    // Ignores the settings it is given, so "--own" appears in the job's arguments only through the
    // test below.
    QStringList settingsArguments(const EncoderSettings &) const override { return {QStringLiteral("--own")}; }
    // Puts the settings arguments first, then the bare file name with --name=, then the source and
    // output paths the batch passes in.
    QStringList fileArguments(const QStringList &settingsArguments, const QString &fileName, const QString &source,
                              const QString &output) const override
    {
        return settingsArguments + QStringList{QStringLiteral("--name=") + fileName, source, output};
    }
    // Counts each call and hands back the default encoder's reader, so the progress reading itself
    // behaves as usual.
    std::unique_ptr<ProgressReader> progressReader() const override
    {
        ++readers;
        return DefaultEncoder()->progressReader();
    }
    // Mutable so that the const progressReader can count its calls; the test reads it after the
    // run.
    mutable std::atomic<int> readers = 0;
};

TEST_F(WorkerOutput, TheJobsEncoderMakesEveryCommandLine)
{
    const auto encoder = std::make_shared<OwnLineEncoder>();
    job.encoder = encoder;
    // The job's arguments come from the same encoder, so each command line must start with "--own"
    // and hold no LAME switch, not even for .mp2 or .wav.
    job.encoderArguments = encoder->settingsArguments(job.settings);
    addSource("music/one.mp2");
    addSource("music/-two.wav");
    runWorker();

    const QList<EncoderStart> starts = encoderStarts();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0].arguments, (QStringList{"--own", "--name=one.mp2", path("music/one.mp2"),
                                                path("out/one.mp2") + ".out"}));
    EXPECT_EQ(starts[1].arguments, (QStringList{"--own", "--name=-two.wav", path("music/-two.wav"),
                                                path("out/-two.wav") + ".out"}));
    // Two files give two encoder runs, and each run needs exactly one progress reader.
    EXPECT_EQ(encoder->readers.load(), 2);
}

// Three existing targets per case, each case in a folder of its own, so earlier cases' files
// cannot answer for this one. A Closed answer keeps the file, like Keep. ReplaceAll or KeepAll
// ends the questions: "keep, then replace all" asks twice and replaces files 1 and 2.
TEST_F(WorkerOutput, ExistingTargetsFollowTheAnswers)
{
    struct Case
    {
        const char *name;
        QList<OverwriteAnswer> answers;
        int questions;
        bool replaced[3];
    } cases[] = {
        {"one by one", {OverwriteAnswer::Replace, OverwriteAnswer::Keep, OverwriteAnswer::Closed}, 3,
         {true, false, false}},
        {"replace all", {OverwriteAnswer::ReplaceAll}, 1, {true, true, true}},
        {"keep all", {OverwriteAnswer::KeepAll}, 1, {false, false, false}},
        {"keep, then replace all", {OverwriteAnswer::Keep, OverwriteAnswer::ReplaceAll}, 2,
         {false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromLatin1(c.name).replace(' ', '_').replace(',', '_');
        job.settings.outputFolder = path(folder) + '/';
        results.clear();
        job.queue.clear();
        // A fresh ScriptedUi per case starts with no recorded questions. The worker is built by
        // hand, rather than through runWorker, so that it gets these answers.
        ScriptedUi answers;
        answers.answerOverwrite(c.answers);
        int ids[3];
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("%1-%2.mp3").arg(folder).arg(i);
            ids[i] = addSource("music/" + name);
            writeFile(path(folder + "/" + name), "existing");
        }
        BatchScheduler worker(job, state, results, answers, texts);
        state.running = 1;
        worker.run();

        EXPECT_EQ(answers.overwriteAsked().size(), c.questions);
        if (!answers.overwriteAsked().isEmpty()) {
            // The first question names file 0's target, so questions follow the queue order.
            EXPECT_EQ(answers.overwriteAsked().first(), path(folder + "/" + folder + "-0.mp3"));
        }
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QString target = path(QStringLiteral("%1/%1-%2.mp3").arg(folder).arg(i));
            if (c.replaced[i]) {
                EXPECT_EQ(resultFor(ids[i]).status, FileStatus::Done);
                EXPECT_EQ(QFileInfo(target).size(), 300000);
            } else {
                // A kept file is passed over: no encoder run, no result.
                EXPECT_EQ(resultFor(ids[i]).id, 0);
                EXPECT_EQ(readFile(target), QByteArray("existing"));
            }
        }
        EXPECT_EQ(leftovers(folder), QStringList());
    }
}

// In replace mode the target is the source path itself. The placementFault hook makes placing fail
// with ENOSPC only for "-full" targets, and the single yes/no answer decides whether the batch
// ends there.
TEST_F(WorkerOutput, FullDiskAsksWhetherToStop)
{
    struct Case
    {
        const char *name;
        bool stop;
    } cases[] = {{"go on", false}, {"stop", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        job.queue.clear();
        state.stopRequested = 0;
        ScriptedUi answers;
        answers.answerYesNo({c.stop});
        const QString base = QString::fromLatin1(c.name).replace(' ', '_');
        // Larger than the encoder's output, so that it may replace them.
        const QByteArray source(400000, 'x');
        const int full = addSource("music/" + base + "-full.mp3", source);
        const int next = addSource("music/" + base + "-next.mp3", source);
        job.settings.outputMode = 2;
        BatchScheduler worker(job, state, results, answers, texts);
        // Returns an errno value for a target; 0 lets placement go ahead.
        worker.placementFault = [](const QString &target) { return target.endsWith("-full.mp3") ? ENOSPC : 0; };
        state.running = 1;
        worker.run();

        ASSERT_EQ(answers.yesNoAsked().size(), 1);
        const QString question = answers.yesNoAsked().first();
        // The scripted UI writes texts as T plus their id, joined as title|heading: then the
        // quoted target path (which begins with "/"), then a line break and the question.
        EXPECT_TRUE(
            question.startsWith(QStringLiteral("T%1|T%2: \"/").arg(TextId::QuestionTitle).arg(TextId::DiskFullHeading)))
            << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral("\"\nT%1").arg(TextId::StopBatchQuestion)))
            << question.toStdString();
        // The source is untouched and the finished output is still there.
        EXPECT_EQ(readFile(path("music/" + base + "-full.mp3")), source);
        // The finished encoder output is kept beside the source, so the encoding work is not lost.
        EXPECT_EQ(QFileInfo(path("music/" + base + "-full.mp3.out")).size(), 300000);
        if (c.stop) {
            // Stopping records no result at all, not even PlacementFailed for the file that hit
            // the full disk, and the next source is never replaced.
            EXPECT_EQ(results.size(), 0);
            EXPECT_EQ(readFile(path("music/" + base + "-next.mp3")), source);
        } else {
            EXPECT_EQ(resultFor(full).status, FileStatus::PlacementFailed);
            // The error text is the system's message for ENOSPC, not the number.
            EXPECT_EQ(resultFor(full).errorText, QStringLiteral("No space left on device"));
            EXPECT_EQ(resultFor(next).status, FileStatus::Done);
        }
    }
}

// With copyTags on, the source's ID3v1 tag is appended after the encoder's audio. With it off, or
// with no source tag, the output is the bare stream. A 1000-byte ID3v2 tag the encoder puts in
// front is removed.
TEST_F(WorkerOutput, TagsFollowTheCopyTagsSetting)
{
    const QByteArray tag = id3v1Tag("Source title");
    const QByteArray audio = QByteArray::fromStdString(FakeEncoderAudio(300000));
    struct Case
    {
        const char *name;
        int copyTags;
        bool sourceTag;
        const char *control;
        QByteArray expected;
    } cases[] = {
        {"copy", 1, true, "", audio + tag},
        {"copy without a source tag", 1, false, "", audio},
        {"strip the encoder's front tag", 0, false, "id3v2=1000\n", audio},
        {"no copy", 0, true, "", audio},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        job.queue.clear();
        job.settings.copyTags = c.copyTags;
        // The apostrophe in "encoder's" is replaced because the name becomes both a file name and
        // an encoder control section.
        const QString name = QString::fromLatin1(c.name).replace(' ', '_').replace('\'', '_');
        encoderControl(QStringLiteral("[%1]\n%2").arg(name, QString::fromLatin1(c.control)));
        const int id = addSource("music/" + name + ".mp3",
                                 QByteArray(8192, 'x') + (c.sourceTag ? tag : QByteArray()));
        runWorker();
        EXPECT_EQ(resultFor(id).status, FileStatus::Done);
        EXPECT_TRUE(readFile(path("out/" + name + ".mp3")) == c.expected);
    }
}

TEST_F(WorkerOutput, PermissionsAndDatesComeFromTheSource)
{
    // 2001-09-09 and 2002-01-01, in seconds since 1970
    const qint64 modified = 1000000000;
    const qint64 accessed = 1009843200;
    for (const char *name : {"dated.mp3", "undated.mp3"}) {
        ASSERT_TRUE(writeFile(path("music/") + name, QByteArray(8192, 'x')));
        ::chmod(QFile::encodeName(path("music/") + name).constData(), 0640);
        ASSERT_TRUE(platform::setFileTimes(path("music/") + name, accessed, modified));
    }
    job.settings.keepFileDates = 1;
    // The same fixture runs twice, once with keepFileDates on and once with it off, and only the
    // second file is queued for the second run.
    const int dated = listFile("music/dated.mp3");
    runWorker();
    job.settings.keepFileDates = 0;
    job.queue.clear();
    const int undated = listFile("music/undated.mp3");
    runWorker();

    EXPECT_EQ(resultFor(dated).status, FileStatus::Done);
    EXPECT_EQ(resultFor(undated).status, FileStatus::Done);
    const platform::FileFacts datedFacts = platform::queryFile(path("out/dated.mp3"));
    EXPECT_EQ(datedFacts.modified, modified);
    EXPECT_EQ(datedFacts.accessed, accessed);
    // Without keepFileDates the output keeps the time it was written, which is later than the
    // source's modified time.
    EXPECT_GT(platform::queryFile(path("out/undated.mp3")).modified, modified);
    // Both outputs get the source's 0640 mode bits, so permissions are copied whatever the dates
    // setting is.
    for (const char *name : {"out/dated.mp3", "out/undated.mp3"}) {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
    }
}

} // namespace
