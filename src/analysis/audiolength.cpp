#include "analysis/audiolength.h"

#include "analysis/frameheader.h"
#include "analysis/scratchbuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kId3v1Size = 128;
constexpr int64_t kApeFooterSize = 32;
constexpr int64_t kId3v2HeaderSize = 10;
// The largest piece the walk asks for at once: a frame with the next header behind it (under
// 3 KB for every valid header) or a tag header. A piece longer than a block is read whole, so
// what the walk finds never depends on the block size.
constexpr int64_t kLargestPiece = int64_t(1) << 16;
// Frames in a row with one format before that format counts as the stream's: a stray frame that
// passed the next-header test by chance does not make a format change.
constexpr int kSettledRun = 3;

// The bytes of the source up to `end`, read ahead in blocks of `blockBytes` (or the piece asked
// for, when that is longer).
class Window
{
public:
    Window(ByteSource &source, int64_t end, int64_t blockBytes)
        : source(source), end(end), blockBytes(std::max<int64_t>(blockBytes, 1))
    {
    }

    // The `count` bytes at `position`, or nullptr when they reach beyond the end. A pointer
    // returned before is no longer valid after this call.
    const uint8_t *at(int64_t position, int64_t count)
    {
        if (position < 0 || count <= 0 || count > kLargestPiece || position + count > end)
            return nullptr;
        if (position >= start && position + count <= start + length)
            return buffer + (position - start);
        const int64_t wanted = std::min(std::max(blockBytes, count), end - position);
        buffer = scratch(wanted);
        const int64_t got = source.readAt(position, buffer, wanted);
        start = position;
        length = std::max<int64_t>(got, 0);
        if (got < wanted)
            failed = true;
        return count <= length ? buffer : nullptr;
    }

    // Bytes available from `position` on in the block held now (0 when it is not held).
    int64_t heldFrom(int64_t position) const
    {
        return position >= start && position < start + length ? start + length - position : 0;
    }

    bool failed = false;

private:
    static uint8_t *scratch(int64_t size) { return ThreadScratch<Window>(size); }

    ByteSource &source;
    int64_t end;
    int64_t blockBytes;
    uint8_t *buffer = nullptr;
    int64_t start = 0;
    int64_t length = 0;
};

uint32_t littleEndian32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Where the audio ends: before an ID3v1 tag at the very end and an APEv2 tag right before it.
int64_t audioEnd(ByteSource &source, int64_t size)
{
    int64_t end = size;
    uint8_t tail[kApeFooterSize];
    if (end >= kId3v1Size && source.readExactly(end - kId3v1Size, tail, 3) && std::memcmp(tail, "TAG", 3) == 0)
        end -= kId3v1Size;
    if (end >= kApeFooterSize && source.readExactly(end - kApeFooterSize, tail, kApeFooterSize)
        && std::memcmp(tail, "APETAGEX", 8) == 0) {
        // The size counts the items and the footer; a header, when flagged, comes on top.
        int64_t tag = littleEndian32(tail + 12);
        if (littleEndian32(tail + 20) & 0x80000000u)
            tag += kApeFooterSize;
        if (tag >= kApeFooterSize && tag <= end)
            end -= tag;
    }
    return end;
}

// The length of an ID3v2 tag that starts at `bytes` (10 bytes there), 0 when it is none.
int64_t id3v2Length(const uint8_t *bytes)
{
    if (std::memcmp(bytes, "ID3", 3) != 0 || bytes[3] == 0xFF || bytes[4] == 0xFF
        || ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) != 0)
        return 0;
    int64_t length = (int64_t(bytes[6]) << 21) + (int64_t(bytes[7]) << 14) + (int64_t(bytes[8]) << 7) + bytes[9]
        + kId3v2HeaderSize;
    if (bytes[5] & 0x10) // a footer follows
        length += kId3v2HeaderSize;
    return length;
}

// The frame header at exactly `bytes` (4 bytes there); false when there is no valid one.
bool headerAt(const uint8_t *bytes, StreamInfo &header)
{
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    return ReadFrameHeader(bytes, 4, header, 0) == 0 && header.status == HeaderStatus::Valid
        && header.frameLength > 0;
}

bool startsTag(const uint8_t *bytes)
{
    return std::memcmp(bytes, "ID3", 3) == 0 || std::memcmp(bytes, "TAG", 3) == 0
        || std::memcmp(bytes, "APET", 4) == 0;
}

int samplesPerFrame(const StreamInfo &header)
{
    switch (header.layer) {
    case StreamCode::Layer1: return 384;
    case StreamCode::Layer2: return 1152;
    default: return header.version == StreamCode::Mpeg1 ? 1152 : 576;
    }
}

// An encoder's information frame (Xing, Info or VBRI): a frame of silence that decoders skip.
bool isInformationFrame(const uint8_t *frame, const StreamInfo &header)
{
    if (header.layer != StreamCode::Layer3)
        return false;
    const bool mono = header.stereoMode == StreamCode::Mono;
    const int sideInfo = header.version == StreamCode::Mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int xing = 4 + (header.crc == StreamCode::Crc ? 2 : 0) + sideInfo;
    if (xing + 4 <= header.frameLength
        && (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0))
        return true;
    return 36 + 4 <= header.frameLength && std::memcmp(frame + 36, "VBRI", 4) == 0;
}

} // namespace

