// Reads arbitrary bytes as an icon resource (an icon file), asking for a small and a large image.
#include "platform/user/internal/UserState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int want : {16, 256}) {
        int cx = 0, cy = 0;
        std::vector<DWORD> pixels;
        qvuser::iconFilePixels(std::span(data, size), want, cx, cy, pixels);
    }
    return 0;
}
