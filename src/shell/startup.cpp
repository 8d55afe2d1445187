/*
 * Brings the program up in a fixed order, filling Program step by step from a StartupEnvironment
 * whose function members may be unset. A missing information-table or text-table loader is fatal,
 * while a missing picture or preset loader is skipped. The single-instance lock is taken before
 * the data folder is chosen, so a second copy hands over its paths and ends without touching
 * settings files. Every fatal path goes through FatalStartError, which shows the message and then
 * calls ShutdownProgram.
 */
#include "shell/startup.h"

#include "platform/instancechannel.h"
#include "settings/settingsheader.h"
#include "shell/program.h"
#include "shell/programname.h"
#include "shell/startupui.h"

#include <QDir>

namespace {

// How long a second start waits for the running copy, which may itself still be starting.
constexpr int HandOverWaitMs = 15000;

} // namespace

void FatalStartError(Program &program, StartupUi &ui, const QString &text, const QString &fallbackTitle)
{
    // Before the information table loads the name is empty, and the caller's fallback title is
    // used; only the information-table failure passes one.
    QString title = ProgramName(program.info, false, false);
    if (title.isEmpty())
        title = fallbackTitle;
    ui.showFatalError(title, text);
    ShutdownProgram(program);
}

StartResult StartProgram(Program &program, const StartupEnvironment &env, StartupUi &ui)
{
    program.options = ParseCommandLine(env.arguments);

    if (!env.loadInfoTable || !env.loadInfoTable(program.info)) {
        FatalStartError(program, ui, StartupMessages::InfoTableFailed, env.fallbackTitle);
        return StartResult::Ended;
    }

    // Only one copy runs; a second one hands its paths (made absolute from the folder it was
    // started in) to the running copy, which adds them and comes to the front, and ends.
    const QString identifier = program.info.text(InfoId::Identifier);
    const QString runtimeFolder = env.runtimeFolder ? env.runtimeFolder(identifier) : QString();
    program.workingFolder = env.workingFolder;
    program.instanceSocket = platform::instanceSocketPath(runtimeFolder, ProgramName(program.info, false, false));
    if (program.instanceLock.acquire(runtimeFolder, ProgramName(program.info, false, false))
        == platform::SingleInstanceLock::Result::AlreadyRunning) {
        if (env.handToRunningCopy) {
            const QStringList paths = ResolvePendingPaths(program.options.PendingPaths, program.workingFolder);
            // Without the running copy's receipt its paths are lost: the user must hear of it.
            if (!env.handToRunningCopy(program.instanceSocket, paths, HandOverWaitMs)) {
                // Set before FatalStartError because the ShutdownProgram call inside it ends the
                // process with this code.
                program.shutdown.exitCode = 1;
                FatalStartError(program, ui, StartupMessages::HandOverFailed, env.fallbackTitle);
                return StartResult::HandOverFailed;
            }
        }
        ShutdownProgram(program);
        return StartResult::Ended;
    }

    // Settings found beside the program turn portable mode on even without "-Portable"; nothing
    // here turns it off.
    if (!program.options.portable
        && hasPortableSettings(env.programFolder, SettingsFileHeader::fromInfoTable(program.info)))
        program.options.portable = true;

    program.programFolder = env.programFolder;
    program.desktopFolder = env.desktopFolder;
    program.applicationDataFolder = env.applicationDataFolder;

    const QString dataFolder = program.options.portable
                                   ? portablePrefix(program.programFolder, program.info)
                                   : ChooseDataFolder(program.applicationDataFolder,
                                                      program.programFolder, program.info);
    program.paths = DataPaths::forDataFolder(dataFolder);
    program.tempFolder = tempFolderPath(runtimeFolder, program.info);
    const QString cacheFolder = env.cacheFolder ? env.cacheFolder(identifier) : QString();
    // Repair copies go into a "repair/" subfolder of the cache folder; with no cache folder they
    // share the temp folder, which ShutdownProgram then deletes only once.
    program.repairFolder = cacheFolder.isEmpty() ? program.tempFolder : cacheFolder + QStringLiteral("repair/");
    // Done after the hand-over, which resolved relative paths against the folder the program was
    // started in.
    if (!program.programFolder.isEmpty())
        QDir::setCurrent(program.programFolder);

    // "-Uninstall" ends here, before any language or text table is loaded, so the notice shows
    // whatever RemoveSettingFiles returns.
    if (program.options.uninstall) {
        const QString notice = RemoveSettingFiles(program.applicationDataFolder,
                                                  program.programFolder, program.info);
        ui.showNotice(ProgramName(program.info, false, false), notice);
        ShutdownProgram(program);
        return StartResult::Ended;
    }

    // Index 2 is the fallback used when no language chooser is set.
    program.languageIndex = env.chooseLanguage ? env.chooseLanguage(program) : 2;
    if (!env.loadTextTable || !env.loadTextTable(program.languageIndex, program.texts)) {
        FatalStartError(program, ui, StartupMessages::TextTableFailed);
        return StartResult::Ended;
    }

    if (env.loadPictures && !env.loadPictures(program)) {
        FatalStartError(program, ui, StartupMessages::PicturesFailed);
        return StartResult::Ended;
    }

    const ToolsOutcome tools = SettleTools(env.tools, env.encoder, env.validator, env.searchPath, program.paths);
    if (tools.failed != ToolsOutcome::None) {
        QString text = tools.failed == ToolsOutcome::Encoder ? StartupMessages::EncoderFailed
                                                             : StartupMessages::ValidatorFailed;
        // A detail such as "lame: <reason>" makes the message end in " (lame: <reason>)".
        if (!tools.detail.isEmpty())
            text += QStringLiteral(" (") + tools.detail + QLatin1Char(')');
        FatalStartError(program, ui, text);
        return StartResult::Ended;
    }

    // Presets come last because ApplyStartPresets reads the texts, the desktop folder and the data
    // paths set above.
    if (env.applyPresets && !env.applyPresets(program)) {
        FatalStartError(program, ui, StartupMessages::PresetFailed);
        return StartResult::Ended;
    }
    return StartResult::Running;
}
