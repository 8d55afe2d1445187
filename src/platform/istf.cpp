/*
 * Packs a list of texts into the ISTF container and reads one back. Writing builds the record
 * area, optionally compresses it with zlib, optionally scrambles the result with the key, and puts
 * the 16-byte header in front. Reading checks every header field against the bytes present, undoes
 * the steps in reverse order (unscramble, then inflate) and walks the records into the caller's
 * table. Scramble and Unscramble share scrambleTerm, so for the same key one cancels the other.
 */
#include "platform/istf.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace {

// The value for position i is the key byte at i modulo the key length plus the position term, cut
// to 8 bits; with an empty key, i = 1 gives 157 + 59 = 216.
quint8 scrambleTerm(qsizetype i, QByteArrayView key)
{
    const quint32 keyByte = key.isEmpty() ? 0u : quint8(key[i % key.size()]);
    return quint8(keyByte + istf::ScrambleMultiplier * quint32(i) + istf::ScrambleAddend);
}

struct Header
{
    quint8 version = 0;
    quint8 scrambled = 0;
    quint8 compressed = 0;
    quint32 storedSize = 0;
    quint32 textSize = 0;
};

// Fields sit at fixed offsets; byte 5, written as 0, is not read. The caller has already checked
// that more than HeaderSize bytes exist.
Header readHeader(const char *bytes)
{
    Header header;
    header.version = quint8(bytes[4]);
    header.scrambled = quint8(bytes[6]);
    header.compressed = quint8(bytes[7]);
    header.storedSize = qFromLittleEndian<quint32>(bytes + 8);
    header.textSize = qFromLittleEndian<quint32>(bytes + 12);
    return header;
}

// Unpacks the payload into the record area. The area never holds more than the text size, and
// never more than zlib actually produced; an empty result means the payload is unusable.
QByteArray unpackPayload(QByteArray payload, const Header &header, QByteArrayView key)
{
    // The writer scrambles after compressing, so unscrambling must come before inflating.
    if (header.scrambled == 1)
        Unscramble(payload, key);
    if (header.compressed != 1)
        return payload.left(header.textSize);

    // uncompress treats `produced` as the room available and returns the count written, so a
    // stream that would exceed textSize fails instead of overrunning the area.
    QByteArray area(qsizetype(header.textSize), Qt::Uninitialized);
    uLongf produced = header.textSize;
    const int status = uncompress(reinterpret_cast<Bytef *>(area.data()), &produced,
                                  reinterpret_cast<const Bytef *>(payload.constData()),
                                  uLong(payload.size()));
    if (status != Z_OK)
        return {};
    // A stream that inflates to less than textSize would leave uninitialised bytes at the end;
    // truncating removes them.
    area.truncate(qsizetype(produced));
    return area;
}

} // namespace

void Scramble(QByteArray &buffer, QByteArrayView key)
{
    char *bytes = buffer.data();
    for (qsizetype i = 0; i < buffer.size(); ++i)
        bytes[i] = char(quint8(quint8(bytes[i]) + scrambleTerm(i, key)));
}

void Unscramble(QByteArray &buffer, QByteArrayView key)
{
    char *bytes = buffer.data();
    for (qsizetype i = 0; i < buffer.size(); ++i)
        bytes[i] = char(quint8(quint8(bytes[i]) - scrambleTerm(i, key)));
}

QByteArray BuildScrambleKey(QByteArrayView image)
{
    QByteArray key = image.toByteArray();
    key.replace(0, istf::KeyTextLength, QByteArray(istf::KeyText, istf::KeyTextLength));
    return key;
}

