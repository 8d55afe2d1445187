/*
 * Checks that the encoder command line built from EncoderSettings matches the expected text
 * character by character, in both priority forms. Each case starts from the defaults for a desktop
 * path, applies its change lambda, and compares the text from EncoderArgumentText with two
 * expected lines: one with the priority switch and one without it. Two further tests check that
 * each argument is a single word with no spaces, and that values outside the tables still give a
 * line.
 */
#include "encoder/encoderarguments.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row holds a label for the trace, a change applied to the defaults, and the two
// expected lines. Each expected line ends in a space after its last argument.
struct ArgumentCase
{
    const char *name;
    std::function<void(EncoderSettings &)> change;
    const char *withSwitch; // the line with the encoder's own priority switch
    const char *withNice;   // the line when the priority becomes the child's nice value
};

// Starts from fresh defaults each time, so one case's change never carries into the next.
EncoderSettings changed(const ArgumentCase &c)
{
    EncoderSettings s = DefaultEncoderSettings(QStringLiteral("/home/u/Desktop/"));
    c.change(s);
    return s;
}

// The expected lines show the mappings. bitrateIndex 11 gives -b 128 in constant mode.
// encoderQuality 9 gives -q 0, and 0 gives -q 9. resampleRate 7 gives 44.1, and 1 gives 11.025.
const ArgumentCase ArgumentCases[] = {
    {"defaults", [](EncoderSettings &) {},
     "--abr 130 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "--abr 130 -m a -q 3 -o --nohist --noreplaygain "},
    {"constant 128 joint stereo resampled",
     [](EncoderSettings &s) {
         s.bitrateMode = 0;
         s.bitrateIndex = 11;
         s.forceChannelMode = 1;
         s.channelMode = 1;
         s.resample = 1;
         s.resampleRate = 7;
         s.encoderQuality = 9;
         // Clearing this drops -o from the line. The -t switch shows up in both constant-mode
         // cases.
         s.markNonOriginal = 0;
     },
     "--cbr -b 128 -m j --resample 44.1 -q 0 --priority 1 -t --nohist --noreplaygain ",
     "--cbr -b 128 -m j --resample 44.1 -q 0 -t --nohist --noreplaygain "},
    {"variable row 8",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         // Plain variable rows run opposite to -V: row 8 gives -V 2 and row 0 gives -V 10.
         s.bitrateIndex = 8;
     },
     "-V 2 -m a -q 3 -o --priority 1 --nohist --noreplaygain ", "-V 2 -m a -q 3 -o --nohist --noreplaygain "},
    {"variable row 0",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         s.bitrateIndex = 0;
     },
     "-V 10 -m a -q 3 -o --priority 1 --nohist --noreplaygain ", "-V 10 -m a -q 3 -o --nohist --noreplaygain "},
    {"advanced variable with strict minimum",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         s.vbrAdvanced = 1;
         // The strict minimum adds -F between the -b and -B limits.
         s.vbrStrictMin = 1;
     },
     "-V 3.0 -b 96 -F -B 160 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "-V 3.0 -b 96 -F -B 160 -m a -q 3 -o --nohist --noreplaygain "},
    {"advanced variable quality 0 without strict minimum",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         s.vbrAdvanced = 1;
         // Advanced quality q becomes -V (100 - q) / 10 with one decimal: 0 gives 10.0, 75 gives
         // 2.5 and 100 gives 0.0. Minimum limit 0 gives -b 8, and maximum 16 gives -B 320.
         s.vbrQuality = 0;
         s.vbrMinBitrate = 0;
         s.vbrMaxBitrate = 16;
     },
     "-V 10.0 -b 8 -B 320 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "-V 10.0 -b 8 -B 320 -m a -q 3 -o --nohist --noreplaygain "},
    {"advanced variable quality 100",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         s.vbrAdvanced = 1;
         s.vbrQuality = 100;
     },
     "-V 0.0 -b 96 -B 160 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "-V 0.0 -b 96 -B 160 -m a -q 3 -o --nohist --noreplaygain "},
    {"advanced variable quality 75",
     [](EncoderSettings &s) {
         s.bitrateMode = 2;
         s.vbrAdvanced = 1;
         s.vbrQuality = 75;
     },
     "-V 2.5 -b 96 -B 160 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "-V 2.5 -b 96 -B 160 -m a -q 3 -o --nohist --noreplaygain "},
    {"advanced limits ignored outside variable mode",
     [](EncoderSettings &s) {
         s.vbrAdvanced = 1;
         // Outside variable mode the advanced flag adds no limits. Row 15 in the default mode
         // gives --abr 310.
         s.bitrateIndex = 15;
     },
     "--abr 310 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "--abr 310 -m a -q 3 -o --nohist --noreplaygain "},
    {"channel letters follow the forced mode",
     [](EncoderSettings &s) {
         s.forceChannelMode = 1;
         // When the channel mode is forced, 0 gives m, 1 gives j and 3 gives d. When it is not
         // forced, the line keeps -m a whatever channelMode holds.
         s.channelMode = 3;
     },
     "--abr 130 -m d -q 3 -o --priority 1 --nohist --noreplaygain ",
     "--abr 130 -m d -q 3 -o --nohist --noreplaygain "},
    {"unforced mode is left to the encoder",
     [](EncoderSettings &s) { s.channelMode = 0; },
     "--abr 130 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "--abr 130 -m a -q 3 -o --nohist --noreplaygain "},
    {"both marks, lowest quality and priority, 11025 Hz",
     [](EncoderSettings &s) {
         s.forceChannelMode = 1;
         s.channelMode = 0;
         s.markCopyright = 1;
         s.encoderQuality = 0;
         // In the switch form even priority 0 is written out as --priority 0.
         s.encoderPriority = 0;
         s.resample = 1;
         s.resampleRate = 1;
     },
     "--abr 130 -m m --resample 11.025 -q 9 -c -o --priority 0 --nohist --noreplaygain ",
     "--abr 130 -m m --resample 11.025 -q 9 -c -o --nohist --noreplaygain "},
    {"resample rate kept but unused while resampling is off",
     [](EncoderSettings &s) { s.resampleRate = 0; },
     "--abr 130 -m a -q 3 -o --priority 1 --nohist --noreplaygain ",
     "--abr 130 -m a -q 3 -o --nohist --noreplaygain "},
    {"constant 8 and 320 with highest priority",
     [](EncoderSettings &s) {
         s.bitrateMode = 0;
         s.bitrateIndex = 16;
         s.encoderPriority = 4;
         s.resample = 1;
         s.resampleRate = 5;
     },
     "--cbr -b 320 -m a --resample 24 -q 3 -o --priority 4 -t --nohist --noreplaygain ",
     "--cbr -b 320 -m a --resample 24 -q 3 -o -t --nohist --noreplaygain "},
};

TEST(EncoderArguments, LinesCharacterByCharacter)
{
    for (const ArgumentCase &c : ArgumentCases) {
        SCOPED_TRACE(c.name);
        const EncoderSettings s = changed(c);
        EXPECT_EQ(EncoderArgumentText(BuildEncoderArguments(s, PriorityForm::EncoderSwitch)),
                  QString::fromLatin1(c.withSwitch));
        // The nice form leaves the priority out of the line altogether.
        EXPECT_EQ(EncoderArgumentText(BuildEncoderArguments(s, PriorityForm::NiceValue)),
                  QString::fromLatin1(c.withNice));
        // The default form is the one the Linux encoder accepts.
        EXPECT_EQ(BuildEncoderArguments(s), BuildEncoderArguments(s, PriorityForm::NiceValue));
    }
}

TEST(EncoderArguments, EveryArgumentIsOneWordForTheProcessLayer)
{
    // Switches on the options that add arguments with values, so each of those values is checked
    // as its own list entry.
    EncoderSettings s;
    s.bitrateMode = 2;
    s.vbrAdvanced = 1;
    s.vbrStrictMin = 1;
    s.resample = 1;
    s.markCopyright = 1;
    const QStringList args = BuildEncoderArguments(s, PriorityForm::EncoderSwitch);
    for (const QString &arg : args) {
        EXPECT_FALSE(arg.isEmpty());
        EXPECT_FALSE(arg.contains(QLatin1Char(' '))) << arg.toStdString();
    }
    // An option and its number are separate entries, for example -V and 3.0, never one entry
    // holding a space.
    EXPECT_EQ(args.mid(0, 7), (QStringList{"-V", "3.0", "-b", "96", "-F", "-B", "160"}));
}

TEST(EncoderArguments, ValuesOutsideTheTablesDoNotCrash)
{
    // The start command builds the line before it validates; garbage must give a line, not UB.
    EncoderSettings s;
    s.bitrateMode = 2;
    s.vbrAdvanced = 1;
    // -128 goes through the same (100 - q) / 10 and gives -V 22.8. The limits, rate and channel
    // mode outside their tables each become 0.
    s.vbrQuality = -128;
    s.vbrMinBitrate = 127;
    s.vbrMaxBitrate = -1;
    s.resample = 1;
    s.resampleRate = 9;
    s.forceChannelMode = 1;
    s.channelMode = 4;
    EXPECT_EQ(EncoderArgumentText(BuildEncoderArguments(s)),
              QStringLiteral("-V 22.8 -b 0 -B 0 -m 0 --resample 0 -q 3 -o --nohist --noreplaygain "));
    // With an unknown bitrate mode no bitrate part is written, and the line begins with -m.
    s.bitrateMode = 5;
    EXPECT_TRUE(BuildEncoderArguments(s).startsWith(QStringLiteral("-m")));
}

} // namespace
