/*
 * Checks ValidateSettings on three things: every byte field against its range, the bitrate row
 * against the current mode, and the extra conditions that apply only when the second argument asks
 * for batch use. Each test starts from the defaults for a fixed desktop path, changes some fields
 * and compares the returned code. An out-of-range result outranks a failed batch condition.
 */
#include "encoder/encodersettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

EncoderSettings valid()
{
    // The default output folder is this desktop path with output/ appended.
    return DefaultEncoderSettings(QStringLiteral("/home/user/Desktop/"));
}

TEST(EncoderSettings, DefaultsAreValidForABatch)
{
    const EncoderSettings s = valid();
    EXPECT_EQ(s.outputFolder, QStringLiteral("/home/user/Desktop/output/"));
    EXPECT_EQ(ValidateSettings(s, true), SettingsValid);
    // An unknown desktop leaves a relative folder, which a batch must not use.
    EXPECT_EQ(ValidateSettings(DefaultEncoderSettings(QString()), false), SettingsValid);
    EXPECT_EQ(ValidateSettings(DefaultEncoderSettings(QString()), true), SettingsBatchConditionFails);
}

TEST(EncoderSettings, EveryByteFieldHasItsRange)
{
    struct Range
    {
        // A pointer to member, so one loop can set any field through s.*field.
        EncoderSettingsByte field;
        int lowest;
        int highest;
    };
    const Range ranges[] = {
        {&EncoderSettings::bitrateMode, 0, 2},       {&EncoderSettings::forceChannelMode, 0, 1},
        {&EncoderSettings::channelMode, 0, 3},       {&EncoderSettings::resample, 0, 1},
        {&EncoderSettings::resampleRate, 0, 8},      {&EncoderSettings::outputMode, 0, 2},
        {&EncoderSettings::keepFolderStructure, 0, 1}, {&EncoderSettings::copyTags, 0, 1},
        {&EncoderSettings::keepFileDates, 0, 1},     {&EncoderSettings::markCopyright, 0, 1},
        {&EncoderSettings::markNonOriginal, 0, 1},   {&EncoderSettings::vbrAdvanced, 0, 1},
        {&EncoderSettings::vbrQuality, 0, 100},      {&EncoderSettings::vbrMinBitrate, 0, 16},
        {&EncoderSettings::vbrStrictMin, 0, 1},      {&EncoderSettings::vbrMaxBitrate, 0, 16},
        {&EncoderSettings::encoderPriority, 0, 4},   {&EncoderSettings::encoderQuality, 0, 9},
        {&EncoderSettings::exitAfterBatch, 0, 1},    {&EncoderSettings::recurseFolders, 0, 1},
        {&EncoderSettings::repairInvalid, 0, 1},     {&EncoderSettings::checkNewFiles, 0, 1},
    };
    for (const Range &r : ranges) {
        // Tries each bound, one step past each bound, and the qint8 extremes -128 and 127, which
        // the cast stores unchanged.
        for (int value : {r.lowest - 1, r.lowest, r.highest, r.highest + 1, -128, 127}) {
            EncoderSettings s = valid();
            s.bitrateIndex = 0; // valid in every mode
            // Keeps the limits in order while another field is under test.
            s.vbrMinBitrate = 0;
            s.vbrMaxBitrate = 16;
            s.*r.field = qint8(value);
            const bool inRange = value >= r.lowest && value <= r.highest;
            SCOPED_TRACE(testing::Message() << "range " << r.lowest << ".." << r.highest << " value " << value);
            // Uses non-batch validation, so only the range checks decide. A value one past either
            // bound must give SettingsOutOfRange.
            EXPECT_EQ(ValidateSettings(s, false), inRange ? SettingsValid : SettingsOutOfRange);
        }
    }
}

