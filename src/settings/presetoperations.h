#pragma once

#include "settings/presets.h"

#include <functional>

// What start-up shows (and then ends the program) when preset 0 is missing.
inline constexpr char PresetMissingMessage[] = "Fatal error!\r\n\r\nCouldn't initialize program. (0x90b5c3)";

// Makes preset `n` (its position in the list) the source of `current` and returns the number
// really applied: preset 0 instead when there is no preset n or its values are out of range.
// Returns -1 when not even preset 0 can be applied; the caller then shows PresetMissingMessage
// and ends the program.
int selectPreset(const PresetList &presets, int n, EncoderSettings &current);

// The preset applied at start: the one named on the command line ("-Preset=", -1 when absent),
// else the start preset; with selectPreset's fallbacks. -1 when preset 0 is missing.
int applyStartPreset(const PresetStore &store, int commandLinePreset, EncoderSettings &current);

// Copies every field of `settings` into preset `n`; nothing when there is no preset n.
void storeSettingsToPreset(PresetList &presets, int n, const EncoderSettings &settings);

// The save-settings command: with a start preset of 1 or more, `settings` go into it; returns
// whether anything changed (the caller then saves the file).
bool storeSettingsToStartPreset(PresetStore &store, const EncoderSettings &settings);

// Saves `settings` as a preset named `name` and makes it the start preset. When a stored preset
// has the same name ignoring letter case, `askReplace` decides: yes reuses that preset (with the
// new spelling), no appends " 2" to the name once and adds a new preset. Returns the number of
// the preset written, or -1 when the name is empty or nine presets are stored already.
int saveAsNewPreset(PresetStore &store, const QString &name, const EncoderSettings &settings,
                    const std::function<bool(const Preset &existing)> &askReplace);

// Removes stored preset k and renumbers the later ones; the start preset becomes 0.
bool deletePreset(PresetStore &store, int k);

// Swaps stored preset k with its neighbour above (k >= 2) or below (k below the last), numbers
// included; the start preset becomes 0.
bool movePresetUp(PresetStore &store, int k);
bool movePresetDown(PresetStore &store, int k);

// The start preset; a number below 0 or beyond the last preset gives 0. Returns the number set.
int chooseStartPreset(PresetStore &store, int n);

// Removes the Presets file and gives the built-in presets with start preset 0. The file is
// written again only by a later save.
PresetStore restoreDefaultPresets(const QString &path, const SettingsFileHeader &header,
                                  const PresetDefaults &defaults);
