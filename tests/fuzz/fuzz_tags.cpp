// The ID3v2 and ID3v1 tag reader over arbitrary bytes held in memory.
#include "analysis/tagtexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(data, size);
    const TagTexts tags = ReadTagTexts(source);
    (void)tags;
    return 0;
}
