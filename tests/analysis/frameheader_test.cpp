/*
 * Checks the decoding of single MPEG audio frame headers: the fields and their stream codes, the
 * order of validity checks and the status each sets, frame lengths and the bitrate table. It also
 * checks the sync search within a block, its position limits and the skipping of ID3v2 tags at the
 * block start. The headers come from mpegbytes::Header, whose defaults the cases take as MPEG-1
 * Layer III, 128 kbps, 44100 Hz, stereo and unpadded. The last test checks that decoding does not
 * depend on the headers decoded before.
 */
#include "analysis/frameheader.h"

#include "mpegbytes.h"

#include <gtest/gtest.h>

#include <vector>

using mpegbytes::Header;
using mpegbytes::headerBytes;

namespace {

// Bundles the position ReadFrameHeader returns with the record it fills, so the cases can compare
// both.
struct Decoded
{
    int32_t position;
    StreamInfo info;
};

Decoded decode(const QByteArray &block, int32_t position = 0)
{
    Decoded d{};
    d.position = ReadFrameHeader(reinterpret_cast<const uint8_t *>(block.constData()), int32_t(block.size()), d.info,
                                 position);
    return d;
}

// A header followed by enough bytes that the block holds it whole.
QByteArray block(const Header &h)
{
    // The 64 trailing bytes keep the search from stopping for lack of bytes after the header; the
    // search needs at least five bytes from a position.
    return headerBytes(h) + QByteArray(64, '\0');
}

} // namespace

TEST(FrameHeader, DecodesEveryFieldOfAValidHeader)
{
    Header h;
    // A protection bit of 0 means a CRC follows the header, hence StreamCode::Crc below.
    h.protection = 0;
    h.padding = 1;
    h.privateBit = 1;
    h.mode = 1;
    h.copyright = 1;
    h.original = 1;
    h.emphasis = 1;
    const Decoded d = decode(block(h));
    EXPECT_EQ(d.position, 0);
    const StreamInfo &i = d.info;
    EXPECT_EQ(i.status, HeaderStatus::Valid);
    EXPECT_EQ(i.version, StreamCode::Mpeg1);
    EXPECT_EQ(i.layer, StreamCode::Layer3);
    EXPECT_EQ(i.crc, StreamCode::Crc);
    EXPECT_EQ(i.bitrate, 128);
    // A single header sets no bitrate kind; that is left at 0.
    EXPECT_EQ(i.bitrateKind, 0);
    EXPECT_EQ(i.sampleRate, 44100);
    EXPECT_EQ(i.padding, StreamCode::Padded);
    EXPECT_EQ(i.privateBit, StreamCode::PrivateSet);
    EXPECT_EQ(i.stereoMode, StreamCode::JointStereo);
    EXPECT_EQ(i.copyright, StreamCode::CopyrightSet);
    EXPECT_EQ(i.original, StreamCode::Original);
    EXPECT_EQ(i.emphasis, StreamCode::Emphasis5015);
    // 144 × 128000 / 44100 = 417.96, truncated to 417, plus 1 padding byte gives 418.
    EXPECT_EQ(i.frameLength, 418);
}

