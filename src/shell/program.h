#pragma once

#include "encoder/encodersettings.h"
#include "platform/instancelock.h"
#include "settings/presets.h"
#include "platform/texttable.h"
#include "shell/datafolder.h"
#include "shell/shutdown.h"
#include "shell/startupoptions.h"

#include <QString>

#include <atomic>

// The program's run-wide state: built by the start-up sequence and handed to every part that needs
// it, so nothing lives in globals that tests could not replace.
struct Program
{
    StartupOptions options;
    InfoTable info;
    TextTable texts;
    int languageIndex = 2; // English until a language is chosen

    QString programFolder; // the program file's folder, ending with "/"
    QString desktopFolder; // the default output folder's base (desktop, music or home) with "/"
    QString workingFolder; // the current folder at the start, for relative command-line paths
    QString instanceSocket; // where a second start hands its paths over; empty when unavailable
    QString applicationDataFolder;
    DataPaths paths;       // data folder (or portable prefix) and the five file paths
    QString tempFolder;    // the private temp folder, ending with "/" (created on first use)
    // Where repair copies go, ending with "/": a private folder on disk, since the temp folder
    // may live in memory and a copy can be as large as a song (created on first use).
    QString repairFolder;

    PresetStore presets;       // preset 0 and the stored presets, with the start preset
    EncoderSettings settings;  // the settings in use, from the applied preset

    platform::SingleInstanceLock instanceLock;
    ShutdownHooks shutdown;
    std::atomic<bool> shuttingDown{false};
};
