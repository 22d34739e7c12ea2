#include "libs/pagefx/sheet/PropertySheet.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/user/WinUser.h"

int ShowPageFXProperyDlg(CFX& effect, PageFXPage)
{
    CRect remembered = IsRectEmpty(&effect.m_rcLast) ? CRect(0, 0, 357, 136) : effect.m_rcLast;
    // FIXME: the sheet and its pages are not built yet; it cannot be created, as when its
    // template is missing, and the effect keeps everything but the rectangle rule.
    effect.m_rcLast = remembered;
    return -1;
}
