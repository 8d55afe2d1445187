#include "batch/filereport.h"

#include <gtest/gtest.h>

namespace {

TextTable reportTexts()
{
    TextTable texts;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        texts.entries << QStringLiteral("T%1").arg(i);
    texts.entries[77] = QStringLiteral("&Title");
    texts.entries[78] = QStringLiteral("Art&ist");
    texts.entries[79] = QStringLiteral("Al&&bum (&L)"); // a bracketed access key goes whole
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
    EXPECT_EQ(FileReportText(result, entry, reportTexts()),
              "T250\r\n /music/in/a b.mp3\r\n\r\n"
              "T251\r\n /music/out/a b.mp3\r\n\r\n"
              "T252\r\n Title: \"Song\"\r\n Artist: \"Band\"\r\n Album: \"\"\r\n"
              "\r\nT253\r\n T260\r\n (No space left on device)");
}

TEST(FileReport, EachStatusNamesItsTextAndAMissingEntryLeavesItsLinesEmpty)
{
    const std::pair<FileStatus, const char *> cases[] = {
        {FileStatus::Unfinished, "T264"}, {FileStatus::Done, "T265"},
        {FileStatus::SourceMissing, "T263"}, {FileStatus::SameAsSource, "T262"},
        {FileStatus::RepairCopyFailed, "T259"}, {FileStatus::EncoderNotStarted, "T261"},
        {FileStatus::EncodingFailed, "T258"}, {FileStatus::PlacementFailed, "T260"},
        {FileStatus::OutputFolderFailed, "T254"}, {FileStatus::Restored, "T256"},
        {FileStatus::SourceChanged, "T302"}, {FileStatus::OutputNotWritten, "T303"},
        {FileStatus::SourceInUse, "T304"}, {FileStatus::NotSmaller, "T306"},
    };
    for (const auto &[status, text] : cases) {
        const QString report = FileReportText(FileResult{1, "/o.mp3", 0, status, {}}, std::nullopt, reportTexts());
        EXPECT_TRUE(report.startsWith("T250\r\n \r\n\r\nT251\r\n /o.mp3\r\n")) << text;
        EXPECT_TRUE(report.endsWith(QStringLiteral("\r\nT253\r\n ") + text)) << text;
    }
}

TEST(FileReport, SaysWhenTheEncoderReadARepairedCopy)
{
    FileResult done{3, "/o.mp3", 10, FileStatus::Done, {}, true};
    EXPECT_TRUE(FileReportText(done, std::nullopt, reportTexts()).endsWith("\r\nT253\r\n T265\r\n (T301)"));
    FileResult shorter{3, "/o.mp3", -1, FileStatus::EncodingFailed, "T299 with 3.4", true};
    EXPECT_TRUE(FileReportText(shorter, std::nullopt, reportTexts())
                    .endsWith("\r\nT253\r\n T258\r\n (T299 with 3.4)\r\n (T301)"));
}

} // namespace
