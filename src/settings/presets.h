#pragma once

#include "encoder/encodersettings.h"
#include "settings/settingsheader.h"
#include "platform/texttable.h"

#include <QList>
#include <QString>

class QIODevice;

// A named, stored copy of the whole settings record.
struct Preset
{
    qint8 number = 0; // equals the position in the list (the loader takes stored numbers as they are)
    QString name;
    EncoderSettings settings;

    bool operator==(const Preset &) const = default;
};

// Position 0 always holds the built-in preset 0; stored presets follow at 1..9.
using PresetList = QList<Preset>;

// The presets and the number of the start preset, as the Presets file holds them.
struct PresetStore
{
    PresetList presets;
    int startPreset = 0; // applied at start; also the preset the save-settings command writes into

    bool operator==(const PresetStore &) const = default;
};

inline constexpr int MaxStoredPresets = 9;
inline constexpr int BuiltInPresetCount = 6;
inline constexpr qint32 PresetRecordMarker = 0x0000FEED;
// The bitrate mode of a record that the end of the file cut short: out of range, so the record
// counts as invalid wherever presets are applied.
inline constexpr qint8 CutShortBitrateMode = -1;

// What the built-in presets need from the running program.
struct PresetDefaults
{
    QStringList names;     // the six built-in names, preset 0 first
    QString desktopFolder; // where "output/" goes (desktop, else music, else home folder) with "/", or empty

    static PresetDefaults fromTexts(const TextTable &texts, const QString &desktopFolder);
};

// Built-in preset `number` (0..5); other numbers give preset 0's values.
Preset BuiltInPreset(int number, const PresetDefaults &defaults);

// Reads presets from an open device: preset 0 followed by the stored presets, migrated from the
// accepted older formats; the built-in presets and start preset 0 when the file is not usable
// (also when it is longer than nine records can be). A record cut short by the end of the file,
// or with a line longer than MaxSettingsLineBytes, is the last one read and is out of range.
PresetStore readPresets(QIODevice &file, const SettingsFileHeader &header, const PresetDefaults &defaults);

// What a file's header says it is: a Presets file this program reads (the current version or an
// older one it migrates), one of a version it does not read, or something else.
enum class PresetsFileKind { Readable, UnknownVersion, Other };
// Reads the header from the start of `file`; the position is left somewhere behind it.
PresetsFileKind presetsFileKind(QIODevice &file, const SettingsFileHeader &header);

// The same for the Presets file at `path` (a missing file gives the built-in presets).
PresetStore loadPresets(const QString &path, const SettingsFileHeader &header, const PresetDefaults &defaults);

// The bytes of a Presets file: header, start preset, and every preset whose number is not 0.
QByteArray presetsBytes(const PresetStore &store, const SettingsFileHeader &header);

// Replaces the Presets file; false when it could not be written (the list stays as it is).
bool savePresets(const QString &path, const PresetStore &store, const SettingsFileHeader &header);
