/*
 * Builds a small shell script and a PayloadData describing it, with the script compressed at zlib
 * level 9 and its SHA-256 digest attached, so tests can check an expanded payload byte for byte.
 */
#pragma once

#include "shell/payloaddata.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <zlib.h>

#include <cstring>

// A small stored "program" for payload tests: a shell script, so a written copy can be run.
struct SmallPayload
{
    QByteArray program;
    QByteArray packed;
    PayloadData data{};

    explicit SmallPayload(const QByteArray &text = "stored program")
        : program("#!/bin/sh\necho " + text + " $1\n" + QByteArray(3000, '#') + "\n")
    {
        // compressBound gives the largest size the output can reach; packed is grown to that size
        // and then shrunk to the size compress2 reports.
        uLongf size = compressBound(uLong(program.size()));
        packed.resize(int(size));
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(program.constData()), uLong(program.size()), 9);
        packed.resize(int(size));
        data = {reinterpret_cast<const unsigned char *>(packed.constData()), packed.size(), program.size(), {}};
        const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Sha256);
        std::memcpy(data.sha256, digest.constData(), sizeof data.sha256);
    }
    // data points into packed, so a copy would point into another object's buffer; copying is
    // therefore deleted.
    SmallPayload(const SmallPayload &) = delete;
    SmallPayload &operator=(const SmallPayload &) = delete;
};
