#pragma once

#include "shell/payloaddata.h"

#include <QByteArray>
#include <QString>

// One stored program and the file it is written to.
struct PayloadProgram
{
    QString targetPath;
    PayloadData data;
};

// SHA-256 of the whole regular file at `path`, with its size in `size`. False when it is missing,
// not a regular file, or cannot be read.
bool fileSha256(const QString &path, QByteArray *digest, qint64 *size);

// Makes sure the target file holds exactly the stored program and can be run:
// 1. a regular file of the expanded size whose SHA-256 matches is left untouched (true); a
//    checksum such as CRC-32 would not do, since anyone can make another file that matches it;
// 2. otherwise the data are expanded and, when they come to exactly the expected size, written to
//    a temporary file beside the target, made executable and renamed over the target, so a
//    half-written program never stays; a target without write permission is not replaced;
// 3. the target is checked again; when that fails it is deleted (whatever it holds) and the
//    result is false, with the reason in `*error` (an errno value: the file system's, such as
//    ENOSPC for a full data folder, EACCES for a read-only copy, EBADMSG for damaged stored data).
// Programs started together may call this at once for one target: each holds an exclusive lock on
// the target's folder (no file is added for it) from the first check to the last, so one's
// clean-up never deletes another's file. Where the file system has no locks, each still writes a
// temporary file of its own and leaves younger temporaries of others alone.
bool EnsurePayload(const PayloadProgram &payload, int *error = nullptr);
