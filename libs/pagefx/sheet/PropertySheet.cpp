/*
 * Runs the sheet modally on a copy of the caller's effect, so pages can write changes at once and
 * a cancel simply drops the copy.
 */
#include "libs/pagefx/sheet/PropertySheet.h"

#include "libs/pagefx/effect/FX.h"
#include "libs/pagefx/sheet/WXProperty.h"
#include "platform/user/WinUser.h"

#include <memory>

int ShowPageFXProperyDlg(CFX& effect, PageFXPage page)
{
    auto working = std::make_unique<CFX>(effect);
    working->m_bRegenerate = 1;
    // Saved up front, since assigning the working copy would overwrite the caller's rectangle.
    CRect remembered = IsRectEmpty(&effect.m_rcLast) ? CRect(0, 0, 357, 136) : effect.m_rcLast;
    int result;
    {
        auto sheet = std::make_unique<CWXProperty>(working.get(), page);
        result = int(sheet->DoModal());
    }
    if (result == IDOK)
        effect = *working;
    effect.m_rcLast = remembered;
    return result;
}
