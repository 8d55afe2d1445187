#pragma once

#include <QString>

// Which tags CopyTags carries over.
namespace TagKind {
enum : int { Id3v1 = 1, Id3v2 = 2, Both = -1 };
}

// Copies the tags of `sourcePath` into `destinationPath`: the source's ID3v2 tag is put in
// front of the destination's content, its ID3v1 tag appended to its end, with an APEv2 tag that
// stands before the source's ID3v1 tag (or at its end) carried along in front of it (whatever
// tags the destination already has stay). The APEv2 tag goes with the ID3v1 kind. A step whose tag the source does not have, or whose tag claims
// more bytes than the source holds, is skipped. A new front tag is written to a temporary file
// beside the destination that then replaces it in one rename, so a failure never leaves a
// half-written destination. Returns false when the destination could not be written.
bool CopyTags(const QString &sourcePath, const QString &destinationPath, int kind);
