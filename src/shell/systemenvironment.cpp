/*
 * Fills a StartupEnvironment from the running system: folders from the platform layer, the
 * platform's hand-over and folder functions, loaders for the stored tables, the start-up language
 * and preset steps, and this build's tools with PATH. loadPictures stays unset and is left to the
 * window layer.
 */
#include "shell/startup.h"

#include "platform/folders.h"
#include "platform/instancechannel.h"
#include "platform/privatefolder.h"
#include "platform/texttable.h"
#include "shell/startpresets.h"

#include <QCoreApplication>
#include <QDir>

StartupEnvironment systemStartupEnvironment(const QStringList &arguments)
{
    StartupEnvironment env;
    env.arguments = arguments;
    env.programFolder = platform::programFolder();
    env.applicationDataFolder = platform::applicationDataFolder();
    // The default output folder lies below it: the desktop, else the music folder, else home.
    env.desktopFolder = platform::outputBaseFolder();
    // Taken here, before StartProgram moves the current folder to the program folder, so relative
    // command-line paths resolve against the folder the user started in.
    env.workingFolder = platform::withTrailingSlash(QDir::currentPath());
    env.handToRunningCopy = platform::handPathsToRunningCopy;
    env.runtimeFolder = platform::userRuntimeFolder;
    env.cacheFolder = platform::userCacheFolder;
    env.fallbackTitle = QCoreApplication::applicationName();
    env.loadInfoTable = [](InfoTable &table) { return LoadInfoTable(table) == 1; };
    env.loadTextTable = [](int language, TextTable &table) { return LoadTextTable(language, table) == 1; };
    env.chooseLanguage = ChooseStartLanguage;
    env.applyPresets = ApplyStartPresets;
    const BuiltInTools tools = ThisBuildsTools();
    env.tools = tools.source;
    env.encoder = tools.encoder;
    env.validator = tools.validator;
    env.searchPath = qEnvironmentVariable("PATH");
    return env;
}
