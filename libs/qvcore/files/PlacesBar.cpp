#include "libs/qvcore/files/PlacesBar.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

namespace {

// Set by a place button, which leaves its folder's path in the file-name box.
bool g_clearFileNameOnKey = false;

COLORREF Brighter(COLORREF c, int by)
{
    auto up = [by](int v) { return v + by > 255 ? 255 : v + by; };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

} // namespace

// ---- CMemDC ----

CMemDC::CMemDC(CDC* pDC, const CRect* pRect) : m_pDC(pDC), m_bMemDC(!pDC->IsPrinting())
{
    if (pRect)
        m_rect = *pRect;
    else
        pDC->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        CRect device = m_rect;
        pDC->LPtoDP(&device);
        m_bitmap.CreateCompatibleBitmap(pDC, device.Width(), device.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        SetMapMode(pDC->GetMapMode());
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = pDC->m_bPrinting;
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
    FillSolidRect(&m_rect, pDC->GetBkColor());
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
        SelectObject(m_pOldBitmap);
    } else {
        // The handles are the target's: let go of them without deleting.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}

// ---- BXSelBtn ----

BEGIN_MESSAGE_MAP(BXSelBtn, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BXSelBtn::BXSelBtn() = default;
BXSelBtn::~BXSelBtn() = default;

BOOL BXSelBtn::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* pContainer, UINT id, CImageList* images,
                      int image)
{
    m_strCaption = caption;
    m_nID = id;
    m_pImages = images;
    m_nImage = image;
    m_hCmdWnd = pContainer && pContainer->m_hWnd ? ::GetParent(pContainer->m_hWnd) : nullptr;
    return CWnd::Create(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW)), caption,
                        style | WS_CHILD, rect, pContainer, id);
}

void BXSelBtn::SetSelected(BOOL selected)
{
    m_bSelected = selected;
    if (m_hWnd)
        Invalidate(FALSE);
}

void BXSelBtn::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bEnabled) {
        m_bPressed = TRUE;
        Invalidate(FALSE);
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void BXSelBtn::OnLButtonUp(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_bEnabled && client.PtInRect(point)) {
        m_bSelected = TRUE;
        m_bHot = FALSE;
        if (m_hCmdWnd)
            ::PostMessageW(m_hCmdWnd, WM_COMMAND, m_nID, 0);
    }
    m_bPressed = FALSE;
    Invalidate(FALSE);
    CWnd::OnLButtonUp(nFlags, point);
}

void BXSelBtn::OnMouseMove(UINT nFlags, CPoint point)
{
    const bool leftDown = (nFlags & MK_LBUTTON) != 0;
    if ((leftDown && !m_bHot) || !m_bEnabled)
        return;
    if (::GetCapture() != m_hWnd && m_hCmdWnd) {
        m_bHot = TRUE;
        SetCapture();
        Invalidate(FALSE);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    if (::WindowFromPoint(screen) != m_hWnd) {
        if (m_bHot) {
            m_bHot = FALSE;
            Invalidate(FALSE);
        }
        if (!leftDown)
            ::ReleaseCapture();
    }
}

BOOL BXSelBtn::OnEraseBkgnd(CDC*) { return TRUE; }

void BXSelBtn::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    dc.FillSolidRect(&client, shadow);
    CRect r = client;
    r.right -= 4;
    const bool down = m_bSelected || m_bPressed;
    if (m_bHot && !down) {
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNTEXT));
    } else if (down) {
        if (!(m_bHot && m_bSelected))
            dc.FillSolidRect(&r, Brighter(shadow, 5));
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE));
    }
    const int shift = down ? 1 : 0;
    if (m_pImages && m_pImages->GetSafeHandle()) {
        CPoint at((r.Width() - 32) / 2 + shift, (r.Height() - 32) / 2 - 8 + shift);
        m_pImages->Draw(&dc, m_nImage, at, m_bEnabled ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
    }
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    const int iconTop = (r.Height() - 32) / 2 - 8;
    CRect band(client.left + shift, iconTop + 20, client.right + shift, iconTop + 60);
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
    if (m_bEnabled) {
        dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHT));
        dc.DrawText(m_strCaption, &band, format);
    } else {
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(m_strCaption, &band, format);
        band.OffsetRect(1, 1);
        dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.DrawText(m_strCaption, &band, format);
    }
    dc.SelectObject(oldFont);
}

