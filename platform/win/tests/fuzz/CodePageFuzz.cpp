// Converts arbitrary bytes from every code page and back; nothing may crash, sizes must agree.
#include "platform/win/CodePage.h"
#include "platform/win/Utf.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const UINT pages[] = {CP_ACP, CP_OEMCP, CP_UTF8, CP_UTF7, 932, 936, 949, 950, 1251, 1255, 1258, 28595, 42};
    if (size == 0 || size > 4096)
        return 0;
    const UINT cp = pages[data[0] % (sizeof pages / sizeof pages[0])];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int n = static_cast<int>(size - 1);
    if (n == 0)
        return 0;
    int wide = MultiByteToWideChar(cp, 0, bytes, n, nullptr, 0);
    if (wide <= 0)
        return 0;
    std::u16string text(static_cast<size_t>(wide), u'\0');
    if (MultiByteToWideChar(cp, 0, bytes, n, text.data(), wide) != wide)
        std::abort();
    BOOL used = FALSE;
    LPBOOL usedPtr = (cp == CP_UTF8 || cp == CP_UTF7) ? nullptr : &used;
    int back = WideCharToMultiByte(cp, 0, text.data(), wide, nullptr, 0, nullptr, usedPtr);
    if (back <= 0)
        std::abort();
    std::string out(static_cast<size_t>(back), '\0');
    if (WideCharToMultiByte(cp, 0, text.data(), wide, out.data(), back, nullptr, usedPtr) != back)
        std::abort();
    // Text without lone surrogates survives UTF-8 exactly.
    bool lone = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            lone = true;
    }
    if (!lone && qvwin::FromUtf8(qvwin::ToUtf8(text)) != text)
        std::abort();
    return 0;
}
