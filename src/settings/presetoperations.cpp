/*
 * Edits the in-memory preset list and start preset for the preset commands: applying a preset to
 * the current settings with a fallback to preset 0, writing settings into a preset, saving under a
 * name, deleting, reordering and choosing the start preset. A stored preset's number is kept equal
 * to its position in the list, so removal and swaps renumber as they go. Each of those operations
 * resets startPreset to 0, because the number it held may now name another preset. Nothing here
 * writes to disk; callers save after a change.
 */
#include "settings/presetoperations.h"

#include <QBuffer>
#include <QFile>

int selectPreset(const PresetList &presets, int n, EncoderSettings &current)
{
    // An index outside the list falls back to preset 0 (n = 4 with three presets tries 0); the
    // recursion ends because index 0 either applies or returns -1.
    if (n < 0 || n >= presets.size())
        return n == 0 || presets.isEmpty() ? -1 : selectPreset(presets, 0, current);
    const EncoderSettings &chosen = presets.at(n).settings;
    // A preset whose values fail validation also falls back to preset 0; current stays untouched
    // until a preset passes.
    if (ValidateSettings(chosen, false) != SettingsValid)
        return n == 0 ? -1 : selectPreset(presets, 0, current);
    current = chosen;
    return n;
}

int applyStartPreset(const PresetStore &store, int commandLinePreset, EncoderSettings &current)
{
    return selectPreset(store.presets, commandLinePreset != -1 ? commandLinePreset : store.startPreset, current);
}

void storeSettingsToPreset(PresetList &presets, int n, const EncoderSettings &settings)
{
    if (n >= 0 && n < presets.size())
        presets[n].settings = settings;
}

bool storeSettingsToStartPreset(PresetStore &store, const EncoderSettings &settings)
{
    // Start preset 0 is the built-in one, so the command writes nothing then.
    if (store.startPreset < 1)
        return false;
    storeSettingsToPreset(store.presets, store.startPreset, settings);
    return true;
}

int saveAsNewPreset(PresetStore &store, const QString &name, const EncoderSettings &settings,
                    const std::function<bool(const Preset &)> &askReplace)
{
    if (name.isEmpty() || store.presets.size() > MaxStoredPresets)
        return -1;
    QString finalName = name;
    int target = -1;
    const QString lowered = name.toLower();
    // Position 0 is skipped, so a name matching preset 0 creates a new preset; only the first
    // matching stored preset is considered.
    for (int k = 1; k < store.presets.size(); ++k) {
        if (store.presets.at(k).name.toLower() != lowered)
            continue;
        if (askReplace && askReplace(store.presets.at(k)))
            target = k;
        else
            finalName += QStringLiteral(" 2");
        break;
    }
    // With no accepted replacement the new preset goes at the end, numbered by its position.
    if (target < 0) {
        target = int(store.presets.size());
        store.presets.append(Preset{});
    }
    Preset &preset = store.presets[target];
    preset.number = qint8(target);
    preset.name = finalName;
    storeSettingsToPreset(store.presets, target, settings);
    store.startPreset = target;
    return target;
}

bool deletePreset(PresetStore &store, int k)
{
    if (k < 1 || k >= store.presets.size())
        return false;
    store.presets.removeAt(k);
    // Later presets move down one place, so their numbers drop by one to keep number equal to
    // position.
    for (int i = k; i < store.presets.size(); ++i)
        store.presets[i].number = qint8(store.presets[i].number - 1);
    store.startPreset = 0;
    return true;
}

namespace {

bool swapWithNext(PresetStore &store, int k)
{
    Preset &first = store.presets[k];
    Preset &second = store.presets[k + 1];
    // Swapping the numbers before the whole structs leaves each number matching its new position:
    // with k = 3, the preset that lands at 3 carries number 3.
    std::swap(first.number, second.number);
    std::swap(first, second);
    store.startPreset = 0;
    return true;
}

} // namespace

bool movePresetUp(PresetStore &store, int k)
{
    // k of 1 is refused since the position above it holds the built-in preset 0.
    if (k < 2 || k >= store.presets.size())
        return false;
    return swapWithNext(store, k - 1);
}

bool movePresetDown(PresetStore &store, int k)
{
    if (k < 1 || k + 1 >= store.presets.size())
        return false;
    return swapWithNext(store, k);
}

int chooseStartPreset(PresetStore &store, int n)
{
    store.startPreset = n < 0 || n >= store.presets.size() ? 0 : n;
    return store.startPreset;
}

PresetStore restoreDefaultPresets(const QString &path, const SettingsFileHeader &header,
                                  const PresetDefaults &defaults)
{
    QFile::remove(path);
    // The built-in presets even when the file could not be removed.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    return readPresets(nothing, header, defaults);
}
