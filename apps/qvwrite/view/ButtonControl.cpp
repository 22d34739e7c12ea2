#include "apps/qvwrite/view/ButtonControl.h"

#include "apps/qvwrite/view/ButtonCalloutColor.h"

#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/images/ImageManager.h"

CWButtonControl::CWButtonControl(UINT iconId) : m_nIconId(0), m_pImages(std::make_unique<CXTPImageManager>())
{
    CWButtonCalloutColorControl::RegisterWindowClass();
    SetIconId(iconId);
}

CWButtonControl::~CWButtonControl() = default;

void CWButtonControl::SetIconId(UINT iconId)
{
    m_nIconId = iconId;
    m_pImages->RemoveAll();
    if (iconId != 0)
        m_pImages->SetIcon(iconId, iconId);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CWButtonControl::HasIcon() const { return m_nIconId != 0 && m_pImages->IsIconExists(m_nIconId); }

void CWButtonControl::Paint(HDC dc) const
{
    CXTPImageManagerIcon* icon = m_nIconId != 0 ? m_pImages->GetImage(m_nIconId) : nullptr;
    if (!icon || !dc)
        return;
    CDC cdc;
    cdc.Attach(dc);
    icon->Draw(&cdc, CPoint(0, 0));
    cdc.Detach();
}

LRESULT CWButtonControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    Paint(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
