// The full walk that measures a stream's audio length: every frame at its own format, junk and
// false syncs passed over, tags skipped wherever they are.
#include "analysis/audiolength.h"
#include "analysis/frameheader.h"

#include "mpegbytes.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace mpegbytes;

// A whole frame of the header's format, its body filled with `fill`.
QByteArray frame(const Header &h, char fill = 0)
{
    // The header is decoded by the same ReadFrameHeader as the walk, so the padded body gives
    // exactly the frame length the walk expects; the EXPECT flags a Header the decoder refuses,
    // whose frameLength would be meaningless.
    QByteArray bytes = headerBytes(h);
    StreamInfo info;
    ReadFrameHeader(reinterpret_cast<const uint8_t *>(bytes.constData()), 4, info, 0);
    EXPECT_EQ(info.status, 1);
    // frameLength counts the 4 header bytes, so only the rest is added: the default header's
    // 417-byte frame gets a 413-byte body.
    bytes += QByteArray(info.frameLength - 4, fill);
    return bytes;
}

QByteArray frames(const Header &h, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += frame(h);
    return bytes;
}

// Mode 3 is mono and mode 1 joint stereo; versionBits 2 gives MPEG-2, where rate index 0 means
// 22050 Hz.
Header at(int rateIndex, int mode = 0, int versionBits = 3)
{
    Header h;
    h.rateIndex = rateIndex; // MPEG-1: 0 44100, 1 48000, 2 32000
    h.mode = mode;
    h.versionBits = versionBits;
    return h;
}

AudioLength walk(const QByteArray &bytes)
{
    MemorySource source(bytes);
    return WalkAudioLength(source);
}

// An encoder's information frame: "Info" behind the side information of a stereo MPEG-1 frame.
QByteArray infoFrame()
{
    // The side information of a stereo MPEG-1 Layer III frame is 32 bytes, so "Info" lands where
    // an encoder's information frame keeps it; the cases show the walk does not count this frame
    // (40 frames, not 41).
    QByteArray bytes = frame(Header());
    bytes.replace(4 + 32, 4, "Info");
    return bytes;
}

QByteArray apeTag()
{
    // APEv2 stores its numbers little-endian.
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    // One item whose value holds bytes that look like frame headers.
    const QByteArray item = le32(8) + le32(0) + "Comment" + QByteArray(1, 0) + QByteArray("\xFF\xFB\x90\x00\xFF\xFB\x90\x00", 8);
    const QByteArray footerTail = QByteArray(8, 0);
    // Tag header and footer share this layout: preamble, version 2000, tag size (the item plus the
    // 32-byte footer, without the header), item count 1, flags, and 8 zero bytes.
    auto block = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) + le32(flags) + footerTail;
    };
    // Both blocks set the "has a header" flag; only the leading one also sets the "this is the
    // header" flag.
    return block(0xA0000000u) + item + block(0x80000000u);
}

// About 26.12 ms per MPEG-1 Layer III frame at 44100 Hz, and 24 ms at 48000 Hz.
constexpr double FrameSeconds44 = 1152.0 / 44100.0;
constexpr double FrameSeconds48 = 1152.0 / 48000.0;

TEST(AudioLength, CountsEveryFrameAtItsOwnSampleRate)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int64_t frames;
        double seconds;
        bool formatChanges;
    } cases[] = {
        {"plain stream", frames(at(0), 100), 100, 100 * FrameSeconds44, false},
        {"information frame first", infoFrame() + frames(at(0), 40), 40, 40 * FrameSeconds44, false},
        {"ID3v2 in front, APEv2 and ID3v1 behind",
         id3v2Tag(3, QByteArray(300, '\xFF')) + frames(at(0), 40) + apeTag() + id3v1Tag("t", "a", "b"), 40,
         40 * FrameSeconds44, false},
        {"two songs joined, tags between", frames(at(1), 30) + id3v1Tag("one", "a", "b")
             + id3v2Tag(4, QByteArray(200, '\xFF')) + infoFrame() + frames(at(0), 50),
         80, 30 * FrameSeconds48 + 50 * FrameSeconds44, true},
        {"mono part-way", frames(at(0), 20) + frames(at(0, 3), 20), 40, 40 * FrameSeconds44, true},
        {"joint stereo part-way is no format change", frames(at(0), 20) + frames(at(0, 1), 20), 40,
         40 * FrameSeconds44, false},
        {"MPEG-2 frames hold 576 samples", frames(at(0, 0, 2), 30), 30, 30 * 576.0 / 22050.0, false},
        {"two stray frames of another rate change nothing",
         frames(at(0), 20) + frames(at(1), 2) + frames(at(0), 20), 42, 40 * FrameSeconds44 + 2 * FrameSeconds48,
         false},
        {"cut inside the last frame", frames(at(0), 30) + frame(Header()).left(200), 30, 30 * FrameSeconds44,
         false},
        {"only junk", QByteArray(5000, '\xFF'), 0, 0, false},
        {"empty", QByteArray(), 0, 0, false},
    };
    // Every case must stay readable, even with no frames; only a source that cannot be opened is
    // unreadable.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AudioLength length = walk(c.bytes);
        EXPECT_TRUE(length.readable);
        EXPECT_EQ(length.frames, c.frames);
        EXPECT_NEAR(length.seconds, c.seconds, 1e-9);
        EXPECT_EQ(length.formatChanges, c.formatChanges);
    }
}

