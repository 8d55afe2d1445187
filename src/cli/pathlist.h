#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The paths a command works on: its PATH arguments, then those of --files-from=FILE ("-" for
// standard input), one a line or, with --null, each ended by a NUL byte. A list can carry any
// name the system can, so a name whose bytes are not valid UTF-8 is kept apart: the program
// cannot open it by name and reports it as left out.
struct PathList
{
    QStringList paths;
    QList<QByteArray> unreadable; // names from the list that are not valid UTF-8, as given
    QList<int> unreadableAt;      // for each, how many of `paths` came before it
    bool fromFile = false;        // --files-from was given (an empty list is then no usage error)
};

// --files-from and --null, to add to a command's parser.
QList<QCommandLineOption> PathListOptions();

// Collects the paths. Returns an error's message (without the command's name) and whether it is
// a usage error, or nothing when the paths could be had.
struct PathListError
{
    QString message;
    bool usage = true;
};
std::optional<PathListError> CollectPaths(const QCommandLineParser &parser, PathList &list);

// Splits the bytes of a list into names: at line feeds, or at NUL bytes with `nul`. Empty names
// are dropped; nothing else is changed (a carriage return stays part of its name).
QList<QByteArray> SplitPathList(const QByteArray &bytes, bool nul);
