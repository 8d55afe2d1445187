#pragma once

#include <QString>

// The mark on folders that the program made for its new files, so that adding a folder again does
// not take the new files for sources. The mark is an extended attribute; where the file system
// keeps none, a small hidden file in the folder.
namespace platform {

inline constexpr char OutputMarkAttribute[] = "user.sonivex.output";
inline constexpr char OutputMarkFileName[] = ".sonivex-output";

// Marks `folder`; false when neither kind of mark could be made.
bool markOutputFolder(const QString &folder);

// True when `folder` carries either kind of mark.
bool isMarkedOutputFolder(const QString &folder);

// The mark on a file this program wrote: the target it was encoded at, as a short text (see
// batch/batchplan.h), kept in an extended attribute. A file system that keeps none has no mark.
inline constexpr char TargetMarkAttribute[] = "user.sonivex.target";
inline constexpr int MaxTargetMarkBytes = 32;

// Marks `file` with `target`; false when the file system keeps no such attribute.
bool markWrittenTarget(const QString &file, const QString &target);

// The mark of `file`; empty when it has none, or one longer than MaxTargetMarkBytes.
QString writtenTarget(const QString &file);

} // namespace platform
