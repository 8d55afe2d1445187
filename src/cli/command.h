#pragma once

#include <QStringList>
#include <cstdio>

// One sub-command of sonivex-cli. `run` gets the arguments after the command's name and returns
// the process exit code: 0 success, 1 the work found a problem, 2 a usage error, 128 plus the
// signal's number when the work was interrupted.
struct CliCommand
{
    const char *name;
    const char *summary; // one line for the overall help
    int (*run)(const QStringList &arguments);
    const char *help; // what -h/--help and "sonivex-cli help COMMAND" print
};

// Writes text to a standard stream as UTF-8.
void WriteText(std::FILE *stream, const QString &text);
