#pragma once

#include <QtGlobal>

// A program stored inside Sonivex as a zlib stream (RFC 1950), with the size and SHA-256 of the
// expanded file. The two constants are generated at build time from the encoder and validator
// programs named in the build configuration.
struct PayloadData
{
    const unsigned char *data;
    qint64 compressedSize;
    qint64 expandedSize;
    unsigned char sha256[32];
};

extern const PayloadData EncoderPayloadData;
extern const PayloadData ValidatorPayloadData;
