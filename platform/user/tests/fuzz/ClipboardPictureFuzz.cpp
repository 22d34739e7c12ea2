// Reads arbitrary bytes as a picture file another program put on the display's clipboard (PNG or
// BMP), into a packed DIB, and makes the bitmap and the DIB again from each other as the
// clipboard does when a program asks for the other format.
#include "platform/gdi/Gdi.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/GlobalMemory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HANDLE dib = qvuser::clipboardPictureFromFile(std::span(data, size));
    if (!dib)
        return 0;
    if (HBITMAP bitmap = qvuser::clipboardBitmapFromDib(dib)) {
        if (HANDLE again = qvuser::clipboardDibFromBitmap(bitmap))
            GlobalFree(again);
        DeleteObject(bitmap);
    }
    GlobalFree(dib);
    return 0;
}
