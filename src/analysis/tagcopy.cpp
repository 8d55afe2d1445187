#include "analysis/tagcopy.h"

#include "analysis/bytesource.h"
#include "analysis/tagtexts.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kId3v1Size = 128;
constexpr int64_t kChunk = 1 << 20;
constexpr int64_t kApeFooterSize = 32;
// An APEv2 tag larger than this (pictures of many MB) is not carried.
constexpr int64_t kMaxApeTag = int64_t(16) << 20;

// Copies `length` bytes from `offset` of `source` into `out`.
bool copyRange(ByteSource &source, int64_t offset, int64_t length, QFileDevice &out)
{
    std::vector<char> buffer(size_t(std::min(length, kChunk)));
    while (length > 0) {
        const int64_t step = std::min<int64_t>(length, int64_t(buffer.size()));
        if (!source.readExactly(offset, buffer.data(), step) || out.write(buffer.data(), step) != step)
            return false;
        offset += step;
        length -= step;
    }
    return true;
}

uint32_t littleEndian32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The source's APEv2 tag that ends at `end` (header, items and footer), or nothing when there is
// no whole one there.
QByteArray apeTagBefore(ByteSource &source, int64_t end)
{
    uint8_t footer[kApeFooterSize];
    if (end < kApeFooterSize || !source.readExactly(end - kApeFooterSize, footer, kApeFooterSize)
        || std::memcmp(footer, "APETAGEX", 8) != 0)
        return {};
    // The size counts the items and the footer; a header, when flagged, comes on top.
    int64_t length = littleEndian32(footer + 12);
    const bool hasHeader = (littleEndian32(footer + 20) & 0x80000000u) != 0;
    if (hasHeader)
        length += kApeFooterSize;
    if (length < kApeFooterSize || length > end || length > kMaxApeTag)
        return {};
    QByteArray tag(qsizetype(length), Qt::Uninitialized);
    if (!source.readExactly(end - length, tag.data(), length) || (hasHeader && !tag.startsWith("APETAGEX")))
        return {};
    return tag;
}

} // namespace

bool CopyTags(const QString &sourcePath, const QString &destinationPath, int kind)
{
    InputFile source;
    if (!source.open(sourcePath))
        return false;
    FileSource input = source.source();

    int64_t frontLength = 0; // bytes of the source's ID3v2 tag to put in front
    if (kind == TagKind::Id3v2 || kind == TagKind::Both) {
        uint8_t header[10];
        if (input.readExactly(0, header, sizeof header)) {
            const int64_t length = Id3v2TagLength(header);
            if (length > 0 && length <= input.size())
                frontLength = length;
        }
    }

    QByteArray backTag; // the source's APEv2 and ID3v1 tags to append, in this order
    if (kind == TagKind::Id3v1 || kind == TagKind::Both) {
        int64_t apeEnd = input.size();
        if (input.size() >= kId3v1Size) {
            QByteArray tail(kId3v1Size, Qt::Uninitialized);
            if (input.readExactly(input.size() - kId3v1Size, tail.data(), kId3v1Size) && tail.startsWith("TAG")) {
                backTag = tail;
                apeEnd -= kId3v1Size;
            }
        }
        backTag.prepend(apeTagBefore(input, apeEnd));
    }

    if (frontLength == 0) {
        if (backTag.isEmpty())
            return QFile::exists(destinationPath);
        QFile out(destinationPath);
        if (!out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        return out.write(backTag) == backTag.size() && out.flush();
    }

    InputFile destination;
    if (!destination.open(destinationPath))
        return false;
    FileSource current = destination.source();
    QSaveFile out(destinationPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!copyRange(input, 0, frontLength, out) || !copyRange(current, 0, current.size(), out)
        || out.write(backTag) != backTag.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
