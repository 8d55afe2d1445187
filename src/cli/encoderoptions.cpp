/*
 * Turns the batch's encoder options into edits of single-byte fields of EncoderSettings. read
 * checks each option against the allowed values and records every accepted value in changes, as a
 * member pointer and a value. applyTo later writes those pairs onto the preset's settings in the
 * recorded order and checks the variable bitrate limits. read must run first and starts each call
 * from an empty list. Fields that no option names keep the preset's value.
 */
#include "cli/encoderoptions.h"

#include "encoder/leveltables.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// One on/off setting: the name gives both --name and --no-name, and field is the byte they write.
struct Toggle
{
    const char *name;
    EncoderSettingsByte field;
};

constexpr Toggle Toggles[] = {
    {"keep-dates", &EncoderSettings::keepFileDates},   {"keep-structure", &EncoderSettings::keepFolderStructure},
    {"repair", &EncoderSettings::repairInvalid},       {"recurse", &EncoderSettings::recurseFolders},
    {"copy-tags", &EncoderSettings::copyTags},         {"copyright", &EncoderSettings::markCopyright},
    {"non-original", &EncoderSettings::markNonOriginal},
};

// A name's index is the channelMode value stored for it.
constexpr const char *ChannelNames[] = {"mono", "joint", "stereo", "dual"}; // channelMode 0..3
// resampleRate stores an index into this list, not Hz.
constexpr int SampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
static_assert(std::size(SampleRates) == SampleRateCount);

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

QCommandLineOption valued(const char *option, const char *valueName)
{
    return QCommandLineOption(name(option), QString(), name(valueName));
}

// The row of `table` whose kbps is `text`; -1 when there is none.
int levelRow(int table, const QString &text)
{
    // Text that is not a whole number leaves ok false, so the loop never runs and the result is
    // -1; only an exact kbps from the table matches.
    bool ok = false;
    const int kbps = text.toInt(&ok);
    for (int row = 0; ok && row < LevelRowCount(table); ++row) {
        if (LevelKbps(table, row) == kbps)
            return row;
    }
    return -1;
}

QString levelList(int table)
{
    QStringList kbps;
    for (int row = 0; row < LevelRowCount(table); ++row)
        kbps << QString::number(LevelKbps(table, row));
    return kbps.join(QStringLiteral(", "));
}

// A number from `lowest` to `highest` written in plain digits; -1 otherwise.
int plainNumber(const QString &text, int lowest, int highest)
{
    // Only one to three plain digits pass, so signs and spaces are refused. For example, "12" for
    // quality (0 to 9) gives -1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(text).hasMatch())
        return -1;
    const int value = text.toInt();
    return value >= lowest && value <= highest ? value : -1;
}

} // namespace

QList<QCommandLineOption> EncoderOverrides::options()
{
    QList<QCommandLineOption> list = {
        valued("cbr", "KBPS"),         valued("abr", "KBPS"),        valued("vbr", "LEVEL"),
        valued("min", "KBPS"),         valued("max", "KBPS"),        QCommandLineOption(name("strict-min")),
        valued("channels", "MODE"),    valued("resample", "HZ"),     valued("quality", "N"),
        valued("priority", "N"),
    };
    for (const Toggle &toggle : Toggles) {
        list << QCommandLineOption(name(toggle.name));
        list << QCommandLineOption(QStringLiteral("no-") + name(toggle.name));
    }
    return list;
}

