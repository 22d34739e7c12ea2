// Feeds arbitrary bytes to the TIF reader: it must refuse or decode, never crash or read out of bounds.
#include "libs/image/Decoders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    image_detail::DecodeTIF({data, size});
    return 0;
}
