// The whole-frame check of encoder outputs over arbitrary bytes: it must stay inside the bytes,
// and a file it accepts holds at least one whole frame.
#include "batch/outputcheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (IsWholeFrameChain(bytes) && size < 24)
        std::abort();
    return 0;
}
