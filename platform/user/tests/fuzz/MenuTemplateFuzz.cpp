// Reads arbitrary bytes as a menu template; a menu that loads is walked and destroyed.
#include "platform/user/Menu.h"

#include <cstddef>
#include <cstdint>

namespace {

int walk(HMENU m, int depth)
{
    int n = 0;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        WCHAR text[16];
        n += GetMenuStringW(m, (UINT)i, text, 16, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(m, i); sub && depth < 32)
            n += walk(sub, depth + 1);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (HMENU m = LoadMenuFromTemplate(data, size)) {
        walk(m, 0);
        DestroyMenu(m);
    }
    return 0;
}