TEST(AudioLength, ResyncsPastJunkAndFalseSyncs)
{
    // 200 frames of 417 bytes, so the song is 83400 bytes long.
    const QByteArray song = frames(at(0), 200);
    const int frameLength = frame(Header()).size();
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        // Junk full of sync bytes and header-like words, then the halves swapped at a point that
        // cuts a frame in two: every whole frame still counts, the two broken ones do not.
        QByteArray junk(3000 + int(random.bounded(2000)), 0);
        for (char &c : junk)
            c = random.bounded(4) == 0 ? char(0xFF) : char(random.bounded(256));
        for (int i = 0; i + 4 < junk.size(); i += 97)
            junk.replace(i, 4, headerBytes(Header()));
        // cut falls strictly inside frame 100, between its second byte and its second-to-last:
        // with 417-byte frames, that is 41701 to 42115.
        const int cut = 100 * frameLength + 1 + int(random.bounded(frameLength - 2));
        // Frame 2 (bytes 834 to 1250) is split at 1000, and frame 100 is split at cut, with its
        // tail placed before its head. The pieces keep frames 0, 1, 3 to 99 and 101 to 199 whole:
        // 198 frames.
        const QByteArray damaged = song.left(1000) + junk + song.mid(cut) + song.mid(1000, cut - 1000);
        const AudioLength length = walk(damaged);
        // The 197 to 200 range gives slack for how the walk settles back into sync after the junk.
        EXPECT_GE(length.frames, 197);
        EXPECT_LE(length.frames, 200);
        EXPECT_FALSE(length.formatChanges);
    }
}

TEST(AudioLength, ShortfallAllowsDelayAndPaddingOnly)
{
    // The cases show the allowance is the larger of 0.1 s and three of the candidate's frames. A
    // shortfall beyond it is reported whole (44.85 gives 0.15, not 0.05); one within it is 0.
    constexpr double mpeg1Frame = 1152.0 / 44100; // 26 ms: three frames are less than 0.1 s
    constexpr double mpeg25Frame = 576.0 / 8000;  // 72 ms: three frames are 0.216 s
    struct Case
    {
        const char *name;
        double reference, candidate, frame, shortfall;
    } cases[] = {
        {"the encoder stopped at damage", 45.0, 0.38, mpeg1Frame, 44.62},
        {"within 0.1 s", 45.0, 44.95, mpeg1Frame, 0},
        {"beyond 0.1 s", 45.0, 44.85, mpeg1Frame, 0.15},
        {"a clip cut to a fifth", 0.5, 0.108, mpeg1Frame, 0.392},
        {"12 minutes lose 5 s at damaged frames", 720.0, 715.0, mpeg1Frame, 5.0},
        {"an hour loses 2 s", 3600.0, 3598.0, mpeg1Frame, 2.0},
        {"within three long frames", 10.0, 9.8, mpeg25Frame, 0},
        {"beyond three long frames", 10.0, 9.7, mpeg25Frame, 0.3},
        {"longer is fine", 2.0, 2.1, mpeg1Frame, 0},
        {"nothing to lose beyond 0.1 s", 0.08, 0, 0, 0},
        {"an empty new file of a short clip", 0.3, 0, 0, 0.3},
    };
    for (const auto &c : cases) {
        AudioLength reference, candidate;
        reference.seconds = c.reference;
        candidate.seconds = c.candidate;
        // Frame count that the candidate's seconds and frame duration imply: 9.8 s / 0.072 s =
        // 136.1, rounded to 136. It is 0 for the cases without frames.
        candidate.frames = c.frame > 0 ? std::llround(c.candidate / c.frame) : 0;
        EXPECT_NEAR(AudioShortfall(reference, candidate), c.shortfall, 1e-9) << c.name;
    }
}

TEST(AudioLength, AFileThatCannotBeOpenedIsNotReadable)
{
    // Both a path that does not exist and a directory give an unreadable result.
    EXPECT_FALSE(WalkAudioLength(QStringLiteral("/nonexistent/file.mp3")).readable);
    EXPECT_FALSE(WalkAudioLength(QStringLiteral("/")).readable);
}

} // namespace