// ---- BXCoolBtn ----

BEGIN_MESSAGE_MAP(BXCoolBtn, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ERASEBKGND()
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

BXCoolBtn::BXCoolBtn() = default;
BXCoolBtn::~BXCoolBtn() = default;

BOOL BXCoolBtn::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    m_hOwner = pParent ? pParent->m_hWnd : nullptr;
    m_nID = id;
    // The owner-draw type replaces the push-button type bits, so the default look is kept here.
    m_bDefault = (style & 0x0F) == BS_DEFPUSHBUTTON;
    return CButton::Create(caption, style | BS_OWNERDRAW, rect, pParent, id);
}

BOOL BXCoolBtn::SetImage(UINT bitmapId, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    m_imageSize = CSize(bm.bmWidth, bm.bmHeight);
    m_images.DeleteImageList();
    if (!m_images.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0) || m_images.Add(&bitmap, crMask) < 0)
        return FALSE;
    m_bHasImage = TRUE;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

void BXCoolBtn::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    Invalidate(FALSE);
    CButton::OnLButtonDown(nFlags, point);
}

void BXCoolBtn::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bPressed) {
        m_bPressed = FALSE;
        ::ReleaseCapture();
        Invalidate(FALSE);
        if (m_hOwner)
            ::PostMessageW(m_hOwner, WM_COMMAND, m_nID, 0);
    }
    CButton::OnLButtonUp(nFlags, point);
}

void BXCoolBtn::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_bPressed && !client.PtInRect(point)) {
        m_bPressed = FALSE;
        ::ReleaseCapture();
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

void BXCoolBtn::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
}

void BXCoolBtn::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

void BXCoolBtn::OnSysColorChange()
{
    CButton::OnSysColorChange();
    Invalidate(FALSE);
}

BOOL BXCoolBtn::OnEraseBkgnd(CDC*) { return TRUE; }

void BXCoolBtn::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || dis->CtlType != ODT_BUTTON)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect item = dis->rcItem;
    dc->FillSolidRect(&item, ::GetSysColor(COLOR_BTNFACE));
    const bool isDefault = m_bDefault != FALSE;
    const bool enabled = (dis->itemState & ODS_DISABLED) == 0;
    const bool pressed = m_bPressed || (dis->itemState & ODS_SELECTED) != 0;
    CRect frame = item;
    if (isDefault)
        frame.DeflateRect(1, 1);
    if (!pressed)
        dc->DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    if (enabled && (isDefault || pressed)) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&item, &black);
        if (pressed)
            dc->FrameRect(&frame, &black);
    }
    CRect focus = frame;
    focus.DeflateRect(3, 3);
    if ((dis->itemState & ODS_FOCUS) || pressed)
        dc->DrawFocusRect(&focus);
    if (dis->itemAction & ODA_FOCUS)
        dc->DrawFocusRect(&focus);
    const int shift = pressed ? 1 : 0;
    if (m_bHasImage)
        m_images.Draw(dc, 0, CPoint(3 + shift, 3 + shift), ILD_TRANSPARENT);
    CRect inner = frame;
    inner.left += (m_bHasImage ? m_imageSize.cx : 0) + 2;
    inner.OffsetRect(shift, shift);
    CString caption;
    GetWindowText(caption);
    CFont* oldFont = dc->SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
    dc->SetBkMode(TRANSPARENT);
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
    if (enabled) {
        dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc->DrawText(caption, &inner, format);
    } else {
        CRect emboss = inner;
        emboss.OffsetRect(1, 1);
        dc->SetTextColor(::GetSysColor(COLOR_WINDOW));
        dc->DrawText(caption, &emboss, format);
        dc->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        dc->DrawText(caption, &inner, format);
    }
    dc->SelectObject(oldFont);
}

// ---- BXFileEdit ----

BEGIN_MESSAGE_MAP(BXFileEdit, CEdit)
    ON_WM_KEYUP()
END_MESSAGE_MAP()

BXFileEdit::BXFileEdit() = default;
BXFileEdit::~BXFileEdit() = default;

void BXFileEdit::ClearOnNextKey() { g_clearFileNameOnKey = true; }

void BXFileEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (g_clearFileNameOnKey) {
        SetWindowText(u"");
        g_clearFileNameOnKey = false;
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET, 0, 0);
    }
    CEdit::OnKeyUp(nChar, nRepCnt, nFlags);
}
