/*
 * Tests the start-preset and start-language choices. Each preset case removes or writes a Presets
 * file in a temporary data folder, sets the command-line preset, runs ApplyStartPresets and checks
 * that the program's settings equal the preset at the expected index. The language test checks
 * ChooseStartLanguage before and after a language file is saved.
 */
#include "settings/language.h"
#include "settings/presetoperations.h"
#include "settings/settingsheader.h"
#include "shell/program.h"
#include "shell/startpresets.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives a Program the info and text entries that the settings header and preset defaults are built
// from, and points its data paths at the temporary folder.
void prepare(Program &program, const QTemporaryDir &dir)
{
    program.info.entries = {QString(), QStringLiteral("Sonivex Test"), QString(), QStringLiteral("ABC"),
                            QStringLiteral("2.53")};
    program.texts.entries = QStringList(TextTable::EntryCount, QStringLiteral("preset"));
    program.paths = DataPaths::forDataFolder(dir.path() + QLatin1Char('/'));
}

TEST(StartPresets, CommandLinePresetOrStartPresetWithFallbackToPresetZero)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        int commandLinePreset;
        int storedStartPreset; // -1: no Presets file
        int applied;
    } cases[] = {
        {"no file, no choice", -1, -1, 0},
        {"command line picks a built-in", 3, -1, 3},
        {"command line beyond the last preset", 8, -1, 0},
        {"start preset from the file", -1, 4, 4},
        {"command line wins over the file", 2, 4, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        prepare(program, dir);
        // Every case uses the same folder, so any Presets file left by an earlier case is removed
        // first.
        QFile::remove(program.paths.presetsFile);
        if (c.storedStartPreset >= 0) {
            // The store is loaded after the file was removed and is then saved with only its start
            // preset changed.
            PresetStore store = loadPresets(program.paths.presetsFile, SettingsFileHeader::fromInfoTable(program.info),
                                            PresetDefaults::fromTexts(program.texts, QString()));
            store.startPreset = c.storedStartPreset;
            ASSERT_TRUE(savePresets(program.paths.presetsFile, store, SettingsFileHeader::fromInfoTable(program.info)));
        }
        program.options.commandLinePreset = c.commandLinePreset;
        ASSERT_TRUE(ApplyStartPresets(program));
        ASSERT_GT(program.presets.presets.size(), c.applied);
        EXPECT_EQ(program.settings, program.presets.presets.at(c.applied).settings);
    }
}

TEST(StartPresets, LanguageFileOrDesktopLanguage)
{
    QTemporaryDir dir;
    Program program;
    prepare(program, dir);
    EXPECT_EQ(ChooseStartLanguage(program), SystemLanguageIndex());
    ASSERT_TRUE(SaveLanguageChoice(program.paths.languageFile, SettingsFileHeader::fromInfoTable(program.info), 9));
    EXPECT_EQ(ChooseStartLanguage(program), 9);
}

} // namespace
