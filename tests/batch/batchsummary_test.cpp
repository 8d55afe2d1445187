/*
 * Checks the summary text helpers: byte counts shown as mebibytes with two decimals, signed
 * percentage changes, and the count and size lines built from rows that pair a file result with
 * its list entry. Each text table entry is "T" plus its index, so the expected lines show which
 * entries were chosen.
 */
#include "batch/batchsummary.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchSummary, SizesAndChanges)
{
    EXPECT_EQ(SizeText(0), "0.00");
    // 1048576 bytes is one mebibyte; 3670016 is 3.5 of them.
    EXPECT_EQ(SizeText(1048576), "1.00");
    EXPECT_EQ(SizeText(3670016), "3.50");
    // 5000000000 / 1048576 is 4768.37, a count that overflows 32 bits.
    EXPECT_EQ(SizeText(5000000000LL), "4768.37"); // beyond 32 bits

    struct Case
    {
        qint64 before, after;
        const char *text;
    } cases[] = {
        {100, 200, "+100.00"}, {100, 50, "-50.00"}, {100, 100, "0.00"},
        {3, 1, "-66.67"},      {100000, 100001, "+0.00"},
    };
    // 3 to 1 is −66.67 %; 100000 to 100001 is +0.001 %, which rounds to zero yet keeps its plus
    // sign, while an equal size shows an unsigned 0.00.
    for (const Case &c : cases)
        EXPECT_EQ(ChangeText(*SizeChange(c.before, c.after)), c.text) << c.before << " " << c.after;
    // With nothing before there is no percentage to give.
    EXPECT_FALSE(SizeChange(0, 10).has_value());
}

TEST(BatchSummary, LinesCountResultsAndCompareSizes)
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);
    // Puts the size before into the entry and the size after into the result, so each row carries
    // both sides of a comparison.
    auto row = [](FileStatus status, qint64 before, qint64 after) {
        FileEntry entry;
        entry.size = before;
        return SummaryRow{FileResult{1, QStringLiteral("/out/x.mp3"), after, status, QString()}, entry};
    };

    const QList<SummaryRow> mixed = {
        row(FileStatus::Done, 2097152, 1048576),
        row(FileStatus::Restored, 1048576, 1048576),
        row(FileStatus::EncodingFailed, 1048576, -1),
    };
    // Three rows against five files: 5 − 3 = 2 skipped, Restored and EncodingFailed count as 2
    // failures, and 4.00 MB is the sum of all three sizes before (2 + 1 + 1).
    EXPECT_EQ(SummaryCountLine(mixed, 5, texts),
              QStringLiteral("- T%1: 3  (4.00 MB)  T%2: 2  T%3: 2")
                  .arg(TextId::FilesProcessed)
                  .arg(TextId::FilesSkipped)
                  .arg(TextId::FilesFailed));
    // When the rows cover every file, the skipped part is left out.
    EXPECT_EQ(SummaryCountLine(mixed, 3, texts),
              QStringLiteral("- T%1: 3  (4.00 MB)  T%2: 2").arg(TextId::FilesProcessed).arg(TextId::FilesFailed));
    // Only the Done and Restored rows are compared: 3 MB became 2 MB, a change of −33.33 %; the
    // failed row with no size after is left out.
    EXPECT_EQ(SummarySizeLine(mixed, texts),
              QStringLiteral("- T%1: 3.00 MB -> 2.00 MB  (-33.33%)").arg(TextId::TotalSize));

    const QList<SummaryRow> failed = {row(FileStatus::PlacementFailed, 1048576, 1048576)};
    // A PlacementFailed row is left out of the comparison, so nothing remains to compare.
    EXPECT_EQ(SummarySizeLine(failed, texts), QStringLiteral("- T%1").arg(TextId::NothingToCompare));
    const QList<SummaryRow> grown = {row(FileStatus::Done, 1048576, 2097152)};
    EXPECT_EQ(SummaryCountLine(grown, 1, texts), QStringLiteral("- T%1: 1  (1.00 MB)").arg(TextId::FilesProcessed));
    EXPECT_EQ(SummarySizeLine(grown, texts),
              QStringLiteral("- T%1: 1.00 MB -> 2.00 MB  (+100.00%)").arg(TextId::TotalSize));

    // A source kept because its new file would not have been smaller is no failure, and it
    // keeps its size in the totals.
    const QList<SummaryRow> kept = {row(FileStatus::NotSmaller, 1048576, 1048576),
                                    row(FileStatus::Done, 2097152, 1048576)};
    // The NotSmaller row counts as processed, adding its 1 MB to the 2 MB of the Done row.
    EXPECT_EQ(SummaryCountLine(kept, 2, texts), QStringLiteral("- T%1: 2  (3.00 MB)").arg(TextId::FilesProcessed));
    EXPECT_EQ(SummarySizeLine(kept, texts),
              QStringLiteral("- T%1: 3.00 MB -> 2.00 MB  (-33.33%)").arg(TextId::TotalSize));
}

} // namespace