AudioLength WalkAudioLength(ByteSource &source, int64_t frameLimit, int64_t blockBytes)
{
    AudioLength result;
    const int64_t size = source.size();
    const int64_t end = audioEnd(source, size);
    Window window(source, end, blockBytes);

    int32_t runRate = 0;
    int32_t runChannels = 0;
    int run = 0;

    int64_t position = 0;
    while (position + 4 <= end) {
        const uint8_t *bytes = window.at(position, 4);
        if (!bytes)
            break;
        if (bytes[0] != 0xFF) {
            if (bytes[0] == 'I') {
                const uint8_t *tag = window.at(position, std::min<int64_t>(kId3v2HeaderSize, end - position));
                if (tag && end - position >= kId3v2HeaderSize) {
                    if (const int64_t length = id3v2Length(tag)) {
                        position += length;
                        continue;
                    }
                }
                // Looking at the tag header may have read a new block: `bytes` pointed into the
                // old one.
                bytes = window.at(position, 4);
                if (!bytes)
                    break;
            }
            // On to the next byte that may start a header or a tag.
            const int64_t held = window.heldFrom(position);
            const auto *sync = static_cast<const uint8_t *>(std::memchr(bytes + 1, 0xFF, size_t(held - 1)));
            const int64_t reach = sync ? sync - bytes : held;
            const auto *tag = static_cast<const uint8_t *>(std::memchr(bytes + 1, 'I', size_t(reach - 1)));
            position += tag ? tag - bytes : reach;
            continue;
        }

        StreamInfo header;
        if (!headerAt(bytes, header)) {
            ++position;
            continue;
        }
        // The frame and the next header in one piece.
        const int64_t next = position + header.frameLength;
        const uint8_t *frame = window.at(position, std::min<int64_t>(header.frameLength + 4, end - position));
        bool follows = false;
        if (!frame) {
            follows = false;
        } else if (next <= end && end - next < 4) {
            follows = true; // the audio ends here (a few stray bytes cannot hold a header)
        } else if (next < end) {
            StreamInfo nextHeader;
            const uint8_t *after = frame + header.frameLength;
            follows = (headerAt(after, nextHeader) && nextHeader.layer == header.layer) || startsTag(after);
        }
        if (!follows) {
            ++position;
            continue;
        }

        if (!isInformationFrame(frame, header)) {
            ++result.frames;
            result.seconds += double(samplesPerFrame(header)) / double(header.sampleRate);
            const int32_t channels = header.stereoMode == StreamCode::Mono ? 1 : 2;
            if (header.sampleRate == runRate && channels == runChannels) {
                ++run;
            } else {
                runRate = header.sampleRate;
                runChannels = channels;
                run = 1;
            }
            if (run == kSettledRun) {
                if (result.sampleRate == 0) {
                    result.sampleRate = runRate;
                    result.channels = runChannels;
                } else if (result.sampleRate != runRate || result.channels != runChannels) {
                    result.formatChanges = true;
                }
            }
        }
        position = next;
        if (frameLimit > 0 && result.frames >= frameLimit)
            break;
    }
    result.readable = !window.failed;
    return result;
}

AudioLength WalkAudioLength(const QString &path)
{
    InputFile file;
    if (!file.open(path))
        return AudioLength();
    FileSource source = file.source();
    return WalkAudioLength(source);
}

double InformationFrameSeconds(ByteSource &source, int64_t offset)
{
    uint8_t frame[512] = {};
    const int64_t got = source.readAt(offset, frame, sizeof frame);
    StreamInfo header;
    if (got < 4 || !headerAt(frame, header) || header.layer != StreamCode::Layer3 || header.sampleRate <= 0
        || header.frameLength > got)
        return 0;
    const bool mono = header.stereoMode == StreamCode::Mono;
    const int sideInfo = header.version == StreamCode::Mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int at = 4 + (header.crc == StreamCode::Crc ? 2 : 0) + sideInfo;
    // "Xing" or "Info", four bytes of flags (bit 0: a frame count follows), the count.
    if (at + 12 > header.frameLength || (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0))
        return 0;
    auto word = [&frame](int position) {
        return uint32_t(frame[position]) << 24 | uint32_t(frame[position + 1]) << 16
            | uint32_t(frame[position + 2]) << 8 | uint32_t(frame[position + 3]);
    };
    if ((word(at + 4) & 1) == 0)
        return 0;
    const uint32_t frames = word(at + 8);
    return double(frames) * samplesPerFrame(header) / header.sampleRate;
}

double AudioShortfall(const AudioLength &reference, const AudioLength &candidate)
{
    const double shortfall = reference.seconds - candidate.seconds;
    // An encoder's delay and padding, and a frame lost at either end, come to less than three of
    // the new file's frames; below 0.1 s nothing is counted.
    const double frame = candidate.frames > 0 ? candidate.seconds / double(candidate.frames) : 0.0;
    const double tolerance = std::max(0.1, 3 * frame);
    return shortfall > tolerance ? shortfall : 0.0;
}
