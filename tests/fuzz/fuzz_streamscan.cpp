// The stream scan and the length walk over arbitrary bytes held in memory, each also read in
// small blocks: neither may find anything else when its blocks are a few bytes long.
#include "analysis/audiolength.h"
#include "analysis/streamscan.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(data, size);
    StreamInfo summary;
    const int accepted = ScanStream(source, summary);
    if (accepted == 1) {
        const bool kindOk = summary.bitrateKind == StreamCode::Constant || summary.bitrateKind == StreamCode::Variable;
        if (!kindOk || summary.bitrate < 8 || summary.bitrate > 448 || summary.frameLength != 0 || summary.padding != 0)
            std::abort();
    }

    // The first byte picks a small block size.
    const int64_t small = size > 0 ? int64_t(data[0] % 64) + 1 : 1;
    StreamInfo again;
    if (ScanStream(source, again, small) != accepted || !(again == summary))
        std::abort();

    const AudioLength whole = WalkAudioLength(source);
    const AudioLength blocks = WalkAudioLength(source, 0, small);
    if (whole.readable != blocks.readable || whole.frames != blocks.frames || whole.seconds != blocks.seconds
        || whole.sampleRate != blocks.sampleRate || whole.channels != blocks.channels
        || whole.formatChanges != blocks.formatChanges)
        std::abort();
    if (whole.frames < 0 || (whole.frames > 0) != (whole.seconds > 0))
        std::abort();
    return 0;
}
