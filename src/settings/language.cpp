/*
 * Maps desktop languages to the program's 13 language indexes and keeps the user's choice in a
 * small settings file. The file holds the settings header followed by one signed byte. Reading
 * falls back on the desktop's index whenever that file is missing, foreign, too long or holds a
 * value out of range. The menu commands either delete the file, so the desktop's language is
 * followed again, or store a new index.
 */
#include "settings/language.h"

#include "settings/settingsstream.h"

#include "platform/systemlanguage.h"

#include <QFile>

namespace {

struct LanguageRow
{
    const char *suffix; // UTF-8
    // Unused slots are value-initialized to 0, which is QLocale::AnyLanguage.
    QLocale::Language languages[3];
};

// The row order is the language index, so it must stay in step with the language texts and with
// the command numbers 34 + i.
const LanguageRow Languages[LanguageCount] = {
    {"  (Deutsch)", {QLocale::German}},
    {"  (Eesti)", {QLocale::Estonian}},
    {"  (English)", {QLocale::English}},
    {"  (Español)", {QLocale::Spanish}},
    {"  (Français)", {QLocale::French}},
    {"  (한국어)", {QLocale::Korean}},
    {"  (Italiano)", {QLocale::Italian}},
    {"  (Nederlands)", {QLocale::Dutch}},
    {"  (Português)", {QLocale::Portuguese}},
    {"  (Русский)", {QLocale::Russian}},
    {"  (Srpski)", {QLocale::Serbian, QLocale::Croatian, QLocale::Bosnian}},
    {"  (Svenska)", {QLocale::Swedish}},
    {"  (Türkçe)", {QLocale::Turkish}},
};

} // namespace

QString LanguageNativeSuffix(int index)
{
    return index >= 0 && index < LanguageCount ? QString::fromUtf8(Languages[index].suffix) : QString();
}

int SystemLanguageIndex(QLocale::Language language)
{
    // Without this check, AnyLanguage would match the empty slot of the first row and give
    // Deutsch.
    if (language == QLocale::AnyLanguage)
        return EnglishLanguage;
    for (int index = 0; index < LanguageCount; ++index) {
        for (QLocale::Language candidate : Languages[index].languages) {
            if (candidate == language)
                return index;
        }
    }
    return EnglishLanguage;
}

int SystemLanguageIndex()
{
    return SystemLanguageIndex(platform::systemLanguage());
}

int LoadLanguageChoice(const QString &path, const SettingsFileHeader &header, int systemIndex)
{
    QFile file;
    if (!openSettingsFile(file, path, maxSettingsFileBytes(header, 2, 0)))
        return systemIndex;
    return ReadLanguageChoice(file, header, systemIndex);
}

int ReadLanguageChoice(QIODevice &file, const SettingsFileHeader &header, int systemIndex)
{
    // The header (its line may end in CR LF) and one byte: a longer file is not one this program wrote.
    if (!file.isSequential() && file.size() > maxSettingsFileBytes(header, 2, 0))
        return systemIndex;
    if (!checkSettingsHeader(file, header))
        return systemIndex;
    char byte = 0;
    // A file that ends right behind the header holds no choice.
    if (!file.getChar(&byte))
        return systemIndex;
    // Read as signed, bytes 0x80 to 0xFF become negative and are rejected. For example, the byte
    // 0x0C gives 12 (Türkçe) and 0xFF gives -1.
    const int index = qint8(byte);
    return index >= 0 && index < LanguageCount ? index : systemIndex;
}

bool SaveLanguageChoice(const QString &path, const SettingsFileHeader &header, int index)
{
    SettingsWriter out;
    out.writeBytes(settingsHeaderBytes(header));
    out.writeInt8(index);
    return replaceFileContents(path, out.bytes());
}

bool RunLanguageCommand(int command, int &currentIndex, const QString &path, const SettingsFileHeader &header)
{
    if (command == LanguageAutomaticCommand) {
        // Deleting the file makes later loads fall back on the desktop's language, and true is
        // returned even when no file existed.
        QFile::remove(path);
        return true;
    }
    // For example, command 36 gives index 2, English.
    const int index = command - LanguageFirstCommand;
    if (index < 0 || index >= LanguageCount || index == currentIndex)
        return false;
    currentIndex = index;
    SaveLanguageChoice(path, header, index);
    return true;
}
