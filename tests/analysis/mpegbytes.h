#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Builders for MPEG audio frames and ID3 tags, byte by byte, for the analysis tests.
namespace mpegbytes {

// The raw fields of a frame header, as they stand in the bits. Defaults: MPEG-1 Layer III,
// no checksum, 128 kbps, 44100 Hz, stereo.
struct Header
{
    int versionBits = 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    int layerBits = 1;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    int protection = 1;   // 0: a checksum follows
    int bitrateIndex = 9; // 128 kbps for MPEG-1 Layer III
    int rateIndex = 0;
    int padding = 0;
    int privateBit = 0;
    int mode = 0;         // 0 stereo, 1 joint, 2 dual, 3 mono
    int copyright = 0;
    int original = 0;
    int emphasis = 0;
};

QByteArray headerBytes(const Header &h);

// A whole MPEG-1 Layer III frame at 44100 Hz of `kbps` (a bitrate of that row), unpadded, with
// zero bytes after the header.
QByteArray layer3Frame(int kbps, int mode = 0);

// `count` frames of `kbps`.
QByteArray layer3Frames(int count, int kbps = 128);

// An ID3v2 tag: 10-byte header for `major` with the synchsafe size of `body`, then `body`.
QByteArray id3v2Tag(int major, const QByteArray &body);

// An ID3v2 frame for `major` (2, 3 or 4): id, size (24-bit, 32-bit or synchsafe), flags, content.
QByteArray id3v2Frame(int major, const QByteArray &id, const QByteArray &content);

// A text frame: the encoding byte, then `textBytes`.
QByteArray id3v2TextFrame(int major, const QByteArray &id, int encoding, const QByteArray &textBytes);

// An ID3v1 tag with the three fields, each padded to 30 bytes with `pad`.
QByteArray id3v1Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album, char pad = '\0');

// UTF-16 bytes of `text`, optionally with a byte-order mark.
QByteArray utf16(const QString &text, bool littleEndian, bool withMark);

} // namespace mpegbytes
