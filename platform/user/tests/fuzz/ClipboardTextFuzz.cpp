// Reads arbitrary bytes as the text another program put on the display's clipboard (UTF-8, to
// its first null), and as the clipboard's other text formats make it: CF_TEXT and CF_OEMTEXT
// from it and back, and the bytes themselves as narrow text of either code page.
#include "platform/user/Clipboard.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void convertAll(HANDLE text, UINT format)
{
    for (UINT to : {UINT(CF_TEXT), UINT(CF_OEMTEXT), UINT(CF_UNICODETEXT)}) {
        if (to == format)
            continue;
        if (HANDLE made = qvuser::clipboardConvertText(text, format, to)) {
            if (HANDLE back = qvuser::clipboardConvertText(made, to, format))
                GlobalFree(back);
            GlobalFree(made);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (HANDLE wide = qvuser::clipboardFromForeign(CF_UNICODETEXT, bytes)) {
        convertAll(wide, CF_UNICODETEXT);
        GlobalFree(wide);
    }
    // The same bytes as a narrow text block another program of this process set (no null at
    // the end: the block's size ends it).
    if (HANDLE narrow = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1)) {
        if (void* p = GlobalLock(narrow)) {
            if (size)
                std::memcpy(p, data, size);
            GlobalUnlock(narrow);
            convertAll(narrow, CF_TEXT);
            convertAll(narrow, CF_OEMTEXT);
            // As UTF-16 of odd length, too.
            convertAll(narrow, CF_UNICODETEXT);
        }
        GlobalFree(narrow);
    }
    return 0;
}
