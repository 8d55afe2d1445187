#pragma once

#include <QString>

// How long an outside program (the encoder, the validator) may work on one file before it is
// taken to hang: it is then ended and the file reported as failed. The rule is generous, so
// that a busy machine never trips it on a real file: a floor of two minutes, plus one minute
// per MB (2^20 bytes) of the file, plus (for the encoder, which decodes the whole song) the
// file's playing time.
struct RunLimit
{
    qint64 floorMs = 120000;
    qint64 perMiBMs = 60000;
    // With `playingSeconds` (0 when unknown, or for a program that does not decode).
    qint64 msFor(qint64 fileBytes, double playingSeconds = 0) const;
    // Whole seconds of msFor, rounded up, for the reports.
    static qint64 seconds(qint64 ms) { return (ms + 999) / 1000; }
};
