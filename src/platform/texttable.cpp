/*
 * Fills the text and information tables from containers compiled into the program. Each container
 * is read by ReadIstfContainer with a key that BuildScrambleKey derives from the embedded program
 * icon's bytes, so changing the icon changes the key.
 */
#include "platform/texttable.h"

#include "platform/istf.h"
#include "textdata.h"

QByteArrayView ProgramIconFile()
{
    return QByteArrayView(reinterpret_cast<const char *>(textdata::programIcon),
                          qsizetype(textdata::programIconSize));
}

int LoadInfoTable(InfoTable &table)
{
    const QByteArray key = BuildScrambleKey(ProgramIconFile());
    const QByteArrayView container(reinterpret_cast<const char *>(textdata::infoContainer),
                                   qsizetype(textdata::infoContainerSize));
    return ReadIstfContainer(container, key, table.entries, InfoTable::EntryCount);
}

int LoadTextTable(int languageIndex, TextTable &table)
{
    // An index out of range returns 0 before the offset table is read.
    if (languageIndex < 0 || languageIndex >= TextTable::LanguageCount)
        return 0;
    const QByteArray key = BuildScrambleKey(ProgramIconFile());
    // The language containers lie back to back; each one ends where the next begins.
    const std::size_t begin = textdata::languageOffsets[languageIndex];
    // The end of language i is the start of language i + 1, so the last language reads the entry
    // that follows its own.
    const std::size_t end = textdata::languageOffsets[languageIndex + 1];
    const QByteArrayView container(
        reinterpret_cast<const char *>(textdata::languageContainers) + begin,
        qsizetype(end - begin));
    return ReadIstfContainer(container, key, table.entries, TextTable::EntryCount);
}
