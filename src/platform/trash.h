#pragma once

#include <QString>

// The desktop's trash (the freedesktop.org trash: a "files" folder beside an "info" folder of
// .trashinfo records). A file on the home file system goes to the home trash under the data
// folder; a file on another file system goes to that file system's own trash folder at its top.
// Files are only ever renamed into a trash on their own file system, never copied and deleted.
namespace platform {

// Moves the file (a symbolic link itself, not what it points to) into the trash and records its
// place and the time. False when that was not possible; the file then stays where it was.
bool moveToTrash(const QString &path);

} // namespace platform
