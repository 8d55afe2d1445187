// The stream scan over arbitrary bytes held in memory.
#include "analysis/streamscan.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(data, size);
    StreamInfo summary;
    if (ScanStream(source, summary) == 1) {
        const bool kindOk = summary.bitrateKind == StreamCode::Constant || summary.bitrateKind == StreamCode::Variable;
        if (!kindOk || summary.bitrate < 8 || summary.bitrate > 448 || summary.frameLength != 0 || summary.padding != 0)
            std::abort();
    }
    return 0;
}
