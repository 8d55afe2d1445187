#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The container that holds one text table: a 16-byte header ("ISTF", version 1, flags, stored
// size, text size) followed by a payload that may be scrambled and zlib-compressed. Unpacked, the
// payload is a row of records: marker 0xFF, a 16-bit little-endian byte length, UTF-16LE text.
namespace istf {

constexpr int HeaderSize = 16;
constexpr quint8 FormatVersion = 1;
constexpr quint8 RecordMarker = 0xFF;
constexpr int MaxRecordBytes = 0xFFFF;

// The key is built from the program icon, whose file has exactly this many bytes; its first
// bytes are replaced by KeyText.
constexpr int KeyLength = 894;
constexpr char KeyText[] = "SonivexTextTables-01";
constexpr int KeyTextLength = sizeof(KeyText) - 1;

// The position-dependent part of the scramble: multiplier * i + addend, modulo 256.
constexpr quint32 ScrambleMultiplier = 157;
constexpr quint32 ScrambleAddend = 59;

// Upper bound of an unpacked record area. A 322-entry table needs a few dozen KB; a container
// that claims more is refused before anything is allocated.
constexpr quint32 MaxTextSize = 16u * 1024u * 1024u;
// zlib cannot expand data by more than about 1032:1, so a larger claimed text size is a lie.
constexpr quint32 MaxInflateRatio = 1032;

struct Flags
{
    bool scrambled = true;
    bool compressed = true;
};

} // namespace istf

// Adds (Scramble) or subtracts (Unscramble) the key byte at i modulo the key length and
// multiplier * i + addend to every byte i, modulo 256. An empty key counts as all zero bytes.
void Scramble(QByteArray &buffer, QByteArrayView key);
void Unscramble(QByteArray &buffer, QByteArrayView key);

// The scramble key made from the key image: its bytes with the first ones replaced by the fixed
// key text.
QByteArray BuildScrambleKey(QByteArrayView image);

// Reads up to entryCount texts from a container into table (grown to entryCount entries when
// shorter; entries read before a failure stay). Returns 1 when exactly entryCount texts were
// read, else 0. The container is untrusted: every length is checked against the bytes present.
int ReadIstfContainer(QByteArrayView container, QByteArrayView key, QStringList &table,
                      int entryCount);

// Builds the record area for texts and packs it into a container. Returns an empty array when a
// text is too long for one record or compression fails. An empty text is stored as a lone NUL
// character, so that it reads back as empty without ending the record walk early.
QByteArray BuildIstfRecords(const QStringList &texts);
QByteArray WriteIstfContainer(const QStringList &texts, QByteArrayView key,
                              istf::Flags flags = {});
