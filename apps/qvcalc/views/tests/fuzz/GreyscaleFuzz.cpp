// The greyscale walk over any metafile bytes: it stops at bad record sizes and never reads or
// writes outside the records and bitmaps it is given.
#include "apps/qvcalc/views/Greyscale.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CSGreyscaleEmfBytes(bytes);
    // The same bytes as a packed bitmap: the first half its info, the rest its bits.
    std::vector<BYTE> info(data, data + size / 2), bits(data + size / 2, data + size);
    CSGreyscaleDib(info, bits);
    return 0;
}
