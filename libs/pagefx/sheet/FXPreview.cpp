/*
 * Paints the working effect into a static control. Refresh sets the regenerate flag before
 * invalidating, so the next paint finds it set; without a window it just sets the flag and counts
 * the call.
 */
#include "libs/pagefx/sheet/FXPreview.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

BEGIN_MESSAGE_MAP(CFXPreview, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFXPreview::CFXPreview(CFX* effect) : m_pFX(effect) {}

CFXPreview::~CFXPreview() = default;

void CFXPreview::Refresh()
{
    m_pFX->m_bRegenerate = 1;
    ++m_nRefreshes;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CFXPreview::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    CDC dc;
    dc.Attach(hdc);
    m_pFX->Draw(&dc, client);
    // EndPaint still needs the handle, which the CDC would otherwise delete.
    dc.Detach();
    ::EndPaint(m_hWnd, &ps);
}
