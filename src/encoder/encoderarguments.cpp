#include "encoder/encoderarguments.h"

#include "encoder/leveltables.h"

namespace {

QString number(int value)
{
    return QString::number(value);
}

// 10 - quality / 10 with exactly one decimal and a point: 70 gives "3.0", 75 gives "2.5".
QString fineVariableLevel(int vbrQuality)
{
    const int tenths = 100 - vbrQuality;
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const int magnitude = tenths < 0 ? -tenths : tenths;
    return sign + number(magnitude / 10) + QLatin1Char('.') + number(magnitude % 10);
}

} // namespace

QStringList BuildEncoderArguments(const EncoderSettings &s, PriorityForm priority)
{
    QStringList args;
    switch (s.bitrateMode) {
    case 0:
        args << QStringLiteral("--cbr") << QStringLiteral("-b") << number(LevelKbps(ConstantTable, s.bitrateIndex));
        break;
    case 1:
        args << QStringLiteral("--abr") << number(LevelKbps(AverageTable, s.bitrateIndex));
        break;
    case 2:
        if (s.vbrAdvanced == 1) {
            args << QStringLiteral("-V") << fineVariableLevel(s.vbrQuality) << QStringLiteral("-b")
                 << number(LevelKbps(ConstantTable, s.vbrMinBitrate));
            if (s.vbrStrictMin == 1)
                args << QStringLiteral("-F");
            args << QStringLiteral("-B") << number(LevelKbps(ConstantTable, s.vbrMaxBitrate));
        } else {
            args << QStringLiteral("-V") << number(10 - s.bitrateIndex);
        }
        break;
    default:
        break; // refused by validation before any batch starts
    }

    args << QStringLiteral("-m")
         << (s.forceChannelMode == 1 ? ChannelModeLetter(s.channelMode) : QStringLiteral("a"));
    if (s.resample == 1)
        args << QStringLiteral("--resample") << SampleRateEncoderValue(s.resampleRate);
    args << QStringLiteral("-q") << number(9 - s.encoderQuality);
    if (s.markCopyright == 1)
        args << QStringLiteral("-c");
    if (s.markNonOriginal == 1)
        args << QStringLiteral("-o");
    if (priority == PriorityForm::EncoderSwitch)
        args << QStringLiteral("--priority") << number(s.encoderPriority);
    // Without it the encoder would write an informational frame into constant-bitrate outputs.
    if (s.bitrateMode == 0)
        args << QStringLiteral("-t");
    args << QStringLiteral("--nohist") << QStringLiteral("--noreplaygain");
    return args;
}

QString EncoderArgumentText(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments)
        text += argument + QLatin1Char(' ');
    return text;
}
