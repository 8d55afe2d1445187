#pragma once

#include <QString>

// Whether a folder text can serve as the output folder: an absolute POSIX folder path that
// ends in "/" and whose names between the separators are non-empty and free of control
// characters (so "//server/share/" and "/music//x/" do not pass).
bool IsUsableOutputFolder(const QString &folder);
