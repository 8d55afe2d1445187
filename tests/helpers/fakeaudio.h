#pragma once

// The bytes the fake encoder writes as its audio: a chain of MPEG-1 Layer III frames (128 kbps,
// 44.1 kHz, joint stereo, 417 bytes each) with a filler body, cut to `size` bytes. A stream scan
// accepts it as a constant 128 kbps stream once it holds a dozen frames.
#include <string>

inline std::string FakeEncoderAudio(size_t size)
{
    constexpr size_t frameLength = 417;
    std::string frame(frameLength, 'U');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x40);
    std::string audio;
    audio.reserve(size + frameLength);
    while (audio.size() < size)
        audio += frame;
    audio.resize(size);
    return audio;
}
