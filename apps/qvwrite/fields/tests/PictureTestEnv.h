// The graphics component's picture object registered in process from its module beside the
// tests, and small packed DIBs for pictures.
#pragma once

#include "apps/qvwrite/formats/tests/ArchiveBytes.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"

#include <cstdlib>
#include <vector>

namespace qvwtest {

// False when the module or its class is missing; the cookie is for CoRevokeClassObject.
inline bool RegisterPictureObject(DWORD& cookie)
{
    HMODULE m = LoadLibraryW(u"support_graphics");
    auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject")) : nullptr;
    CLSID clsid{};
    IUnknown* factory = nullptr;
    if (!get || FAILED(CLSIDFromString(u"{C511C8F3-CC06-4AAC-A918-08FE81A6A9C3}", &clsid)) ||
        get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
        return false;
    const bool ok = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK;
    factory->Release();
    return ok;
}

// A bottom-up 24-bit packed DIB of w x h pixels; pixel(x, y) with y from the top.
inline std::vector<BYTE> MakeDib(int w, int h, COLORREF (*pixel)(int, int))
{
    const int stride = (w * 3 + 3) & ~3;
    Bytes b;
    b.u32(40).u32(unsigned(w)).u32(unsigned(h)).u16(1).u16(24).u32(0).u32(unsigned(stride * h)).u32(0).u32(0).u32(0).u32(0);
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pixel(x, row);
            b.u8(GetBValue(c)).u8(GetGValue(c)).u8(GetRValue(c));
        }
        b.zeros(size_t(stride - w * 3));
    }
    return b.b;
}

// The colour of a pixel of a 24- or 32-bit DIB (rows bottom-up, or top-down for a negative height).
inline COLORREF DibPixel(const std::vector<BYTE>& dib, int x, int y)
{
    const int w = int(dib[4] | dib[5] << 8);
    const int height = int(dib[8] | dib[9] << 8 | dib[10] << 16 | dib[11] << 24);
    const int h = std::abs(height), bytes = dib[14] / 8;
    const int stride = (w * bytes + 3) & ~3;
    const int row = height > 0 ? h - 1 - y : y;
    const size_t at = 40 + size_t(row) * size_t(stride) + size_t(x) * size_t(bytes);
    return RGB(dib[at + 2], dib[at + 1], dib[at]);
}

} // namespace qvwtest
