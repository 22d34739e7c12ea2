// Text conversions of the clipboard between CF_TEXT (the ANSI code page), CF_OEMTEXT (the OEM
// code page) and CF_UNICODETEXT, and other programs' UTF-8 text as CF_UNICODETEXT.
#include "platform/user/Clipboard.h"

#include "platform/user/internal/UserState.h"
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qvuser {

namespace {

// A block of `units` code units of `size` bytes each and a null after them; null when memory
// runs out or the length is past what the code-page functions take.
HANDLE allocText(size_t units, size_t size)
{
    if (units >= size_t(INT_MAX))
        return nullptr;
    return GlobalAlloc(GMEM_MOVEABLE, (units + 1) * size);
}

} // namespace

HANDLE clipboardConvertText(HANDLE from, UINT fromFormat, UINT to)
{
    const bool narrowFrom = fromFormat == CF_TEXT || fromFormat == CF_OEMTEXT;
    const bool narrowTo = to == CF_TEXT || to == CF_OEMTEXT;
    if ((!narrowFrom && fromFormat != CF_UNICODETEXT) || (!narrowTo && to != CF_UNICODETEXT) || fromFormat == to)
        return nullptr;
    const SIZE_T size = GlobalSize(from);
    auto* p = static_cast<const BYTE*>(GlobalLock(from));
    if (!p)
        return nullptr;
    // A narrow text goes through UTF-16 when it changes code page.
    std::u16string wide;
    if (narrowFrom) {
        const auto* a = reinterpret_cast<const char*>(p);
        const int len = int(strnlen(a, std::min<SIZE_T>(size, INT_MAX - 1)));
        const UINT page = fromFormat == CF_TEXT ? CP_ACP : CP_OEMCP;
        const int n = MultiByteToWideChar(page, 0, a, len, nullptr, 0);
        wide.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            MultiByteToWideChar(page, 0, a, len, wide.data(), n);
    } else {
        const auto* w = reinterpret_cast<const WCHAR*>(p);
        const size_t units = std::min<SIZE_T>(size / 2, INT_MAX - 1);
        size_t len = 0;
        while (len < units && w[len])
            ++len;
        wide.assign(w, len);
    }
    GlobalUnlock(from);
    HANDLE out = nullptr;
    if (narrowTo) {
        const UINT page = to == CF_TEXT ? CP_ACP : CP_OEMCP;
        const int len = int(wide.size());
        const int n = len ? WideCharToMultiByte(page, 0, wide.data(), len, nullptr, 0, nullptr, nullptr) : 0;
        out = allocText(size_t(n > 0 ? n : 0), 1);
        if (auto* q = static_cast<char*>(GlobalLock(out))) {
            if (n > 0)
                WideCharToMultiByte(page, 0, wide.data(), len, q, n, nullptr, nullptr);
            q[n > 0 ? n : 0] = 0;
            GlobalUnlock(out);
        }
    } else {
        out = allocText(wide.size(), sizeof(char16_t));
        if (auto* q = static_cast<char16_t*>(GlobalLock(out))) {
            std::memcpy(q, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
            GlobalUnlock(out);
        }
    }
    return out;
}

HANDLE clipboardTextFromUtf8(std::string_view utf8)
{
    // A null ends a text on the clipboard.
    if (const size_t end = utf8.find('\0'); end != std::string_view::npos)
        utf8 = utf8.substr(0, end);
    const std::u16string text = qvwin::FromUtf8(utf8);
    HANDLE mem = allocText(text.size(), sizeof(char16_t));
    auto* p = static_cast<char16_t*>(GlobalLock(mem));
    if (!p) {
        if (mem)
            GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(mem);
    return mem;
}

} // namespace qvuser
