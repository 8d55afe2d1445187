/*
 * Checks that MakeBatchJob turns encoder settings and the places a front end supplies into a
 * BatchJob. Paths, folders and the parallel count must pass through unchanged, while the encoder
 * arguments, nice value, repair step and journal folder are derived. Each table case starts from
 * default settings, applies its own change, builds its places and compares every field of the
 * returned job. Further tests check that both front ends reach one journal folder, that the repair
 * step runs the given validator on a file, and that a supplied encoder builds the arguments.
 */
#include "batch/batchsetup.h"
#include "encoder/encoderpriority.h"
#include "encoder/lameencoder.h"
#include "joblist/joblist.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Both helpers below build on this root, and the derived journal folder expected throughout is
// this root plus "outputs/".
const QString TempRoot = QStringLiteral("/run/user/1000/Sonivex_Temp/");

// What the window program gives: its temporary folder is the temp root itself, no journal
// folder of its own, no base, the Files-at-once option.
BatchPlaces windowPlaces()
{
    BatchPlaces places;
    places.encoderPath = QStringLiteral("/data/Encoder.exe");
    places.validatorPath = QStringLiteral("/data/Validator.exe");
    places.tempFolder = TempRoot;
    places.repairFolder = QStringLiteral("/home/u/.cache/sonivex/repair/");
    places.parallelFiles = 3;
    return places;
}

// What sonivex-cli gives: a run folder inside the temp root, the journals beside the window
// program's, --base and --jobs.
BatchPlaces commandPlaces()
{
    BatchPlaces places;
    places.encoderPath = QStringLiteral("/usr/bin/lame");
    places.validatorPath = QStringLiteral("/usr/bin/mp3val");
    places.tempFolder = TempRoot + QStringLiteral("run-4242-1/");
    places.repairFolder = QStringLiteral("/home/u/.cache/sonivex/repair/run-4242-1/");
    // Set explicitly here, yet equal to what the window places are expected to derive from a
    // temporary folder that is the root itself.
    places.outputJournalFolder = TempRoot + QStringLiteral("outputs/");
    places.structureBase = QStringLiteral("/music/");
    places.parallelFiles = 2;
    return places;
}

// One row of expectations: how to build the places, a change to the default settings, and the
// arguments, nice value, presence of a repair step and journal folder the job must then hold.
struct SetupCase
{
    const char *name;
    std::function<BatchPlaces()> places;
    std::function<void(EncoderSettings &)> change;
    QStringList arguments;
    int nice;
    bool repair;
    QString journalFolder;
};

TEST(MakeBatchJob, FrontEndsInputsGiveTheirBatch)
{
    // The arguments expected from the default bitrate settings, so every case that changes only
    // the priority or the places expects this same list.
    const QStringList averageLine = {"--abr", "130", "-m", "a", "-q", "3", "-o", "--nohist", "--noreplaygain"};
    const SetupCase cases[] = {
        {"window", windowPlaces, [](EncoderSettings &s) { s.encoderPriority = 0; }, averageLine, 19, true,
         TempRoot + "outputs/"},
        {"window without a validator",
         [] {
             BatchPlaces places = windowPlaces();
             // With no validator the job is expected to carry no repair step; leaving the priority
             // at its default is expected to give nice 10.
             places.validatorPath.clear();
             return places;
         },
         [](EncoderSettings &) {}, averageLine, 10, false, TempRoot + "outputs/"},
        {"command line, constant bitrate", commandPlaces,
         [](EncoderSettings &s) {
             // Constant mode with index 11 is expected to give "--cbr", "-b 128" and an extra
             // "-t"; priority 2 maps to nice 0, whereas priority 0 in the first case maps to 19.
             s.bitrateMode = 0;
             s.bitrateIndex = 11;
             s.encoderPriority = 2;
         },
         {"--cbr", "-b", "128", "-m", "a", "-q", "3", "-o", "-t", "--nohist", "--noreplaygain"}, 0, true,
         TempRoot + "outputs/"},
        {"highest priority goes only as far as this process may", commandPlaces,
         [](EncoderSettings &s) { s.encoderPriority = 4; }, averageLine, EncoderNiceValueForThisProcess(4), true,
         TempRoot + "outputs/"},
        {"no temporary folder, no journal folder",
         [] {
             BatchPlaces places = windowPlaces();
             // The window places have no journal folder of their own, so with no temporary folder
             // the derived journal folder is expected to be empty.
             places.tempFolder.clear();
             return places;
         },
         [](EncoderSettings &) {}, averageLine, 10, true, QString()},
    };
    // Shared by every case: the job only stores this list's address.
    JobList jobs;
    for (const SetupCase &c : cases) {
        SCOPED_TRACE(c.name);
        EncoderSettings settings = DefaultEncoderSettings(QStringLiteral("/home/u/Desktop/"));
        c.change(settings);
        const BatchPlaces places = c.places();
        const BatchJob job = MakeBatchJob(settings, places, &jobs);

        EXPECT_EQ(job.jobList, &jobs);
        EXPECT_EQ(job.settings, settings);
        EXPECT_EQ(job.encoder, DefaultEncoder());
        EXPECT_EQ(job.encoderArguments, c.arguments);
        EXPECT_EQ(job.encoderPath, places.encoderPath);
        EXPECT_EQ(job.encoderNice, c.nice);
        EXPECT_EQ(bool(job.repair), c.repair);
        EXPECT_EQ(job.tempFolder, places.tempFolder);
        EXPECT_EQ(job.repairFolder, places.repairFolder);
        EXPECT_EQ(job.outputJournalFolder, c.journalFolder);
        EXPECT_EQ(job.structureBase, places.structureBase);
        EXPECT_EQ(job.parallelFiles, places.parallelFiles);
        // MakeBatchJob fills no queue; the caller adds the files later.
        EXPECT_TRUE(job.queue.isEmpty());
    }
}

