#pragma once

#include <QString>

// Syntax checks and splitting of POSIX paths: "/" separates, a folder path ends with "/", an
// absolute path starts with "/". Nothing here touches the file system.

// A name between two separators: non-empty and free of the control characters 0-31 (a line
// feed or carriage return in a name would break the line-separated path hand-over).
bool IsValidFileName(QStringView name);

// With driveOnly false the path must be absolute, end with "/" and every piece between the
// separators must be a valid name. With driveOnly true only the root is checked.
bool IsValidFolderPath(const QString &path, bool driveOnly);

// The folder part must be a valid folder path and the name part empty or a valid name.
bool IsValidFilePath(const QString &path);

// Everything up to and including the last "/" (empty when there is none), and the rest.
QString FolderPart(const QString &path);
QString NamePart(const QString &path);

// The name's extension after its last ".", lower-cased; empty when the name has no ".".
QString LowerExtension(const QString &path);
