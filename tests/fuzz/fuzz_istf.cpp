// Reads arbitrary bytes as a text container: with the program's key and without one, for the
// table sizes the program uses and for a small one that reaches the end of the walk quickly.

#include "platform/istf.h"
#include "platform/texttable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray key = BuildScrambleKey(ProgramIconFile());
    const QByteArrayView container(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int entryCount : {TextTable::EntryCount, InfoTable::EntryCount, 3}) {
        QStringList table;
        const int result = ReadIstfContainer(container, key, table, entryCount);
        if (result != 0 && result != 1)
            __builtin_trap();
        if (table.size() != entryCount)
            __builtin_trap();
    }
    QStringList table;
    ReadIstfContainer(container, {}, table, 1);
    return 0;
}
