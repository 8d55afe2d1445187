#pragma once

#include <QList>
#include <QString>

#include <optional>

// One text source file of resources/texts: numbered lines "N<TAB>text", where the text may hold
// the escapes \n, \r, \t and \\. Empty lines and lines starting with '#' are comments.
struct TextSource
{
    QList<std::optional<QString>> entries; // unset where the file has no line for the entry
    QString error;                         // "file:line: reason" when the file is unusable
};

TextSource readTextSource(const QString &path, int entryCount);
