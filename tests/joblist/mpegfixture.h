#pragma once

#include <QByteArray>
#include <QString>

namespace fixture {

// MPEG-1 Layer III frames at 32 kbps and 44100 Hz, stereo: 104 bytes each, silence inside.
inline QByteArray mpegFrames(int count)
{
    QByteArray frame(104, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x10);
    frame[3] = char(0x00);
    return frame.repeated(count);
}

// A stream the scan accepts, padded with zero bytes to exactly `size` bytes.
inline QByteArray mpegFile(int size)
{
    QByteArray bytes = mpegFrames(size / 104);
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// An ID3v1 tag with the given texts.
inline QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    QByteArray tag("TAG");
    for (const QByteArray &field : {title, artist, album})
        tag += field.left(30) + QByteArray(30 - std::min<qsizetype>(30, field.size()), '\0');
    tag += QByteArray(128 - tag.size(), '\0');
    return tag;
}

// Bytes that hold no frame header at all.
inline QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) % 200); // never 0xFF, so no sync
    return bytes;
}

} // namespace fixture
