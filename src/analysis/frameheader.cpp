#include "analysis/frameheader.h"

namespace {

constexpr int kMaxSearchSteps = 4096;

bool isSync(const uint8_t *block, int64_t length, int64_t position)
{
    if (position < 0 || position + 4 > length)
        return false;
    return block[position] == 0xFF && (block[position + 1] & 0xE0) == 0xE0;
}

// Decodes the 32-bit header value; stops at the first failing check.
void decodeHeader(uint32_t header, StreamInfo &info)
{
    auto bits = [header](int high, int count) { return int((header >> (high - count + 1)) & ((1u << count) - 1)); };

    switch (bits(20, 2)) {
    case 0: info.version = StreamCode::Mpeg25; break;
    case 1: info.status = HeaderStatus::ReservedVersion; return;
    case 2: info.version = StreamCode::Mpeg2; break;
    default: info.version = StreamCode::Mpeg1; break;
    }
    switch (bits(18, 2)) {
    case 0: info.status = HeaderStatus::ReservedLayer; return;
    case 1: info.layer = StreamCode::Layer3; break;
    case 2: info.layer = StreamCode::Layer2; break;
    default: info.layer = StreamCode::Layer1; break;
    }
    info.crc = bits(16, 1) == 0 ? StreamCode::Crc : StreamCode::NoCrc;

    const int32_t kbps = FrameBitrate(info.version, info.layer, bits(15, 4));
    info.bitrate = int16_t(kbps);
    if (kbps < 1) {
        info.status = HeaderStatus::BadBitrate;
        return;
    }

    static constexpr int32_t rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int rateIndex = bits(11, 2);
    if (rateIndex == 3) {
        info.sampleRate = -1;
        info.status = HeaderStatus::ReservedSampleRate;
        return;
    }
    info.sampleRate = rates[info.version - 1][rateIndex];

    info.padding = bits(9, 1) ? StreamCode::Padded : StreamCode::NotPadded;
    info.privateBit = bits(8, 1) ? StreamCode::PrivateSet : StreamCode::PrivateClear;
    info.stereoMode = int8_t(StreamCode::Stereo + bits(7, 2));
    info.copyright = bits(3, 1) ? StreamCode::CopyrightSet : StreamCode::CopyrightClear;
    info.original = bits(2, 1) ? StreamCode::Original : StreamCode::Copy;

    switch (bits(1, 2)) {
    case 0: info.emphasis = StreamCode::EmphasisNone; break;
    case 1: info.emphasis = StreamCode::Emphasis5015; break;
    case 2: info.emphasis = -1; info.status = HeaderStatus::ReservedEmphasis; return;
    default: info.emphasis = StreamCode::EmphasisCcitt; break;
    }

    info.frameLength = int16_t(FrameLength(info));
    if (info.frameLength < 24) {
        info.status = HeaderStatus::FrameTooShort;
        return;
    }

    if (info.version == StreamCode::Mpeg1 && info.layer == StreamCode::Layer2) {
        const bool mono = info.stereoMode == StreamCode::Mono;
        const bool monoOnly = kbps == 32 || kbps == 48 || kbps == 56 || kbps == 80;
        const bool notMono = kbps == 224 || kbps == 256 || kbps == 320 || kbps == 384;
        if ((monoOnly && !mono) || (notMono && mono))
            info.status = HeaderStatus::BadLayer2Mode;
    }
}

// The decoded fields of `header`, from a small per-thread table of the headers met last. A
// stream repeats a few dozen header values (its bitrates with and without padding), and a
// walk decodes thousands of frames, so most lookups find their header; the table holds exactly
// what decoding gives, so a lookup changes no result.
StreamInfo decodedHeader(uint32_t header)
{
    struct Entry
    {
        uint32_t header = 0; // 0 never holds a sync, so it marks an empty entry
        StreamInfo info;
    };
    thread_local Entry table[128];
    // What varies within one stream picks the entry: the bitrate index, the padding bit and the
    // mode extension.
    Entry &entry = table[((header >> 12) & 15) << 3 | ((header >> 9) & 1) << 2 | ((header >> 4) & 3)];
    if (entry.header != header) {
        entry.info = StreamInfo();
        entry.info.status = HeaderStatus::Valid;
        decodeHeader(header, entry.info);
        entry.header = header;
    }
    return entry.info;
}

} // namespace

int32_t ReadFrameHeader(const uint8_t *block, int32_t blockLength, StreamInfo &info, int32_t position)
{
    info = StreamInfo();
    info.status = HeaderStatus::NoSync;
    const int64_t length = block ? blockLength : 0;
    int64_t pos = position;

    // A tag that another one follows right away (some taggers add a new tag in front of the
    // old one) is skipped together with it.
    while (position == 0 && pos + 3 <= length && block[pos] == 'I' && block[pos + 1] == 'D' && block[pos + 2] == '3') {
        // The size bytes are taken whole, as many writers do; a block too short to hold them
        // cannot hold anything behind the tag either.
        int64_t size = 0;
        if (pos + 10 <= length) {
            size = (int64_t(block[pos + 6]) << 21) + (int64_t(block[pos + 7]) << 14) + (int64_t(block[pos + 8]) << 7)
                + block[pos + 9];
            if (block[pos + 3] == 4 && (block[pos + 5] & 0x10))
                size += 10; // a footer closes the tag
        }
        pos += size + 10;
        if (pos + 4 > length)
            return int32_t(pos - 1);
    }

    int steps = 0;
    while (!isSync(block, length, pos)) {
        ++pos;
        ++steps;
        if (steps > kMaxSearchSteps || pos + 4 >= length)
            return int32_t(pos);
    }

    const uint32_t header = (uint32_t(block[pos]) << 24) | (uint32_t(block[pos + 1]) << 16)
                            | (uint32_t(block[pos + 2]) << 8) | uint32_t(block[pos + 3]);
    info = decodedHeader(header);
    return int32_t(pos);
}

int32_t FrameBitrate(int version, int layer, int index)
{
    static constexpr int16_t mpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    };
    static constexpr int16_t mpeg2[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    if (index < 0 || index > 14 || layer < StreamCode::Layer1 || layer > StreamCode::Layer3)
        return -1;
    const int row = layer - StreamCode::Layer1; // 0 Layer I, 1 Layer II, 2 Layer III
    switch (version) {
    case StreamCode::Mpeg1: return mpeg1[row][index];
    case StreamCode::Mpeg2:
    case StreamCode::Mpeg25: return mpeg2[row == 0 ? 0 : 1][index];
    default: return -1;
    }
}

int32_t FrameLength(const StreamInfo &info)
{
    if (info.sampleRate <= 0 || info.bitrate <= 0)
        return 0;
    const int64_t pad = info.padding == StreamCode::Padded ? 1 : 0;
    const int64_t kbps = info.bitrate;
    switch (info.layer) {
    case StreamCode::Layer1: return int32_t((12 * kbps * 1000 / info.sampleRate + pad) * 4);
    case StreamCode::Layer2: return int32_t(1152 * 125 * kbps / info.sampleRate + pad);
    case StreamCode::Layer3: {
        const int64_t samples = info.version == StreamCode::Mpeg1 ? 1152 : 576;
        return int32_t(samples * 125 * kbps / info.sampleRate + pad);
    }
    default: return 0;
    }
}
