#pragma once

#include "batch/batchresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>

// The machine-readable output of --json: one compact JSON object per line (JSON Lines), UTF-8.
//
// A path is a JSON string holding the name exactly, tabs and line breaks included. A name whose
// bytes are not valid UTF-8 cannot be held by a JSON string: its "path" field then shows the name
// with U+FFFD in place of each bad byte, and a second field, the same key with "_base64" added,
// holds its exact bytes in Base64 (RFC 4648). The second field is there only for such names.

// One object as one line.
QByteArray JsonLine(const QJsonObject &object);

// Puts `key` (and `key`_base64 when needed) for a path given as this system's bytes.
void PutNativePath(QJsonObject &object, const QString &key, const QByteArray &native);
// The same for a path the program holds as text.
void PutPath(QJsonObject &object, const QString &key, const QString &path);

// Seconds since the epoch as ISO 8601 local time with its offset: "2026-12-13T06:53:45+01:00".
QString IsoDateWithOffset(qint64 secondsSinceEpoch);

// A stable key for a file's result in a batch ("done", "encoding_failed", ...).
QString FileStatusKey(FileStatus status);

// A display text as a key: lower case, spaces as "_" ("Joint Stereo" gives "joint_stereo").
QString TextKey(const QString &text);
