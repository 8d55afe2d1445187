// The plan made before a batch: the rate the settings produce, which files are left out and why,
// and the estimate of the new sizes.
#include "batch/batchplan.h"
#include "joblist/joblist.h"

#include <gtest/gtest.h>

namespace {

// Builds settings in bitrate mode 0 with the given row of the bitrate table; the cases below
// expect row 11 to read as 128 kbps and row 16 as 320, both marked "cbr".
EncoderSettings constant(int row)
{
    EncoderSettings s;
    s.bitrateMode = 0;
    s.bitrateIndex = qint8(row);
    return s;
}

// Mode 1 with the given row; the cases expect average(6) to give 130 kbps, marked "abr".
EncoderSettings average(int row)
{
    EncoderSettings s;
    s.bitrateMode = 1;
    s.bitrateIndex = qint8(row);
    return s;
}

// Mode 2, where the row selects a quality level; rows 10, 8 and 0 are expected to give 245, 190
// and 65 kbps.
EncoderSettings variable(int row)
{
    EncoderSettings s;
    s.bitrateMode = 2;
    s.bitrateIndex = qint8(row);
    return s;
}

// Starts from variable(6) and switches on the advanced fields; the minimum and maximum are rows of
// the same table, and in the cases rows 9 and 12 bound the rate to 96 and 160 kbps.
EncoderSettings advanced(int quality, int minimumRow, int maximumRow)
{
    EncoderSettings s = variable(6);
    s.vbrAdvanced = 1;
    s.vbrQuality = qint8(quality);
    s.vbrMinBitrate = qint8(minimumRow);
    s.vbrMaxBitrate = qint8(maximumRow);
    return s;
}

// Entry i becomes "T<i> %1 %2", so a formatted reason shows which entry was used and both
// arguments in order; for example, AtOrBelowTargetReason with 96 and 128 reads "T<id> 96 128".
TextTable numberedTexts()
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1 %2 %3").arg(i).arg(QStringLiteral("%1"), QStringLiteral("%2"));
    return texts;
}

// Each case checks three functions against each other: TargetKbps computes the rate,
// TargetMarkText writes it as a mark, and MarkedTargetKbps reads the mark back to the same rate,
// so a written mark always returns the rate it was made from.
TEST(BatchPlan, TargetRatesOfTheThreeModes)
{
    struct Case
    {
        EncoderSettings settings;
        int kbps;
        QString mark;
    };
    // Quality 75 lies halfway between the 190 and 175 of its neighbouring levels; the halfway
    // value of 182.5 is expected as 183.
    const Case cases[] = {
        {constant(11), 128, "cbr 128"},
        {constant(16), 320, "cbr 320"},
        {average(6), 130, "abr 130"},
        {variable(10), 245, "vbr 245"}, // -V 0
        {variable(8), 190, "vbr 190"},  // -V 2
        {variable(0), 65, "vbr 65"},    // -V 10 reads as the lowest documented level
        {advanced(70, 9, 16), 175, "vbr 175"}, // -V 3.0
        {advanced(75, 9, 16), 183, "vbr 183"}, // -V 2.5: between 190 and 175
        {advanced(70, 9, 12), 160, "vbr 160"}, // held at the maximum of 160
        {advanced(10, 9, 12), 96, "vbr 96"},   // -V 9.0 (65) held at the minimum of 96
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TargetKbps(c.settings), c.kbps) << c.mark.toStdString();
        EXPECT_EQ(TargetMarkText(c.settings), c.mark);
        EXPECT_EQ(MarkedTargetKbps(c.mark), c.kbps);
    }
}

// Only the exact lower-case form "<mode> <kbps>" is accepted, with one space, no trailing
// characters and a rate in range: 7, 321 and 1000 fail, while 65 and 320 pass in the previous
// test.
TEST(BatchPlan, MarksNotOfTheProgramsFormAreIgnored)
{
    for (const char *mark : {"", "cbr", "cbr 128 ", "CBR 128", "cbr 7", "cbr 321", "cbr 1000", "cbr -128",
                             "xyz 128", "cbr 128\n", "cbr  128", "cbr 12a"})
        EXPECT_FALSE(MarkedTargetKbps(QString::fromLatin1(mark)).has_value()) << mark;
}

