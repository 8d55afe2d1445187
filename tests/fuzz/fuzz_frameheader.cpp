// Frame header decoding on arbitrary blocks: the first two bytes choose the start position, the
// rest is the block.
#include "analysis/frameheader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t start = int32_t((data[0] << 8 | data[1]) % 6000);
    const uint8_t *block = data + 2;
    const int32_t length = int32_t(size - 2);

    for (const int32_t position : {int32_t(0), start}) {
        StreamInfo info;
        const int32_t found = ReadFrameHeader(block, length, info, position);
        if (info.status == HeaderStatus::Valid) {
            // A valid header lies wholly inside the block and describes a frame of sane length.
            if (found < 0 || int64_t(found) + 4 > length || info.frameLength < 24 || FrameLength(info) != info.frameLength)
                std::abort();
        } else if (info.status < HeaderStatus::BadLayer2Mode || info.status > HeaderStatus::NoSync) {
            std::abort();
        }
        (void)StreamCodeText(info.stereoMode);
        (void)StreamCodeText(info.emphasis);
    }
    return 0;
}
