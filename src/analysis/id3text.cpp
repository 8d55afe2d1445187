/*
 * Decodes ID3 tag texts into QStrings. ID3v2 frames choose among Latin-1, UTF-16 and UTF-8 by
 * their encoding byte. ID3v1 fields are tried as UTF-8 first and fall back to Latin-1. Every
 * decoder ends at the first NUL within the given length.
 */
#include "analysis/id3text.h"

namespace {

// Returns `length` when no NUL occurs, so a field filled to its end is taken whole.
size_t lengthToNul(const uint8_t *bytes, size_t length)
{
    size_t n = 0;
    while (n < length && bytes[n] != 0)
        ++n;
    return n;
}

// Reads 2 * units bytes; a surrogate pair is appended as its two units, which QString joins into
// one character.
QString decodeUtf16(const uint8_t *bytes, size_t units, bool littleEndian)
{
    QString text;
    text.reserve(qsizetype(units));
    for (size_t i = 0; i < units; ++i) {
        const uint8_t a = bytes[2 * i];
        const uint8_t b = bytes[2 * i + 1];
        // E.g. bytes 41 00 little-endian give U+0041.
        const char16_t unit = littleEndian ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Length of the valid UTF-8 sequence starting at bytes[0]: 0 when it is invalid, -1 when it is
// cut off by the end of the data.
int utf8SequenceLength(const uint8_t *bytes, size_t length)
{
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return 1;
    int count;
    uint8_t low = 0x80, high = 0xBF; // range of the first continuation byte
    // C0 and C1 would only start overlong forms, and F5 and above lie past U+10FFFF, so such leads
    // give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < count; ++i) {
        // The data ended before this continuation byte.
        if (size_t(i) >= length)
            return -1;
        const uint8_t c = bytes[i];
        const uint8_t lo = i == 1 ? low : 0x80;
        const uint8_t hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi)
            return 0;
    }
    return count;
}

} // namespace

QString DecodeId3v2Text(int encoding, const uint8_t *bytes, size_t length)
{
    if (!bytes)
        return QString();
    switch (encoding) {
    case 0: return QString::fromLatin1(reinterpret_cast<const char *>(bytes), qsizetype(lengthToNul(bytes, length)));
    case 1: {
        if (length < 2)
            return QString();
        // The first two bytes are taken as the mark and skipped whatever they hold; an odd last
        // byte is dropped.
        const bool littleEndian = bytes[0] == 0xFF && bytes[1] == 0xFE;
        return decodeUtf16(bytes + 2, (length - 2) / 2, littleEndian);
    }
    case 2: return decodeUtf16(bytes, length / 2, false);
    case 3: return QString::fromUtf8(reinterpret_cast<const char *>(bytes), qsizetype(lengthToNul(bytes, length)));
    default: return decodeUtf16(bytes, length / 2, true);
    }
}

QString DecodeId3v1Field(const uint8_t *bytes, size_t length)
{
    if (!bytes)
        return QString();
    size_t n = lengthToNul(bytes, length);
    bool sawMultiByte = false;
    for (size_t i = 0; i < n;) {
        const int step = utf8SequenceLength(bytes + i, n - i);
        // A cut is accepted only when the field has no NUL and has held a multi-byte character
        // before it.
        if (step < 0 && n == length && sawMultiByte) {
            n = i; // a full UTF-8 field that ends inside a character: the writer cut it there
            break;
        }
        // Any invalid sequence, or a cut one not meeting that rule, makes the whole field Latin-1.
        if (step <= 0)
            return QString::fromLatin1(reinterpret_cast<const char *>(bytes), qsizetype(n));
        sawMultiByte = sawMultiByte || step > 1;
        i += size_t(step);
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), qsizetype(n));
}

// Only U+0020 is removed, not tabs; a text of spaces only gives an empty text.
QString TrimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
