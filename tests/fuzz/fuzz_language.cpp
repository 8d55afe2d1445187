// Feeds arbitrary bytes to the Language reader through a file: any result must be a language.
#include "settings/language.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const SettingsFileHeader header{QStringLiteral("ABC"), 2.53f};
    const int index = LoadLanguageChoice(path, header, 2);
    if (index < 0 || index >= LanguageCount)
        std::abort();
    return 0;
}
