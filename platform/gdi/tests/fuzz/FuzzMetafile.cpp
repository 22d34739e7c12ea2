// Plays arbitrary bytes as an enhanced metafile and as an old-style metafile.
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        SelectObject(d, CreateCompatibleBitmap(ic, 64, 64));
        DeleteDC(ic);
        return d;
    }();
    if (size > (1u << 20))
        return 0;
    RECT r{0, 0, 64, 64};
    if (HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data)) {
        PlayEnhMetaFile(dc, emf, &r);
        DeleteEnhMetaFile(emf);
    }
    if (HMETAFILE wmf = SetMetaFileBitsEx(static_cast<UINT>(size), data)) {
        PlayMetaFile(dc, wmf);
        DeleteMetaFile(wmf);
    }
    return 0;
}