TEST(BatchPlan, LeftOutFilesLeaveTheQueueWithTheirReason)
{
    const TextTable texts = numberedTexts();
    JobList jobs;
    // The size is kbps*1000/8 bytes per second for 100 s plus the 128 tag bytes; for example, 96
    // kbps gives 12000*100+128 = 1,200,128 bytes. append returns the new entry's id.
    auto add = [&](const QString &name, int kbps, const QString &mark) {
        FileEntry entry;
        entry.path = "/music/" + name;
        entry.fileName = name;
        entry.size = qint64(kbps) * 1000 / 8 * 100 + 128; // 100 s and an ID3v1 tag
        entry.averageKbps = kbps;
        entry.seconds = 100;
        entry.tagBytes = 128;
        entry.writtenTarget = mark;
        return jobs.append(entry);
    };
    const int low = add("low.mp3", 96, QString());
    const int high = add("high.mp3", 256, QString());
    const int marked = add("marked.mp3", 256, "abr 130");
    // Id 99 has no entry in the job list; it stays in the queue, so an id without an entry is
    // never left out.
    BatchQueue queue{low, high, marked, 99};

    // constant(11) targets 128 kbps. low, at 96, is at or below the target and is taken out; high,
    // at 256, stays.
    EncoderSettings settings = constant(11);
    QList<FileResult> leftOut = TakeLeftOutFiles(jobs, queue, settings, texts);
    // The mark says 130 kbps, above the target of 128: the file is encoded.
    EXPECT_EQ(queue, (BatchQueue{high, marked, 99}));
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_EQ(leftOut[0].id, low);
    EXPECT_EQ(leftOut[0].status, FileStatus::LeftOut);
    // The reason's arguments are the file's own rate followed by the target.
    EXPECT_EQ(leftOut[0].errorText, QStringLiteral("T%1 96 128").arg(TextId::AtOrBelowTargetReason));
    EXPECT_TRUE(leftOut[0].outputPath.isEmpty()) << "nothing may be taken for a new file";
    // A left-out file keeps its bytes, so its estimate is its present size.
    EXPECT_EQ(leftOut[0].estimatedSize, jobs.find(low)->size);

    queue = {low, high, marked};
    // average(6) targets 130. low is still below that, and marked's "abr 130" equals the target,
    // so both leave the queue, in queue order; marked's reason gives the marked rate and then the
    // target.
    settings = average(6);
    leftOut = TakeLeftOutFiles(jobs, queue, settings, texts);
    EXPECT_EQ(queue, (BatchQueue{high}));
    ASSERT_EQ(leftOut.size(), 2);
    EXPECT_EQ(leftOut[1].id, marked);
    EXPECT_EQ(leftOut[1].errorText, QStringLiteral("T%1 130 130").arg(TextId::WrittenAtTargetReason));

    queue = {low, high, marked};
    // The settings are still average(6); with skipSmaller at 0 nothing is left out, so skipSmaller
    // alone decides whether these checks apply.
    settings.skipSmaller = 0;
    EXPECT_TRUE(TakeLeftOutFiles(jobs, queue, settings, texts).isEmpty());
    EXPECT_EQ(queue, (BatchQueue{low, high, marked}));
}

TEST(BatchPlan, EstimatesCountLeftOutAndKeptFilesAtTheirOwnSize)
{
    // The audio is 256 kbps for 100 s, which is 32,000 * 100 = 3,200,000 bytes, plus 5128 tag
    // bytes.
    FileEntry song;
    song.size = 3'200'000 + 5000 + 128;
    song.averageKbps = 256;
    song.seconds = 100;
    song.tagBytes = 5128;
    FileEntry quiet = song;
    quiet.size = 1'200'000 + 128;
    quiet.averageKbps = 96;
    quiet.tagBytes = 128;

    EncoderSettings settings = constant(11);
    // The new size is the target rate times the duration (16,000 * 100 = 1,600,000) plus the tag
    // bytes while copyTags is set.
    EXPECT_EQ(EstimatedNewBytes(song, settings), 1'600'000 + 5128);
    settings.copyTags = 0;
    EXPECT_EQ(EstimatedNewBytes(song, settings), 1'600'000);
    settings.copyTags = 1;

    // quiet, at 96 kbps, is left out and counted at its own size; song is counted at its estimated
    // new size.
    const BatchEstimate estimate = EstimateBatch({song, quiet}, settings);
    EXPECT_EQ(estimate.files, 2);
    EXPECT_EQ(estimate.leftOut, 1);
    EXPECT_EQ(estimate.before, song.size + quiet.size);
    EXPECT_EQ(estimate.after, 1'605'128 + quiet.size);

    // Replacing: a file the target would not make at least 1 % smaller is expected to stay.
    settings.outputMode = 2;
    // With skipSmaller off, quiet is planned rather than left out. At 128 kbps it would become
    // 1,600,128 bytes, more than its present 1,200,128, so the plan keeps it at its own size.
    settings.skipSmaller = 0;
    EXPECT_EQ(PlanFile(song, settings).action, PlannedAction::Replace);
    const FilePlan kept = PlanFile(quiet, settings);
    EXPECT_EQ(kept.action, PlannedAction::Keep);
    EXPECT_EQ(kept.newBytes, quiet.size);
}

TEST(BatchPlan, ResultsCompareTheEstimateWithWhatWasSaved)
{
    // Every other text entry is empty, so only EstimateAndActual can appear in the output.
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QString();
    texts.entries[TextId::EstimateAndActual] = QStringLiteral("estimated %1, actual %2");
    JobList jobs;
    FileEntry entry;
    entry.size = 4 * 1048576;
    entry.path = "/a.mp3";
    const int done = jobs.append(entry);
    entry.path = "/b.mp3";
    const int failed = jobs.append(entry);

    // Both entries are 4 MiB. Estimated sizes of 1.5 MiB and 2 MiB give estimated savings of 2.5
    // and 2. The done file's new 2 MiB gives an actual saving of 2 MiB; the failed file's size of
    // -1 saves nothing.
    QList<FileResult> results = {
        FileResult{done, "/out/a.mp3", 2 * 1048576, FileStatus::Done, QString(), false, 3 * 1048576 / 2},
        FileResult{failed, "/out/b.mp3", -1, FileStatus::EncodingFailed, QString(), false, 2 * 1048576},
    };
    // Estimated 2.5 + 2 MB; only the file done saved anything.
    EXPECT_EQ(EstimateComparisonText(results, jobs, texts), "estimated 4.50, actual 2.00");
    // With no estimate on any result there is nothing to compare, so the text is empty.
    for (FileResult &result : results)
        result.estimatedSize = -1;
    EXPECT_EQ(EstimateComparisonText(results, jobs, texts), QString());
}

} // namespace
