#pragma once

#include <QByteArray>
#include <QString>

// True when the file, between an optional leading ID3v2 tag and an optional trailing ID3v1 tag,
// is an unbroken chain of whole MPEG audio frames: one frame header right behind the other, the
// last frame ending exactly where the audio ends. An encoder output cut short (a disk that
// filled up as the encoder's last buffer went out) almost always ends inside a frame.
bool IsWholeFrameChain(const QString &path);
// The same for the file's bytes.
bool IsWholeFrameChain(const QByteArray &bytes);
