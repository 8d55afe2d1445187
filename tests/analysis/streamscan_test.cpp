#include "analysis/streamscan.h"

#include "analysis/frameheader.h"

#include "mpegbytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using mpegbytes::layer3Frame;
using mpegbytes::layer3Frames;

namespace {

// Records how far into the data the scan read.
class WatchedSource final : public ByteSource
{
public:
    explicit WatchedSource(QByteArray bytes) : m_memory(std::move(bytes)) {}
    int64_t size() const override { return m_memory.size(); }
    int64_t readAt(int64_t offset, void *buffer, int64_t length) override
    {
        const int64_t got = m_memory.readAt(offset, buffer, length);
        furthest = std::max(furthest, offset + got);
        return got;
    }
    int64_t furthest = 0;

private:
    MemorySource m_memory;
};

struct Scan
{
    int result;
    StreamInfo summary;
};

Scan scan(const QByteArray &bytes)
{
    MemorySource source(bytes);
    Scan s{};
    s.result = ScanStream(source, s.summary);
    return s;
}

QByteArray framesOf(std::initializer_list<std::pair<int, int>> runs) // {count, kbps}
{
    QByteArray bytes;
    for (const auto &[count, kbps] : runs)
        bytes += layer3Frames(count, kbps);
    return bytes;
}

// MPEG-2 Layer III frames at 24000 Hz: 8 kbps is 24 bytes, 16 kbps 48, 160 kbps 480.
QByteArray mpeg2Frame(int kbps)
{
    mpegbytes::Header h;
    h.versionBits = 2;
    h.rateIndex = 1;
    h.bitrateIndex = kbps == 8 ? 1 : kbps == 16 ? 2 : 14;
    QByteArray frame = mpegbytes::headerBytes(h);
    frame.resize(72 * kbps * 1000 / 24000, '\0');
    return frame;
}

} // namespace

TEST(StreamScan, ConstantStreamSummary)
{
    const Scan s = scan(layer3Frames(200));
    ASSERT_EQ(s.result, 1);
    StreamInfo expected;
    expected.version = StreamCode::Mpeg1;
    expected.layer = StreamCode::Layer3;
    expected.crc = StreamCode::NoCrc;
    expected.bitrate = 128;
    expected.bitrateKind = StreamCode::Constant;
    expected.sampleRate = 44100;
    expected.privateBit = StreamCode::PrivateClear;
    expected.stereoMode = StreamCode::Stereo;
    expected.copyright = StreamCode::CopyrightClear;
    expected.original = StreamCode::Copy;
    expected.emphasis = StreamCode::EmphasisNone;
    expected.status = HeaderStatus::Valid;
    EXPECT_EQ(s.summary, expected);
}

TEST(StreamScan, AcceptsFromElevenFramesOn)
{
    // The walk covers only two thirds of the bytes behind the lock frame, so a stream that ends
    // the file needs 15 frames; with 4000 bytes behind it 11 are enough.
    const QByteArray tail(4000, '\0');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int result;
    };
    const Case cases[] = {
        {"no frame", QByteArray(), 0},
        {"three frames", layer3Frames(3) + tail, 0},
        {"ten frames", layer3Frames(10) + tail, 0},
        {"eleven frames", layer3Frames(11) + tail, 1},
        {"twelve frames", layer3Frames(12) + tail, 1},
        {"fourteen frames ending the file", layer3Frames(14), 0},
        {"fifteen frames ending the file", layer3Frames(15), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan(c.bytes).result, c.result);
    }
}

TEST(StreamScan, BitrateKindAndAverage)
{
    QByteArray alternating;
    for (int i = 0; i < 60; ++i)
        alternating += layer3Frame(i % 2 ? 192 : 64);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int kind;
        int minKbps, maxKbps;
    };
    const Case cases[] = {
        // Two frames of another bitrate leave the stream constant and settle it after 150
        // frames: (148 x 128 + 2 x 160) / 150.
        {"two differing frames", framesOf({{10, 128}, {1, 160}, {10, 128}, {1, 160}, {200, 128}}),
         StreamCode::Constant, 128, 128},
        {"three differing frames",
         framesOf({{10, 128}, {1, 160}, {10, 128}, {1, 160}, {10, 128}, {1, 160}, {200, 128}}),
         StreamCode::Variable, 128, 128},
        // The 150th frame counted from the lock frame (the 152nd header) ends the walk; a stream
        // that changes right behind it is never looked at.
        {"settled after 150 frames", framesOf({{152, 128}, {300, 320}}), StreamCode::Constant, 128, 128},
        {"change on the 150th frame", framesOf({{151, 128}, {300, 320}}), StreamCode::Variable, 200, 320},
        // The third header is the reference: frames before it do not count.
        {"frames before the lock", framesOf({{2, 320}, {100, 128}}), StreamCode::Constant, 128, 128},
        {"odd lock frame", framesOf({{2, 128}, {1, 160}, {100, 128}}), StreamCode::Variable, 128, 128},
        {"alternating", alternating, StreamCode::Variable, 120, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scan s = scan(c.bytes);
        ASSERT_EQ(s.result, 1);
        EXPECT_EQ(s.summary.bitrateKind, c.kind);
        EXPECT_GE(s.summary.bitrate, c.minKbps);
        EXPECT_LE(s.summary.bitrate, c.maxKbps);
        EXPECT_EQ(s.summary.padding, 0);
        EXPECT_EQ(s.summary.frameLength, 0);
    }
}

