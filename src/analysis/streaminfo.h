#pragma once

#include <QString>
#include <cstdint>

// One decoded MPEG audio frame header, or the summary of a whole stream after a scan. Every
// field except `bitrate`, `sampleRate`, `frameLength` and `status` holds a display code that
// StreamCodeText turns into the text shown to the user.
struct StreamInfo
{
    int8_t version = 0;      // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int8_t layer = 0;        // 4 Layer I, 5 Layer II, 6 Layer III
    int8_t crc = 0;          // 7 no checksum, 8 a 16-bit checksum follows the header
    int16_t bitrate = 0;     // kbps of the frame; the average after a stream scan
    int8_t bitrateKind = 0;  // 0 single frame; 9 constant, 10 average, 11 variable
    int32_t sampleRate = 0;  // Hz
    int8_t padding = 0;      // 12 not padded, 13 padded; 0 after a stream scan
    int8_t privateBit = 0;   // 14 clear, 15 set
    int8_t stereoMode = 0;   // 16 Stereo, 17 Joint Stereo, 18 Dual Channel, 19 Mono
    int8_t copyright = 0;    // 20 clear, 21 set
    int8_t original = 0;     // 22 copy, 23 original
    int8_t emphasis = 0;     // 24 none, 25 50/15 ms, 26 CCITT J.17
    int16_t frameLength = 0; // bytes of the whole frame; 0 after a stream scan
    int32_t status = 0;      // 1 valid; negative: the check that failed (see frameheader.h)

    bool operator==(const StreamInfo &) const = default;
};

namespace StreamCode {
enum : int8_t {
    None = 0,
    Mpeg1 = 1, Mpeg2 = 2, Mpeg25 = 3,
    Layer1 = 4, Layer2 = 5, Layer3 = 6,
    NoCrc = 7, Crc = 8,
    Constant = 9, Average = 10, Variable = 11,
    NotPadded = 12, Padded = 13,
    PrivateClear = 14, PrivateSet = 15,
    Stereo = 16, JointStereo = 17, DualChannel = 18, Mono = 19,
    CopyrightClear = 20, CopyrightSet = 21,
    Copy = 22, Original = 23,
    EmphasisNone = 24, Emphasis5015 = 25, EmphasisCcitt = 26,
};
}

// The text shown for a display code; codes outside 0..26 give an empty text.
QString StreamCodeText(int code);
