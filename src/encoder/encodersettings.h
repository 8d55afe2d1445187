#pragma once

#include <QString>
#include <QtGlobal>

// How a batch re-encodes. The field order is also the storage order of the Presets file:
// the seven leading bytes, `outputFolder`, then the sixteen trailing bytes.
struct EncoderSettings
{
    qint8 bitrateMode = 1;      // 0 constant, 1 average, 2 variable bitrate
    qint8 bitrateIndex = 6;     // row of the mode's level table
    qint8 forceChannelMode = 0; // 1: the encoder gets `channelMode`; 0: it chooses
    qint8 channelMode = 1;      // 0 mono, 1 joint stereo, 2 stereo, 3 dual channel
    qint8 resample = 0;         // 1: resample to `resampleRate`
    qint8 resampleRate = 7;     // row of the sample-rate table
    qint8 outputMode = 0;       // 0 into `outputFolder`, 1 "output/" beside each source, 2 replace
    QString outputFolder;       // target folder for output mode 0, ending in "/"
    qint8 keepFolderStructure = 1;
    qint8 copyTags = 1;
    qint8 keepFileDates = 0;
    qint8 markCopyright = 0;
    qint8 markNonOriginal = 1;
    qint8 vbrAdvanced = 0;
    qint8 vbrQuality = 70;      // 0..100, 100 best
    qint8 vbrMinBitrate = 9;    // row of the constant table
    qint8 vbrStrictMin = 0;
    qint8 vbrMaxBitrate = 12;   // row of the constant table
    qint8 encoderPriority = 1;  // 0 lowest .. 4 highest
    qint8 encoderQuality = 6;   // 0..9, 9 best
    qint8 exitAfterBatch = 0;
    qint8 recurseFolders = 1;
    qint8 repairInvalid = 1;
    qint8 checkNewFiles = 1;
    // Not part of the Presets file's record (it is kept beside it, see settings/presetoptions.h):
    // 1 leaves out files whose bitrate is already at or below what these settings produce.
    qint8 skipSmaller = 1;

    bool operator==(const EncoderSettings &) const = default;
};

using EncoderSettingsByte = qint8 EncoderSettings::*;

// The byte fields in storage order, before and after `outputFolder`.
inline constexpr EncoderSettingsByte LeadingSettingsFields[7] = {
    &EncoderSettings::bitrateMode, &EncoderSettings::bitrateIndex,
    &EncoderSettings::forceChannelMode, &EncoderSettings::channelMode,
    &EncoderSettings::resample, &EncoderSettings::resampleRate, &EncoderSettings::outputMode,
};
inline constexpr EncoderSettingsByte TrailingSettingsFields[16] = {
    &EncoderSettings::keepFolderStructure, &EncoderSettings::copyTags,
    &EncoderSettings::keepFileDates, &EncoderSettings::markCopyright,
    &EncoderSettings::markNonOriginal, &EncoderSettings::vbrAdvanced,
    &EncoderSettings::vbrQuality, &EncoderSettings::vbrMinBitrate,
    &EncoderSettings::vbrStrictMin, &EncoderSettings::vbrMaxBitrate,
    &EncoderSettings::encoderPriority, &EncoderSettings::encoderQuality,
    &EncoderSettings::exitAfterBatch, &EncoderSettings::recurseFolders,
    &EncoderSettings::repairInvalid, &EncoderSettings::checkNewFiles,
};

// The built-in defaults; the output folder is "output/" inside the given desktop folder
// (which ends in "/", or is empty when the desktop is unknown).
EncoderSettings DefaultEncoderSettings(const QString &desktopFolder);

// The default output folder below a desktop folder.
QString DefaultOutputFolder(const QString &desktopFolder);

enum SettingsValidity { SettingsBatchConditionFails = -1, SettingsOutOfRange = 0, SettingsValid = 1 };

// 1 when every field lies in its range, 0 when one does not. With `forBatch`, -1 when the
// ranges hold but the output folder is unusable (output mode 0) or the advanced VBR limits
// are inverted.
int ValidateSettings(const EncoderSettings &settings, bool forBatch);
