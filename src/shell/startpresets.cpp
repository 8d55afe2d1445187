/*
 * Loads the presets and the language choice for start-up, giving each loader a header built from
 * the information table.
 */
#include "shell/startpresets.h"

#include "settings/language.h"
#include "settings/presetoperations.h"
#include "settings/settingsheader.h"
#include "shell/program.h"

bool ApplyStartPresets(Program &program)
{
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(program.info);
    program.presets = loadPresets(program.paths.presetsFile, header,
                                  PresetDefaults::fromTexts(program.texts, program.desktopFolder));
    // A "-Preset=N" from the command line (-1 when absent) overrides the start preset stored in
    // the Presets file.
    const int n = program.options.commandLinePreset != -1 ? program.options.commandLinePreset
                                                          : program.presets.startPreset;
    return selectPreset(program.presets.presets, n, program.settings) != -1;
}

int ChooseStartLanguage(Program &program)
{
    return LoadLanguageChoice(program.paths.languageFile, SettingsFileHeader::fromInfoTable(program.info),
                              SystemLanguageIndex());
}
