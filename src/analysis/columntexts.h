#pragma once

#include "analysis/streaminfo.h"
#include "analysis/tagtexts.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The facts of a listed file that its columns show besides the stream summary and tags.
struct ListedFile
{
    QString path;             // full path
    int64_t size = 0;         // bytes
    int64_t modified = 0;     // last change, seconds since the epoch (UTC)
};

// The texts of list columns 2 to 13 for an accepted file, in column order: path, title, artist,
// album, size in MB, modification date, average kbps, bitrate kind, channel mode, sample rate in
// Hz, copyright mark, original mark.
QStringList ListColumnTexts(const ListedFile &file, const TagTexts &tags, const StreamInfo &summary);

// A size in MB (bytes / 1048576) with two decimals and a '.' as decimal point, e.g. "3.47".
QString SizeInMegabytesText(int64_t bytes);

// A file date in local time as "dd.mm.yyyy hh:mm:ss".
QString FileDateText(int64_t secondsSinceEpoch);
