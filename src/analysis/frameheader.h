#pragma once

#include "analysis/streaminfo.h"

#include <cstdint>

// Results of a header read, stored in StreamInfo::status. The first failing check decides the
// status and ends decoding, so the fields after it stay 0.
namespace HeaderStatus {
enum : int32_t {
    Valid = 1,
    NoSync = -1,           // no frame sync found, or a leading ID3v2 tag runs past the block
    ReservedVersion = -2,  // version bits 01
    ReservedLayer = -3,    // layer bits 00
    BadBitrate = -4,       // bitrate index 0 (free format) or 15
    ReservedSampleRate = -5,
    ReservedEmphasis = -6, // emphasis bits 10
    FrameTooShort = -7,    // computed frame length below 24 bytes
    BadLayer2Mode = -8,    // MPEG-1 Layer II bitrate not allowed with this channel mode
};
}

// Searches `block` (blockLength valid bytes) for the next frame header from `position` on,
// decodes it into `info` and returns the header's offset in the block (also when a later check
// failed). At position 0 an ID3v2 tag is skipped first, and any ID3v2 tags right behind it; when the tag ends beyond the block the
// result is the tag's end - 1 with status NoSync, so that a caller moving one byte past a failed
// result continues right behind the tag. A failed search returns the first position not tried.
// At most 4097 positions are tried.
int32_t ReadFrameHeader(const uint8_t *block, int32_t blockLength, StreamInfo &info, int32_t position);

// kbps for a version code, layer code and bitrate index: 0 for index 0, -1 for index 15 or for
// codes and indexes outside the tables.
int32_t FrameBitrate(int version, int layer, int index);

// Bytes of a whole frame (header included) from the layer, version, bitrate, sample rate and
// padding of `info`; 0 when those do not describe a frame.
int32_t FrameLength(const StreamInfo &info);
