/*
 * Tests how the LAME command line is built. settingsArguments turns EncoderSettings into a
 * settings part. fileArguments puts an input switch in front of that part, chosen from the user's
 * file name, and appends the source and output paths. EncoderInputName can rewrite that name's
 * extension from the stream's layer. progressReader hands out a status-line parser for each run,
 * and DefaultEncoder returns one shared LameEncoder.
 */
#include "encoder/lameencoder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings part as the batch has always sent it (the priority goes as a nice value).
const QStringList DefaultSettingsPart = {"--abr", "130", "-m", "a", "-q", "3", "-o", "--nohist", "--noreplaygain"};

// fileName chooses the input switch, while source is the path actually passed; the repaired-copy
// case shows the two can differ completely.
struct FileCase
{
    const char *name;
    const char *fileName; // the user's file
    const char *source;   // what the encoder reads
    const char *output;
    QStringList expected;
};

// Only a last extension of mp1, mp2 or mp3, in any letter case, adds a switch. An operand that
// begins with a dash gets "./" in front so it is not read as an option, while a dash later in a
// path is left alone.
TEST(LameEncoder, FileCommandLinesAreInputSwitchSettingsSourceOutput)
{
    const QStringList s = DefaultSettingsPart;
    const FileCase cases[] = {
        {"layer 3", "song.mp3", "/m/song.mp3", "/o/song.mp3.out",
         QStringList{"--mp3input"} + s + QStringList{"/m/song.mp3", "/o/song.mp3.out"}},
        {"layer 2 in capitals", "Live.MP2", "/m/Live.MP2", "/o/Live.mp2.out",
         QStringList{"--mp2input"} + s + QStringList{"/m/Live.MP2", "/o/Live.mp2.out"}},
        {"layer 1 in mixed case", "old.Mp1", "/m/old.Mp1", "/o/old.mp1.out",
         QStringList{"--mp1input"} + s + QStringList{"/m/old.Mp1", "/o/old.mp1.out"}},
        {"another extension gets no switch", "radio.mpga", "/m/radio.mpga", "/o/radio.mpga.out",
         s + QStringList{"/m/radio.mpga", "/o/radio.mpga.out"}},
        {"only the last extension counts", "song.mp3.bak", "/m/song.mp3.bak", "/o/song.mp3.bak.out",
         s + QStringList{"/m/song.mp3.bak", "/o/song.mp3.bak.out"}},
        {"no extension", "mp3", "/m/mp3", "/o/mp3.out", s + QStringList{"/m/mp3", "/o/mp3.out"}},
        {"paths starting with a dash are made relative operands", "-dash.mp3", "-dash.mp3", "-dash.mp3.out",
         QStringList{"--mp3input"} + s + QStringList{"./-dash.mp3", "./-dash.mp3.out"}},
        {"a dash inside a path stays", "-x.mp2", "/m/-x.mp2", "/o/-x.mp2.out",
         QStringList{"--mp2input"} + s + QStringList{"/m/-x.mp2", "/o/-x.mp2.out"}},
        {"a repaired copy keeps the format of the user's file", "song.mp2", "/cache/repair/7.tmp", "/o/song.mp2.out",
         QStringList{"--mp2input"} + s + QStringList{"/cache/repair/7.tmp", "/o/song.mp2.out"}},
    };
    const LameEncoder encoder;
    // This ties the tables' expected lists to what the default settings really produce, so the
    // cases can reuse DefaultSettingsPart.
    ASSERT_EQ(encoder.settingsArguments(EncoderSettings{}), DefaultSettingsPart);
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoder.fileArguments(DefaultSettingsPart, QString::fromUtf8(c.fileName), QString::fromUtf8(c.source),
                                        QString::fromUtf8(c.output)),
                  c.expected);
    }
}

// change edits default-constructed settings; expected is the full line for source "/m/a.mp3" and
// output "/o/a.out".
struct SettingsCase
{
    const char *name;
    std::function<void(EncoderSettings &)> change;
    PriorityForm priority;
    QStringList expected; // for "/m/a.mp3" into "/o/a.out"
};

// A stream layer of 1 to 3 overrides the extension. Layer 0 or 4 leaves the name's extension in
// charge, and an extension outside mp1 to mp3 never gains a switch.
TEST(LameEncoder, TheStreamsLayerDecidesTheInputSwitchOverTheExtension)
{
    struct NameCase
    {
        const char *name;
        const char *fileName;
        int layer;
        const char *switchGiven; // the input switch the encoder then gets
    };
    const NameCase cases[] = {
        {"an MP3 named .mp2", "song.mp2", 3, "--mp3input"},
        {"an MP2 named .mp3", "Song.MP3", 2, "--mp2input"},
        {"an MP1 named .mp3", "old.mp3", 1, "--mp1input"},
        {"name and stream agree", "song.mp2", 2, "--mp2input"},
        {"the case of an agreeing extension stays", "SONG.MP3", 3, "--mp3input"},
        {"layer unknown: the name decides", "song.mp2", 0, "--mp2input"},
        {"no layer that exists: the name decides", "song.mp2", 4, "--mp2input"},
        {"another extension stays without a switch", "radio.mpga", 3, ""},
    };
    const LameEncoder encoder;
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = EncoderInputName(QString::fromUtf8(c.fileName), c.layer);
        // Only the extension may change; the complete base name, such as "Song" in "Song.MP3",
        // must survive the rewrite.
        EXPECT_EQ(QFileInfo(name).completeBaseName(), QFileInfo(QString::fromUtf8(c.fileName)).completeBaseName());
        const QStringList arguments = encoder.fileArguments(DefaultSettingsPart, name, "/m/x", "/o/x.out");
        // An empty switchGiven means no switch was inserted, so the line must begin with the
        // settings part's own first argument, "--abr".
        EXPECT_EQ(arguments.first(), *c.switchGiven ? QString::fromLatin1(c.switchGiven) : DefaultSettingsPart.first());
    }
}

