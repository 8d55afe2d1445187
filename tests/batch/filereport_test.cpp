/*
 * Checks FileReportText, which turns one file's FileResult, an optional FileEntry and a TextTable
 * into a report with CRLF line ends. reportTexts() sets each entry to "T<index>", so an expected
 * string can show which TextId was used where. The tests cover the order of the sections (source,
 * new file, tags, result), the text chosen for each status, the lines left empty when there is no
 * entry, and the notes added after the status.
 */
#include "batch/filereport.h"

#include <gtest/gtest.h>

namespace {

// The expected tag lines read "Title:", "Artist:" and "Album:", so the report shows these headings
// without their access-key markers.
TextTable reportTexts()
{
    TextTable texts;
    // Filling all EntryCount slots first makes every TextId index valid before three of them are
    // overwritten.
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);
    texts.entries[TextId::TitleColumn] = QStringLiteral("&Title");
    texts.entries[TextId::ArtistColumn] = QStringLiteral("Art&ist");
    texts.entries[TextId::AlbumColumn] = QStringLiteral("Al&&bum (&L)"); // a bracketed access key goes whole
    return texts;
}

TEST(FileReport, ListsSourceNewFileTagsAndOutcomeWithCrLf)
{
    FileEntry entry;
    entry.path = "/music/in/a b.mp3";
    entry.title = "Song";
    entry.artist = "Band";
    entry.album = "";
    FileResult result{7, "/music/out/a b.mp3", 100, FileStatus::PlacementFailed, "No space left on device"};
    // Each section is a heading line followed by lines indented one space, with a blank line
    // between sections. Tag values are quoted, an empty album still shows as "", and the reason
    // follows the status in parentheses with no CRLF after it.
    EXPECT_EQ(
        FileReportText(result, entry, reportTexts()),
        QStringLiteral("T%1\r\n /music/in/a b.mp3\r\n\r\n").arg(TextId::ReportSourceFile)
            + QStringLiteral("T%1\r\n /music/out/a b.mp3\r\n\r\n").arg(TextId::ReportNewFile)
            + QStringLiteral("T%1\r\n Title: \"Song\"\r\n Artist: \"Band\"\r\n Album: \"\"\r\n").arg(TextId::ReportTags)
            + QStringLiteral("\r\nT%1\r\n T%2\r\n (No space left on device)")
                  .arg(TextId::ReportResult)
                  .arg(TextId::StatusPlacementFailed));
}

TEST(FileReport, EachStatusNamesItsTextAndAMissingEntryLeavesItsLinesEmpty)
{
    // Each FileStatus paired with the placeholder of the text it should select.
    const std::pair<FileStatus, QString> cases[] = {
        {FileStatus::Unfinished, QStringLiteral("T%1").arg(TextId::StatusUnfinished)},
        {FileStatus::Done, QStringLiteral("T%1").arg(TextId::StatusDone)},
        {FileStatus::SourceMissing, QStringLiteral("T%1").arg(TextId::StatusSourceMissing)},
        {FileStatus::SameAsSource, QStringLiteral("T%1").arg(TextId::StatusSameAsSource)},
        {FileStatus::RepairCopyFailed, QStringLiteral("T%1").arg(TextId::StatusRepairCopyFailed)},
        {FileStatus::EncoderNotStarted, QStringLiteral("T%1").arg(TextId::StatusEncoderNotStarted)},
        {FileStatus::EncodingFailed, QStringLiteral("T%1").arg(TextId::StatusEncodingFailed)},
        {FileStatus::PlacementFailed, QStringLiteral("T%1").arg(TextId::StatusPlacementFailed)},
        {FileStatus::OutputFolderFailed, QStringLiteral("T%1").arg(TextId::StatusOutputFolderFailed)},
        {FileStatus::Restored, QStringLiteral("T%1").arg(TextId::StatusRestored)},
        {FileStatus::SourceChanged, QStringLiteral("T%1").arg(TextId::StatusSourceChanged)},
        {FileStatus::OutputNotWritten, QStringLiteral("T%1").arg(TextId::StatusOutputNotWritten)},
        {FileStatus::SourceInUse, QStringLiteral("T%1").arg(TextId::StatusSourceInUse)},
        {FileStatus::NotSmaller, QStringLiteral("T%1").arg(TextId::StatusNotSmaller)},
    };
    for (const auto &[status, text] : cases) {
        // With no entry and an empty reason, the report must end right after the status text.
        const QString report = FileReportText(FileResult{1, "/o.mp3", 0, status, {}}, std::nullopt, reportTexts());
        // Without an entry, the source section keeps its heading, and its path line holds only the
        // indent.
        EXPECT_TRUE(report.startsWith(QStringLiteral("T%1\r\n \r\n\r\nT%2\r\n /o.mp3\r\n")
                                          .arg(TextId::ReportSourceFile)
                                          .arg(TextId::ReportNewFile)))
            << text.toStdString();
        EXPECT_TRUE(report.endsWith(QStringLiteral("\r\nT%1\r\n ").arg(TextId::ReportResult) + text)) << text.toStdString();
    }
}

TEST(FileReport, SaysWhenTheEncoderReadARepairedCopy)
{
    // The trailing true adds the RepairedFirstNote text as a parenthesised line after the status.
    FileResult done{3, "/o.mp3", 10, FileStatus::Done, {}, true};
    EXPECT_TRUE(FileReportText(done, std::nullopt, reportTexts())
                    .endsWith(QStringLiteral("\r\nT%1\r\n T%2\r\n (T%3)")
                                  .arg(TextId::ReportResult)
                                  .arg(TextId::StatusDone)
                                  .arg(TextId::RepairedFirstNote)));
    // When there is both a reason and the repaired flag, the reason line comes first and the
    // repaired note last.
    FileResult shorter{
        3,   "/o.mp3", -1, FileStatus::EncodingFailed, QStringLiteral("T%1 with 3.4").arg(TextId::OutputShorterReason),
        true};
    EXPECT_TRUE(FileReportText(shorter, std::nullopt, reportTexts())
                    .endsWith(QStringLiteral("\r\nT%1\r\n T%2\r\n (T%3 with 3.4)\r\n (T%4)")
                                  .arg(TextId::ReportResult)
                                  .arg(TextId::StatusEncodingFailed)
                                  .arg(TextId::OutputShorterReason)
                                  .arg(TextId::RepairedFirstNote)));
}

} // namespace
