// Bytes of any kind as an encoder output file: the tag counts must agree with each other and
// with what stripping leaves behind, and stripping must never grow a file or touch the bytes
// between the tags.
#include "batch/outputfiles.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("output.mp3"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 length = bytes.size();

    write(path, bytes);
    const qint64 both = TagByteCount(path, BothTags);
    const qint64 v1 = TagByteCount(path, Id3v1Tag);
    const qint64 v2 = TagByteCount(path, Id3v2Tag);
    const qint64 audio = AudioByteCount(path);
    if (v1 != 0 && v1 != 128)
        std::abort();
    if (both >= 0 && (both > length || (length > 0 && audio != length - both)))
        std::abort();
    if (both < 0 && length > 0 && audio != -1)
        std::abort();

    for (int kind : {BothTags, Id3v1Tag, Id3v2Tag}) {
        write(path, bytes);
        StripTags(path, kind);
        const QByteArray after = contents(path);
        if (after.size() > length)
            std::abort();
        // A leading tag that fits is cut away whole; the rest stays as it was, up to a trailing tag.
        const bool cutsFront = (kind == BothTags || kind == Id3v2Tag) && v2 > 0 && v2 < length;
        const QByteArray rest = cutsFront ? bytes.mid(v2) : bytes;
        if (!rest.startsWith(after))
            std::abort();
        if (after.size() != rest.size() && after.size() != rest.size() - 128)
            std::abort();
    }
    return 0;
}