// versionBits 3, 2 and 0 give MPEG-1, 2 and 2.5. layerBits 3, 2 and 1 give Layers I, II and III.
// Modes 0 to 3 are stereo, joint stereo, dual channel and mono. The rate index's rates halve for
// MPEG-2 and quarter for MPEG-2.5.
TEST(FrameHeader, DecodesVersionsLayersRatesAndModes)
{
    struct Case
    {
        Header header;
        int version, layer, kbps, rate, mode, emphasis;
    };
    auto with = [](int versionBits, int layerBits, int bitrateIndex, int rateIndex, int mode, int emphasis) {
        Header h;
        h.versionBits = versionBits;
        h.layerBits = layerBits;
        h.bitrateIndex = bitrateIndex;
        h.rateIndex = rateIndex;
        h.mode = mode;
        h.emphasis = emphasis;
        return h;
    };
    const Case cases[] = {
        {with(3, 3, 14, 1, 0, 0), StreamCode::Mpeg1, StreamCode::Layer1, 448, 48000, StreamCode::Stereo, StreamCode::EmphasisNone},
        {with(3, 2, 10, 2, 2, 3), StreamCode::Mpeg1, StreamCode::Layer2, 192, 32000, StreamCode::DualChannel, StreamCode::EmphasisCcitt},
        {with(3, 1, 1, 0, 3, 0), StreamCode::Mpeg1, StreamCode::Layer3, 32, 44100, StreamCode::Mono, StreamCode::EmphasisNone},
        {with(2, 1, 8, 0, 1, 0), StreamCode::Mpeg2, StreamCode::Layer3, 64, 22050, StreamCode::JointStereo, StreamCode::EmphasisNone},
        {with(2, 3, 9, 1, 0, 0), StreamCode::Mpeg2, StreamCode::Layer1, 144, 24000, StreamCode::Stereo, StreamCode::EmphasisNone},
        {with(2, 2, 14, 2, 3, 0), StreamCode::Mpeg2, StreamCode::Layer2, 160, 16000, StreamCode::Mono, StreamCode::EmphasisNone},
        {with(0, 1, 2, 2, 3, 0), StreamCode::Mpeg25, StreamCode::Layer3, 16, 8000, StreamCode::Mono, StreamCode::EmphasisNone},
        {with(0, 1, 1, 0, 0, 0), StreamCode::Mpeg25, StreamCode::Layer3, 8, 11025, StreamCode::Stereo, StreamCode::EmphasisNone},
        {with(0, 2, 4, 1, 0, 0), StreamCode::Mpeg25, StreamCode::Layer2, 32, 12000, StreamCode::Stereo, StreamCode::EmphasisNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kbps << " kbps " << c.rate << " Hz");
        const StreamInfo i = decode(block(c.header)).info;
        EXPECT_EQ(i.status, HeaderStatus::Valid);
        EXPECT_EQ(i.version, c.version);
        EXPECT_EQ(i.layer, c.layer);
        EXPECT_EQ(i.bitrate, c.kbps);
        EXPECT_EQ(i.sampleRate, c.rate);
        EXPECT_EQ(i.stereoMode, c.mode);
        EXPECT_EQ(i.emphasis, c.emphasis);
        EXPECT_EQ(i.crc, StreamCode::NoCrc);
        EXPECT_EQ(i.padding, StreamCode::NotPadded);
        EXPECT_EQ(i.privateBit, StreamCode::PrivateClear);
        EXPECT_EQ(i.copyright, StreamCode::CopyrightClear);
        EXPECT_EQ(i.original, StreamCode::Copy);
    }
}

