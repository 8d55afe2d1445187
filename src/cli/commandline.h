#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The command-line conventions every command of sonivex-cli shares.

// Writes "sonivex-cli COMMAND: MESSAGE" and the hint to the overall help on standard error and
// returns the exit status of a usage error (2). `command` may be empty for the program itself.
int UsageError(const QString &command, const QString &message);

// The -h/--help option every command takes.
QCommandLineOption HelpOption();

// Parses `arguments` (those after the command's name) with the options already added to
// `parser`: --name=value and --name value, short options, "--" ending the options. Returns an
// exit status when the command ends here: 0 after printing `help` for -h/--help, 2 after a usage
// error.
std::optional<int> ParseCommandLine(QCommandLineParser &parser, const QString &command, const char *help,
                                    const QStringList &arguments);

// A folder as the user typed it, with a leading "~/" (or a lone "~") taken as the home folder,
// the way a shell expands it where it is not expanded: after "--output=". Other forms starting
// with "~" ("~name/...") are not guessed at: `error` is set and the result is empty.
QString ExpandHomeFolder(const QString &path, QString &error);
