/*
 * Tests the operations on the preset list: applying a preset with a fallback to preset 0, and
 * taking the start preset from the command line or the file. It also covers storing settings into
 * a preset, saving under a new name, deleting and moving with renumbering, and choosing the start
 * preset. Each test starts from the six built-in presets that readPresets returns for an empty
 * device. It compares against distinct() to see whether a call applied anything.
 */
#include "settings/presetoperations.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>

namespace {

PresetDefaults defaults()
{
    PresetDefaults d;
    d.names = {"Standard", "Best", "High", "Medium", "Small", "Speech"};
    d.desktopFolder = QStringLiteral("/home/u/Desktop/");
    return d;
}

// An empty read-only buffer is an unusable file, so readPresets returns only the built-in presets
// named by defaults().
PresetStore builtIns()
{
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    return readPresets(nothing, header, defaults());
}

QStringList names(const PresetStore &store)
{
    QStringList list;
    for (const Preset &p : store.presets)
        list << QStringLiteral("%1 %2").arg(p.number).arg(p.name);
    return list;
}

// Settings the test can tell apart from what a call writes, so finding them unchanged shows that
// nothing was applied.
EncoderSettings distinct()
{
    EncoderSettings s = DefaultEncoderSettings(QStringLiteral("/x/"));
    s.bitrateMode = 0;
    s.bitrateIndex = 16;
    s.encoderQuality = 9;
    return s;
}

TEST(PresetOperations, SelectPresetFallsBackToPresetZero)
{
    PresetStore store = builtIns();
    store.presets[3].settings.channelMode = 9; // out of range
    struct Case
    {
        int n;
        int applied;
    };
    // A number outside the list (6, 7, -1) applies preset 0 and returns 0. So does a preset whose
    // settings fail validation, here 3 with channel mode 9.
    const Case cases[] = {{2, 2}, {5, 5}, {0, 0}, {7, 0}, {6, 0}, {-1, 0}, {3, 0}};
    for (const Case &c : cases) {
        EncoderSettings current = distinct();
        EXPECT_EQ(selectPreset(store.presets, c.n, current), c.applied) << c.n;
        EXPECT_EQ(current, store.presets[c.applied].settings) << c.n;
    }

    EncoderSettings current = distinct();
    // Without any preset 0 there is nothing to fall back to, so -1 is returned.
    EXPECT_EQ(selectPreset(PresetList{}, 0, current), -1) << "no preset 0: fatal";
    EXPECT_EQ(selectPreset(PresetList{}, 4, current), -1);
    PresetList broken = store.presets;
    broken[0].settings.bitrateMode = 3;
    // Preset 3 is invalid and the fallback preset 0 is made invalid too, so the call gives up with
    // -1 after a single fallback.
    EXPECT_EQ(selectPreset(broken, 3, current), -1) << "no endless fallback";
    EXPECT_EQ(current, distinct()) << "nothing applied";
    EXPECT_EQ(QString::fromLatin1(PresetMissingMessage),
              QStringLiteral("Fatal error!\r\n\r\nCouldn't initialize program. (0x90b5c3)"));
}

TEST(PresetOperations, StartPresetFromTheCommandLineOrTheFile)
{
    PresetStore store = builtIns();
    store.startPreset = 4;
    struct Case
    {
        int commandLine;
        int applied;
    };
    // -1: no switch; 7 and 8: beyond the presets; 0: a switch with a non-digit.
    const Case cases[] = {{-1, 4}, {3, 3}, {7, 0}, {8, 0}, {0, 0}};
    for (const Case &c : cases) {
        EncoderSettings current = distinct();
        EXPECT_EQ(applyStartPreset(store, c.commandLine, current), c.applied) << c.commandLine;
        EXPECT_EQ(current, store.presets[c.applied].settings) << c.commandLine;
    }
    // A stored start preset of 12 lies beyond the six presets, so preset 0 is applied.
    store.startPreset = 12;
    EncoderSettings current;
    EXPECT_EQ(applyStartPreset(store, -1, current), 0) << "a stored start preset beyond the list";
}

TEST(PresetOperations, StoreSettings)
{
    PresetStore store = builtIns();
    // Storing replaces only the settings; the name stays.
    storeSettingsToPreset(store.presets, 2, distinct());
    EXPECT_EQ(store.presets[2].settings, distinct());
    EXPECT_EQ(store.presets[2].name, QStringLiteral("High"));
    const PresetStore before = store;
    // Positions outside the list (6 and -1) leave the store untouched.
    storeSettingsToPreset(store.presets, 6, distinct());
    storeSettingsToPreset(store.presets, -1, distinct());
    EXPECT_EQ(store, before);

    // Start preset 0 is the built-in one and is never overwritten; only a start preset above 0
    // takes the settings.
    EXPECT_FALSE(storeSettingsToStartPreset(store, EncoderSettings{})) << "start preset 0 is built in";
    EXPECT_EQ(store, before);
    store.startPreset = 4;
    EXPECT_TRUE(storeSettingsToStartPreset(store, distinct()));
    EXPECT_EQ(store.presets[4].settings, distinct());
}

TEST(PresetOperations, SaveAsNewPreset)
{
    struct Case
    {
        const char *name;
        std::function<void(PresetStore &)> prepare;
        QString newName;
        int answer; // -1: must not be asked
        int result;
        QString finalName;
    };
    // Names are compared without case, and a match with a stored preset asks once. Replacing keeps
    // the position and takes the new spelling. Keeping both appends the name with " 2", added only
    // once, even if that name exists. Preset 0's name is never matched and an empty name is
    // refused. With ten presets the call returns -1 before asking.
    const Case cases[] = {
        {"new name is appended", [](PresetStore &) {}, "Mine", -1, 6, "Mine"},
        {"same name in other case, replace", [](PresetStore &) {}, "hIGH", 1, 2, "hIGH"},
        {"same name, keep both", [](PresetStore &) {}, "high", 0, 6, "high 2"},
        {"\" 2\" once, even when that name exists",
         [](PresetStore &s) { s.presets.append(Preset{6, "High 2", {}}); }, "HIGH", 0, 7, "HIGH 2"},
        {"preset 0's name never collides", [](PresetStore &) {}, "standard", -1, 6, "standard"},
        {"empty name", [](PresetStore &) {}, "", -1, -1, ""},
        {"nine stored presets", [](PresetStore &s) {
             for (int i = 6; i <= 9; ++i)
                 s.presets.append(Preset{qint8(i), QStringLiteral("P%1").arg(i), {}});
         }, "High", -1, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PresetStore store = builtIns();
        c.prepare(store);
        const PresetStore before = store;
        int asked = 0;
        // The callback counts how often it is asked and answers "replace" only when the case's
        // answer is 1.
        const int result = saveAsNewPreset(store, c.newName, distinct(), [&](const Preset &existing) {
            ++asked;
            EXPECT_EQ(existing.name.toLower(), c.newName.toLower());
            return c.answer == 1;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
        if (result < 0) {
            EXPECT_EQ(store, before);
            continue;
        }
        // A saved preset becomes the start preset, its number equals its position, and preset 0 is
        // left as it was.
        EXPECT_EQ(store.startPreset, result);
        EXPECT_EQ(store.presets[result].number, result);
        EXPECT_EQ(store.presets[result].name, c.finalName);
        EXPECT_EQ(store.presets[result].settings, distinct());
        EXPECT_EQ(store.presets[0], before.presets[0]);
    }
}

TEST(PresetOperations, DeleteAndMoveRenumber)
{
    PresetStore store = builtIns();
    store.startPreset = 4;
    // Deleting position 2 shifts the later presets down and renumbers them. The start preset, here
    // 4, reads 0 afterwards rather than following Small to 3.
    ASSERT_TRUE(deletePreset(store, 2));
    EXPECT_EQ(names(store), (QStringList{"0 Standard", "1 Best", "2 Medium", "3 Small", "4 Speech"}));
    EXPECT_EQ(store.startPreset, 0);
    EXPECT_FALSE(deletePreset(store, 0));
    EXPECT_FALSE(deletePreset(store, 5));

    store.startPreset = 2;
    // Moving position 3 up swaps it with 2 and renumbers both, and again the start preset reads 0
    // afterwards.
    ASSERT_TRUE(movePresetUp(store, 3));
    EXPECT_EQ(names(store), (QStringList{"0 Standard", "1 Best", "2 Small", "3 Medium", "4 Speech"}));
    EXPECT_EQ(store.startPreset, 0);
    ASSERT_TRUE(movePresetDown(store, 1));
    EXPECT_EQ(names(store), (QStringList{"0 Standard", "1 Small", "2 Best", "3 Medium", "4 Speech"}));
    const PresetStore before = store;
    // No move may take preset 0's place or pass the end, and a refused move changes nothing.
    EXPECT_FALSE(movePresetUp(store, 1)) << "preset 0 stays first";
    EXPECT_FALSE(movePresetDown(store, 4)) << "already last";
    EXPECT_FALSE(movePresetDown(store, 0));
    EXPECT_EQ(store, before);
}

TEST(PresetOperations, ChooseStartPreset)
{
    PresetStore store = builtIns();
    // A number within the six presets is taken as given; 6 and -2 fall back to 0. Each time, the
    // store keeps what was returned.
    const int cases[][2] = {{3, 3}, {0, 0}, {5, 5}, {6, 0}, {-2, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(chooseStartPreset(store, c[0]), c[1]);
        EXPECT_EQ(store.startPreset, c[1]);
    }
}

} // namespace
