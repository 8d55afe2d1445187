#pragma once

#include "analysis/audiolength.h"

#include <QByteArray>
#include <QString>

// True when the file, between an optional leading ID3v2 tag and an optional trailing ID3v1 tag,
// is an unbroken chain of whole MPEG audio frames: one frame header right behind the other, the
// last frame ending exactly where the audio ends. An encoder output cut short (a disk that
// filled up as the encoder's last buffer went out) almost always ends inside a frame.
bool IsWholeFrameChain(const QString &path);
// The same for the file's bytes.
bool IsWholeFrameChain(const QByteArray &bytes);

// How an encoder output's audio length compares with its source's.
struct LengthCheck
{
    // Unmeasured: the source's walk found no audio to compare with (the caller falls back on
    // its other checks). Passed: the output holds the source's length within tolerance. Short:
    // the output holds less, or nothing that walks as audio; `shortfall` says how much less.
    enum class Verdict { Unmeasured, Passed, Short } verdict = Verdict::Unmeasured;
    double shortfall = 0; // seconds
    AudioLength output;
};

// Walks the encoder output at `output` and compares it with `reference`, the walk of the file
// the encoder read (see AudioShortfall for the tolerance).
LengthCheck CheckOutputLength(const AudioLength &reference, const QString &output);

// True when a new file of `outputBytes` is smaller than its source of `sourceBytes` by at least
// one percent. A re-encoding costs quality; one that saves less room than this (or makes the file
// larger) is not worth putting in the source's place.
bool SavesRoom(qint64 sourceBytes, qint64 outputBytes);
