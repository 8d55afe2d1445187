/*
 * Implements the presets command. It finds the Presets file the program would read at start, or
 * takes the one named, and loads it with the built-in presets as defaults. It prints the path, the
 * start preset and one tab-separated line per preset. Each preset goes through selectPreset, so
 * its line shows the settings actually applied, marked when preset 0 stands in. The data folder is
 * only looked up, never made, and a named file is checked first, so a bad one ends with status 2
 * before anything is printed.
 */
#include "cli/presetscommand.h"

#include "cli/command.h"
#include "cli/commandline.h"
#include "encoder/encoderarguments.h"
#include "encoder/encoderpriority.h"
#include "platform/folders.h"
#include "settings/language.h"
#include "settings/presetoperations.h"
#include "settings/settingsheader.h"
#include "platform/texttable.h"
#include "shell/datafolder.h"
#include "platform/terminaltext.h"

#include <QFile>
#include <QFileInfo>

const char *const PresetsHelp =
    "usage: sonivex-cli presets [-h | --help] [--] [PRESETS-FILE]\n"
    "\n"
    "Reads the Presets file as the program does at start (the one in the data folder the program\n"
    "would use, or PRESETS-FILE) and prints the file's path, the start preset, then one line per\n"
    "preset with these fields, separated by tabs:\n"
    "\n"
    "  number, name, the nice value the encoder runs at, the encoder arguments, where the new\n"
    "  files go (folder: into the output folder, beside: into a folder \"output\" beside each source,\n"
    "  replace: in place of the sources), the output folder (\"output/\" for beside, empty for replace)\n"
    "\n"
    "A preset whose values are out of range is applied as preset 0; its line then shows preset 0's\n"
    "arguments, marked \"(applies preset 0)\"; so is a record that the end of the file cuts short or\n"
    "that holds a line longer than 4096 bytes. Without PRESETS-FILE, a missing or unusable file in\n"
    "the data folder gives the built-in presets; so does a file longer than nine records can be (it\n"
    "is not read). A PRESETS-FILE of an older release is read as the program reads one in its data\n"
    "folder (its presets brought to the current format; the file is not changed). A PRESETS-FILE that\n"
    "is missing, unreadable, not a Presets file (its first line is not this program's) or of a\n"
    "version the program does not read is an error. Nothing is created: not even the data folder.\n"
    "The built-in presets put the new files into a folder \"output\" in the desktop folder, or in\n"
    "the music folder (XDG) when there is no desktop folder, else in the home folder, as the window\n"
    "program does; the line shows that folder in full.\n"
    "\n"
    "Exit status: 0 on success, 1 when the program's tables cannot be loaded, 2 for a usage error\n"
    "or a PRESETS-FILE that cannot be read as one.\n";

namespace {

// Where a preset puts the new files, as a word.
QString outputModeKey(int outputMode)
{
    // Mode 0 is the output folder, 1 a folder beside each source and 2 replacing the sources; any
    // other value prints "-".
    switch (outputMode) {
    case 0: return QStringLiteral("folder");
    case 1: return QStringLiteral("beside");
    case 2: return QStringLiteral("replace");
    default: return QStringLiteral("-");
    }
}

// The data folder start-up chooses (beside the program in portable mode, else per user), without
// making it: listing the presets creates nothing.
DataPaths startupPaths(const InfoTable &info)
{
    const QString programFolder = platform::programFolder();
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    // Portable settings beside the program take precedence over the per-user folder.
    if (hasPortableSettings(programFolder, header))
        return DataPaths::forDataFolder(portablePrefix(programFolder, info));
    const QString perUser = perUserDataFolder(platform::applicationDataFolder(), info);
    const QFileInfo folder(perUser);
    // The per-user folder is used when it is a folder or does not exist yet. An empty name, or a
    // name taken by something that is not a folder, falls back to the portable place.
    const bool usable = !perUser.isEmpty() && (folder.isDir() || !folder.exists());
    return DataPaths::forDataFolder(usable ? perUser : portablePrefix(programFolder, info));
}

// Why `path` cannot be read as a Presets file; empty when it can.
QString presetsFileProblem(const QString &path, const SettingsFileHeader &header)
{
    const QFileInfo file(path);
    // Each test gives its own message; the file's kind is read only after the file has opened.
    if (!file.exists())
        return QStringLiteral("no such file");
    if (!file.isFile())
        return QStringLiteral("not a Presets file (not a regular file)");
    QFile presets(path);
    if (!presets.open(QIODevice::ReadOnly))
        return presets.errorString();
    switch (presetsFileKind(presets, header)) {
    case PresetsFileKind::Readable:
        return {};
    case PresetsFileKind::UnknownVersion:
        return QStringLiteral("a Presets file of a version this program does not read");
    case PresetsFileKind::Other:
        break;
    }
    return QStringLiteral("not a Presets file");
}

} // namespace

int RunPresetsCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> exit = ParseCommandLine(parser, QStringLiteral("presets"), PresetsHelp, arguments))
        return *exit;
    const QStringList rest = parser.positionalArguments();
    // At most one positional argument is allowed; an empty one is refused rather than read as a
    // missing name.
    if (rest.size() > 1)
        return UsageError(QStringLiteral("presets"), QStringLiteral("one Presets file at most"));
    if (!rest.isEmpty() && rest.first().isEmpty())
        return UsageError(QStringLiteral("presets"), QStringLiteral("the Presets file's name is empty"));

    InfoTable info;
    if (!LoadInfoTable(info)) {
        WriteText(stderr, QStringLiteral("sonivex-cli presets: the program's information table cannot be loaded\n"));
        return 1;
    }
    const SettingsFileHeader header = SettingsFileHeader::fromInfoTable(info);
    QString path;
    // The system language is the starting point. Only the data-folder case replaces it with the
    // stored choice, so a named file is shown in the system's language.
    int language = SystemLanguageIndex();
    if (rest.isEmpty()) {
        const DataPaths paths = startupPaths(info);
        path = paths.presetsFile;
        language = LoadLanguageChoice(paths.languageFile, header, language);
    } else {
        // Made absolute against the working folder, so the printed path and the checks name the
        // same file.
        path = QFileInfo(rest.first()).absoluteFilePath();
        const QString problem = presetsFileProblem(path, header);
        if (!problem.isEmpty()) {
            WriteText(stderr, QStringLiteral("sonivex-cli presets: %1: %2\n").arg(platform::terminalText(path), problem));
            return 2;
        }
    }

    // The built-in presets are named in the language the program would speak.
    TextTable texts;
    // English is tried when the chosen language's texts fail to load; status 1 comes only when
    // both fail.
    if (!LoadTextTable(language, texts) && !LoadTextTable(EnglishLanguage, texts)) {
        WriteText(stderr, QStringLiteral("sonivex-cli presets: the program's texts cannot be loaded\n"));
        return 1;
    }

    // The built-in presets' output folder is the window program's: below the desktop, else the
    // music folder, else the home folder.
    const PresetStore store = loadPresets(path, header, PresetDefaults::fromTexts(texts, platform::outputBaseFolder()));
    // A file that does not exist gets " (missing)" after its path.
    QString out = QStringLiteral("file: ") + platform::terminalText(path)
                  + (QFileInfo::exists(path) ? QString() : QStringLiteral(" (missing)")) + QLatin1Char('\n');
    EncoderSettings ignored;
    // selectPreset returns the preset it applied; a different number means preset 0 stands in. The
    // settings it fills are not used here.
    const int start = selectPreset(store.presets, store.startPreset, ignored);
    out += QStringLiteral("start preset: ") + QString::number(store.startPreset)
           + (start == store.startPreset ? QString() : QStringLiteral(" (applies preset 0)")) + QLatin1Char('\n');

    for (int n = 0; n < store.presets.size(); ++n) {
        EncoderSettings applied;
        const int number = selectPreset(store.presets, n, applied);
        // A negative number means not even preset 0 could be applied. The message goes to stderr,
        // and nothing goes to stdout, because out is written only at the end.
        if (number < 0) {
            WriteText(stderr, QString::fromLatin1(PresetMissingMessage) + QLatin1Char('\n'));
            return 1;
        }
        // Each column comes from the applied settings. It gives the nice value the encoder would
        // run at for its priority, the arguments with a "(applies preset 0)" mark when preset 0
        // stands in, and an output column. That column shows the folder in mode 0, the fixed
        // "output/" in mode 1 and nothing in mode 2.
        const QStringList fields = {
            QString::number(n),
            platform::terminalText(store.presets.at(n).name),
            QStringLiteral("nice ") + QString::number(EncoderNiceValueForThisProcess(applied.encoderPriority)),
            (number == n ? QString() : QStringLiteral("(applies preset 0) "))
                + EncoderArgumentText(BuildEncoderArguments(applied)).trimmed(),
            outputModeKey(applied.outputMode),
            applied.outputMode == 0 ? platform::terminalText(applied.outputFolder)
                                    : (applied.outputMode == 1 ? QStringLiteral("output/") : QString()),
        };
        out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // All lines are written in one go, once every preset has been applied.
    WriteText(stdout, out);
    return 0;
}
