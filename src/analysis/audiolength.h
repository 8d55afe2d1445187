#pragma once

#include "analysis/bytesource.h"

#include <QString>
#include <cstdint>

// The audio length of a whole MPEG audio stream, from a walk over every frame.
struct AudioLength
{
    bool readable = false;      // the file could be opened and read to its end
    int64_t frames = 0;         // audio frames counted (an encoder's Xing/Info/VBRI frame is not one)
    double seconds = 0;         // the frames' samples, each frame at its own sample rate
    int32_t sampleRate = 0;     // of the first settled run of frames; 0 when there is none
    int32_t channels = 0;       // 1 or 2, likewise
    // The sample rate or the channel count changes part-way: a later run of frames settles on
    // another format than the first one. A decoder that stops at such a change plays only part.
    bool formatChanges = false;
};

// The walk's block: large enough that a song is read in a few dozen calls, small enough that the
// buffer stays in the processor's cache (copying the file's bytes into it is most of the cost).
inline constexpr int64_t WalkBlockBytes = int64_t(1) << 18;

// Walks the stream from its start to its end. A frame counts only when the next frame header
// follows right at its length (or the audio ends there, or a tag starts there), so junk, false
// syncs inside tags or damaged data and broken frames at a cut are passed over; the walk then
// searches on byte by byte. ID3v2 tags anywhere, and an APEv2 and ID3v1 tag at the end, are
// skipped. Every byte is read once, in blocks of `blockBytes` (a frame or tag header that is
// longer is read whole); the result is the same for every block size. With a `frameLimit` above 0
// the walk ends once it has counted that many frames (to learn whether a file holds MPEG audio at
// all).
AudioLength WalkAudioLength(ByteSource &source, int64_t frameLimit = 0, int64_t blockBytes = WalkBlockBytes);

// The same for a file; `readable` false when it cannot be opened or is not a regular file.
AudioLength WalkAudioLength(const QString &path);

// The playing time an encoder's Xing or Info frame gives (its frame count) when the frame at
// `offset` is one that carries a count; 0 otherwise. Read from a few hundred bytes, so a batch can
// know a variable-bitrate file's length without walking it.
double InformationFrameSeconds(ByteSource &source, int64_t offset);

// How much shorter `candidate` is than `reference`, in seconds, when that is more than encoder
// delay and padding and a frame at either end can explain: more than three of the candidate's
// frames or 0.1 s, whichever is larger. 0 otherwise (also when the candidate is as long or
// longer).
double AudioShortfall(const AudioLength &reference, const AudioLength &candidate);