int ReadIstfContainer(QByteArrayView container, QByteArrayView key, QStringList &table,
                      int entryCount)
{
    if (entryCount < 0)
        return 0;
    // The table is grown before any check, so the caller sees entryCount entries even when reading
    // fails.
    while (table.size() < entryCount)
        table.append(QString());
    if (container.size() <= istf::HeaderSize)
        return 0;
    const char *bytes = container.data();
    if (std::memcmp(bytes, "ISTF", 4) != 0)
        return 0;
    const Header header = readHeader(bytes);
    if (header.version != istf::FormatVersion || header.storedSize == 0)
        return 0;
    // The size was checked above to be more than HeaderSize, so the subtraction stays positive.
    if (header.storedSize > quint64(container.size() - istf::HeaderSize))
        return 0;
    // The writer never makes an area of 3 bytes or less, so such a claim is refused.
    if (header.textSize <= 3 || header.textSize > istf::MaxTextSize)
        return 0;
    // With a 100-byte payload, at most 100 * 1032 + 64 = 103264 bytes of text may be claimed.
    if (header.compressed == 1
        && quint64(header.textSize) > quint64(header.storedSize) * istf::MaxInflateRatio + 64)
        return 0;

    QByteArray payload(bytes + istf::HeaderSize, qsizetype(header.storedSize));
    const QByteArray area = unpackPayload(std::move(payload), header, key);

    const qsizetype size = area.size();
    const auto *data = reinterpret_cast<const uchar *>(area.constData());
    qsizetype offset = 0;
    int count = 0;
    while (count < entryCount && offset < size) {
        if (size - offset < 3 || data[offset] != istf::RecordMarker)
            break;
        // The length counts bytes; only length / 2 units are read, so an odd final byte is
        // skipped.
        const qsizetype length = qFromLittleEndian<quint16>(data + offset + 1);
        if (length > size - offset - 3)
            break;
        // The text ends at the record's end or at an embedded NUL, whichever comes first.
        const uchar *units = data + offset + 3;
        QString text;
        text.reserve(length / 2);
        for (qsizetype i = 0; i < length / 2; ++i) {
            const quint16 unit = qFromLittleEndian<quint16>(units + 2 * i);
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        table[count] = text;
        ++count;
        // The offset advances by the full declared length even when a NUL ended the text early.
        offset += length + 3;
        // A zero-length record stops the walk. BuildIstfRecords never writes one, since it stores
        // an empty text as a single NUL unit of length 2.
        if (length == 0)
            break;
    }
    return count == entryCount ? 1 : 0;
}

QByteArray BuildIstfRecords(const QStringList &texts)
{
    QByteArray area;
    for (const QString &text : texts) {
        const QString stored = text.isEmpty() ? QString(QChar(0)) : text;
        const qsizetype length = stored.size() * 2;
        // The length must fit the 16-bit field: 32768 characters give 65536 bytes and are refused.
        if (length > istf::MaxRecordBytes)
            return {};
        area.append(char(istf::RecordMarker));
        // The length is written low byte first, matching the reader's qFromLittleEndian.
        area.append(char(length & 0xFF));
        area.append(char(length >> 8));
        for (QChar unit : stored) {
            area.append(char(unit.unicode() & 0xFF));
            area.append(char(unit.unicode() >> 8));
        }
    }
    return area;
}

QByteArray WriteIstfContainer(const QStringList &texts, QByteArrayView key, istf::Flags flags)
{
    const QByteArray area = BuildIstfRecords(texts);
    // Each record takes at least 5 bytes, so this only rejects an empty list, which the reader
    // would refuse anyway.
    if (area.size() <= 3)
        return {};
    QByteArray payload = area;
    if (flags.compressed) {
        // compressBound gives the largest size compress2 can produce; the buffer is cut to the
        // real size afterwards.
        uLongf packedSize = compressBound(uLong(area.size()));
        payload.resize(qsizetype(packedSize));
        if (compress2(reinterpret_cast<Bytef *>(payload.data()), &packedSize,
                      reinterpret_cast<const Bytef *>(area.constData()), uLong(area.size()),
                      Z_BEST_COMPRESSION)
            != Z_OK)
            return {};
        payload.truncate(qsizetype(packedSize));
    }
    if (flags.scrambled)
        Scramble(payload, key);

    QByteArray container("ISTF", 4);
    container.append(char(istf::FormatVersion));
    container.append(char(0));
    container.append(char(flags.scrambled ? 1 : 0));
    container.append(char(flags.compressed ? 1 : 0));
    char sizes[8];
    // The stored size is the payload as written; the text size is the unpacked area that the
    // reader's limits are checked against.
    qToLittleEndian<quint32>(quint32(payload.size()), sizes);
    qToLittleEndian<quint32>(quint32(area.size()), sizes + 4);
    container.append(sizes, 8);
    container.append(payload);
    return container;
}
