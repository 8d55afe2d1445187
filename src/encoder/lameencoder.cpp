/*
 * Turns settings and file names into the LAME encoder's command line and provides its progress
 * reader. The batch calls settingsArguments once, then fileArguments for each file with that list.
 */
#include "encoder/lameencoder.h"

#include "encoder/lamestatusline.h"
#include "encoder/leveltables.h"

#include <QFileInfo>

namespace {

QString number(int value)
{
    return QString::number(value);
}

// 10 - quality / 10 with exactly one decimal and a point: 70 gives "3.0", 75 gives "2.5".
QString fineVariableLevel(int vbrQuality)
{
    // vbrQuality 0..100 gives 100..0 tenths, so 70 gives 30 and "3.0".
    const int tenths = 100 - vbrQuality;
    // The sign is written apart because C++ division and remainder of a negative number both keep
    // the sign: -5 would give "0.-5".
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const int magnitude = tenths < 0 ? -tenths : tenths;
    return sign + number(magnitude / 10) + QLatin1Char('.') + number(magnitude % 10);
}

QString inputSwitch(const QString &fileName)
{
    // The format switch follows the lower-cased extension, so "SONG.MP3" still gets --mp3input.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("mp3"))
        return QStringLiteral("--mp3input");
    if (extension == QLatin1String("mp2"))
        return QStringLiteral("--mp2input");
    if (extension == QLatin1String("mp1"))
        return QStringLiteral("--mp1input");
    return QString();
}

// A path the encoder cannot mistake for an option.
QString asOperand(const QString &path)
{
    // "-x.mp3" becomes "./-x.mp3", the same file, seen as a file name rather than an option.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

} // namespace

QStringList LameEncoder::settingsArguments(const EncoderSettings &s) const
{
    QStringList args;
    switch (s.bitrateMode) {
    case 0:
        // Index 11 of the constant table gives "--cbr -b 128".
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
            // Basic VBR uses the row number backwards: the default index 6 gives "-V 4".
            args << QStringLiteral("-V") << number(10 - s.bitrateIndex);
        }
        break;
    default:
        break; // refused by validation before any batch starts
    }

    // Without a forced mode the encoder gets "a" and picks the channel mode itself.
    args << QStringLiteral("-m")
         << (s.forceChannelMode == 1 ? ChannelModeLetter(s.channelMode) : QStringLiteral("a"));
    if (s.resample == 1)
        args << QStringLiteral("--resample") << SampleRateEncoderValue(s.resampleRate);
    // The stored quality counts up to 9 best, while the switch counts down from 0, so 6 gives "-q
    // 3".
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

QStringList LameEncoder::fileArguments(const QStringList &settingsArguments, const QString &fileName,
                                       const QString &source, const QString &output) const
{
    QStringList arguments;
    // The switch follows `fileName`, not `source`, since a repaired copy may carry another name.
    const QString format = inputSwitch(fileName);
    if (!format.isEmpty())
        arguments << format;
    arguments << settingsArguments << asOperand(source) << asOperand(output);
    return arguments;
}

std::unique_ptr<ProgressReader> LameEncoder::progressReader() const
{
    return std::make_unique<LameStatusLine>();
}

QString EncoderInputName(const QString &fileName, int layer)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    const bool mpegName = extension == QLatin1String("mp1") || extension == QLatin1String("mp2")
                          || extension == QLatin1String("mp3");
    if (layer < 1 || layer > 3 || !mpegName)
        return fileName;
    // For "song.mp2" read as layer 3, truth is "mp3", and left(size - 3) keeps "song." so the
    // result is "song.mp3".
    const QString truth = QStringLiteral("mp%1").arg(layer);
    return extension == truth ? fileName : fileName.left(fileName.size() - 3) + truth;
}

std::shared_ptr<const Encoder> DefaultEncoder()
{
    // Made once on the first call; every caller then shares the same instance.
    static const std::shared_ptr<const Encoder> encoder = std::make_shared<LameEncoder>();
    return encoder;
}
