#pragma once

#include <QString>
#include <QStringList>

// The program's texts, indexed from 0. Filled once at start from the text containers and only
// read afterwards, from any thread.
struct TextTable
{
    static constexpr int EntryCount = 299;
    QStringList entries;

    // Entry `index`, or an empty text when the table does not hold it.
    QString text(int index) const
    {
        return index >= 0 && index < entries.size() ? entries.at(index) : QString();
    }
};

// The program's names, version and addresses; the same for every language.
struct InfoTable
{
    static constexpr int EntryCount = 56;
    QStringList entries;

    QString text(int index) const
    {
        return index >= 0 && index < entries.size() ? entries.at(index) : QString();
    }
};
