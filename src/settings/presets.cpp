#include "settings/presets.h"

#include "settings/presetoptions.h"
#include "settings/settingsstream.h"

#include <QBuffer>
#include <QFile>

#include <optional>

namespace {

// Fields 1-7 and 9-24 of the six built-in presets; preset 0 holds the record's defaults.
struct BuiltInValues
{
    qint8 leading[7];
    qint8 trailing[16];
};
constexpr BuiltInValues BuiltIns[BuiltInPresetCount] = {
    {{1, 6, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 70, 9, 0, 12, 1, 6, 0, 1, 1, 1}},
    {{2, 10, 0, 1, 0, 8, 0}, {1, 1, 0, 0, 1, 1, 100, 12, 0, 16, 1, 9, 0, 1, 1, 1}},
    {{2, 8, 0, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 80, 11, 0, 14, 1, 7, 0, 1, 1, 1}},
    {{2, 4, 1, 1, 0, 7, 0}, {1, 1, 0, 0, 1, 0, 50, 9, 0, 11, 1, 5, 0, 1, 1, 1}},
    {{2, 3, 1, 1, 1, 6, 0}, {1, 1, 0, 0, 1, 1, 75, 3, 0, 10, 1, 8, 0, 1, 1, 1}},
    {{1, 2, 1, 0, 0, 2, 0}, {1, 1, 0, 0, 1, 0, 15, 2, 0, 5, 1, 2, 0, 1, 1, 1}},
};

constexpr int FirstMigratedCode = 240;   // below: two constant-bitrate rows were added later
constexpr int FirstPriorityCode = 210;   // below: no encoder priority in the file

struct BodyFormat
{
    bool shiftRows = false;
    bool withoutPriority = false;
};

qint8 shiftedRow(qint8 row)
{
    return row > 5 ? qint8(row + 1) : row;
}

// Returns false when the file ended inside the record or a line was too long.
bool readRecord(SettingsReader &in, Preset &preset, BodyFormat format)
{
    EncoderSettings &s = preset.settings;
    preset.number = in.readInt8();
    preset.name = in.readLine();
    for (EncoderSettingsByte field : LeadingSettingsFields) {
        s.*field = in.readInt8();
        if (field == &EncoderSettings::bitrateIndex && format.shiftRows && s.bitrateMode == 0)
            s.bitrateIndex = shiftedRow(s.bitrateIndex);
    }
    s.outputFolder = in.readLine();
    for (EncoderSettingsByte field : TrailingSettingsFields) {
        if (field == &EncoderSettings::encoderPriority && format.withoutPriority) {
            s.encoderPriority = 1;
            continue;
        }
        s.*field = in.readInt8();
        if (format.shiftRows
            && (field == &EncoderSettings::vbrMinBitrate || field == &EncoderSettings::vbrMaxBitrate))
            s.*field = shiftedRow(s.*field);
    }
    if (in.intact())
        return true;
    // Zeros in place of the missing bytes can make a valid record of something else entirely
    // (a constant 8 kbps without tags): the record stays listed but out of range, so applying it
    // applies preset 0, now and after the list is saved again.
    s.bitrateMode = CutShortBitrateMode;
    return false;
}

void readBody(SettingsReader &in, PresetStore &store, BodyFormat format)
{
    store.startPreset = in.readInt8();
    while (!in.atEnd() && in.readInt32() == PresetRecordMarker) {
        Preset preset;
        const bool whole = readRecord(in, preset, format);
        store.presets.append(preset);
        if (!whole)
            break; // what follows a cut or overlong record cannot be read as records
    }
}

// Header, start preset and nine records with two lines each.
qint64 maxPresetsFileBytes(const SettingsFileHeader &header)
{
    constexpr qint64 RecordFixedBytes = 4 + 1 + 7 + 16;
    return maxSettingsFileBytes(header, 1 + MaxStoredPresets * RecordFixedBytes, 2 * MaxStoredPresets);
}

// The body's format when the header is of the current or an accepted older version; the position
// is then just behind the header. `version` (when given) receives the version read, 0 when the
// header is not this program's.
std::optional<BodyFormat> acceptedFormat(QIODevice &file, const SettingsFileHeader &header, float *version = nullptr)
{
    if (checkSettingsHeader(file, header)) {
        if (version)
            *version = header.version;
        return BodyFormat{};
    }
    if (!file.seek(0))
        return std::nullopt;
    const float read = readSettingsHeaderVersion(file, header);
    if (version)
        *version = read;
    const int code = settingsVersionCode(read);
    if (!isOlderSettingsVersionCode(code))
        return std::nullopt;
    return BodyFormat{code < FirstMigratedCode, code < FirstPriorityCode};
}

// Reads the body when the header is of the current or an accepted older version.
bool readAcceptedFile(QIODevice &file, const SettingsFileHeader &header, PresetStore &store)
{
    SettingsReader in(file);
    const std::optional<BodyFormat> format = acceptedFormat(file, header);
    if (!format)
        return false;
    readBody(in, store, *format);
    return true;
}

PresetStore withPresetZero(const PresetDefaults &defaults)
{
    PresetStore store;
    store.presets.append(BuiltInPreset(0, defaults));
    return store;
}

} // namespace

