#pragma once

#include "textids.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The program's texts, indexed from 0. Filled once at start from the text containers and only
// read afterwards, from any thread. The code reaches an entry by its name, TextId::... (and an
// information entry by InfoId::...), which the text packer writes into textids.h from
// resources/texts/names.txt and infonames.txt.
struct TextTable
{
    static constexpr int EntryCount = 327;
    // One table per interface language, stored in language order.
    static constexpr int LanguageCount = 13;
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

// Fill the tables from the containers built into the program. Return 1 when every entry was read,
// else 0 (a damaged container, or a language index outside 0..12); the caller treats 0 as fatal.
int LoadInfoTable(InfoTable &table);
int LoadTextTable(int languageIndex, TextTable &table);

// The program icon file built into the program (one 16 x 16 image); its bytes also make the key
// of the text containers.
QByteArrayView ProgramIconFile();
