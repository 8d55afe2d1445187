// End-to-end checks on real files made by the encoders during the test run: the stream summary
// must match what the encoder was asked for, and agree with mediainfo where it is installed.

#include "analysis/streamscan.h"
#include "analysis/tagtexts.h"

#include "support/testsupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// True when the program is found on the search path.
bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// A non-zero exit records a failure but still returns, so the caller decides whether to stop
// (ASSERT) or carry on.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QByteArray out;
    const int code = testsupport::runProgram(program, arguments, &out);
    if (output)
        *output = out;
    if (code != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << out.toStdString();
    return code == 0;
}

// version, layer, mode and kind use the stream codes: 1 to 3 for MPEG-1, 2 and 2.5; 5 and 6 for
// Layers II and III; 16 to 19 for stereo, joint stereo, dual channel and mono; 9 constant and 11
// variable. minKbps and maxKbps bound the summary's bitrate.
struct Encoding
{
    const char *name;
    const char *program; // "lame" or "twolame"
    QStringList arguments;
    int version, layer, sampleRate, mode, kind;
    int minKbps, maxKbps;
};

class EncodedFiles : public testing::Test
{
protected:
    // Runs once for all tests. If any tool is missing, folder stays null and SetUp skips every
    // test, so no test ever reaches a null folder.
    static void SetUpTestSuite()
    {
        if (!haveTool("sox") || !haveTool("lame") || !haveTool("twolame"))
            return;
        folder = std::make_unique<QTemporaryDir>();
        // A tone, and a signal whose loudness and spectrum change, so that variable bitrates vary.
        const QString f = folder->path() + QLatin1Char('/');
        run("sox", {"-n", "-r", "44100", "-c", "2", f + "tone.wav", "synth", "6", "sine", "440"});
        run("sox", {"-n", "-r", "44100", "-c", "2", f + "loud.wav", "synth", "2", "whitenoise", "vol", "0.5"});
        run("sox", {"-n", "-r", "44100", "-c", "2", f + "soft.wav", "synth", "2", "pinknoise", "vol", "0.1"});
        // With input files only, sox joins them in order: 2 s loud, 2 s soft and 6 s of tone give
        // the 10 s varied.wav.
        run("sox", {f + "loud.wav", f + "soft.wav", f + "tone.wav", f + "varied.wav"});
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        if (!folder)
            GTEST_SKIP() << "sox, lame or twolame is not installed";
    }

    static QString path(const QString &name) { return folder->path() + QLatin1Char('/') + name; }

    static std::unique_ptr<QTemporaryDir> folder;
};

// The static member needs its definition outside the class; it stays null until SetUpTestSuite
// makes the folder.
std::unique_ptr<QTemporaryDir> EncodedFiles::folder;

const QStringList quiet = {"--quiet"};

// Constant-bitrate rows expect the exact rate (min equals max). ABR and VBR rows give a range and
// expect code 11, so the summary reports ABR as variable. Resampling to 22.05 kHz gives MPEG-2,
// and to 8 kHz MPEG-2.5.
const Encoding encodings[] = {
    {"mpeg1-cbr128-joint", "lame", {"-b", "128", "-m", "j", "tone.wav"}, 1, 6, 44100, 17, 9, 128, 128},
    {"mpeg1-cbr192-stereo", "lame", {"-b", "192", "-m", "s", "varied.wav"}, 1, 6, 44100, 16, 9, 192, 192},
    {"mpeg1-cbr64-mono", "lame", {"-b", "64", "-m", "m", "tone.wav"}, 1, 6, 44100, 19, 9, 64, 64},
    {"mpeg1-abr160", "lame", {"--abr", "160", "varied.wav"}, 1, 6, 44100, 17, 11, 96, 208},
    {"mpeg1-vbr2", "lame", {"-V", "2", "varied.wav"}, 1, 6, 44100, 17, 11, 40, 320},
    {"mpeg2-cbr64-joint", "lame", {"--resample", "22.05", "-b", "64", "-m", "j", "tone.wav"}, 2, 6, 22050, 17, 9, 64, 64},
    {"mpeg2-abr96-mono", "lame", {"--resample", "22.05", "--abr", "96", "-m", "m", "varied.wav"}, 2, 6, 22050, 19, 11, 56, 128},
    {"mpeg2-vbr4", "lame", {"--resample", "22.05", "-V", "4", "varied.wav"}, 2, 6, 22050, 17, 11, 16, 160},
    {"mpeg25-cbr16-mono", "lame", {"--resample", "8", "-b", "16", "-m", "m", "tone.wav"}, 3, 6, 8000, 19, 9, 16, 16},
    {"mpeg25-vbr-stereo", "lame", {"--resample", "8", "-V", "6", "-m", "s", "varied.wav"}, 3, 6, 8000, 16, 11, 8, 64},
    {"layer2-192-stereo", "twolame", {"-b", "192", "-m", "s", "varied.wav"}, 1, 5, 44100, 16, 9, 192, 192},
    {"layer2-64-mono", "twolame", {"-b", "64", "-m", "m", "tone.wav"}, 1, 5, 44100, 19, 9, 64, 64},
    {"layer2-384-dual", "twolame", {"-b", "384", "-m", "d", "varied.wav"}, 1, 5, 44100, 18, 9, 384, 384},
};

// Wave names in the arguments are made absolute in folderPath, and the output path goes last.
// twolame output gets ".mp2" and lame output ".mp3", so files of different rows never collide.
QString encode(const Encoding &e, const QString &folderPath)
{
    const QString output = folderPath + QLatin1Char('/') + QString::fromLatin1(e.name)
                           + (QString::fromLatin1(e.program) == "twolame" ? ".mp2" : ".mp3");
    QStringList arguments = quiet;
    for (const QString &a : e.arguments)
        arguments << (a.endsWith(".wav") ? folderPath + QLatin1Char('/') + a : a);
    arguments << output;
    run(QString::fromLatin1(e.program), arguments);
    return output;
}

} // namespace

