#pragma once

#include <QString>
#include <QStringList>

// What the command line asked for.
struct StartupOptions
{
    bool disableSavingProperties = false; // "-DisableSavingProperties": never write Properties
    bool portable = false;                // "-Portable", or settings files found beside the program
    bool uninstall = false;               // "-Uninstall": remove all settings files and end
    int commandLinePreset = -1;           // "-Preset=N", -1 when absent
    QStringList PendingPaths;             // file and folder arguments, each whole, in order
};

// Reads the arguments (without the program's own path) in order. The switches are compared with
// the whole argument ignoring case; "-Preset=" takes exactly one more character (a digit gives
// its value, any other character 0) and the last valid one counts; other arguments starting with
// "-" and empty ones are ignored; everything else is a path.
StartupOptions ParseCommandLine(const QStringList &arguments);

// The command-line paths made absolute: a path starting with "/" stays, every other non-empty
// one gets `programFolder` (ending with "/") in front, empty ones are dropped. A path is never
// split, whatever characters it holds.
QStringList ResolvePendingPaths(const QStringList &pendingPaths, const QString &programFolder);

// True when an argument is "--version": the program then prints its name and version and ends
// before anything else (no window, no settings). The switches above all start with one "-", so
// this asks for nothing else.
bool AsksForVersion(const QStringList &arguments);
