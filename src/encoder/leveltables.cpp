/*
 * Holds the fixed tables behind the combo boxes and the encoder switches: kbps levels for the
 * three bitrate modes, sample rates, channel letters and codes. Each lookup gives a fixed fallback
 * for a row outside its table instead of reading past it.
 */
#include "encoder/leveltables.h"

#include <cstdlib>

namespace {

// 17 rows, the longest table, matching LongestLevelTable.
constexpr int ConstantKbps[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int AverageKbps[] = {10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210, 230, 250, 270, 290, 310};

struct VariableRow
{
    const char *text;
    int nominalKbps;
};
// A variable row pairs its shown kbps range with one nominal kbps used for comparisons.
constexpr VariableRow VariableRows[] = {
    {"20-55", 38},    {"45-85", 65},    {"65-105", 85},   {"80-120", 100},
    {"95-135", 115},  {"110-150", 130}, {"140-185", 163}, {"150-195", 173},
    {"170-210", 190}, {"190-255", 223}, {"230-285", 258},
};

constexpr const char *SampleRateTexts[] = {"8000 Hz",  "11025 Hz", "12000 Hz", "16000 Hz", "22050 Hz",
                                           "24000 Hz", "32000 Hz", "44100 Hz", "48000 Hz"};
// The encoder's resample values are kHz, row for row with the display texts above.
constexpr const char *SampleRateValues[] = {"8", "11.025", "12", "16", "22.05", "24", "32", "44.1", "48"};

constexpr const char *ChannelLetters[] = {"m", "j", "s", "d"};
constexpr int ChannelCodes[] = {19, 17, 16, 18};
constexpr int BitrateModeCodes[] = {9, 10, 11};

// N is deduced from the array, so the bound check follows the table's size.
template <typename T, int N>
constexpr bool inTable(const T (&)[N], int row)
{
    return row >= 0 && row < N;
}

} // namespace

int LevelRowCount(int table)
{
    switch (table) {
    case ConstantTable: return int(std::size(ConstantKbps));
    case AverageTable: return int(std::size(AverageKbps));
    case VariableTable: return int(std::size(VariableRows));
    default: return 0;
    }
}

int LevelKbps(int table, int row)
{
    switch (table) {
    case ConstantTable: return inTable(ConstantKbps, row) ? ConstantKbps[row] : 0;
    case AverageTable: return inTable(AverageKbps, row) ? AverageKbps[row] : 0;
    case VariableTable: return inTable(VariableRows, row) ? VariableRows[row].nominalKbps : 0;
    default: return 0;
    }
}

QString LevelText(int table, int row)
{
    // Only the variable table has texts of its own; the other two show their kbps number.
    if (table == VariableTable)
        return inTable(VariableRows, row) ? QString::fromLatin1(VariableRows[row].text) : QStringLiteral("0");
    return QString::number(LevelKbps(table, row));
}

int NearestLevelRow(int row, int fromTable, int toTable)
{
    const int target = LevelKbps(fromTable, row);
    // The walk relies on each table rising in kbps: differences shrink toward the nearest row,
    // then grow.
    int previousDifference = std::abs(target - LevelKbps(toTable, 0));
    for (int candidate = 1; candidate < LongestLevelTable; ++candidate) {
        const int difference = std::abs(target - LevelKbps(toTable, candidate));
        // Only a growing difference stops the walk, so of two equally near rows the later one
        // wins: 40 kbps into the average table gives differences 30, 10, 10, 30 and returns row 2
        // (50).
        if (difference > previousDifference)
            return candidate - 1;
        previousDifference = difference;
    }
    // Reached only when the difference never grew up to the last row, as for 320 kbps mapped
    // within the constant table.
    return LongestLevelTable - 1;
}

QString ChannelModeLetter(int channelMode)
{
    return inTable(ChannelLetters, channelMode) ? QString::fromLatin1(ChannelLetters[channelMode])
                                                : QStringLiteral("0");
}

int ChannelModeStreamCode(int channelMode)
{
    return inTable(ChannelCodes, channelMode) ? ChannelCodes[channelMode] : -1;
}

int BitrateModeStreamCode(int bitrateMode)
{
    return inTable(BitrateModeCodes, bitrateMode) ? BitrateModeCodes[bitrateMode] : -1;
}

QString SampleRateText(int row)
{
    return inTable(SampleRateTexts, row) ? QString::fromLatin1(SampleRateTexts[row]) : QStringLiteral("0");
}

QString SampleRateEncoderValue(int row)
{
    return inTable(SampleRateValues, row) ? QString::fromLatin1(SampleRateValues[row]) : QStringLiteral("0");
}
