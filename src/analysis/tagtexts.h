#pragma once

#include "analysis/bytesource.h"

#include <QString>

// Title, artist and album of a file, from its ID3v2 tag (versions 2 to 4) at the start and its
// ID3v1 tag at the end.
struct TagTexts
{
    QString title;
    QString artist;
    QString album;
    bool anyTag = false; // an ID3v2 tag of a readable version or an ID3v1 tag was found

    bool operator==(const TagTexts &) const = default;
};

// Reads both tags. Of the two texts of a field the ID3v2 one wins unless it is empty; leading
// and trailing spaces are removed. An extended header of the ID3v2 tag is passed over. Broken or missing tags give whatever
// texts were found before the damage, or empty texts.
TagTexts ReadTagTexts(ByteSource &source);

// The same for a file path, opened once read-only.
TagTexts ReadTagTexts(const QString &path);

// Start of an ID3v2 tag: the tag's length including its 10-byte header when `header` (10 bytes)
// begins with "ID3", else -1. The four size bytes are taken whole, as many writers do.
int64_t Id3v2TagLength(const uint8_t *header);
