// Reads arbitrary bytes as a picture file another program put on the display's clipboard (PNG or
// BMP), into a packed DIB and a bitmap.
#include "platform/gdi/Gdi.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/GlobalMemory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HANDLE dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (qvuser::clipboardPictureFromFile(std::span(data, size), dib, bitmap)) {
        GlobalFree(dib);
        if (bitmap)
            DeleteObject(bitmap);
    }
    return 0;
}
