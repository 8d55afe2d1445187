/*
 * Checks settings against the ranges of their byte fields and, for a batch, against the conditions
 * a run needs. It also builds the default settings around a desktop folder.
 */
#include "encoder/encodersettings.h"

#include "platform/pathrules.h"
#include "encoder/leveltables.h"

namespace {

// One byte field, reached through a member pointer, with its inclusive bounds.
struct FieldRange
{
    EncoderSettingsByte field;
    int lowest;
    int highest;
};

// Every byte field but `bitrateIndex`, whose range depends on the mode.
constexpr FieldRange FieldRanges[] = {
    {&EncoderSettings::bitrateMode, 0, 2},
    {&EncoderSettings::forceChannelMode, 0, 1},
    {&EncoderSettings::channelMode, 0, 3},
    {&EncoderSettings::resample, 0, 1},
    {&EncoderSettings::resampleRate, 0, 8},
    {&EncoderSettings::outputMode, 0, 2},
    {&EncoderSettings::keepFolderStructure, 0, 1},
    {&EncoderSettings::copyTags, 0, 1},
    {&EncoderSettings::keepFileDates, 0, 1},
    {&EncoderSettings::markCopyright, 0, 1},
    {&EncoderSettings::markNonOriginal, 0, 1},
    {&EncoderSettings::vbrAdvanced, 0, 1},
    {&EncoderSettings::vbrQuality, 0, 100},
    {&EncoderSettings::vbrMinBitrate, 0, 16},
    {&EncoderSettings::vbrStrictMin, 0, 1},
    {&EncoderSettings::vbrMaxBitrate, 0, 16},
    {&EncoderSettings::encoderPriority, 0, 4},
    {&EncoderSettings::encoderQuality, 0, 9},
    {&EncoderSettings::exitAfterBatch, 0, 1},
    {&EncoderSettings::recurseFolders, 0, 1},
    {&EncoderSettings::repairInvalid, 0, 1},
    {&EncoderSettings::checkNewFiles, 0, 1},
};

} // namespace

QString DefaultOutputFolder(const QString &desktopFolder)
{
    return desktopFolder + QStringLiteral("output/");
}

EncoderSettings DefaultEncoderSettings(const QString &desktopFolder)
{
    EncoderSettings settings;
    settings.outputFolder = DefaultOutputFolder(desktopFolder);
    return settings;
}

// Any field out of range returns 0 at once, before the batch conditions are looked at, so -1
// always means every range holds.
int ValidateSettings(const EncoderSettings &settings, bool forBatch)
{
    for (const FieldRange &range : FieldRanges) {
        // The member pointer reads that field of `settings`, widened from qint8 to int.
        const int value = settings.*range.field;
        if (value < range.lowest || value > range.highest)
            return SettingsOutOfRange;
    }
    // Checked after the loop, so `bitrateMode` is already known to be 0..2 and names a real table:
    // mode 2 allows rows 0..10, mode 0 rows 0..16.
    if (settings.bitrateIndex < 0 || settings.bitrateIndex >= LevelRowCount(settings.bitrateMode))
        return SettingsOutOfRange;
    // Without `forBatch` the folder and the VBR limits do not matter.
    if (!forBatch)
        return SettingsValid;

    // Output modes 1 and 2 never write into `outputFolder`, so its text is only checked in mode 0.
    if (settings.outputMode == 0 && !IsValidFolderPath(settings.outputFolder, false))
        return SettingsBatchConditionFails;
    // Checked whatever the mode: the limits are stored and shown even when not in use.
    if (settings.vbrAdvanced == 1 && settings.vbrMinBitrate > settings.vbrMaxBitrate)
        return SettingsBatchConditionFails;
    return SettingsValid;
}
