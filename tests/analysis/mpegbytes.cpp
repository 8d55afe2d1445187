/*
 * Builds the raw bytes of MPEG-1 Layer III frames, ID3v2 tags and frames, ID3v1 tags and UTF-16
 * text for tests. Frames come from packing a Header into a big-endian word and padding it with
 * zeros to the frame length. Tags wrap a caller-built body whose size is written in the layout
 * each ID3 version uses.
 */
#include "mpegbytes.h"

namespace mpegbytes {

QByteArray headerBytes(const Header &h)
{
    // The top 11 bits are the frame sync, and each field is shifted to its bit position without
    // masking, so every field must fit its width. With the defaults this gives FF FB 90 00.
    const uint32_t value = 0xFFE00000u | uint32_t(h.versionBits) << 19 | uint32_t(h.layerBits) << 17
                           | uint32_t(h.protection) << 16 | uint32_t(h.bitrateIndex) << 12
                           | uint32_t(h.rateIndex) << 10 | uint32_t(h.padding) << 9 | uint32_t(h.privateBit) << 8
                           | uint32_t(h.mode) << 6 | uint32_t(h.copyright) << 3 | uint32_t(h.original) << 2
                           | uint32_t(h.emphasis);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// Any kbps missing from the table leaves bitrateIndex at its default of 9.
QByteArray layer3Frame(int kbps, int mode)
{
    static const int rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    Header h;
    h.mode = mode;
    for (int i = 1; i < 15; ++i) {
        if (rates[i] == kbps)
            h.bitrateIndex = i;
    }
    QByteArray frame = headerBytes(h);
    // 144000 × kbps / 44100 truncates, so 128 kbps gives 417 bytes. Resizing keeps the header and
    // fills the rest with zeros.
    frame.resize(144000 * kbps / 44100, '\0');
    return frame;
}

QByteArray layer3Frames(int count, int kbps)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += layer3Frame(kbps);
    return bytes;
}

static QByteArray synchsafe(uint32_t value)
{
    QByteArray b(4, '\0');
    // Seven bits go into each byte with the top bit clear, so only 28 bits survive. For example,
    // 200 becomes 00 00 01 48.
    b[0] = char((value >> 21) & 0x7F);
    b[1] = char((value >> 14) & 0x7F);
    b[2] = char((value >> 7) & 0x7F);
    b[3] = char(value & 0x7F);
    return b;
}

QByteArray id3v2Tag(int major, const QByteArray &body)
{
    QByteArray tag("ID3");
    tag += char(major);
    tag += char(0);
    tag += char(0);
    tag += synchsafe(uint32_t(body.size()));
    return tag + body;
}

QByteArray id3v2Frame(int major, const QByteArray &id, const QByteArray &content)
{
    QByteArray frame = id;
    const uint32_t n = uint32_t(content.size());
    // Version 2 writes a 24-bit size with no flags. Version 3 writes a plain 32-bit size, and any
    // other major writes a synchsafe size. Versions other than 2 are followed by two zero flag
    // bytes.
    if (major == 2) {
        frame += char(n >> 16);
        frame += char(n >> 8);
        frame += char(n);
    } else {
        if (major == 3) {
            frame += char(n >> 24);
            frame += char(n >> 16);
            frame += char(n >> 8);
            frame += char(n);
        } else {
            frame += synchsafe(n);
        }
        frame += QByteArray(2, '\0');
    }
    return frame + content;
}

QByteArray id3v2TextFrame(int major, const QByteArray &id, int encoding, const QByteArray &textBytes)
{
    return id3v2Frame(major, id, QByteArray(1, char(encoding)) + textBytes);
}

QByteArray id3v1Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album, char pad)
{
    // Each field is cut to 30 bytes, then padded with pad. The 93 bytes filled this way are
    // extended to 128 with zeros.
    auto field = [pad](QByteArray text) {
        text.truncate(30);
        text.resize(30, pad);
        return text;
    };
    QByteArray tag = "TAG" + field(title) + field(artist) + field(album);
    tag.resize(128, '\0');
    return tag;
}

QByteArray utf16(const QString &text, bool littleEndian, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes += littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    // Each QChar is written as one UTF-16 code unit, so a surrogate pair comes out as two units.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (littleEndian) {
            bytes += char(u & 0xFF);
            bytes += char(u >> 8);
        } else {
            bytes += char(u >> 8);
            bytes += char(u & 0xFF);
        }
    }
    return bytes;
}

} // namespace mpegbytes
