/*
 * Checks an encoder output for signs that it was cut short or gains too little. IsWholeFrameChain
 * walks MPEG frame headers between the ID3 tags, CheckOutputLength compares the walked audio
 * length with the source's, and SavesRoom compares byte sizes. The path overload of
 * IsWholeFrameChain reads the whole file and passes the bytes on.
 */
#include "batch/outputcheck.h"

#include "analysis/frameheader.h"

#include <QFile>

namespace {

constexpr qint64 Id3v1Size = 128;
constexpr qint64 Id3v2HeaderSize = 10;
// Encoder outputs of a few hours stay well below this; a larger file is read no further.
constexpr qint64 MaxCheckedBytes = qint64(1) << 31;

// Length of a leading ID3v2 tag with its 10-byte header: 0 without one, -1 when a size byte has
// its top bit set. Example: size bytes 00 00 02 01 give 2 × 128 + 1 + 10 = 267.
qint64 leadingTagLength(const QByteArray &bytes)
{
    if (bytes.size() < Id3v2HeaderSize || !bytes.startsWith("ID3"))
        return 0;
    const auto b = [&](int i) { return qint64(quint8(bytes[i])); };
    if ((b(6) | b(7) | b(8) | b(9)) & 0x80)
        return -1;
    qint64 length = (b(6) << 21) + (b(7) << 14) + (b(8) << 7) + b(9) + Id3v2HeaderSize;
    if (b(5) & 0x10) // a footer follows the tag
        length += Id3v2HeaderSize;
    return length;
}

} // namespace

bool IsWholeFrameChain(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCheckedBytes)
        return false;
    return IsWholeFrameChain(file.readAll());
}

bool IsWholeFrameChain(const QByteArray &bytes)
{
    const qint64 start = leadingTagLength(bytes);
    qint64 end = bytes.size();
    if (end - Id3v1Size >= 0 && bytes.mid(end - Id3v1Size, 3) == "TAG")
        end -= Id3v1Size;
    // A negative start, or a leading tag that reaches the end of the audio, leaves no frame to
    // check.
    if (start < 0 || start >= end)
        return false;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    qint64 position = start;
    while (position < end) {
        StreamInfo frame;
        // The header is looked for in a window of its own, so the search cannot run ahead.
        const qint64 window = qMin<qint64>(8, end - position);
        const int32_t found = ReadFrameHeader(data + position, int32_t(window), frame, 0);
        // A frame length of 0 or less would never move the position on, so it ends the walk as
        // well.
        if (found != 0 || frame.status != HeaderStatus::Valid || frame.frameLength <= 0)
            return false;
        position += frame.frameLength;
    }
    return position == end;
}

LengthCheck CheckOutputLength(const AudioLength &reference, const QString &output)
{
    LengthCheck check;
    if (!reference.readable || reference.frames == 0)
        return check;
    check.output = WalkAudioLength(output);
    // An output with no readable frames counts as missing the whole source length.
    if (!check.output.readable || check.output.frames == 0) {
        check.verdict = LengthCheck::Verdict::Short;
        check.shortfall = reference.seconds;
        return check;
    }
    check.shortfall = AudioShortfall(reference, check.output);
    check.verdict = check.shortfall > 0 ? LengthCheck::Verdict::Short : LengthCheck::Verdict::Passed;
    return check;
}

bool SavesRoom(qint64 sourceBytes, qint64 outputBytes)
{
    if (sourceBytes <= 0 || outputBytes < 0)
        return false;
    // Whole numbers: outputBytes <= 99 % of sourceBytes.
    return outputBytes * 100 <= sourceBytes * 99;
}