TEST(LameEncoder, SettingsReachTheFileCommandLine)
{
    // With PriorityForm::EncoderSwitch, "--priority 1" lands between "-o" and "--nohist". With
    // NiceValue the priority never appears on the command line.
    const SettingsCase cases[] = {
        {"defaults", [](EncoderSettings &) {}, PriorityForm::NiceValue,
         {"--mp3input", "--abr", "130", "-m", "a", "-q", "3", "-o", "--nohist", "--noreplaygain", "/m/a.mp3",
          "/o/a.out"}},
        {"defaults with the encoder's priority switch", [](EncoderSettings &) {}, PriorityForm::EncoderSwitch,
         {"--mp3input", "--abr", "130", "-m", "a", "-q", "3", "-o", "--priority", "1", "--nohist", "--noreplaygain",
          "/m/a.mp3", "/o/a.out"}},
        {"constant 128 joint stereo resampled",
         [](EncoderSettings &s) {
             // The expected list turns bitrate row 11 into "--cbr -b 128", channel mode 1 into
             // "j", rate row 7 into "--resample 44.1" and quality 9 into "-q 0". With
             // markNonOriginal 0, "-t" takes the place of "-o".
             s.bitrateMode = 0;
             s.bitrateIndex = 11;
             s.forceChannelMode = 1;
             s.channelMode = 1;
             s.resample = 1;
             s.resampleRate = 7;
             s.encoderQuality = 9;
             s.markNonOriginal = 0;
         },
         PriorityForm::NiceValue,
         {"--mp3input", "--cbr", "-b", "128", "-m", "j", "--resample", "44.1", "-q", "0", "-t", "--nohist",
          "--noreplaygain", "/m/a.mp3", "/o/a.out"}},
        {"advanced variable with strict minimum and both marks",
         [](EncoderSettings &s) {
             // Advanced variable mode yields "-V 3.0 -b 96 … -B 160" around a "-F", and
             // markCopyright puts "-c" just before "-o".
             s.bitrateMode = 2;
             s.vbrAdvanced = 1;
             s.vbrStrictMin = 1;
             s.markCopyright = 1;
         },
         PriorityForm::NiceValue,
         {"--mp3input", "-V", "3.0", "-b", "96", "-F", "-B", "160", "-m", "a", "-q", "3", "-c", "-o", "--nohist",
          "--noreplaygain", "/m/a.mp3", "/o/a.out"}},
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.name);
        EncoderSettings settings;
        c.change(settings);
        // A new encoder is built for each case because the priority form is a constructor
        // argument.
        const LameEncoder encoder(c.priority);
        EXPECT_EQ(encoder.fileArguments(encoder.settingsArguments(settings), QStringLiteral("a.mp3"),
                                        QStringLiteral("/m/a.mp3"), QStringLiteral("/o/a.out")),
                  c.expected);
    }
}

TEST(LameEncoder, EveryRunGetsAFreshProgressReader)
{
    const LameEncoder encoder;
    const std::unique_ptr<ProgressReader> first = encoder.progressReader();
    ASSERT_TRUE(first);
    // A reader's first line only fixes the total frame count (400 here) and yields no value; the
    // next line gives 100/400, which is 25 percent.
    EXPECT_FALSE(first->parse(QStringLiteral("     0/400   ( 0%)|")).has_value()); // sets the total
    const std::optional<float> quarter = first->parse(QStringLiteral("   100/400   (25%)|"));
    ASSERT_TRUE(quarter.has_value());
    EXPECT_FLOAT_EQ(*quarter, 25.0f);

    // The next file's first line sets its own total instead of counting against the last one's.
    const std::unique_ptr<ProgressReader> second = encoder.progressReader();
    // Had the reader been shared, 100 would count against 400 and give 25; a fresh reader locks on
    // 200 and gives 50.
    EXPECT_FALSE(second->parse(QStringLiteral("     0/200   ( 0%)|")).has_value());
    const std::optional<float> half = second->parse(QStringLiteral("   100/200   (50%)|"));
    ASSERT_TRUE(half.has_value());
    EXPECT_FLOAT_EQ(*half, 50.0f);
}

TEST(LameEncoder, IsTheDefaultEncoder)
{
    const std::shared_ptr<const Encoder> encoder = DefaultEncoder();
    ASSERT_TRUE(encoder);
    // Two calls must return the same shared instance.
    EXPECT_EQ(encoder, DefaultEncoder());
    EncoderSettings settings;
    settings.bitrateMode = 0;
    settings.encoderPriority = 4;
    EXPECT_NE(dynamic_cast<const LameEncoder *>(encoder.get()), nullptr);
    // With encoderPriority 4 set, the default encoder's output must still match the NiceValue
    // form, which keeps the priority off the settings part.
    EXPECT_EQ(encoder->settingsArguments(settings), LameEncoder(PriorityForm::NiceValue).settingsArguments(settings));
}

} // namespace
