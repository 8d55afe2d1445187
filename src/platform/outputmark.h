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

} // namespace platform
