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

// A names file of resources/texts: lines "N<TAB>Name" that give entry N the name the program's
// code reaches it by. A name is a CamelCase C++ identifier (a capital letter, then letters and
// digits); each name and each entry number appears once. Empty lines and lines starting with '#'
// are comments. Entries without a name are allowed.
struct TextNames
{
    struct Name
    {
        int entry = 0;
        QString name;
    };
    QList<Name> names; // in the order of the file
    QString error;     // "file:line: reason" when the file is unusable
};

TextNames readTextNames(const QString &path, int entryCount);

// The C++ header of the names: namespace TextId for the interface texts, InfoId for the
// information entries, one `inline constexpr int Name = N;` each.
QByteArray textIdsHeader(const TextNames &texts, const TextNames &info);
