/*
 * Works out where the program's files lie, per user or beside the program, and removes them.
 * perUserDataFolder and portablePrefix give the two possible bases, and ChooseDataFolder picks one
 * of them. DataPaths::forDataFolder then appends the fixed file names to the chosen base, while
 * RemoveSettingFiles clears both places.
 */
#include "shell/datafolder.h"

#include "platform/privatefolder.h"
#include "settings/presetoptions.h"
#include "platform/texttable.h"
#include "shell/programname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DataPaths DataPaths::forDataFolder(const QString &dataFolder)
{
    DataPaths paths;
    paths.dataFolder = dataFolder;
    // Plain concatenation, so it works both for a folder ending in "/" and for a prefix ending in
    // "_", as "ABC_" + "Presets" gives "ABC_Presets".
    paths.languageFile = dataFolder + QStringLiteral("Language");
    paths.presetsFile = dataFolder + QStringLiteral("Presets");
    paths.propertiesFile = dataFolder + QStringLiteral("Properties");
    paths.encoderPath = dataFolder + QStringLiteral("Encoder.exe");
    paths.validatorPath = dataFolder + QStringLiteral("Validator.exe");
    return paths;
}

QString perUserDataFolder(const QString &applicationDataFolder, const InfoTable &info)
{
    // An unusable name would make the data folder the application-data folder itself, whose files
    // belong to other programs and which "-Uninstall" would then empty.
    const QString name = info.text(InfoId::DisplayName);
    if (applicationDataFolder.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return {};
    return applicationDataFolder + name + QLatin1Char('/');
}

QString portablePrefix(const QString &programFolder, const InfoTable &info)
{
    return programFolder + info.text(InfoId::Identifier) + QLatin1Char('_');
}

QString ChooseDataFolder(const QString &applicationDataFolder, const QString &programFolder,
                         const InfoTable &info)
{
    const QString candidate = perUserDataFolder(applicationDataFolder, info);
    if (!candidate.isEmpty()) {
        // The results of both calls are ignored and the isDir test below decides. A folder that
        // already existed therefore counts, while a plain file with that name sends the program to
        // the portable prefix.
        QDir().mkpath(applicationDataFolder);
        QDir().mkdir(candidate);
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return portablePrefix(programFolder, info);
}

QString tempFolderPath(const QString &runtimeFolder, const InfoTable &info)
{
    if (runtimeFolder.isEmpty())
        return {};
    return runtimeFolder + info.text(InfoId::Identifier) + QStringLiteral("_Temp/");
}

void DeleteTempFolder(const QString &tempFolder)
{
    platform::removeFolderFiles(tempFolder);
}

QString RemoveSettingFiles(const QString &applicationDataFolder, const QString &programFolder,
                           const InfoTable &info)
{
    platform::removeFolderFiles(perUserDataFolder(applicationDataFolder, info));
    const DataPaths beside = DataPaths::forDataFolder(portablePrefix(programFolder, info));
    for (const QString &path : {beside.languageFile, beside.presetsFile, beside.propertiesFile,
                                beside.encoderPath, beside.validatorPath,
                                PresetOptionsPath(beside.presetsFile)}) {
        // A missing file only makes remove return false, and that result is ignored.
        QFile::remove(path);
    }
    return QStringLiteral("Removed all setting files of ") + ProgramName(info, false, false)
           + QLatin1Char('!');
}
