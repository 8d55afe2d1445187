#pragma once

#include "analysis/bytesource.h"
#include "analysis/streaminfo.h"

#include <QString>

// The scan's largest read. Small enough that the buffer stays in the processor's cache: copying
// the file's bytes into it is most of the scan's cost.
inline constexpr int64_t ScanLargestRead = int64_t(1) << 18;

// Walks a file frame by frame and decides whether it is an MPEG audio stream. Returns 1 and
// fills `summary` (the third valid header's fields, `bitrate` = the average kbps, `bitrateKind`
// = constant or variable, `padding` and `frameLength` 0) when the file is accepted, else 0.
//
// The walk goes through 32 KB blocks (read ahead in larger pieces), locks on the third valid
// header that the next header of the same layer follows at its length (or the end of the file),
// settles a constant stream after 150 frames and never walks more than 15000 frames or 66 % of
// the bytes behind the lock frame; 9 unreadable places in a row end it. A file is accepted with at least 9 frames counted from
// the lock frame on and an average of 8 to 448 kbps.
//
// Reads grow up to `largestRead` bytes (never shorter than a block); the result is the same for
// every read size.
int ScanStream(ByteSource &source, StreamInfo &summary, int64_t largestRead = ScanLargestRead);

// The same for a file path: opens the file once, read-only; 0 when it cannot be opened or is
// not a regular file.
int ScanStream(const QString &path, StreamInfo &summary);
