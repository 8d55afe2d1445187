#pragma once

// The bytes the fake encoder writes as its audio: a chain of MPEG-1 Layer III frames (160 kbps,
// 48 kHz, joint stereo, 480 bytes each) with a filler body, cut to `size` bytes. A stream scan
// accepts it as a constant 160 kbps stream once it holds a dozen frames; a size that is a
// multiple of 480 (300000 is) ends with a whole frame.
#include <string>

inline std::string FakeEncoderAudio(size_t size)
{
    constexpr size_t frameLength = 480;
    std::string frame(frameLength, 'U');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0xA4);
    frame[3] = char(0x40);
    std::string audio;
    audio.reserve(size + frameLength);
    while (audio.size() < size)
        audio += frame;
    audio.resize(size);
    return audio;
}
