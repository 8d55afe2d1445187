// Feeds arbitrary bytes to the Presets reader, then applies every preset and saves the list.
#include "settings/presetoperations.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    PresetDefaults defaults;
    defaults.names = {"0", "1", "2", "3", "4", "5"};
    defaults.desktopFolder = QStringLiteral("/home/u/Desktop/");
    PresetStore store = readPresets(buffer, header, defaults);
    // Even unreadable bytes must still yield at least one preset.
    if (store.presets.isEmpty())
        std::abort();
    // n runs one past each end, from -1 to size. selectPreset must still return a non-negative
    // index and leave settings that pass ValidateSettings.
    for (int n = -1; n <= store.presets.size(); ++n) {
        EncoderSettings current;
        const int applied = selectPreset(store.presets, n, current);
        if (applied < 0 || ValidateSettings(current, false) != SettingsValid)
            std::abort();
    }
    // The list must be written and read back, and deleting, moving and saving must run on a store
    // built from arbitrary bytes.
    QByteArray written = presetsBytes(store, header);
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    readPresets(again, header, defaults);
    deletePreset(store, 1);
    movePresetUp(store, 2);
    saveAsNewPreset(store, QStringLiteral("x"), EncoderSettings{}, [](const Preset &) { return false; });
    return 0;
}
