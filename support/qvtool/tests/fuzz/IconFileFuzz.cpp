// Reads arbitrary bytes as an icon file at the sizes the bars ask for, and as a tool-bar bitmap.
#include "support/qvtool/images/IconDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    qvtool::DecodedImage image;
    (void)qvtool::DecodeIcon(bytes, 16, image);
    (void)qvtool::DecodeIcon(bytes, 32, image);
    (void)qvtool::DecodeDib(bytes, image);
    return 0;
}
