// Settings-file headers of any kind: the strict and the lenient reader must agree, stay inside the
// bytes given, and never read past the end.
#include "settings/settingsheader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsFileHeader header;
    header.identifier = QStringLiteral("Sonivex");
    header.version = 2.53f;

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool strict = checkSettingsHeader(buffer, header);
    if (buffer.pos() > bytes.size())
        std::abort();
    buffer.seek(0);
    const float lenient = readSettingsHeaderVersion(buffer, header);
    // A header that passes the strict check carries the current version, which the lenient
    // reader must see too.
    if (strict && lenient != header.version)
        std::abort();
    const int code = settingsVersionCode(lenient);
    if (strict && code != 253)
        std::abort();
    (void)isOlderSettingsVersionCode(code);
    return 0;
}