TEST(StreamScan, Id3v2TagLongerThanABlock)
{
    // Frame headers inside the tag must not be counted: they would make the stream variable.
    QByteArray body;
    while (body.size() < 40000)
        body += layer3Frame(320);
    const QByteArray file = mpegbytes::id3v2Tag(3, body) + layer3Frames(200);
    const Scan s = scan(file);
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.summary.bitrate, 128);
    EXPECT_EQ(s.summary.bitrateKind, StreamCode::Constant);

    // A tag that claims to run past the end of the file leaves nothing to scan.
    EXPECT_EQ(scan(QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + layer3Frames(50)).result, 0);
}

TEST(StreamScan, GarbageBetweenFrames)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int result;
    };
    const Case cases[] = {
        {"a short gap is crossed", layer3Frames(5) + QByteArray(20000, '\x11') + layer3Frames(200), 1},
        // Each failed header read crosses at most 4097 bytes; nine in a row end the walk.
        {"a long gap ends the walk", layer3Frames(5) + QByteArray(60000, '\x11') + layer3Frames(200), 0},
        {"gap before the first frame", QByteArray(20000, '\x11') + layer3Frames(20), 1},
        {"unrelated bytes", QByteArray(100000, '\x5A'), 0},
        {"empty", QByteArray(), 0},
        {"sync bytes only", QByteArray(5000, '\xFF'), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan(c.bytes).result, c.result);
    }
}

TEST(StreamScan, ByteBudgetBoundsAVariableWalk)
{
    QByteArray bytes;
    for (int i = 0; i < 600; ++i)
        bytes += layer3Frame(i % 2 ? 160 : 128);
    WatchedSource source(bytes);
    StreamInfo summary;
    ASSERT_EQ(ScanStream(source, summary), 1);
    EXPECT_EQ(summary.bitrateKind, StreamCode::Variable);
    // Two thirds of the stream behind the lock frame, plus at most one block read ahead.
    EXPECT_LE(source.furthest, int64_t(0.66 * bytes.size()) + 32768 + 1044);
    EXPECT_GE(source.furthest, int64_t(0.6 * bytes.size()));
}

TEST(StreamScan, FrameLimitBoundsAVariableWalk)
{
    // 15100 small frames alternating 8 and 16 kbps, then large ones that the walk must not reach:
    // the 15000 frames from the lock frame on average exactly 12 kbps.
    QByteArray bytes;
    const QByteArray small8 = mpeg2Frame(8), small16 = mpeg2Frame(16), large = mpeg2Frame(160);
    for (int i = 0; i < 15100; ++i)
        bytes += i % 2 ? small16 : small8;
    for (int i = 0; i < 5000; ++i)
        bytes += large;
    const Scan s = scan(bytes);
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.summary.bitrateKind, StreamCode::Variable);
    EXPECT_EQ(s.summary.bitrate, 12);
    EXPECT_EQ(s.summary.version, StreamCode::Mpeg2);
    EXPECT_EQ(s.summary.sampleRate, 24000);
}

TEST(StreamScan, PathsThatAreNoReadableFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    StreamInfo summary;
    summary.bitrate = 99;
    // A named pipe with no writer would block a plain open; it is refused at once.
    EXPECT_EQ(ScanStream(fifo, summary), 0);
    EXPECT_EQ(summary, StreamInfo());
    EXPECT_EQ(ScanStream(dir.path(), summary), 0);
    EXPECT_EQ(ScanStream(dir.filePath(QStringLiteral("missing.mp3")), summary), 0);

    const QString file = dir.filePath(QStringLiteral("song.mp3"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(layer3Frames(40, 192));
    out.close();
    ASSERT_EQ(ScanStream(file, summary), 1);
    EXPECT_EQ(summary.bitrate, 192);
}

TEST(StreamScan, FalseSyncsDoNotDecideTheSummary)
{
    // Header-like words in junk before the audio (320 kbps mono at 48 kHz), none followed by a
    // header at its length: the summary comes from the real frames behind them.
    mpegbytes::Header fake;
    fake.rateIndex = 1;
    fake.mode = 3;
    fake.bitrateIndex = 14;
    QByteArray junk;
    for (int i = 0; i < 3; ++i)
        junk += mpegbytes::headerBytes(fake) + QByteArray(1200, '\x11');
    const Scan s = scan(junk + layer3Frames(60));
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.summary.sampleRate, 44100);
    EXPECT_EQ(s.summary.stereoMode, StreamCode::Stereo);
    EXPECT_EQ(s.summary.bitrate, 128);
    EXPECT_EQ(s.summary.bitrateKind, StreamCode::Constant);
}
