// Feeds arbitrary bytes to the Properties reader: it must end with valid options or the defaults.
#include "settings/propertiesfile.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    const QSize screen(1920, 1080);
    bool fromFile = false;
    const ProgramOptions options = readProperties(buffer, header, screen, &fromFile);
    if (!ValidProgramOptions(options))
        std::abort();
    if (!fromFile && !(options == DefaultProgramOptions(screen)))
        std::abort();
    // What was accepted must be written back and read again unchanged.
    if (fromFile) {
        QByteArray again = propertiesBytes(options, header);
        QBuffer second(&again);
        second.open(QIODevice::ReadOnly);
        if (!(readProperties(second, header, screen) == options))
            std::abort();
    }
    return 0;
}
