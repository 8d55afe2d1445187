#pragma once

#include "settings/presets.h"
#include "platform/texttable.h"

#include <QList>
#include <QString>

// One entry of a menu built at run time; the window turns the list into real menu items.
struct MenuEntry
{
    int command = 0;
    QString text;
    bool enabled = true;
    bool separator = false;
    bool checked = false;

    bool operator==(const MenuEntry &) const = default;
};

inline constexpr int PresetFirstCommand = 50;     // 50 + j applies preset j
inline constexpr int PresetLastCommand = 59;
inline constexpr int PresetSeparatorCommand = 60;
inline constexpr int PresetManagerCommand = 61;
inline constexpr int SaveToStartPresetCommand = 48;
inline constexpr int SaveAsNewPresetCommand = 49;

// The preset entries of the presets menu: one per preset with its Ctrl+digit hint, a
// separator, and the preset manager. Only presets 0..9 have commands and shortcuts, so a list
// that holds more (a file written by hand) shows the first ten.
QList<MenuEntry> BuildPresetMenu(const PresetList &presets, const TextTable &texts);

// The two save entries: into the start preset (disabled for start preset 0) and as a new preset
// (disabled when nine presets are stored already).
QList<MenuEntry> BuildPresetSaveItems(const PresetStore &store, const TextTable &texts);

// The language submenu: the automatic choice, a separator, then the 13 languages with the
// current one checked.
QList<MenuEntry> BuildLanguageMenu(const TextTable &texts, int currentIndex);