std::optional<QString> EncoderOverrides::read(const QCommandLineParser &parser)
{
    // The reset keeps a second read from inheriting the first read's changes.
    changes.clear();
    variableLimits = false;
    auto set = [this](EncoderSettingsByte field, int value) { changes.append({field, qint8(value)}); };

    const QStringList modes = {QStringLiteral("cbr"), QStringLiteral("abr"), QStringLiteral("vbr")};
    int modesGiven = 0;
    for (const QString &mode : modes)
        modesGiven += parser.isSet(mode) ? 1 : 0;
    if (modesGiven > 1)
        return QStringLiteral("choose one of --cbr, --abr and --vbr");
    // The table constants serve both as indexes into modes and as the stored bitrateMode. The kbps
    // is stored as its row in that table.
    for (int table : {ConstantTable, AverageTable}) {
        const QString &option = modes.at(table);
        if (!parser.isSet(option))
            continue;
        const int row = levelRow(table, parser.value(option));
        if (row < 0)
            return QStringLiteral("--%1 must be one of %2 (kbps)").arg(option, levelList(table));
        set(&EncoderSettings::bitrateMode, table);
        set(&EncoderSettings::bitrateIndex, row);
    }

    const bool limits = parser.isSet(QStringLiteral("min")) || parser.isSet(QStringLiteral("max"))
                        || parser.isSet(QStringLiteral("strict-min"));
    // Limits are refused without --vbr, even when the preset is already variable.
    if (limits && !parser.isSet(QStringLiteral("vbr")))
        return QStringLiteral("--min, --max and --strict-min go with --vbr");
    if (parser.isSet(QStringLiteral("vbr"))) {
        static const QRegularExpression level(QStringLiteral("^([0-9]{1,2})(?:\\.([0-9]))?$"));
        const QRegularExpressionMatch match = level.match(parser.value(QStringLiteral("vbr")));
        // Levels are counted in tenths, with a missing decimal read as 0: "4.5" gives 45 and "10"
        // gives 100. Text that does not match gives -1, and "12" gives 120; both are refused.
        const int tenths = match.hasMatch() ? match.captured(1).toInt() * 10 + match.captured(2).toInt() : -1;
        if (tenths < 0 || tenths > 100)
            return QStringLiteral("--vbr must be a level from 0 (best) to 10, with one decimal at most");
        // A decimal or any limit needs the advanced mode. The row rounds to the nearest whole
        // level: 4.5 gives row 10 - 50/10 = 5, 4.4 gives row 6, 0 gives row 10 and 10 gives row 0.
        const bool fine = limits || match.hasCaptured(2);
        set(&EncoderSettings::bitrateMode, VariableTable);
        // The row of the nearest whole level, so the preset's row is one the variable table has.
        set(&EncoderSettings::bitrateIndex, 10 - (tenths + 5) / 10);
        set(&EncoderSettings::vbrAdvanced, fine ? 1 : 0);
        // The fine value runs opposite to the level: 4.5 is stored as 55, and level 0 as 100.
        if (fine)
            set(&EncoderSettings::vbrQuality, 100 - tenths);
        for (const auto &[option, field] : {std::pair{"min", &EncoderSettings::vbrMinBitrate},
                                            std::pair{"max", &EncoderSettings::vbrMaxBitrate}}) {
            if (!parser.isSet(name(option)))
                continue;
            const int row = levelRow(ConstantTable, parser.value(name(option)));
            if (row < 0)
                return QStringLiteral("--%1 must be one of %2 (kbps)").arg(name(option), levelList(ConstantTable));
            set(field, row);
        }
        if (parser.isSet(QStringLiteral("strict-min")))
            set(&EncoderSettings::vbrStrictMin, 1);
        // Set only in the advanced mode, so applyTo compares min with max only then.
        variableLimits = fine;
    }

    if (parser.isSet(QStringLiteral("channels"))) {
        const QString mode = parser.value(QStringLiteral("channels"));
        int channelMode = -1;
        // Every name is compared. With no match, channelMode stays -1, and the value is refused
        // unless it is auto.
        for (int n = 0; n < ChannelModeCount; ++n) {
            if (mode == name(ChannelNames[n]))
                channelMode = n;
        }
        // auto only clears forceChannelMode and leaves channelMode as the preset had it.
        if (mode == QLatin1String("auto")) {
            set(&EncoderSettings::forceChannelMode, 0);
        } else if (channelMode >= 0) {
            set(&EncoderSettings::forceChannelMode, 1);
            set(&EncoderSettings::channelMode, channelMode);
        } else {
            return QStringLiteral("--channels must be auto, mono, joint, stereo or dual");
        }
    }

    if (parser.isSet(QStringLiteral("resample"))) {
        const QString rate = parser.value(QStringLiteral("resample"));
        bool ok = false;
        const int hz = rate.toInt(&ok);
        // A non-number such as "off" finds nothing, and "44100" is stored as index 7.
        const int *found = ok ? std::find(std::begin(SampleRates), std::end(SampleRates), hz) : std::end(SampleRates);
        if (rate == QLatin1String("off")) {
            set(&EncoderSettings::resample, 0);
        } else if (found != std::end(SampleRates)) {
            set(&EncoderSettings::resample, 1);
            set(&EncoderSettings::resampleRate, int(found - std::begin(SampleRates)));
        } else {
            return QStringLiteral("--resample must be off or one of 8000, 11025, 12000, 16000, 22050, 24000, 32000, "
                                  "44100 and 48000 (Hz)");
        }
    }

    for (const auto &[option, field, highest] : {std::tuple{"quality", &EncoderSettings::encoderQuality, 9},
                                                 std::tuple{"priority", &EncoderSettings::encoderPriority, 4}}) {
        if (!parser.isSet(name(option)))
            continue;
        const int value = plainNumber(parser.value(name(option)), 0, highest);
        if (value < 0)
            return QStringLiteral("--%1 must be a number from 0 to %2").arg(name(option)).arg(highest);
        set(field, value);
    }

    for (const Toggle &toggle : Toggles) {
        const QString on = name(toggle.name);
        const QString off = QStringLiteral("no-") + on;
        // Giving both forms of a toggle is an error, and giving neither keeps the preset's value.
        if (parser.isSet(on) && parser.isSet(off))
            return QStringLiteral("choose one of --%1 and --%2").arg(on, off);
        if (parser.isSet(on) || parser.isSet(off))
            set(toggle.field, parser.isSet(on) ? 1 : 0);
    }
    return std::nullopt;
}

std::optional<QString> EncoderOverrides::applyTo(EncoderSettings &settings) const
{
    // Pairs are written in the recorded order, so a field recorded twice keeps the later value.
    for (const auto &[field, value] : changes)
        settings.*field = value;
    // The min and max rows may come from the options or from the preset. The written values stay
    // in settings even when the message is returned.
    if (variableLimits && settings.vbrMinBitrate > settings.vbrMaxBitrate)
        return QStringLiteral("the lowest bitrate (%1 kbps) is above the highest (%2 kbps)")
            .arg(LevelKbps(ConstantTable, settings.vbrMinBitrate))
            .arg(LevelKbps(ConstantTable, settings.vbrMaxBitrate));
    return std::nullopt;
}
