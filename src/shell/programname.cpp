#include "shell/programname.h"

#include "platform/texttable.h"

QString ProgramName(const InfoTable &info, bool withVersion, bool shortName)
{
    QString name = info.text(shortName ? 3 : 1);
    if (withVersion)
        name += QLatin1Char(' ') + info.text(4);
    return name;
}

QString VersionLine(const QString &command, const InfoTable &info)
{
    return QStringLiteral("%1 (%2) %3").arg(command, info.text(1), info.text(4));
}
