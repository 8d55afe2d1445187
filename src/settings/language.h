#pragma once

#include "settings/settingsheader.h"
#include "platform/texttable.h"

#include <QLocale>
#include <QString>

class QIODevice;

// The program speaks one of 13 languages, indexed 0..12 in the order of their native names.
inline constexpr int LanguageCount = 13;
inline constexpr int EnglishLanguage = 2;

// The native-name suffix shown after a language's menu text ("  (Deutsch)").
QString LanguageNativeSuffix(int index);

// The language index for a language of the desktop; English for every language not offered
// (Serbian, Croatian and Bosnian all give Srpski).
int SystemLanguageIndex(QLocale::Language language);

// The index for the desktop's own language.
int SystemLanguageIndex();

// The index stored in an open Language file, or `systemIndex` (as LoadLanguageChoice).
int ReadLanguageChoice(QIODevice &file, const SettingsFileHeader &header, int systemIndex);

// The index stored in the Language file at `path`, or `systemIndex` when there is no such file,
// its header is foreign or of another version, or the stored byte is not 0..12.
int LoadLanguageChoice(const QString &path, const SettingsFileHeader &header, int systemIndex);

// Writes the Language file with `index`; false when it could not be written.
bool SaveLanguageChoice(const QString &path, const SettingsFileHeader &header, int index);

// The language menu's commands: 33 follows the desktop again, 34 + i chooses language i.
inline constexpr int LanguageAutomaticCommand = 33;
inline constexpr int LanguageFirstCommand = 34;

// Runs a language command against the file at `path`. `currentIndex` becomes the chosen index.
// Returns true when the choice changed (the caller then tells the user that the new language
// applies after a restart); false for the language already in use or another command.
bool RunLanguageCommand(int command, int &currentIndex, const QString &path, const SettingsFileHeader &header);
