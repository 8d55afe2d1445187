#pragma once

#include "shell/payloaddata.h"
#include "shell/tools.h"

#include <QString>
#include <QStringList>

#include <functional>

struct InfoTable;
struct Program;
struct TextTable;
class StartupUi;

// Everything start-up takes from the outside world. systemStartupEnvironment() fills it from the
// running system; tests fill it with temporary folders, small payloads and failing loaders.
struct StartupEnvironment
{
    QStringList arguments;          // the command line without the program's own path
    QString programFolder;          // ending with "/"
    QString applicationDataFolder;  // ending with "/", empty when unknown
    QString desktopFolder;          // the default output folder's base, ending with "/", or empty
    QString workingFolder;          // the current folder at the start, ending with "/"
    // The per-user runtime folder (for the instance lock and the temp folder), given the short
    // identifier for its fallback name; empty when none can be had safely.
    std::function<QString(const QString &identifier)> runtimeFolder;
    // The per-user cache folder on disk (for repair copies), given the same identifier; empty
    // when none can be had. Unset: repair copies go to the temp folder.
    std::function<QString(const QString &identifier)> cacheFolder;
    // Title of a fatal message when the information table itself did not load.
    QString fallbackTitle;

    std::function<bool(InfoTable &)> loadInfoTable;
    std::function<bool(int languageIndex, TextTable &)> loadTextTable;
    // The language to speak (the stored choice, else the system's). Unset: English.
    std::function<int(Program &)> chooseLanguage;
    // Loads the program's pictures; false when one that the program cannot do without failed.
    // Unset: there are none to load.
    std::function<bool(Program &)> loadPictures;
    // Loads the presets and applies the one to start with; false when preset 0 is missing.
    // Unset: nothing to apply.
    std::function<bool(Program &)> applyPresets;

    // Where the encoder and validator come from: the stored programs below (Carried), or the
    // system's programs found on `searchPath` (System; PATH syntax).
    ToolSource tools = ToolSource::Carried;

    // Hands the command-line paths of a second start to the running copy over the socket at the
    // given path, waiting at most the given milliseconds; true when that copy acknowledged them.
    // Unset: a second start ends without handing anything over.
    std::function<bool(const QString &socketPath, const QStringList &paths, int waitMs)> handToRunningCopy;

    PayloadData encoder;
    PayloadData validator;
    QString searchPath;
};

enum class StartResult {
    Running,        // ready for the main window
    Ended,          // ended through ShutdownProgram (another copy runs, "-Uninstall", a fatal error)
    HandOverFailed, // another copy runs but did not take this start's paths; ended as Ended is
};

// The fatal start-up messages.
namespace StartupMessages {
inline const QString InfoTableFailed = QStringLiteral("Fatal error!\r\n\r\nCouldn't initialize program. (0x8e2ff0)");
inline const QString TextTableFailed = QStringLiteral("Fatal error!\r\n\r\nCouldn't initialize program. (0xd3d84e)");
inline const QString PicturesFailed = QStringLiteral("Fatal error!\r\n\r\nCouldn't initialize program. (0x5c7a04)");
inline const QString EncoderFailed = QStringLiteral("Fatal error!\r\n\r\nThe encoder couldn't be loaded.");
inline const QString ValidatorFailed = QStringLiteral("Fatal error!\r\n\r\nThe validator couldn't be loaded.");
inline const QString PresetFailed = QStringLiteral("Fatal error!\r\n\r\nCouldn't initialize program. (0x90b5c3)");
inline const QString HandOverFailed =
    QStringLiteral("The program is already running but did not answer.\r\n\r\nThe files and folders of this start "
                   "were not added.");
} // namespace StartupMessages

// Shows `text` as a fatal error titled with the program's name, then ends through ShutdownProgram.
void FatalStartError(Program &program, StartupUi &ui, const QString &text,
                     const QString &fallbackTitle = QString());

// Brings the program up to the point where the main window is built: command line, information
// table, single-instance guard, portable probe, folders, "-Uninstall", language, text table,
// pictures, the encoder and validator (SettleTools), presets. Every failure ends through FatalStartError or, for a
// second copy, silently through ShutdownProgram; the result then is Ended. A second copy whose
// paths the running copy did not acknowledge says so through FatalStartError and ends with
// HandOverFailed.
StartResult StartProgram(Program &program, const StartupEnvironment &environment, StartupUi &ui);

// The environment of the running program: its folders from the system, this build's encoder and
// validator (ThisBuildsTools) with the PATH to find the system's ones on, the
// information and text tables stored in the program, the language choice and the presets. The
// pictures belong to the window layer, which sets loadPictures.
StartupEnvironment systemStartupEnvironment(const QStringList &arguments);
