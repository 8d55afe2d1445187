#pragma once

#include <QString>
#include <QStringList>

// The program's well-known folders. Every folder text ends with "/".
namespace platform {

// `path` with one "/" at its end (an empty text stays empty).
QString withTrailingSlash(const QString &path);

// Folder of the running program's own file (from /proc/self/exe), or empty when it cannot be told.
QString programFolder();

// The per-user application-data folder (XDG data home, ~/.local/share), empty when unknown.
QString applicationDataFolder();

// The first of `candidates` that is an existing folder given by a full path, with "/"; empty when
// none is.
QString firstExistingFolder(const QStringList &candidates);

// The folder below which the default output folder lies: the desktop folder when there is one,
// else the user's music folder (XDG), else the home folder. The window program and the command
// both take it, so the built-in presets write to the same place.
QString outputBaseFolder();

} // namespace platform
