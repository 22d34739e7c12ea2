// Text conversions of the clipboard (kept apart: the code-page header and GDI's clash).
#include "platform/user/Clipboard.h"

#include "platform/user/internal/UserState.h"
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace qvuser {

// A text format made from the other one.
HANDLE clipboardConvertText(HANDLE from, UINT to)
{
    SIZE_T size = GlobalSize(from);
    auto* p = static_cast<const BYTE*>(GlobalLock(from));
    if (!p)
        return nullptr;
    HANDLE out = nullptr;
    if (to == CF_TEXT) {
        int units = (int)(size / 2);
        auto* w = reinterpret_cast<const WCHAR*>(p);
        int len = 0;
        while (len < units && w[len])
            ++len;
        int n = WideCharToMultiByte(CP_ACP, 0, w, len, nullptr, 0, nullptr, nullptr);
        out = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)n + 1);
        if (auto* q = static_cast<char*>(GlobalLock(out))) {
            WideCharToMultiByte(CP_ACP, 0, w, len, q, n, nullptr, nullptr);
            q[n] = 0;
            GlobalUnlock(out);
        }
    } else {
        auto* a = reinterpret_cast<const char*>(p);
        int len = (int)strnlen(a, size);
        int n = MultiByteToWideChar(CP_ACP, 0, a, len, nullptr, 0);
        out = GlobalAlloc(GMEM_MOVEABLE, ((SIZE_T)n + 1) * 2);
        if (auto* q = static_cast<WCHAR*>(GlobalLock(out))) {
            MultiByteToWideChar(CP_ACP, 0, a, len, q, n);
            q[n] = 0;
            GlobalUnlock(out);
        }
    }
    GlobalUnlock(from);
    return out;
}

} // namespace qvuser
