#include "libs/qvctrls/palette/DropPaletteWnd.h"

#include "libs/qvctrls/palette/DropPaletteControl.h"
#include "libs/qvctrls/palette/FoGlobal.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

BEGIN_MESSAGE_MAP(CFODropPaletteWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_CANCELMODE()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(FOM_SELECTOK, &CFODropPaletteWnd::OnSelectDayOK)
    ON_MESSAGE(FOM_SELECTCANCEL, &CFODropPaletteWnd::OnSelectDayCancel)
    ON_MESSAGE(FOM_SELECTCUSTOM, &CFODropPaletteWnd::OnSelectCustom)
END_MESSAGE_MAP()

CFODropPaletteWnd::CFODropPaletteWnd() = default;

CFODropPaletteWnd::~CFODropPaletteWnd()
{
    DestroyWindow();
    delete m_pControl;
}

BOOL CFODropPaletteWnd::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }
void CFODropPaletteWnd::PreSubclassWindow() { CWnd::PreSubclassWindow(); }

BOOL CFODropPaletteWnd::Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID, COLORREF crColor,
                               BOOL bPopup)
{
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    if (cls == nullptr ||
        !CreateEx(0, cls, u"CFODropPaletteWnd", dwStyle, rect.left, rect.top, rect.Width(), rect.Height(),
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(UINT_PTR(nID))))
        return FALSE;
    m_pNotifyWnd = pParentWnd;
    delete m_pControl;
    m_pControl = new CFODropPaletteControl;
    CRect client;
    GetClientRect(&client);
    m_pControl->Create(this, crColor, client, bPopup);
    UpdateWindow();
    return TRUE;
}

BOOL CFODropPaletteWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CFODropPaletteWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pControl)
        return;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    m_pControl->OnDraw(&memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CFODropPaletteWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetCapture();
    SetFocus();
    // A press on a cell already chooses it.
    if (CWnd::GetCapture() == this && m_pControl)
        m_pControl->OnMouseMove(nFlags, point);
}

void CFODropPaletteWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CWnd::GetCapture() == this && m_pControl)
        m_pControl->OnMouseMove(nFlags, point);
}

void CFODropPaletteWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    if (m_pControl)
        m_pControl->OnLButtonUp(nFlags, point);
    CWnd::OnLButtonUp(nFlags, point);
}

void CFODropPaletteWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    SetFocus();
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CFODropPaletteWnd::OnMButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    CWnd::OnMButtonDown(nFlags, point);
}

void CFODropPaletteWnd::OnMButtonUp(UINT nFlags, CPoint point)
{
    SetFocus();
    CWnd::OnMButtonUp(nFlags, point);
}

void CFODropPaletteWnd::OnMButtonDblClk(UINT nFlags, CPoint point)
{
    SetFocus();
    CWnd::OnMButtonDblClk(nFlags, point);
}

void CFODropPaletteWnd::OnRButtonDown(UINT nFlags, CPoint point) { CWnd::OnRButtonDown(nFlags, point); }
void CFODropPaletteWnd::OnRButtonUp(UINT nFlags, CPoint point) { CWnd::OnRButtonUp(nFlags, point); }
void CFODropPaletteWnd::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnChar(nChar, nRepCnt, nFlags); }

void CFODropPaletteWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pControl)
        m_pControl->OnKeyDown(nChar, nRepCnt, nFlags);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CFODropPaletteWnd::OnDestroy() { CWnd::OnDestroy(); }

void CFODropPaletteWnd::OnCancelMode()
{
    CWnd::OnCancelMode();
    if (m_pControl)
        m_pControl->OnCancelMode();
}

void CFODropPaletteWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_pControl) {
        CRect client;
        GetClientRect(&client);
        m_pControl->SetRect(client);
        m_pControl->UpdateAll();
    }
}

void CFODropPaletteWnd::OnSysColorChange()
{
    gfxData.OnSysColorChange();
    Invalidate();
}

UINT CFODropPaletteWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }

void CFODropPaletteWnd::Relay(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pNotifyWnd && m_pNotifyWnd->GetSafeHwnd())
        m_pNotifyWnd->PostMessage(message, wParam, lParam);
    if (m_pControl && m_pControl->IsPopupStyle())
        ShowWindow(SW_HIDE);
}

LRESULT CFODropPaletteWnd::OnSelectDayOK(WPARAM wParam, LPARAM lParam)
{
    Relay(FOM_SELECTOK, wParam, lParam);
    return 0;
}

LRESULT CFODropPaletteWnd::OnSelectDayCancel(WPARAM wParam, LPARAM lParam)
{
    Relay(FOM_SELECTCANCEL, wParam, lParam);
    return 0;
}

LRESULT CFODropPaletteWnd::OnSelectCustom(WPARAM wParam, LPARAM lParam)
{
    Relay(FOM_SELECTCUSTOM, wParam, lParam);
    return 0;
}

// ---- CFOColorButton ----

IMPLEMENT_DYNAMIC(CFOColorButton, CButton)

BEGIN_MESSAGE_MAP(CFOColorButton, CButton)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_GETDLGCODE()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFOColorButton::CFOColorButton() = default;
CFOColorButton::~CFOColorButton() = default;

BOOL CFOColorButton::Attach(UINT nID, CWnd* pParentWnd, COLORREF crButton, COLORREF crOld, COLORREF crExtra, UINT nExtra)
{
    if (!SubclassDlgItem(nID, pParentWnd))
        return FALSE;
    m_crButton = crButton;
    m_crOld = crOld;
    m_crExtra = crExtra;
    m_nExtra = nExtra;
    return TRUE;
}

void CFOColorButton::SetButtonColor(COLORREF cr)
{
    m_crButton = cr;
    if (m_hWnd)
        Invalidate();
}

COLORREF CFOColorButton::SetOldColor(COLORREF cr)
{
    m_crOld = cr;
    return cr;
}

void CFOColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CRect item = lpDrawItemStruct->rcItem;
    DrawFilledRect(&memory, item, m_crButton);
    DrawFrame(&memory, item, 0);
    // No focus rectangle: the swatch shows the same whatever the focus and pressed states.
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CFOColorButton::DrawFrame(CDC* pDC, CRect rect, int)
{
    pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(0, 0, 0));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, gfxData.clrBtnFace, gfxData.clrBtnShadow);
}

void CFOColorButton::DrawFilledRect(CDC* pDC, CRect rect, COLORREF color)
{
    rect.DeflateRect(4, 4);
    const int mid = (rect.top + rect.bottom) / 2;
    pDC->FillSolidRect(rect.left, rect.top, rect.Width(), mid - rect.top, color);
    pDC->FillSolidRect(rect.left, mid, rect.Width(), rect.bottom - mid, m_crOld);
}

void CFOColorButton::DrawLine(CDC* pDC, CRect rect, COLORREF color)
{
    DrawLine(pDC, rect.left, rect.top, rect.right, rect.bottom, color);
}

void CFOColorButton::DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->SelectObject(old);
}

UINT CFOColorButton::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CFOColorButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    Invalidate();
    UpdateWindow();
}
