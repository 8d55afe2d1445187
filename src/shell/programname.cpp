/*
 * Builds the program's name and its "--version" line from information-table entries, choosing the
 * identifier or the display name and appending the version on request.
 */
#include "shell/programname.h"

#include "platform/texttable.h"

QString ProgramName(const InfoTable &info, bool withVersion, bool shortName)
{
    QString name = info.text(shortName ? InfoId::Identifier : InfoId::DisplayName);
    if (withVersion)
        name += QLatin1Char(' ') + info.text(InfoId::Version);
    return name;
}

QString VersionLine(const QString &command, const InfoTable &info)
{
    return QStringLiteral("%1 (%2) %3").arg(command, info.text(InfoId::DisplayName), info.text(InfoId::Version));
}