// Each row is encoded afresh; mediainfo, where installed, cross-checks the same file field by
// field.
TEST_F(EncodedFiles, SummaryMatchesWhatTheEncoderWasAskedFor)
{
    const bool haveMediaInfo = haveTool("mediainfo");
    for (const Encoding &e : encodings) {
        SCOPED_TRACE(e.name);
        const QString file = encode(e, folder->path());
        StreamInfo s;
        ASSERT_EQ(ScanStream(file, s), 1);
        EXPECT_EQ(s.version, e.version);
        EXPECT_EQ(s.layer, e.layer);
        EXPECT_EQ(s.sampleRate, e.sampleRate);
        EXPECT_EQ(s.stereoMode, e.mode);
        EXPECT_EQ(s.bitrateKind, e.kind);
        EXPECT_GE(s.bitrate, e.minKbps);
        EXPECT_LE(s.bitrate, e.maxKbps);
        // The summary of a whole file leaves the per-frame padding and frameLength at 0.
        EXPECT_EQ(s.padding, 0);
        EXPECT_EQ(s.frameLength, 0);

        if (!haveMediaInfo)
            continue;
        QByteArray out;
        // The template prints the six audio fields in one line separated by "|"; the split below
        // relies on that order.
        run("mediainfo",
            {"--Inform=Audio;%Format_Version%|%Format_Profile%|%SamplingRate%|%Channel(s)%|%BitRate_Mode%|%BitRate%",
             file},
            &out);
        const QStringList m = QString::fromUtf8(out).trimmed().split(QLatin1Char('|'));
        ASSERT_EQ(m.size(), 6) << out.toStdString();
        // Indexed by version code; index 0 has no version.
        const char *versions[] = {"", "Version 1", "Version 2", "Version 2.5"};
        EXPECT_EQ(m[0], QString::fromLatin1(versions[e.version]));
        // Layer codes start at 4 for Layer I, so code 6 minus 3 gives "Layer 3".
        EXPECT_EQ(m[1], QStringLiteral("Layer %1").arg(e.layer - 3));
        EXPECT_EQ(m[2].toInt(), s.sampleRate);
        // Mono (code 19) has one channel; every other mode has two.
        EXPECT_EQ(m[3].toInt(), s.stereoMode == 19 ? 1 : 2);
        EXPECT_EQ(m[4], s.bitrateKind == 9 ? QStringLiteral("CBR") : QStringLiteral("VBR"));
        // Only constant-bitrate files have one exact rate; mediainfo gives it in bit/s, hence kbps
        // × 1000.
        if (s.bitrateKind == 9) {
            EXPECT_EQ(m[5].toInt(), s.bitrate * 1000);
        }
    }
}

// Each case writes over the same tagged.mp3 with other tag options and checks that ReadTagTexts
// prefers what each tag holds.
TEST_F(EncodedFiles, TagsWrittenByTheEncoder)
{
    struct Case
    {
        const char *name;
        QStringList tagOptions;
        QString title, artist, album;
    };
    // Characters outside Latin-1 can only come back intact from the UTF-16 ID3v2 tag.
    const QString title = QStringLiteral("Über den Wolken – 雲の上");
    const Case cases[] = {
        {"both tags", {"--add-id3v2", "--tt", "Plain Title", "--ta", "Some Artist", "--tl", "An Album"},
         "Plain Title", "Some Artist", "An Album"},
        {"ID3v2 only, UTF-16", {"--id3v2-only", "--id3v2-utf16", "--tt", title, "--ta", "Artist", "--tl", "Album"},
         title, "Artist", "Album"},
        {"ID3v1 only", {"--id3v1-only", "--tt", "Short", "--ta", "Artist", "--tl", "Album"}, "Short", "Artist", "Album"},
        {"ID3v2 text longer than ID3v1 holds",
         {"--add-id3v2", "--tt", "A title that is longer than thirty characters", "--ta", "A", "--tl", "B"},
         "A title that is longer than thirty characters", "A", "B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("tagged.mp3"));
        QStringList arguments = quiet + c.tagOptions;
        arguments << "-b" << "96" << path("tone.wav") << file;
        ASSERT_TRUE(run("lame", arguments));
        const TagTexts tags = ReadTagTexts(file);
        EXPECT_EQ(tags.title, c.title);
        EXPECT_EQ(tags.artist, c.artist);
        EXPECT_EQ(tags.album, c.album);
        StreamInfo s;
        EXPECT_EQ(ScanStream(file, s), 1);
        // The tags in front must not disturb the stream scan: 96 kbps is still found.
        EXPECT_EQ(s.bitrate, 96);
    }
}

TEST_F(EncodedFiles, DamagedAndForeignFiles)
{
    // The first joint-stereo 128 kbps encoding serves as the good file that the damaged cases are
    // cut from.
    const QString good = encode(encodings[0], folder->path());
    const QByteArray bytes = testsupport::readFile(good);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int result;
    };
    const Case cases[] = {
        {"the first half", bytes.left(bytes.size() / 2), 1},
        {"a hole of zero bytes in the middle", bytes.left(20000) + QByteArray(20000, 0) + bytes.mid(40000), 1},
        {"a wave file", testsupport::readFile(path("tone.wav")), 0},
        {"the first 3000 bytes", bytes.left(3000), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("damaged.mp3"));
        // The same file name is rewritten for each case.
        ASSERT_TRUE(testsupport::writeFile(file, c.bytes));
        StreamInfo s;
        EXPECT_EQ(ScanStream(file, s), c.result);
    }
}
