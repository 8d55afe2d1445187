// The per-preset setting kept beside the Presets file: it follows its preset by number and name,
// leaves the Presets file's bytes as they were, and reads hostile values as the default.
#include "settings/presetoptions.h"
#include "settings/settingsheader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

PresetDefaults defaults()
{
    PresetDefaults d;
    d.names = {"Standard", "Best", "High", "Medium", "Small", "Speech"};
    return d;
}

SettingsFileHeader header()
{
    SettingsFileHeader h;
    h.identifier = QStringLiteral("Sonivex");
    h.version = 2.5f;
    return h;
}

PresetStore threePresets()
{
    PresetStore store;
    for (int n = 0; n < 3; ++n)
        store.presets << BuiltInPreset(n, defaults());
    store.presets[1].name = QStringLiteral("Mine");
    return store;
}

TEST(PresetOptions, TheSkipSettingFollowsItsPresetAndLeavesThePresetsFileAsItWas)
{
    QTemporaryDir dir;
    const QString presets = dir.filePath("Presets");
    EXPECT_EQ(PresetOptionsPath(presets), dir.filePath("options.ini"));
    EXPECT_EQ(PresetOptionsPath("/opt/sonivex/Sonivex_Presets"), "/opt/sonivex/Sonivex_options.ini");

    PresetStore store = threePresets();
    const QByteArray untouched = presetsBytes(store, header());
    store.presets[1].settings.skipSmaller = 0;
    // The Presets file has no room for the setting: its bytes do not change with it.
    EXPECT_EQ(presetsBytes(store, header()), untouched);
    ASSERT_TRUE(savePresets(presets, store, header()));
    QFile file(presets);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), untouched);
    ASSERT_TRUE(QFile::exists(dir.filePath("options.ini")));

    const PresetStore loaded = loadPresets(presets, header(), defaults());
    ASSERT_EQ(loaded.presets.size(), 3);
    EXPECT_EQ(loaded.presets[0].settings.skipSmaller, 1);
    EXPECT_EQ(loaded.presets[1].settings.skipSmaller, 0);
    EXPECT_EQ(loaded.presets[2].settings.skipSmaller, 1);
    EXPECT_EQ(loaded, store);

    // After a move the setting travels with the preset, not with the number.
    PresetStore moved = store;
    std::swap(moved.presets[1], moved.presets[2]);
    moved.presets[1].number = 1;
    moved.presets[2].number = 2;
    ASSERT_TRUE(savePresets(presets, moved, header()));
    const PresetStore reloaded = loadPresets(presets, header(), defaults());
    EXPECT_EQ(reloaded.presets[1].settings.skipSmaller, 1);
    EXPECT_EQ(reloaded.presets[2].settings.skipSmaller, 0);
}

TEST(PresetOptions, OtherGroupsStayAndUnusableValuesReadAsTheDefault)
{
    QTemporaryDir dir;
    const QString presets = dir.filePath("Presets");
    const QString options = dir.filePath("options.ini");
    PresetStore store = threePresets();
    ASSERT_TRUE(savePresets(presets, store, header()));
    {
        QFile file(options);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Preset 1 under another name (a Presets file changed without this file), preset 2 with a
        // value that is no truth value, and a group of another feature.
        file.write("[batch]\njobs=3\n\n[presets]\n1\\name=Someone else's\n1\\skipSmaller=false\n"
                   "2\\name=High\n2\\skipSmaller=perhaps\n9\\name=\n9\\skipSmaller=false\n");
    }
    const PresetStore loaded = loadPresets(presets, header(), defaults());
    EXPECT_EQ(loaded.presets[1].settings.skipSmaller, 1);
    EXPECT_EQ(loaded.presets[2].settings.skipSmaller, 1);

    store.presets[2].settings.skipSmaller = 0;
    ASSERT_TRUE(savePresets(presets, store, header()));
    QFile file(options);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("jobs=3")) << text.toStdString();
    EXPECT_FALSE(text.contains("Someone")) << text.toStdString();
    EXPECT_EQ(loadPresets(presets, header(), defaults()).presets[2].settings.skipSmaller, 0);
}

} // namespace
