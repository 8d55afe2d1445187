#pragma once

#include <QString>
#include <cstdint>

// Bits of FileEntry::attributes.
namespace FileAttributes {
enum : std::int32_t {
    ReadOnly = 1, // the owner may not write
    Hidden = 2,   // the name starts with "."
    System = 4,   // not a regular file
};
}

// One file of the job list, captured when the file was added. Sizes and file times are 64-bit
// so that files over 2 GB and dates after 2038 survive; times are seconds since the epoch and are
// shown in local time.
struct FileEntry
{
    std::int32_t id = 0;       // running number, never reused while the program runs
    QString path;              // full path as it was handed in
    QString fileName;          // name part of `path`
    QString folder;            // folder part of `path`, with its trailing "/"
    std::int32_t attributes = 0; // FileAttributes bits when added
    std::int64_t size = 0;     // bytes when added
    std::int64_t created = 0;  // birth time, 0 when the file system keeps none
    std::int64_t modified = 0;
    std::int64_t accessed = 0;
    bool needsRepair = false;  // recognised only after the validator repaired a copy
    std::uint64_t device = 0;  // with `inode`: which file it was when added, whatever its path says
    std::uint64_t inode = 0;
    QString title;
    QString artist;
    QString album;
    QString rowText;           // the list row: 14 column texts, each followed by a line feed
    // From the analysis: the stream's average kbps (0 when unknown), whether its frames vary,
    // its playing time (from the encoder's frame count, else from the audio bytes and that
    // average), the bytes of its tags, and the target this program wrote it at (see
    // platform/outputmark.h; empty for any other file).
    int averageKbps = 0;
    bool variableBitrate = false;
    double seconds = 0;
    std::int64_t tagBytes = 0;
    QString writtenTarget;
    // The MPEG audio layer the scan found in the stream (1, 2 or 3; 0 when unknown): it, not
    // the name's extension, tells the encoder what it reads.
    int layer = 0;
};
