/*
 * Checks how column titles and the list count text are taken from a TextTable. ColumnTitle gets a
 * table, a language number and a JobColumn, and returns the title without its accelerator marks.
 * ListCountText turns an entry count into the status text. Each table comes from tableWith, so any
 * entry a test does not set is an empty string.
 */
#include "joblist/columntitles.h"
#include "joblist/listcount.h"

#include "platform/texttable.h"

#include <gtest/gtest.h>

namespace {

TextTable tableWith(std::initializer_list<std::pair<int, QString>> texts)
{
    TextTable table;
    // Every slot up to TextTable::EntryCount starts empty, so the indices set by callers must lie
    // in that range.
    table.entries = QStringList(TextTable::EntryCount, QString());
    for (const auto &[index, text] : texts)
        table.entries[index] = text;
    return table;
}

TEST(ColumnTitle, AcceleratorsAreRemoved)
{
    const TextTable table = tableWith({{76, "&Path"}, {78, "Art&ist"}, {80, "Size (&MB)"}, {87, "&&Orig"}});
    struct Case
    {
        int language;
        int column;
        QString title;
    };
    // The expectations tie entries 76, 78, 80 and 87 to the Path, Artist, Size and Original
    // columns. Check yields "x", and Id and Count yield an empty title, without any table entry.
    // "&&Orig" loses both ampersands.
    const Case cases[] = {
        {2, JobColumn::Check, "x"},
        {2, JobColumn::Id, ""},
        {2, JobColumn::Path, "Path"},
        {2, JobColumn::Artist, "Artist"},
        {2, JobColumn::Size, "Size (MB)"},
        {0, JobColumn::Original, "Orig"},
        {2, JobColumn::Count, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnTitle(table, c.language, c.column), c.title) << c.column;
}

TEST(ColumnTitle, KoreanCutsTheBracketedAccelerator)
{
    const TextTable table = tableWith({{76, "\uACBD\uB85C(&P)"},
                                       {80, "\uD06C\uAE30 (MB) (&S)"}, // 10 characters after the title
                                       {81, "(&D)"},
                                       {82, "&"}});
    EXPECT_EQ(ColumnTitle(table, 5, JobColumn::Path), QStringLiteral("\uACBD\uB85C"));
    EXPECT_EQ(ColumnTitle(table, 5, JobColumn::Size), QStringLiteral("\uD06C\uAE30"));
    EXPECT_EQ(ColumnTitle(table, 5, JobColumn::Modified), QString());
    EXPECT_EQ(ColumnTitle(table, 5, JobColumn::Bitrate), QString()); // shorter than the cut
    EXPECT_EQ(ColumnTitle(table, 5, JobColumn::Check), QStringLiteral("x"));
}

TEST(ListCountText, EmptyAndCounted)
{
    const TextTable table = tableWith({{101, "No files"}, {102, "Files"}});
    EXPECT_EQ(ListCountText(table, 0), QStringLiteral("No files"));
    // A negative count gives the empty-list text just as zero does; a positive one gives entry
    // 102, then ": " and the number.
    EXPECT_EQ(ListCountText(table, -3), QStringLiteral("No files"));
    EXPECT_EQ(ListCountText(table, 1), QStringLiteral("Files: 1"));
    EXPECT_EQ(ListCountText(table, 25000), QStringLiteral("Files: 25000"));
}

} // namespace
