/*
 * Builds the entry lists of the presets and language menus from the current presets, store and
 * texts. Command numbers come from the constants in the headers. Preset j maps to 50 + j, and
 * language i maps to 34 + i, so the window can send any chosen entry's command back to the
 * matching handler.
 */
#include "settings/menuentries.h"

#include "settings/language.h"

namespace {

MenuEntry entry(int command, const QString &text, bool enabled = true)
{
    MenuEntry e;
    e.command = command;
    e.text = text;
    e.enabled = enabled;
    return e;
}

// A separator carries only its command, with no text, and is left enabled and unchecked.
MenuEntry separator(int command)
{
    MenuEntry e;
    e.command = command;
    e.separator = true;
    return e;
}

} // namespace

QList<MenuEntry> BuildPresetMenu(const PresetList &presets, const TextTable &texts)
{
    QList<MenuEntry> entries;
    const QString control = texts.text(TextId::ControlKeyName);
    // Only ten preset commands exist (59 - 50 + 1). With 12 presets, entries 50 to 59 are built
    // and the last two presets are left out. Each entry's text is the name, a tab, then the
    // control key's name, "+" and the digit, such as "+3".
    const int shown = qMin(int(presets.size()), PresetLastCommand - PresetFirstCommand + 1);
    for (int j = 0; j < shown; ++j) {
        entries << entry(PresetFirstCommand + j,
                         presets.at(j).name + QLatin1Char('\t') + control + QLatin1Char('+') + QString::number(j));
    }
    entries << separator(PresetSeparatorCommand);
    entries << entry(PresetManagerCommand, texts.text(TextId::ManagePresetsItem));
    return entries;
}

QList<MenuEntry> BuildPresetSaveItems(const PresetStore &store, const TextTable &texts)
{
    return {
        entry(SaveToStartPresetCommand,
              texts.text(TextId::SaveToStartPresetItem) + QLatin1Char('\t') + texts.text(TextId::ControlKeyName) + QStringLiteral("+S"),
              store.startPreset > 0),
        entry(SaveAsNewPresetCommand, texts.text(TextId::SaveAsNewPresetItem) + QStringLiteral("..."),
              store.presets.size() <= MaxStoredPresets),
    };
}

QList<MenuEntry> BuildLanguageMenu(const TextTable &texts, int currentIndex)
{
    QList<MenuEntry> entries;
    entries << entry(LanguageAutomaticCommand, texts.text(TextId::AutomaticLanguageItem));
    // This separator uses command 0, since no other command needs to find it.
    entries << separator(0);
    for (int i = 0; i < LanguageCount; ++i) {
        // The language texts must have consecutive ids from FirstLanguageItem, in the same order
        // as the language indexes.
        MenuEntry e = entry(LanguageFirstCommand + i, texts.text(TextId::FirstLanguageItem + i) + LanguageNativeSuffix(i));
        // At most one entry is checked, and none when currentIndex is outside 0 to 12.
        e.checked = i == currentIndex;
        entries << e;
    }
    return entries;
}
