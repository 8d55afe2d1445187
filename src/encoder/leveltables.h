#pragma once

#include <QString>

// The level tables of the three bitrate modes; a table's number is the `bitrateMode` it serves.
enum LevelTable { ConstantTable = 0, AverageTable = 1, VariableTable = 2 };

inline constexpr int BitrateModeCount = 3;
inline constexpr int LongestLevelTable = 17;

// Rows in a level table (17, 16, 11); 0 for an unknown table.
int LevelRowCount(int table);

// Kbps of a row: the constant or average bitrate, or the variable row's nominal kbps.
// A row the table does not have gives 0.
int LevelKbps(int table, int row);

// The combo-box text of a row: the bare kbps number, or the variable row's range ("140-185").
// A row the table does not have gives "0".
QString LevelText(int table, int row);

// The row of `toTable` nearest to the kbps of `row` in `fromTable`; of two equally near rows
// the later one. Used when the user switches the bitrate mode.
int NearestLevelRow(int row, int fromTable, int toTable);

// Channel modes 0..3: the encoder's letter ("m", "j", "s", "d") and the stream code whose
// text names the mode; an unknown mode gives "0" and -1.
inline constexpr int ChannelModeCount = 4;
QString ChannelModeLetter(int channelMode);
int ChannelModeStreamCode(int channelMode);

// Bitrate modes 0..2 are named by these stream codes ("Constant", "Average", "Variable").
int BitrateModeStreamCode(int bitrateMode);

// Output sample rates 0..8: the display text ("44100 Hz") and the encoder's value ("44.1");
// an unknown row gives "0".
inline constexpr int SampleRateCount = 9;
QString SampleRateText(int row);
QString SampleRateEncoderValue(int row);

// Encoder priorities 0..4 are named by the text-table entries from TextId::FirstPriorityName on, lowest first.
inline constexpr int EncoderPriorityCount = 5;
