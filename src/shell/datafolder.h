#pragma once

#include <QString>

struct InfoTable;

// Where the program keeps its files. Per user, the data folder is <application data>/<display
// name>/; in portable mode the files lie beside the program, each name prefixed with the short
// identifier and "_" (so `dataFolder` is then a name prefix, not a folder).
struct DataPaths
{
    QString dataFolder;
    QString languageFile;
    QString presetsFile;
    QString propertiesFile;
    // Where carried programs are written; with the system's programs, SettleTools replaces both
    // with the paths found on PATH.
    QString encoderPath;
    QString validatorPath;

    // The five file paths for a data folder (or portable prefix).
    static DataPaths forDataFolder(const QString &dataFolder);
};

// <application data> + InfoTable entry 1 + "/" (empty when the application-data folder is unknown).
QString perUserDataFolder(const QString &applicationDataFolder, const InfoTable &info);

// <program folder> + InfoTable entry 3 + "_".
QString portablePrefix(const QString &programFolder, const InfoTable &info);

// The per-user data folder when it exists or can be created (the application-data folder itself
// is created when missing, as on a fresh account), else the portable prefix. Portable mode is not
// switched on by the fallback.
QString ChooseDataFolder(const QString &applicationDataFolder, const QString &programFolder,
                         const InfoTable &info);

// The private temp folder: <per-user runtime folder> + InfoTable entry 3 + "_Temp/". Not created
// here; whoever puts files into it first calls platform::createPrivateFolder on it. Empty when the
// runtime folder is unknown.
QString tempFolderPath(const QString &runtimeFolder, const InfoTable &info);

// Deletes every file directly inside `tempFolder`, then the folder when it is empty. Nothing for an
// empty or missing path; never follows a link in the folder's place. Reports nothing.
void DeleteTempFolder(const QString &tempFolder);

// Removes all settings: the files of the per-user data folder (then the folder when empty), and
// the prefixed Language, Presets, Properties, Encoder.exe and Validator.exe beside the program,
// whichever mode is on. Failures are ignored. Returns the notice to show afterwards,
// "Removed all setting files of <name>!".
QString RemoveSettingFiles(const QString &applicationDataFolder, const QString &programFolder,
                           const InfoTable &info);
