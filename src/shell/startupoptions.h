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
    QString PendingPaths;                 // file and folder arguments, each followed by "\n"
};

// Reads the arguments (without the program's own path) in order. The switches are compared with
// the whole argument ignoring case; "-Preset=" takes exactly one more character (a digit gives
// its value, any other character 0) and the last valid one counts; other arguments starting with
// "-" and empty ones are ignored; everything else is a path.
StartupOptions ParseCommandLine(const QStringList &arguments);

// The command-line paths made absolute: a line starting with "/" stays, every other non-empty
// line gets `programFolder` (ending with "/") in front, empty lines are dropped; each kept line
// ends with "\n".
QString ResolvePendingPaths(const QString &pendingPaths, const QString &programFolder);
