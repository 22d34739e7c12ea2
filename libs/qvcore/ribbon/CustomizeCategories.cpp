#include "libs/qvcore/ribbon/CustomizeCategories.h"

#include "platform/user/WinUser.h"

namespace {

CString WithoutAmpersands(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u'&' && i + 1 < text.GetLength())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace

std::vector<CQVCustomizeCategory> QVCustomizeCategories(CMenu& menu, UINT menuId, int lastPosition)
{
    std::vector<CQVCustomizeCategory> out;
    if (!menu.LoadMenu(menuId))
        return out;
    const int count = int(menu.GetMenuItemCount());
    for (int i = 0; i < count && (lastPosition < 0 || i <= lastPosition); ++i) {
        HMENU sub = ::GetSubMenu(menu.m_hMenu, i);
        CString name;
        menu.GetMenuString(UINT(i), name, MF_BYPOSITION);
        name = WithoutAmpersands(name);
        if (!sub || name.IsEmpty())
            continue;
        const int drop = i == 1 ? 1 : i == 5 ? 2 : 0;
        for (int n = 0; n < drop; ++n)
            if (const int items = ::GetMenuItemCount(sub); items > 0)
                ::DeleteMenu(sub, UINT(items - 1), MF_BYPOSITION);
        out.push_back({name, sub});
    }
    return out;
}
