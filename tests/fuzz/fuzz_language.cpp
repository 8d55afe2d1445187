// Feeds arbitrary bytes to the Language reader: any result must be a language.
#include "settings/language.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    const int index = ReadLanguageChoice(buffer, header, 2);
    if (index < 0 || index >= LanguageCount)
        std::abort();
    return 0;
}
