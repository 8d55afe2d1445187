/*
 * Turns the raw argument list into StartupOptions and makes the collected paths absolute before
 * they are handed to a running copy; "--version" is checked separately on the raw list.
 */
#include "shell/startupoptions.h"

StartupOptions ParseCommandLine(const QStringList &arguments)
{
    StartupOptions options;
    const QLatin1String presetPrefix("-Preset=");
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (argument.compare(QLatin1String("-DisableSavingProperties"), Qt::CaseInsensitive) == 0) {
            options.disableSavingProperties = true;
        } else if (argument.compare(QLatin1String("-Portable"), Qt::CaseInsensitive) == 0) {
            options.portable = true;
        } else if (argument.compare(QLatin1String("-Uninstall"), Qt::CaseInsensitive) == 0) {
            options.uninstall = true;
        } else if (argument.size() == presetPrefix.size() + 1
                   && argument.startsWith(presetPrefix, Qt::CaseInsensitive)) {
            const QChar c = argument.back();
            // For example "-preset=7" gives 7 and "-Preset=x" gives 0; a later match overwrites an
            // earlier one.
            options.commandLinePreset = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                            ? c.unicode() - '0'
                                            : 0;
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            options.PendingPaths << argument;
        }
    }
    return options;
}

QStringList ResolvePendingPaths(const QStringList &pendingPaths, const QString &programFolder)
{
    QStringList result;
    for (const QString &path : pendingPaths) {
        if (path.isEmpty())
            continue;
        // Relative paths are joined as text without being cleaned, so "a/../b" with folder
        // "/home/u/" becomes "/home/u/a/../b".
        result << (path.startsWith(QLatin1Char('/')) ? path : programFolder + path);
    }
    return result;
}

bool AsksForVersion(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--version"));
}
