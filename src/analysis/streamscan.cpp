#include "analysis/streamscan.h"

#include "analysis/frameheader.h"
#include "analysis/scratchbuffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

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

// The walk's 32 KB blocks, served from reads that grow as the walk goes on (reads rather than a
// memory map: on a virtual machine whose page faults are dear, mapping 200 songs and touching
// two thirds of each took five times as long as reading them, and a file cut short while mapped
// would stop the program with SIGBUS): a constant stream
// settles within the first read, and a variable one is covered in a handful of large reads
// instead of a hundred small ones; none reaches past the byte budget further than a block. A block holds exactly the bytes that reading 32 KB at its
// start would give, so where blocks begin and end (which decides tag skips and searches) does
// not depend on how the file is read.
class BlockReader
{
public:
    // Reads grow up to `largestRead` bytes, and are never shorter than a block.
    BlockReader(ByteSource &source, int64_t largestRead)
        : source_(source), largestRead_(std::max<int64_t>(largestRead, 1)),
          buffer_(scratch(std::max<int64_t>(largestRead_, kBlockSize)))
    {
    }

    // The block at file offset `start`; `valid` receives its byte count (0 at the end or on a
    // read error).
    const uint8_t *block(int64_t start, int32_t &valid)
    {
        if (!holds(start, kBlockSize)) {
            fill(start, kBlockSize);
        }
        valid = int32_t(std::clamp<int64_t>(end() - start, 0, kBlockSize));
        return valid > 0 ? buffer_ + (start - start_) : buffer_;
    }

    // Reads exactly `length` bytes at `offset` (from the held bytes when they are there).
    bool read(int64_t offset, uint8_t *out, int64_t length)
    {
        if (offset >= start_ && offset + length <= end()) {
            std::memcpy(out, buffer_ + (offset - start_), size_t(length));
            return true;
        }
        return source_.readExactly(offset, out, length);
    }

    int64_t size() const { return source_.size(); }

    // Reads stop at `limit` (the end of the walk's byte budget) unless a whole block needs more.
    void setLimit(int64_t limit) { limit_ = limit; }

private:
    static constexpr int64_t kFirstRead = 2 * kBlockSize;

    static uint8_t *scratch(int64_t size) { return ThreadScratch<BlockReader>(size); }

    int64_t end() const { return start_ + length_; }

    // True when the `count` bytes at `start` are held, or all of them that the data has.
    bool holds(int64_t start, int64_t count) const
    {
        if (start < start_ || start > end())
            return false;
        return start + count <= end() || complete_;
    }

    void fill(int64_t start, int64_t count)
    {
        readSize_ = std::min(readSize_ == 0 ? kFirstRead : readSize_ * 2, largestRead_);
        const int64_t wanted = std::max(count, std::min(readSize_, limit_ - start));
        const int64_t got = source_.readAt(start, buffer_, wanted);
        start_ = start;
        length_ = std::max<int64_t>(got, 0);
        // A short read means the end of the data (or a read error, which later reads would
        // meet too): nothing is held past it.
        complete_ = got < wanted;
    }

    ByteSource &source_;
    int64_t largestRead_;
    uint8_t *buffer_;
    int64_t start_ = 0;
    int64_t length_ = 0;
    int64_t readSize_ = 0;
    int64_t limit_ = INT64_MAX;
    bool complete_ = false;
};

// True when a valid header of the same layer starts right where `frame` (at `offset` in the
// file) ends, or the file ends there. A false sync inside a tag or audio data is rarely followed
// by a header at exactly its length.
bool nextHeaderFollows(BlockReader &reader, int64_t offset, const StreamInfo &frame)
{
    const int64_t next = offset + frame.frameLength;
    if (next == reader.size())
        return true;
    uint8_t bytes[4];
    if (!reader.read(next, bytes, 4) || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    StreamInfo header;
    return ReadFrameHeader(bytes, 4, header, 0) == 0 && header.status == HeaderStatus::Valid
        && header.layer == frame.layer;
}

} // namespace

int ScanStream(ByteSource &source, StreamInfo &summary, int64_t largestRead)
{
    summary = StreamInfo();
    const int64_t fileSize = source.size();
    BlockReader reader(source, largestRead);
    const uint8_t *block = nullptr;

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
            block = reader.block(blockStart, validBytes);
            blockPosition = 0;
            if (validBytes <= 0)
                break;
        }

        StreamInfo frame;
        const int64_t found = ReadFrameHeader(block, validBytes, frame, int32_t(blockPosition));
        if (frame.status == 1 && !locked && frames + 1 == kLockFrame
            && !nextHeaderFollows(reader, blockStart + found, frame)) {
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
                reader.setLimit(lockOffset + byteBudget);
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
