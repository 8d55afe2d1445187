/*
 * Builds the LAME settings arguments for display and joins an argument list into one line.
 */
#include "encoder/encoderarguments.h"

QStringList BuildEncoderArguments(const EncoderSettings &settings, PriorityForm priority)
{
    return LameEncoder(priority).settingsArguments(settings);
}

QString EncoderArgumentText(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments)
        text += argument + QLatin1Char(' ');
    // The last argument keeps its trailing space; an empty list gives an empty text.
    return text;
}
