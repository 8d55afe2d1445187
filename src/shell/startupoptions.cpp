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
            options.commandLinePreset = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                            ? c.unicode() - '0'
                                            : 0;
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            options.PendingPaths += argument + QLatin1Char('\n');
        }
    }
    return options;
}

QString ResolvePendingPaths(const QString &pendingPaths, const QString &programFolder)
{
    QString result;
    for (const QString &line : pendingPaths.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith(QLatin1Char('/')))
            result += programFolder;
        result += line + QLatin1Char('\n');
    }
    return result;
}
