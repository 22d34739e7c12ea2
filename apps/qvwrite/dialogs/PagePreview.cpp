#include "apps/qvwrite/dialogs/PagePreview.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

void PaintPreviewPage(HDC dc, const RECT& client, const RECT& page)
{
    HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    ::Rectangle(dc, page.left, page.top, page.right, page.bottom);
    HBRUSH shadow = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    const RECT right{page.right, page.top + 3, page.right + 2, page.bottom + 2};
    const RECT bottom{page.left + 3, page.bottom, page.right + 2, page.bottom + 2};
    ::FillRect(dc, &right, shadow);
    ::FillRect(dc, &bottom, shadow);
    ::DeleteObject(shadow);
}
