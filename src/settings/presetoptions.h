#pragma once

#include "settings/presets.h"

#include <QString>

// The settings of a preset that the Presets file has no room for (EncoderSettings::skipSmaller),
// kept in the [presets] group of the options file beside it: "N/name" and "N/skipSmaller" for
// stored preset N. A value applies only to the preset of that number and name, so a Presets
// file changed without it (by an older release, say) never takes another preset's values.

// The options file that belongs to the Presets file at `presetsFile`: "options.ini" in the same
// folder, with the same name prefix in portable mode.
QString PresetOptionsPath(const QString &presetsFile);

// Applies the stored values to the presets 1..n of `store`; a preset without a usable value keeps
// the default.
void readPresetOptions(const QString &optionsFile, PresetStore &store);

// Replaces the [presets] group with the values of the stored presets; the file's other groups
// stay. False when the file could not be written.
bool writePresetOptions(const QString &optionsFile, const PresetStore &store);
