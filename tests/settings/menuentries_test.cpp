/*
 * Tests the preset menu and the two save items, each built from a preset list and numbered texts.
 * Each listed preset becomes command 50 plus its position, with a control-key shortcut of the same
 * digit. A separator (60) and the manager item (61) follow, with commands that stay fixed however
 * many presets exist.
 */
#include "settings/menuentries.h"

#include <gtest/gtest.h>

namespace {

TextTable numberedTexts()
{
    TextTable table;
    for (int i = 0; i < TextTable::EntryCount; ++i)
        table.entries << QStringLiteral("T%1").arg(i);
    return table;
}

PresetStore presets(int count, int start)
{
    PresetStore store;
    for (int i = 0; i < count; ++i)
        store.presets.append(Preset{qint8(i), QStringLiteral("P%1").arg(i), {}});
    store.startPreset = start;
    return store;
}

TEST(MenuEntries, PresetMenu)
{
    // The last three values of each entry are enabled, separator and checked, as the separator
    // entry's true in fourth place shows.
    const QList<MenuEntry> menu = BuildPresetMenu(presets(3, 0).presets, numberedTexts());
    const QList<MenuEntry> expected = {
        {50, QStringLiteral("P0\tT%1+0").arg(TextId::ControlKeyName), true, false, false},
        {51, QStringLiteral("P1\tT%1+1").arg(TextId::ControlKeyName), true, false, false},
        {52, QStringLiteral("P2\tT%1+2").arg(TextId::ControlKeyName), true, false, false},
        {60, "", true, true, false},
        {61, QStringLiteral("T%1").arg(TextId::ManagePresetsItem), true, false, false},
    };
    EXPECT_EQ(menu, expected);

    // More than ten presets (a hand-made file) must not reach the separator's and manager's commands.
    const QList<MenuEntry> crowded = BuildPresetMenu(presets(14, 0).presets, numberedTexts());
    ASSERT_EQ(crowded.size(), 12);
    EXPECT_EQ(crowded[9].command, 59);
    EXPECT_EQ(crowded[10].command, 60);
    EXPECT_EQ(crowded[11].command, 61);
}

TEST(MenuEntries, SaveItems)
{
    struct Case
    {
        int count;
        int start;
        bool saveEnabled;
        bool newEnabled;
    };
    // Saving to the start preset is enabled only when the start preset is above 0, so start 0 and
    // start -1 disable it. Saving as new is disabled once ten presets exist.
    const Case cases[] = {{6, 0, false, true}, {6, 3, true, true}, {10, 9, true, false}, {9, -1, false, true}};
    for (const Case &c : cases) {
        const QList<MenuEntry> items = BuildPresetSaveItems(presets(c.count, c.start), numberedTexts());
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(
            items[0],
            (MenuEntry{48, QStringLiteral("T%1\tT%2+S").arg(TextId::SaveToStartPresetItem).arg(TextId::ControlKeyName),
                       c.saveEnabled, false, false}))
            << c.count << " " << c.start;
        EXPECT_EQ(
            items[1],
            (MenuEntry{49, QStringLiteral("T%1...").arg(TextId::SaveAsNewPresetItem), c.newEnabled, false, false}))
            << c.count << " " << c.start;
    }
}

} // namespace
