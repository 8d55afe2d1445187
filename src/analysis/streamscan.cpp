#include "analysis/streamscan.h"

#include "analysis/frameheader.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kBlockSize = 32768;
constexpr int kLockFrame = 3;
constexpr int kConstantSettledFrames = 150;
constexpr int kMaxFrames = 15000;
constexpr int kMaxMisses = 9;
constexpr int kMaxDifferingForConstant = 2;
constexpr double kBudgetShare = 0.66;
constexpr int kMinFrames = 9;
constexpr int kMinAverage = 8;
constexpr int kMaxAverage = 448;
// False syncs passed over while looking for the lock frame before the walk gives up.
constexpr int kMaxFalseLocks = 65536;

// True when a valid header of the same layer starts right where `frame` (at `offset` in the
// file) ends, or the file ends there. A false sync inside a tag or audio data is rarely followed
// by a header at exactly its length.
bool nextHeaderFollows(ByteSource &source, int64_t offset, const StreamInfo &frame)
{
    const int64_t next = offset + frame.frameLength;
    if (next == source.size())
        return true;
    uint8_t bytes[4];
    if (!source.readExactly(next, bytes, 4) || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    StreamInfo header;
    return ReadFrameHeader(bytes, 4, header, 0) == 0 && header.status == HeaderStatus::Valid
        && header.layer == frame.layer;
}

} // namespace

int ScanStream(ByteSource &source, StreamInfo &summary)
{
    summary = StreamInfo();
    const int64_t fileSize = source.size();
    std::vector<uint8_t> block(kBlockSize);

    int64_t blockStart = 0;
    int32_t validBytes = 0;
    int64_t blockPosition = 0; // may run past the block (a tag skip); a read follows then
    int64_t filePosition = 0;
    int frames = 0;
    int misses = 0;
    bool locked = false;
    int64_t byteBudget = 0;
    int64_t bytesWalked = 0;
    int64_t bitrateSum = 0;
    int differing = 0;
    bool variable = false;
    int falseLocks = 0;

    for (;;) {
        if (blockPosition >= validBytes) {
            blockStart = filePosition;
            const int64_t got = source.readAt(blockStart, block.data(), kBlockSize);
            validBytes = int32_t(got);
            blockPosition = 0;
            if (got <= 0)
                break;
        }

        StreamInfo frame;
        const int64_t found = ReadFrameHeader(block.data(), validBytes, frame, int32_t(blockPosition));
        if (frame.status == 1 && !locked && frames + 1 == kLockFrame
            && !nextHeaderFollows(source, blockStart + found, frame)) {
            // Not a frame to take the stream's fields from: look on right behind its header.
            if (++falseLocks > kMaxFalseLocks)
                break;
            blockPosition = found + 1;
        } else if (frame.status == 1) {
            ++frames;
            misses = 0;
            bytesWalked += frame.frameLength;
            if (!locked && frames == kLockFrame) {
                locked = true;
                summary = frame;
                const int64_t lockOffset = blockStart + found;
                byteBudget = std::llround(double(fileSize - lockOffset) * kBudgetShare);
                frames = 1;
                bytesWalked = frame.frameLength;
            }
            if (locked) {
                bitrateSum += frame.bitrate;
                if (!variable) {
                    if (frame.bitrate == summary.bitrate) {
                        if (frames == kConstantSettledFrames)
                            break;
                    } else if (++differing > kMaxDifferingForConstant) {
                        variable = true;
                    }
                }
                if (frames >= kMaxFrames || bytesWalked >= byteBudget)
                    break;
            }
            blockPosition = found + frame.frameLength;
        } else {
            if (++misses >= kMaxMisses)
                break;
            blockPosition = found + 1;
        }
        filePosition = blockStart + blockPosition;
        if (filePosition >= fileSize)
            break;
    }

    if (!locked || frames < kMinFrames)
        return 0;
    const int64_t average = bitrateSum / frames;
    if (average < kMinAverage || average > kMaxAverage)
        return 0;
    summary.bitrate = int16_t(average);
    summary.bitrateKind = variable ? StreamCode::Variable : StreamCode::Constant;
    summary.padding = 0;
    summary.frameLength = 0;
    return 1;
}

int ScanStream(const QString &path, StreamInfo &summary)
{
    summary = StreamInfo();
    InputFile file;
    if (!file.open(path))
        return 0;
    FileSource source = file.source();
    return ScanStream(source, summary);
}