// The checks run in order: version, layer, bitrate, sample rate, emphasis and then the Layer II
// mode rule. A failure keeps the fields decoded so far, marks the failing one as 0 or -1, and
// leaves the rest zero; the position stays at the header.
TEST(FrameHeader, EachFailedCheckSetsItsStatusAndLeavesLaterFieldsZero)
{
    struct Case
    {
        const char *name;
        Header header;
        int32_t status;
        StreamInfo expected; // the fields decoded before the failing check
    };
    auto make = [](auto change) {
        Header h;
        change(h);
        return h;
    };
    auto fields = [](int8_t version, int8_t layer, int8_t crc, int16_t bitrate, int32_t rate) {
        StreamInfo i;
        i.version = version;
        i.layer = layer;
        i.crc = crc;
        i.bitrate = bitrate;
        i.sampleRate = rate;
        return i;
    };
    // For reserved emphasis, everything up to the original flag is decoded, emphasis is -1 and
    // frameLength stays 0, so the length is worked out only after emphasis passes.
    StreamInfo afterEmphasis = fields(StreamCode::Mpeg1, StreamCode::Layer3, StreamCode::NoCrc, 128, 44100);
    afterEmphasis.padding = StreamCode::NotPadded;
    afterEmphasis.privateBit = StreamCode::PrivateClear;
    afterEmphasis.stereoMode = StreamCode::Stereo;
    afterEmphasis.copyright = StreamCode::CopyrightClear;
    afterEmphasis.original = StreamCode::Copy;
    afterEmphasis.emphasis = -1;

    // The Layer II mode rule comes after the frame length: 144 × 32000 / 44100 = 104.49 gives 104,
    // kept in the failed record.
    StreamInfo layer2 = fields(StreamCode::Mpeg1, StreamCode::Layer2, StreamCode::NoCrc, 32, 44100);
    layer2.padding = StreamCode::NotPadded;
    layer2.privateBit = StreamCode::PrivateClear;
    layer2.stereoMode = StreamCode::Stereo;
    layer2.copyright = StreamCode::CopyrightClear;
    layer2.original = StreamCode::Copy;
    layer2.emphasis = StreamCode::EmphasisNone;
    layer2.frameLength = 104;

    const Case cases[] = {
        {"reserved version", make([](Header &h) { h.versionBits = 1; }), HeaderStatus::ReservedVersion, StreamInfo()},
        {"reserved layer", make([](Header &h) { h.layerBits = 0; }), HeaderStatus::ReservedLayer,
         fields(StreamCode::Mpeg1, 0, 0, 0, 0)},
        {"free format", make([](Header &h) { h.bitrateIndex = 0; }), HeaderStatus::BadBitrate,
         fields(StreamCode::Mpeg1, StreamCode::Layer3, StreamCode::NoCrc, 0, 0)},
        {"bad bitrate", make([](Header &h) { h.bitrateIndex = 15; }), HeaderStatus::BadBitrate,
         fields(StreamCode::Mpeg1, StreamCode::Layer3, StreamCode::NoCrc, -1, 0)},
        {"reserved rate", make([](Header &h) { h.rateIndex = 3; }), HeaderStatus::ReservedSampleRate,
         fields(StreamCode::Mpeg1, StreamCode::Layer3, StreamCode::NoCrc, 128, -1)},
        {"reserved emphasis", make([](Header &h) { h.emphasis = 2; }), HeaderStatus::ReservedEmphasis, afterEmphasis},
        {"layer II 32 kbps stereo", make([](Header &h) {
             h.layerBits = 2;
             h.bitrateIndex = 1;
         }),
         HeaderStatus::BadLayer2Mode, layer2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(block(c.header));
        EXPECT_EQ(d.position, 0);
        StreamInfo expected = c.expected;
        expected.status = c.status;
        // The whole record is compared, so any field left non-zero after the failing check shows
        // up.
        EXPECT_EQ(d.info, expected);
    }
}

TEST(FrameHeader, TheShortestFrameOfTheTablesIsJustLongEnough)
{
    // MPEG-2 Layer III at 8 kbps and 24000 Hz is the shortest frame the tables allow: exactly
    // the 24 bytes below which a header is refused.
    Header h;
    h.versionBits = 2;
    h.bitrateIndex = 1;
    h.rateIndex = 1;
    // 72 × 8000 / 24000 = 24 bytes, which is still accepted.
    const StreamInfo i = decode(block(h)).info;
    EXPECT_EQ(i.status, HeaderStatus::Valid);
    EXPECT_EQ(i.frameLength, 24);

    StreamInfo shorter = i;
    shorter.sampleRate = 24001;
    // 72 × 8000 / 24001 = 23.999, truncated to 23, below the 24-byte floor; only FrameLength is
    // asked because no header has that rate.
    EXPECT_EQ(FrameLength(shorter), 23);
}

// MPEG-1 Layer II allows 32, 48, 56 and 80 kbps only in mono, and 224, 256, 320 and 384 kbps only
// outside mono; other rates go with any mode.
TEST(FrameHeader, Layer2BitrateAndChannelModeRules)
{
    struct Case
    {
        int bitrateIndex; // MPEG-1 Layer II row
        int kbps;
        int mode;
        int32_t status;
    };
    const Case cases[] = {
        {4, 64, 0, HeaderStatus::Valid},           {4, 64, 3, HeaderStatus::Valid},
        {4, 64, 1, HeaderStatus::Valid},           {1, 32, 3, HeaderStatus::Valid},
        {1, 32, 0, HeaderStatus::BadLayer2Mode},   {2, 48, 2, HeaderStatus::BadLayer2Mode},
        {3, 56, 1, HeaderStatus::BadLayer2Mode},   {5, 80, 0, HeaderStatus::BadLayer2Mode},
        {5, 80, 3, HeaderStatus::Valid},           {14, 384, 0, HeaderStatus::Valid},
        {14, 384, 3, HeaderStatus::BadLayer2Mode}, {11, 224, 3, HeaderStatus::BadLayer2Mode},
        {12, 256, 3, HeaderStatus::BadLayer2Mode}, {13, 320, 3, HeaderStatus::BadLayer2Mode},
        {13, 320, 1, HeaderStatus::Valid},         {10, 192, 3, HeaderStatus::Valid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kbps << " kbps mode " << c.mode);
        Header h;
        h.layerBits = 2;
        h.bitrateIndex = c.bitrateIndex;
        h.mode = c.mode;
        const StreamInfo i = decode(block(h)).info;
        EXPECT_EQ(i.bitrate, c.kbps);
        EXPECT_EQ(i.status, c.status);
    }

    // The rule belongs to MPEG-1 only: MPEG-2 Layer II at 32 kbps in stereo is fine.
    Header mpeg2;
    mpeg2.versionBits = 2;
    mpeg2.layerBits = 2;
    mpeg2.bitrateIndex = 4;
    const StreamInfo i = decode(block(mpeg2)).info;
    EXPECT_EQ(i.bitrate, 32);
    EXPECT_EQ(i.status, HeaderStatus::Valid);
}

TEST(FrameHeader, FrameLengths)
{
    struct Case
    {
        int8_t version, layer;
        int16_t kbps;
        int32_t rate;
        bool padded;
        int32_t length;
    };
    const Case cases[] = {
        {StreamCode::Mpeg1, StreamCode::Layer3, 128, 44100, false, 417},
        {StreamCode::Mpeg1, StreamCode::Layer3, 128, 44100, true, 418},
        {StreamCode::Mpeg2, StreamCode::Layer3, 64, 22050, false, 208},
        {StreamCode::Mpeg1, StreamCode::Layer1, 384, 48000, false, 384},
        {StreamCode::Mpeg1, StreamCode::Layer1, 384, 48000, true, 388},
        {StreamCode::Mpeg1, StreamCode::Layer1, 32, 44100, false, 32},  // 8.7 slots, truncated
        {StreamCode::Mpeg1, StreamCode::Layer2, 192, 44100, false, 626},
        {StreamCode::Mpeg2, StreamCode::Layer2, 160, 16000, true, 1441}, // Layer II keeps 1152 samples
        {StreamCode::Mpeg25, StreamCode::Layer3, 8, 8000, false, 72},
        {StreamCode::Mpeg25, StreamCode::Layer3, 160, 8000, false, 1440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kbps << " kbps " << c.rate << " Hz layer " << int(c.layer));
        StreamInfo i;
        i.version = c.version;
        i.layer = c.layer;
        i.bitrate = c.kbps;
        i.sampleRate = c.rate;
        i.padding = c.padded ? StreamCode::Padded : StreamCode::NotPadded;
        EXPECT_EQ(FrameLength(i), c.length);
    }
    // A record that describes no frame gives 0 instead of dividing by zero.
    EXPECT_EQ(FrameLength(StreamInfo()), 0);
}

TEST(FrameHeader, BitrateTable)
{
    struct Case
    {
        int version, layer, index, kbps;
    };
    // Arguments are version code (1 to 3), layer code (4 to 6) and bitrate index. MPEG-2.5 reads
    // the MPEG-2 rows, index 0 gives 0 and index 15 gives -1.
    const Case cases[] = {
        {1, 4, 1, 32},  {1, 4, 14, 448}, {1, 5, 1, 32},   {1, 5, 14, 384}, {1, 6, 1, 32},
        {1, 6, 14, 320}, {2, 4, 9, 144},  {2, 4, 14, 256}, {2, 5, 1, 8},    {2, 6, 14, 160},
        {3, 6, 1, 8},   {3, 4, 1, 32},   {1, 6, 0, 0},    {2, 5, 0, 0},    {1, 6, 15, -1},
        {3, 4, 15, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameBitrate(c.version, c.layer, c.index), c.kbps) << c.version << "/" << c.layer << "/" << c.index;
}

TEST(FrameHeader, SyncSearch)
{
    const QByteArray header = headerBytes(Header());
    struct Case
    {
        const char *name;
        QByteArray block;
        int32_t start;
        int32_t position;
        int32_t status;
    };
    const QByteArray noise(5000, '\x12');
    const Case cases[] = {
        {"header at the start", header + QByteArray(10, 0), 0, 0, HeaderStatus::Valid},
        {"header after bytes", QByteArray(100, 0) + header + QByteArray(10, 0), 0, 100, HeaderStatus::Valid},
        {"search starts at the position", header + QByteArray(96, 0) + header + QByteArray(10, 0), 1, 100,
         HeaderStatus::Valid},
        {"0xFF with a weak second byte is no sync", QByteArray("\xFF\xDF\0\0", 4) + header + QByteArray(10, 0), 0, 4,
         HeaderStatus::Valid},
        // 4097 positions are tried: a header at offset 4096 is found, one at 4097 is not, and
        // the failed search returns the first position not tried.
        {"header at the last tried position", QByteArray(4096, 0) + header + QByteArray(10, 0), 0, 4096,
         HeaderStatus::Valid},
        {"header beyond the search limit", QByteArray(4097, 0) + header + QByteArray(10, 0), 0, 4097,
         HeaderStatus::NoSync},
        {"no header in the block", QByteArray(50, 0), 0, 46, HeaderStatus::NoSync},
        {"only unrelated bytes", noise, 10, 4107, HeaderStatus::NoSync},
        // The search stops once fewer than five bytes remain: a header in the last four bytes is
        // only found when the search starts on it.
        {"header in the last four bytes", QByteArray(10, 0) + header, 0, 10, HeaderStatus::NoSync},
        {"search starting on the last four bytes", QByteArray(10, 0) + header, 10, 10, HeaderStatus::Valid},
        {"start past the block", QByteArray(10, 0), 20, 21, HeaderStatus::NoSync},
        {"empty block", QByteArray(), 0, 1, HeaderStatus::NoSync},
        {"ID3 not at the start is passed over", QByteArray("xxID3\0\0\0\0\x7F\x7F", 11) + header + QByteArray(10, 0), 0,
         11, HeaderStatus::Valid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.block, c.start);
        EXPECT_EQ(d.position, c.position);
        EXPECT_EQ(d.info.status, c.status);
        // A failed search leaves the record empty apart from NoSync, with no fields from any false
        // sync.
        if (c.status != HeaderStatus::Valid) {
            StreamInfo failed;
            failed.status = HeaderStatus::NoSync;
            EXPECT_EQ(d.info, failed);
        }
    }
}

TEST(FrameHeader, SkipsAnId3v2TagAtTheBlockStart)
{
    const QByteArray header = headerBytes(Header());
    struct Case
    {
        const char *name;
        QByteArray block;
        int32_t position;
        int32_t status;
    };
    // Size bytes 0 0 1 0 = 128; the tag is 138 bytes with its header.
    const QByteArray tagHeader("ID3\x03\0\0\0\0\x01\0", 10);
    const Case cases[] = {
        {"tag ends inside the block", tagHeader + QByteArray(128, 0) + header + QByteArray(10, 0), 138,
         HeaderStatus::Valid},
        // A header placed inside the tag's declared area is not looked at.
        {"header inside the tag is skipped", tagHeader + header + QByteArray(124, 0) + header + QByteArray(4, 0), 138,
         HeaderStatus::Valid},
        {"tag ends beyond the block", tagHeader + QByteArray(100, 0), 137, HeaderStatus::NoSync},
        {"tag ends right where the block does", tagHeader + QByteArray(128, 0), 137, HeaderStatus::NoSync},
        // Size bytes taken whole: 0x7F7F7F7F plus the top bit of the last byte.
        {"size bytes with top bits", QByteArray("ID3\x04\0\0\x00\x00\x00\x80", 10) + QByteArray(100, 0), 137,
         HeaderStatus::NoSync},
        {"largest declared size", QByteArray("ID3\x04\0\0\xFF\xFF\xFF\xFF", 10) + QByteArray(20, 0),
         int32_t((255 << 21) + (255 << 14) + (255 << 7) + 255 + 10 - 1), HeaderStatus::NoSync},
        {"tag header cut off", QByteArray("ID3\x04"), 9, HeaderStatus::NoSync},
        {"lower-case id3 is no tag", QByteArray("id3") + header + QByteArray(10, 0), 3, HeaderStatus::Valid},
        // A second tag right behind the first is skipped too, with the false sync inside it.
        {"a second tag right behind the first",
         tagHeader + QByteArray(128, 0) + tagHeader + header + QByteArray(124, 0) + header + QByteArray(10, 0), 276,
         HeaderStatus::Valid},
        {"an ID3v2.4 footer closes the tag",
         QByteArray("ID3\x04\0\x10\0\0\x01\0", 10) + QByteArray(128, 0) + QByteArray("3DI\x04\0\x10\0\0\x01\0", 10)
             + header + QByteArray(10, 0),
         148, HeaderStatus::Valid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.block, 0);
        EXPECT_EQ(d.position, c.position);
        EXPECT_EQ(d.info.status, c.status);
    }

    // Away from the block start the tag is not skipped.
    const QByteArray shifted = QByteArray(1, 0) + tagHeader + QByteArray(128, 0) + header + QByteArray(10, 0);
    // From position 1 the tag bytes are searched like any others, and the header after them is
    // found at 1 + 138 = 139.
    EXPECT_EQ(decode(shifted, 1).position, 139);
}

TEST(FrameHeader, CodeTexts)
{
    // StreamCodeText maps codes 1 to 3 to version names, 4 to 6 to layer numbers and 16 to 19 to
    // mode names. Codes 0, 7, 14, 20, 22, 24 and 27, negative codes and codes past the end give
    // "".
    const std::pair<int, const char *> cases[] = {
        {0, ""},          {1, "1"},           {2, "2"},         {3, "2.5"},          {4, "1"},
        {5, "2"},         {6, "3"},           {7, ""},          {8, "x"},            {9, "Constant"},
        {10, "Average"},  {11, "Variable"},   {12, "0 Byte"},   {13, "1 Byte"},      {14, ""},
        {15, "x"},        {16, "Stereo"},     {17, "Joint Stereo"}, {18, "Dual Channel"}, {19, "Mono"},
        {20, ""},         {21, "x"},          {22, ""},         {23, "x"},           {24, ""},
        {25, "50/15 ms"}, {26, "CITT j.17"},  {27, ""},         {-1, ""},            {127, ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(StreamCodeText(code), QString::fromLatin1(text)) << code;
}

// Decoding is served from the headers met last; whatever came before, every header must decode
// to the same fields. Every value with the sync bits is decoded in ascending order, then again
// in an order that puts neighbours (which share table entries) far apart, and the two must
// agree field for field.
TEST(FrameHeader, ADecodeDoesNotDependOnTheHeadersBeforeIt)
{
    // 0xFFE00000 sets the 11 sync bits; the other 21 bits give 2097152 headers to decode.
    constexpr uint32_t Variants = 1u << 21;
    auto decodeValue = [](uint32_t low) {
        const uint32_t header = 0xFFE00000u | low;
        const uint8_t bytes[4] = {uint8_t(header >> 24), uint8_t(header >> 16), uint8_t(header >> 8), uint8_t(header)};
        StreamInfo info;
        ReadFrameHeader(bytes, 4, info, 0);
        return info;
    };
    std::vector<StreamInfo> ascending(Variants);
    for (uint32_t low = 0; low < Variants; ++low)
        ascending[low] = decodeValue(low);
    int mismatches = 0;
    for (uint32_t step = 0; step < Variants; ++step) {
        // 40503 is odd and so shares no factor with 2^21; step × 40503 mod 2^21 visits every value
        // exactly once while neighbours land far apart.
        const uint32_t low = (step * 40503u) % Variants; // odd multiplier: every value once
        // Only the first five mismatches are reported; the count still includes all of them.
        if (!(decodeValue(low) == ascending[low]) && ++mismatches <= 5)
            ADD_FAILURE() << "header 0x" << std::hex << (0xFFE00000u | low);
    }
    EXPECT_EQ(mismatches, 0);
    // A header seen before still decodes the same after others took its place.
    StreamInfo again;
    // This header's bitrate and length must come out as on first sight, even after over two
    // million other headers were decoded in between.
    const uint8_t first[4] = {0xFF, 0xFB, 0x90, 0x64};
    ReadFrameHeader(first, 4, again, 0);
    EXPECT_EQ(again.bitrate, 128);
    EXPECT_EQ(again.frameLength, 417);
    EXPECT_EQ(again.status, HeaderStatus::Valid);
}
