#include "apps/qvwrite/dialogs/PagePreview.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>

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

void PaintBuffered(HWND window, const std::function<void(HDC, const RECT&)>& paint)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(window, &ps);
    RECT client{};
    ::GetClientRect(window, &client);
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    paint(memory, client);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(window, &ps);
}
