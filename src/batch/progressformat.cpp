/*
 * Builds the progress window's texts: clock-style time left, titles with a two-decimal percentage,
 * and label text with its ampersands escaped.
 */
#include "batch/progressformat.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString percent(double value)
{
    // The percentage always has two decimals, so 7.5 shows as "7.50%".
    return QString::number(value, 'f', 2) + QLatin1Char('%');
}

} // namespace

QString FormatTimeLeft(int seconds)
{
    // The value is wrapped into one day, negatives included. For example, -1 becomes 86399 but
    // shows "59:59" because seconds < 3600, and 90061 becomes 3661, which shows "01:01:01".
    const int ofDay = ((seconds % 86400) + 86400) % 86400;
    const int h = ofDay / 3600;
    const int m = ofDay / 60 % 60;
    const int s = ofDay % 60;
    if (seconds >= 3600)
        return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
    return twoDigits(m) + u':' + twoDigits(s);
}

QString UnestimatedTimeLeftText()
{
    return QStringLiteral("9:59:59");
}

QString ProgressTitle(double overallProgress, const QString &programName)
{
    return percent(overallProgress) + QStringLiteral(" - ") + programName;
}

QString PausedProgressTitle(double overallProgress, const QString &pausedText, const QString &programName)
{
    return percent(overallProgress) + u' ' + pausedText + QStringLiteral(" - ") + programName;
}

QString LiteralLabelText(const QString &text)
{
    QString doubled = text;
    return doubled.replace(u'&', QStringLiteral("&&"));
}