TEST(MakeBatchJob, WindowAndCommandLineShareOneJournalFolder)
{
    // Each cleans up the outputs the other left behind only when both journal in one folder.
    const EncoderSettings settings;
    // Default-constructed settings and no job list are enough, since only the journal folder is
    // compared.
    EXPECT_EQ(MakeBatchJob(settings, windowPlaces(), nullptr).outputJournalFolder,
              MakeBatchJob(settings, commandPlaces(), nullptr).outputJournalFolder);
}

TEST(MakeBatchJob, RepairRunsTheGivenValidatorOnTheCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString validator = dir.filePath(QStringLiteral("validator"));
    // The script appends " repaired" to the file named by its first argument, so the file's
    // contents show which path the repair step was given.
    ASSERT_TRUE(writeFile(validator, "#!/bin/sh\nprintf ' repaired' >> \"$1\"\n"));
    // Without the owner's execute bit the validator could not be started.
    QFile::setPermissions(validator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copy = dir.filePath(QStringLiteral("copy.mp3"));
    ASSERT_TRUE(writeFile(copy, "copy"));

    BatchPlaces places = windowPlaces();
    places.validatorPath = validator;
    const BatchJob job = MakeBatchJob(EncoderSettings{}, places, nullptr);
    ASSERT_TRUE(job.repair);
    // The step must report RepairRun::Ended, and the copy's text must have grown by exactly the
    // script's words.
    EXPECT_EQ(job.repair(copy, 60000, nullptr), RepairRun::Ended);
    EXPECT_EQ(readFile(copy), QByteArray("copy repaired"));
}

// A minimal encoder whose settings arguments are "--rate" and the bitrate index, so its output
// cannot be mistaken for the default encoder's list.
class TwoWordEncoder final : public Encoder
{
public:
    QStringList settingsArguments(const EncoderSettings &settings) const override
    {
        return {QStringLiteral("--rate"), QString::number(settings.bitrateIndex)};
    }
    QStringList fileArguments(const QStringList &settingsArguments, const QString &, const QString &source,
                              const QString &output) const override
    {
        return settingsArguments + QStringList{source, output};
    }
    std::unique_ptr<ProgressReader> progressReader() const override { return nullptr; }
};

TEST(MakeBatchJob, AnotherEncoderMakesTheArguments)
{
    const auto encoder = std::make_shared<TwoWordEncoder>();
    EncoderSettings settings;
    settings.bitrateIndex = 9;
    // The fourth argument replaces the default encoder; for bitrate index 9 the arguments must
    // come from this encoder alone.
    const BatchJob job = MakeBatchJob(settings, windowPlaces(), nullptr, encoder);
    EXPECT_EQ(job.encoder, encoder);
    EXPECT_EQ(job.encoderArguments, (QStringList{"--rate", "9"}));
}

} // namespace
