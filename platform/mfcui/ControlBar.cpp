#include "platform/mfcui/ControlBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DockBar.h"
#include "platform/mfcui/DockContext.h"
#include "platform/mfcui/internal/BarText.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_SETFONT, &CControlBar::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CControlBar::OnGetFont)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace qvmfc {
CFrameWnd* ParentFrameOf(HWND hWnd)
{
    for (HWND h = hWnd ? ::GetParent(hWnd) : nullptr; h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

namespace {
// A screen DC with hFont (or DEFAULT_GUI_FONT) selected, for measuring.
class CScreenTextDC {
public:
    explicit CScreenTextDC(HFONT hFont) : m_hDC(::GetDC(nullptr))
    {
        if (hFont == nullptr)
            hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        if (m_hDC != nullptr)
            m_hOld = ::SelectObject(m_hDC, hFont);
    }
    ~CScreenTextDC()
    {
        if (m_hDC == nullptr)
            return;
        if (m_hOld != nullptr)
            ::SelectObject(m_hDC, m_hOld);
        ::ReleaseDC(nullptr, m_hDC);
    }
    CScreenTextDC(const CScreenTextDC&) = delete;
    CScreenTextDC& operator=(const CScreenTextDC&) = delete;
    HDC m_hDC;

private:
    HGDIOBJ m_hOld = nullptr;
};
} // namespace

CSize MeasureText(HFONT hFont, const CString& text)
{
    CScreenTextDC dc(hFont);
    SIZE size{0, 0};
    if (dc.m_hDC == nullptr || !::GetTextExtentPoint32W(dc.m_hDC, text.GetString(), text.GetLength(), &size))
        return CSize(0, 0);
    return CSize(size.cx, size.cy);
}

int TextLineHeight(HFONT hFont)
{
    CScreenTextDC dc(hFont);
    TEXTMETRICW tm{};
    if (dc.m_hDC == nullptr || !::GetTextMetricsW(dc.m_hDC, &tm))
        return 0;
    return tm.tmHeight;
}
} // namespace qvmfc

CControlBar::CControlBar()
    : m_bAutoDelete(FALSE), m_pDockSite(nullptr), m_nStateFlags(0), m_cxLeftBorder(6), m_cxRightBorder(6),
      m_cyTopBorder(2), m_cyBottomBorder(2), m_nCount(0), m_dwStyle(0), m_dwDockStyle(0),
      m_hFont(nullptr)
{
}

CControlBar::~CControlBar()
{
    // The context takes the bar out of its dock bar.
    delete m_pDockContext;
    m_pDockContext = nullptr;
    if (m_pDockSite != nullptr)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A bar made directly in a frame is listed there (and shown by its View menu command).
    CWnd* pParent = GetParent();
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    return 0;
}

void CControlBar::OnDestroy()
{
    if (m_pDockSite != nullptr) {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

LRESULT CControlBar::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam) != 0)
        Invalidate();
    return 0;
}

LRESULT CControlBar::OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }

HFONT CControlBar::GetTextFont() const
{
    HFONT hFont = m_hWnd != nullptr ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : m_hFont;
    return hFont != nullptr ? hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

BOOL CControlBar::IsVisible() const
{
    if (m_nStateFlags & delayHide)
        return FALSE;
    return (m_nStateFlags & delayShow) != 0 || (GetStyle() & WS_VISIBLE) != 0;
}

void CControlBar::DelayShow(BOOL bShow)
{
    m_nStateFlags &= ~UINT(delayHide | delayShow);
    const bool visible = (GetStyle() & WS_VISIBLE) != 0;
    if (bShow && !visible)
        m_nStateFlags |= delayShow;
    else if (!bShow && visible)
        m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    DWORD dwStyle = GetStyle() & WS_VISIBLE;
    if (!(m_nStateFlags & (delayHide | delayShow)))
        return dwStyle;
    UINT swpFlags = 0;
    if ((m_nStateFlags & delayHide) && dwStyle)
        swpFlags = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !dwStyle)
        swpFlags = SWP_SHOWWINDOW;
    if (swpFlags == 0) {
        m_nStateFlags &= ~UINT(delayHide | delayShow); // already as asked
        return dwStyle;
    }
    dwStyle ^= WS_VISIBLE; // as it will be
    if (lpLayout != nullptr && lpLayout->hDWP != nullptr) {
        m_nStateFlags &= ~UINT(delayHide | delayShow);
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0,
                                          swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return dwStyle;
}

int CControlBar::GetCount() const { return m_nCount; }

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = std::max(cxLeft, 0);
    m_cyTopBorder = std::max(cyTop, 0);
    m_cxRightBorder = std::max(cxRight, 0);
    m_cyBottomBorder = std::max(cyBottom, 0);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    CWnd* pOwner = GetOwner();
    if (pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return static_cast<CFrameWnd*>(pOwner);
    return qvmfc::ParentFrameOf(m_hWnd);
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size;
    size.cx = (bStretch && bHorz) ? 32767 : m_cxLeftBorder + m_cxRightBorder;
    size.cy = (bStretch && !bHorz) ? 32767 : m_cyTopBorder + m_cyBottomBorder;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (layout == nullptr || !(RecalcDelayShow(layout) & WS_VISIBLE) || align == 0)
        return 0;
    CRect rect(layout->rect);
    const CSize avail = rect.Size();
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    DWORD mode = layout->bStretch ? LM_STRETCH : 0;
    mode |= horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    CSize size = CalcDynamicLayout(-1, mode);
    size.cx = std::max(0, std::min(size.cx, avail.cx));
    size.cy = std::max(0, std::min(size.cy, avail.cy));
    if (horz) {
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
        if (m_dwStyle & CBRS_ALIGN_TOP) {
            layout->rect.top += size.cy;
        } else {
            rect.top = rect.bottom - size.cy;
            layout->rect.bottom -= size.cy;
        }
    } else {
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
        if (m_dwStyle & CBRS_ALIGN_LEFT) {
            layout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            layout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    if (layout->hDWP != nullptr)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(),
                                        rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A delayed show or hide that no layout has made yet happens now.
    UINT swpFlags = 0;
    const bool visible = (GetStyle() & WS_VISIBLE) != 0;
    if ((m_nStateFlags & delayHide) && visible)
        swpFlags = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !visible)
        swpFlags = SWP_SHOWWINDOW;
    m_nStateFlags &= ~UINT(delayHide | delayShow);
    if (swpFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    if (CFrameWnd* pTarget = GetDockingFrame())
        OnUpdateCmdUI(pTarget, BOOL(wParam));
    return 0;
}

void CControlBar::UpdateChildControls(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        state.m_pOther = FromHandlePermanent(child);
        state.m_nID = UINT(::GetDlgCtrlID(child));
        if (state.m_pOther != nullptr)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT lResult = 0;
        if (OnWndMsg(message, wParam, lParam, &lResult))
            return lResult;
        CWnd* pOwner = GetOwner();
        return pOwner != nullptr ? pOwner->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DoPaint(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(pDC, rect);
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    // Each border is an etched line: shadow, then highlight inside it.
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += 2;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= 2;
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
        rect.left += 2;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), light);
        rect.right -= 2;
    }
}

void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    if (m_pDockContext == nullptr && (dwDockStyle & CBRS_ALIGN_ANY) != 0)
        m_pDockContext = new CDockContext(this);
    if (m_hWnd != nullptr && GetOwner() == GetParent() && ::GetWindow(m_hWnd, GW_OWNER) == nullptr)
        SetOwner(GetParent());
}

BOOL CControlBar::IsFloating() const { return m_pDockBar != nullptr && m_pDockBar->m_bFloating; }
