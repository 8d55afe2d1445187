#include "shell/startup.h"

#include "platform/folders.h"
#include "platform/privatefolder.h"
#include "settings/texttable.h"
#include "shell/startpresets.h"

#include <QCoreApplication>

StartupEnvironment systemStartupEnvironment(const QStringList &arguments)
{
    StartupEnvironment env;
    env.arguments = arguments;
    env.programFolder = platform::programFolder();
    env.applicationDataFolder = platform::applicationDataFolder();
    env.desktopFolder = platform::desktopFolder();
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
