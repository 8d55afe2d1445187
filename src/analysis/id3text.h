#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Decoding of the texts found in ID3 tags. Every decoder stops at the first NUL character and
// never reads past `length` bytes.

// The text of an ID3v2 text frame (the bytes after its encoding byte): 0 ISO-8859-1, 1 UTF-16
// with a byte-order mark (FF FE little-endian, anything else big-endian), 2 UTF-16 big-endian,
// 3 UTF-8, any other value UTF-16 little-endian.
QString DecodeId3v2Text(int encoding, const uint8_t *bytes, size_t length);

// An ID3v1 field: UTF-8 when the bytes are valid UTF-8 (a sequence cut off by the field's end is
// dropped), else ISO-8859-1, the encoding ID3v1 prescribes.
QString DecodeId3v1Field(const uint8_t *bytes, size_t length);

// `text` without leading and trailing space characters.
QString TrimSpaces(const QString &text);
