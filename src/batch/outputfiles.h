#pragma once

// File operations that decide where outputs go and how they replace what is already there.
// Paths are POSIX paths; a folder text always ends with "/".

#include "platform/pathrules.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which ID3 tags a tag operation looks at.
enum TagKind : int {
    BothTags = -1,
    Id3v1Tag = 1, // the 128-byte block at the end
    Id3v2Tag = 2, // the block at the start
};

// The longest folder, made of whole folder names, that holds every one of `paths` (files). It is
// written as in the shallowest path; comparison is case-sensitive, as the file system is.
// Empty when `paths` is empty or they share nothing, not even the root.
QString CommonBaseFolder(const QStringList &paths);

// `folder` relative to `base`: `base` removed from its start. A folder outside `base` keeps its
// whole structure below the root, so that it still lands inside the output folder; "." and ".."
// pieces are dropped, so the result never leads above the folder it is joined to.
QString RelativeFolder(const QString &folder, const QString &base);

// Creates `folder` and every missing folder above it. True when every folder that had to be
// created was created (an existing folder creates nothing and gives true).
// With `markAsOutput` every folder made here carries the output mark (platform/outputmark.h),
// so that adding a folder later leaves the new files out.
bool CreateFolderChain(const QString &folder, bool markAsOutput = false);

// Makes `path` writable by its owner before it is replaced or deleted. `permissions` are the
// permission bits to give the file (the source's, as recorded); without them the file's own are
// used. Read-only means the owner has no write permission. True when the file was not read-only
// or it is writable now.
bool ClearReadOnly(const QString &path, std::optional<quint32> permissions = std::nullopt);

// Bytes taken by the selected tags, or -1 when the file cannot be opened or its tags claim more
// bytes than it has.
qint64 TagByteCount(const QString &path, int kind);

// The file's size without its tags: 0 for an empty file, -1 when it cannot be read or its tags
// do not fit into it.
qint64 AudioByteCount(const QString &path);

// Removes the selected tags from the file in place. A file that cannot be opened, or whose
// ID3v2 tag claims all of it or more, keeps that tag. True when the file was changed.
bool StripTags(const QString &path, int kind);

// Moves the file to the desktop's trash. 1 on success, 0 on failure.
int MoveToRecycleBin(const QString &path);