TEST(EncoderSettings, LevelRowIsCheckedAgainstTheModesTable)
{
    struct Case
    {
        int mode;
        int index;
        int expected;
    };
    // The highest valid row is 16 for mode 0, 15 for mode 1 and 10 for mode 2. Any mode outside 0
    // to 2 fails whatever the row.
    const Case cases[] = {
        {0, 16, SettingsValid}, {0, 17, SettingsOutOfRange}, {1, 15, SettingsValid},
        {1, 16, SettingsOutOfRange}, {2, 10, SettingsValid}, {2, 11, SettingsOutOfRange},
        {2, -1, SettingsOutOfRange}, {3, 0, SettingsOutOfRange}, {-1, 0, SettingsOutOfRange},
    };
    for (const Case &c : cases) {
        EncoderSettings s = valid();
        s.bitrateMode = qint8(c.mode);
        s.bitrateIndex = qint8(c.index);
        EXPECT_EQ(ValidateSettings(s, false), c.expected) << "mode " << c.mode << " row " << c.index;
    }
}

TEST(EncoderSettings, BatchConditions)
{
    struct Case
    {
        const char *name;
        std::function<void(EncoderSettings &)> change;
        int forBatch;
        int notForBatch;
    };
    // Limit order is checked only with vbrAdvanced on, and then even in constant mode. The folder
    // must not be relative, must end in a slash, and must hold no empty name, leading double slash
    // or control character. These folder rules apply only when outputMode is neither 1 nor 2.
    const Case cases[] = {
        {"equal limits", [](EncoderSettings &s) { s.vbrAdvanced = 1; s.vbrMinBitrate = 12; s.vbrMaxBitrate = 12; },
         SettingsValid, SettingsValid},
        {"inverted limits even in constant mode",
         [](EncoderSettings &s) { s.bitrateMode = 0; s.vbrAdvanced = 1; s.vbrMinBitrate = 13; s.vbrMaxBitrate = 12; },
         SettingsBatchConditionFails, SettingsValid},
        {"inverted limits while advanced is off", [](EncoderSettings &s) { s.vbrMinBitrate = 13; s.vbrMaxBitrate = 12; },
         SettingsValid, SettingsValid},
        {"folder without final slash", [](EncoderSettings &s) { s.outputFolder = "/music/out"; },
         SettingsBatchConditionFails, SettingsValid},
        {"folder without final slash beside the sources",
         [](EncoderSettings &s) { s.outputFolder = "/music/out"; s.outputMode = 1; }, SettingsValid, SettingsValid},
        {"folder without final slash when replacing",
         [](EncoderSettings &s) { s.outputFolder = ""; s.outputMode = 2; }, SettingsValid, SettingsValid},
        {"relative folder", [](EncoderSettings &s) { s.outputFolder = "music/out/"; },
         SettingsBatchConditionFails, SettingsValid},
        {"network-style folder", [](EncoderSettings &s) { s.outputFolder = "//server/share/"; },
         SettingsBatchConditionFails, SettingsValid},
        {"empty name inside", [](EncoderSettings &s) { s.outputFolder = "/music//out/"; },
         SettingsBatchConditionFails, SettingsValid},
        {"control character", [](EncoderSettings &s) { s.outputFolder = QStringLiteral("/mu\nsic/"); },
         SettingsBatchConditionFails, SettingsValid},
        {"names with spaces and unicode", [](EncoderSettings &s) { s.outputFolder = QStringLiteral("/M\u00fcsik/Neu Out/"); },
         SettingsValid, SettingsValid},
        {"no output option chosen", [](EncoderSettings &s) { s.outputMode = -1; }, SettingsOutOfRange,
         SettingsOutOfRange},
        {"out of range wins over the folder",
         [](EncoderSettings &s) { s.outputFolder = "x"; s.encoderQuality = 10; }, SettingsOutOfRange,
         SettingsOutOfRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EncoderSettings s = valid();
        c.change(s);
        // Without batch use only out-of-range values fail, so folder and limit problems pass.
        EXPECT_EQ(ValidateSettings(s, true), c.forBatch);
        EXPECT_EQ(ValidateSettings(s, false), c.notForBatch);
    }
}

} // namespace
