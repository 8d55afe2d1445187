/*
 * Tests the three bitrate level tables (constant, average and variable), whose rows each have a
 * text and a kbps value. NearestLevelRow maps a row of one table to the row of another whose kbps
 * lies closest. It also checks the sample-rate, channel-mode and bitrate-mode lookups. A row or
 * table outside the known ones reads as "0" text and 0 kbps, which also makes it the value that
 * other rows are compared against.
 */
#include "encoder/leveltables.h"

#include <gtest/gtest.h>

namespace {

// row belongs to table from; expected is the chosen row in table to.
struct NearestCase
{
    int row;
    int from;
    int to;
    int expected;
    const char *why;
};

// A variable row counts as its nominal kbps, for example row 6, "140-185", counts as 163. On an
// exact tie, as with 40 between 30 and 50, the later row wins.
const NearestCase NearestCases[] = {
    {15, AverageTable, ConstantTable, 16, "average 310 becomes constant 320"},
    {14, AverageTable, ConstantTable, 16, "average 290 becomes 320, the nearer of 256 and 320"},
    {10, VariableTable, ConstantTable, 15, "variable nominal 258 becomes 256"},
    {0, ConstantTable, AverageTable, 0, "constant 8 becomes average 10"},
    {3, VariableTable, ConstantTable, 9, "nominal 100 becomes 96 rather than 112"},
    {16, ConstantTable, AverageTable, 15, "320 has no average row; the missing row counts as 0"},
    {16, ConstantTable, VariableTable, 10, "the variable table ends at row 10"},
    {0, ConstantTable, VariableTable, 0, "8 kbps is nearest to the lowest quality"},
    {6, AverageTable, VariableTable, 5, "130 equals the nominal kbps of row 5"},
    {6, VariableTable, AverageTable, 8, "163 lies between 150 and 170; 170 is nearer"},
    {4, ConstantTable, AverageTable, 2, "40 is as near to 30 as to 50; the later row wins"},
    {11, ConstantTable, ConstantTable, 11, "the same table keeps its row"},
    {-1, ConstantTable, AverageTable, 0, "a row outside the table counts as 0 kbps"},
    {5, 7, ConstantTable, 0, "an unknown table counts as 0 kbps"},
};

TEST(LevelTables, NearestLevelRowOnModeChange)
{
    for (const NearestCase &c : NearestCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NearestLevelRow(c.row, c.from, c.to), c.expected);
    }
}

TEST(LevelTables, TextsAndMissingRows)
{
    struct Case
    {
        int table;
        int row;
        const char *text;
        int kbps;
    };
    // A variable row's kbps is its range's midpoint rounded up: 20-55 gives 37.5, so 38, and
    // 230-285 gives 257.5, so 258.
    const Case cases[] = {
        {ConstantTable, 0, "8", 8},       {ConstantTable, 16, "320", 320},  {ConstantTable, 17, "0", 0},
        {AverageTable, 0, "10", 10},      {AverageTable, 15, "310", 310},   {AverageTable, 16, "0", 0},
        {VariableTable, 0, "20-55", 38},  {VariableTable, 6, "140-185", 163},
        {VariableTable, 10, "230-285", 258}, {VariableTable, 11, "0", 0},  {VariableTable, -1, "0", 0},
        {3, 0, "0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " row " << c.row);
        EXPECT_EQ(LevelText(c.table, c.row), QString::fromLatin1(c.text));
        EXPECT_EQ(LevelKbps(c.table, c.row), c.kbps);
    }
    // The constant table has one row more than the average one, so constant row 16 (320) has no
    // average twin.
    EXPECT_EQ(LevelRowCount(ConstantTable), 17);
    EXPECT_EQ(LevelRowCount(AverageTable), 16);
    EXPECT_EQ(LevelRowCount(VariableTable), 11);
}

TEST(LevelTables, OtherValueTables)
{
    EXPECT_EQ(SampleRateText(0), QStringLiteral("8000 Hz"));
    EXPECT_EQ(SampleRateText(8), QStringLiteral("48000 Hz"));
    EXPECT_EQ(SampleRateEncoderValue(4), QStringLiteral("22.05"));
    // Sample-rate row 9 lies past the table and gives "0" as the encoder value.
    EXPECT_EQ(SampleRateEncoderValue(9), QStringLiteral("0"));
    const char *letters[] = {"m", "j", "s", "d"};
    const int codes[] = {19, 17, 16, 18};
    for (int mode = 0; mode < ChannelModeCount; ++mode) {
        EXPECT_EQ(ChannelModeLetter(mode), QString::fromLatin1(letters[mode]));
        // Channel modes 0 to 3 give the letters m, j, s and d, with stream codes 19, 17, 16 and
        // 18; mode 4 and bitrate mode 3 give -1.
        EXPECT_EQ(ChannelModeStreamCode(mode), codes[mode]);
    }
    EXPECT_EQ(ChannelModeStreamCode(4), -1);
    EXPECT_EQ(BitrateModeStreamCode(0), 9);
    EXPECT_EQ(BitrateModeStreamCode(2), 11);
    EXPECT_EQ(BitrateModeStreamCode(3), -1);
}

} // namespace