PresetDefaults PresetDefaults::fromTexts(const TextTable &texts, const QString &desktopFolder)
{
    PresetDefaults defaults;
    for (int i = 0; i < BuiltInPresetCount; ++i)
        defaults.names << texts.text(TextId::FirstBuiltInPresetName + i);
    defaults.desktopFolder = desktopFolder;
    return defaults;
}

Preset BuiltInPreset(int number, const PresetDefaults &defaults)
{
    if (number < 0 || number >= BuiltInPresetCount)
        number = 0;
    Preset preset;
    preset.number = qint8(number);
    preset.name = defaults.names.value(number);
    const BuiltInValues &values = BuiltIns[number];
    for (int i = 0; i < 7; ++i)
        preset.settings.*LeadingSettingsFields[i] = values.leading[i];
    preset.settings.outputFolder = DefaultOutputFolder(defaults.desktopFolder);
    for (int i = 0; i < 16; ++i)
        preset.settings.*TrailingSettingsFields[i] = values.trailing[i];
    return preset;
}

PresetStore readPresets(QIODevice &file, const SettingsFileHeader &header, const PresetDefaults &defaults)
{
    PresetStore store = withPresetZero(defaults);
    const bool tooLong = !file.isSequential() && file.size() > maxPresetsFileBytes(header);
    if (!tooLong && readAcceptedFile(file, header, store))
        return store;

    store = withPresetZero(defaults);
    for (int number = 1; number < BuiltInPresetCount; ++number)
        store.presets.append(BuiltInPreset(number, defaults));
    return store;
}

PresetsFileKind presetsFileKind(QIODevice &file, const SettingsFileHeader &header)
{
    float version = 0.0f;
    if (acceptedFormat(file, header, &version))
        return PresetsFileKind::Readable;
    return version != 0.0f ? PresetsFileKind::UnknownVersion : PresetsFileKind::Other;
}

PresetStore loadPresets(const QString &path, const SettingsFileHeader &header, const PresetDefaults &defaults)
{
    QFile file;
    if (!openSettingsFile(file, path, maxPresetsFileBytes(header))) {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        return readPresets(nothing, header, defaults);
    }
    PresetStore store = readPresets(file, header, defaults);
    readPresetOptions(PresetOptionsPath(path), store);
    return store;
}

QByteArray presetsBytes(const PresetStore &store, const SettingsFileHeader &header)
{
    SettingsWriter out;
    out.writeBytes(settingsHeaderBytes(header));
    out.writeInt8(store.startPreset);
    for (const Preset &preset : store.presets) {
        if (preset.number == 0)
            continue;
        out.writeInt32(PresetRecordMarker);
        out.writeInt8(preset.number);
        out.writeLine(preset.name);
        for (EncoderSettingsByte field : LeadingSettingsFields)
            out.writeInt8(preset.settings.*field);
        out.writeLine(preset.settings.outputFolder);
        for (EncoderSettingsByte field : TrailingSettingsFields)
            out.writeInt8(preset.settings.*field);
    }
    return out.bytes();
}

bool savePresets(const QString &path, const PresetStore &store, const SettingsFileHeader &header)
{
    if (!replaceFileContents(path, presetsBytes(store, header)))
        return false;
    // What the file has no room for goes beside it; a failure there leaves the defaults.
    writePresetOptions(PresetOptionsPath(path), store);
    return true;
}
