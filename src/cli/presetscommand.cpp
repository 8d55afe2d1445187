#include "cli/presetscommand.h"

#include "cli/command.h"
#include "encoder/encoderarguments.h"
#include "encoder/encoderpriority.h"
#include "platform/folders.h"
#include "settings/language.h"
#include "settings/presetoperations.h"
#include "settings/settingsheader.h"
#include "settings/texttable.h"
#include "shell/datafolder.h"

#include <QFileInfo>

namespace {

const char *const Help =
    "usage: sonivex-cli presets [PRESETS-FILE]\n"
    "\n"
    "Reads the Presets file as the program does at start (the one in the data folder the program\n"
    "would use, or PRESETS-FILE) and prints the file's path, the start preset, then one line per\n"
    "preset with these fields, separated by tabs:\n"
    "\n"
    "  number, name, the nice value the encoder runs at, the encoder arguments\n"
    "\n"
    "A preset whose values are out of range is applied as preset 0; its line then shows preset 0's\n"
    "arguments, marked \"(applies preset 0)\"; so is a record that the end of the file cuts short or\n"
    "that holds a line longer than 4096 bytes. A missing or unusable file gives the built-in presets,\n"
    "and so does a file longer than nine records can be (it is not read).\n"
    "\n"
    "Exit status: 0 on success, 1 when the program's tables cannot be loaded, 2 for a usage error.\n";

QString field(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

// The data folder start-up chooses: beside the program in portable mode, else per user.
DataPaths startupPaths(const InfoTable &info)
{
    const QString programFolder = platform::programFolder();
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    const QString dataFolder = hasPortableSettings(programFolder, header)
                                   ? portablePrefix(programFolder, info)
                                   : ChooseDataFolder(platform::applicationDataFolder(), programFolder, info);
    return DataPaths::forDataFolder(dataFolder);
}

} // namespace

int RunPresetsCommand(const QStringList &arguments)
{
    QStringList rest = arguments;
    if (!rest.isEmpty() && (rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("-h"))) {
        WriteText(stdout, QString::fromLatin1(Help));
        return 0;
    }
    if (!rest.isEmpty() && rest.first() == QLatin1String("--"))
        rest.removeFirst();
    if (rest.size() > 1 || (!rest.isEmpty() && rest.first().startsWith(QLatin1Char('-')))) {
        WriteText(stderr, QString::fromLatin1(Help));
        return 2;
    }

    InfoTable info;
    if (!LoadInfoTable(info)) {
        WriteText(stderr, QStringLiteral("sonivex-cli presets: the program's information table cannot be loaded\n"));
        return 1;
    }
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    QString path;
    int language = SystemLanguageIndex();
    if (rest.isEmpty()) {
        const DataPaths paths = startupPaths(info);
        path = paths.presetsFile;
        language = LoadLanguageChoice(paths.languageFile, header, language);
    } else {
        path = QFileInfo(rest.first()).absoluteFilePath();
    }

    // The built-in presets are named in the language the program would speak.
    TextTable texts;
    if (!LoadTextTable(language, texts) && !LoadTextTable(EnglishLanguage, texts)) {
        WriteText(stderr, QStringLiteral("sonivex-cli presets: the program's texts cannot be loaded\n"));
        return 1;
    }

    const PresetStore store =
        loadPresets(path, header, PresetDefaults::fromTexts(texts, platform::withTrailingSlash(platform::desktopFolder())));
    QString out = QStringLiteral("file: ") + field(path)
                  + (QFileInfo::exists(path) ? QString() : QStringLiteral(" (missing)")) + QLatin1Char('\n');
    EncoderSettings ignored;
    const int start = selectPreset(store.presets, store.startPreset, ignored);
    out += QStringLiteral("start preset: ") + QString::number(store.startPreset)
           + (start == store.startPreset ? QString() : QStringLiteral(" (applies preset 0)")) + QLatin1Char('\n');

    for (int n = 0; n < store.presets.size(); ++n) {
        EncoderSettings applied;
        const int number = selectPreset(store.presets, n, applied);
        if (number < 0) {
            WriteText(stderr, QString::fromLatin1(PresetMissingMessage) + QLatin1Char('\n'));
            return 1;
        }
        const QStringList fields = {
            QString::number(n),
            field(store.presets.at(n).name),
            QStringLiteral("nice ") + QString::number(EncoderNiceValueForThisProcess(applied.encoderPriority)),
            (number == n ? QString() : QStringLiteral("(applies preset 0) "))
                + EncoderArgumentText(BuildEncoderArguments(applied)).trimmed(),
        };
        out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    WriteText(stdout, out);
    return 0;
}
