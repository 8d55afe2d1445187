#pragma once

#include <QString>

// The program's well-known folders. Every folder text ends with "/".
namespace platform {

// `path` with one "/" at its end (an empty text stays empty).
QString withTrailingSlash(const QString &path);

// Folder of the running program's own file (from /proc/self/exe), or empty when it cannot be told.
QString programFolder();

// The per-user application-data folder (XDG data home, ~/.local/share), empty when unknown.
QString applicationDataFolder();

// The user's desktop folder (XDG desktop dir), empty when unknown or not an existing folder.
QString desktopFolder();

} // namespace platform
