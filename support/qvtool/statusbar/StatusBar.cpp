#include "support/qvtool/statusbar/StatusBar.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CXTPStatusBarPane, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CXTPStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_MESSAGE(WM_SETTEXT, &CXTPStatusBar::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CXTPStatusBar::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CXTPStatusBar::OnGetTextLength)
    ON_MESSAGE(SB_SETMINHEIGHT, &CXTPStatusBar::OnSetMinHeight)
END_MESSAGE_MAP()

namespace {

// Updates a pane's state from the frame's update handlers.
class PaneCmdUI : public CCmdUI {
public:
    CXTPStatusBarPane* m_pPane = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        m_pPane->SetEnabled(bOn);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_pPane->GetStyle() & ~UINT(SBPS_POPOUT);
        m_pPane->SetStyle(nCheck ? (style | SBPS_POPOUT) : style);
    }
    void SetText(LPCTSTR lpszText) override { m_pPane->SetText(lpszText); }
};

} // namespace

CXTPStatusBarPane::CXTPStatusBarPane() = default;
CXTPStatusBarPane::~CXTPStatusBarPane() = default;

int CXTPStatusBarPane::GetIndex() const
{
    if (m_pStatusBar == nullptr)
        return -1;
    for (int i = 0; i < m_pStatusBar->GetPaneCount(); ++i)
        if (m_pStatusBar->GetPane(i) == this)
            return i;
    return -1;
}

void CXTPStatusBarPane::SetText(LPCTSTR lpszText)
{
    CString text = lpszText ? lpszText : u"";
    if (text == m_strText)
        return;
    m_strText = text;
    if (m_pStatusBar != nullptr && m_bBestFit)
        m_pStatusBar->RecalcLayout();
    Redraw();
}

int CXTPStatusBarPane::GetWidth() const { return m_nWidth; }

void CXTPStatusBarPane::SetWidth(int nWidth)
{
    m_nWidth = std::max(0, nWidth);
    m_bBestFit = FALSE;
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetBestFit(BOOL bBestFit)
{
    m_bBestFit = bBestFit;
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetStyle(UINT nStyle)
{
    if (nStyle == m_nStyle)
        return;
    m_nStyle = nStyle;
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetPadding(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcPadding = CRect(cxLeft, cyTop, cxRight, cyBottom);
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetMargins(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcMargins = CRect(cxLeft, cyTop, cxRight, cyBottom);
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetEnabled(BOOL bEnabled)
{
    SetStyle(bEnabled ? (m_nStyle & ~UINT(SBPS_DISABLED)) : (m_nStyle | SBPS_DISABLED));
    Redraw();
}

void CXTPStatusBarPane::SetVisible(BOOL bVisible)
{
    m_bVisible = bVisible;
    if (m_pStatusBar != nullptr)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::Redraw()
{
    if (m_pStatusBar != nullptr && m_pStatusBar->m_hWnd != nullptr)
        m_pStatusBar->InvalidateRect(&m_rcPane, FALSE);
}

void CXTPStatusBarPane::OnDraw(CDC* pDC, CRect rcItem)
{
    CXTPPaintManager* pm = XTPPaintManager();
    HFONT font = m_pStatusBar != nullptr ? reinterpret_cast<HFONT>(m_pStatusBar->SendMessage(WM_GETFONT))
                                         : nullptr;
    if (!IsEnabled() && m_pStatusBar != nullptr && !m_pStatusBar->GetDrawDisabledText())
        return;
    CRect text = rcItem;
    text.DeflateRect(m_rcPadding.left, m_rcPadding.top, m_rcPadding.right, m_rcPadding.bottom);
    if (m_nIconId != 0) {
        CXTPImageManager* images = m_pStatusBar != nullptr && m_pStatusBar->GetCommandBars() != nullptr
                                       ? m_pStatusBar->GetCommandBars()->GetImageManager()
                                       : XTPImageManager();
        if (CXTPImageManagerIcon* icon = images->GetImage(UINT(m_nIconId), 16)) {
            icon->Draw(pDC, CPoint(text.left, text.CenterPoint().y - 8));
            text.left += 18;
        }
    }
    COLORREF clr = m_clrText != COLORREF(-1)  ? m_clrText
                   : IsEnabled()              ? pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT)
                                              : pm->GetXtremeColor(XPCOLOR_GRAYTEXT);
    qvtool::DrawText(pDC, m_strText, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS, clr, font);
}

CXTPStatusBar::CXTPStatusBar() = default;

CXTPStatusBar::~CXTPStatusBar() = default;

BOOL CXTPStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD wndStyle = (dwStyle & ~DWORD(CBRS_ALL)) | WS_CHILD;
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CXTPStatusBarPane* CXTPStatusBar::AddIndicator(CXTPStatusBarPane* pPane, UINT nID, int nIndex)
{
    if (pPane == nullptr)
        return nullptr;
    pPane->m_pStatusBar = this;
    pPane->m_nID = nID;
    if (nID != ID_SEPARATOR && pPane->m_strText.IsEmpty())
        pPane->m_strText = XTPLoadString(nID);
    size_t at = nIndex < 0 || size_t(nIndex) > m_panes.size() ? m_panes.size() : size_t(nIndex);
    m_panes.insert(m_panes.begin() + std::ptrdiff_t(at), std::unique_ptr<CXTPStatusBarPane>(pPane));
    RecalcLayout();
    return pPane;
}

CXTPStatusBarPane* CXTPStatusBar::AddIndicator(UINT nID, int nIndex) { return AddIndicator(new CXTPStatusBarPane, nID, nIndex); }

BOOL CXTPStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr))
        return FALSE;
    m_panes.clear();
    BOOL ok = TRUE;
    BOOL stretched = FALSE;
    for (int i = 0; i < nIDCount; ++i) {
        UINT id = lpIDArray[i];
        CXTPStatusBarPane* pane = AddIndicator(id);
        if (id == ID_SEPARATOR) {
            if (!stretched)
                pane->m_nStyle |= SBPS_STRETCH;
            stretched = TRUE;
            continue;
        }
        if (pane->m_strText.IsEmpty())
            ok = FALSE;
        // An indicator is as wide as its string.
        pane->m_nWidth = qvtool::MeasureText(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), pane->m_strText).cx;
    }
    RecalcLayout();
    return ok;
}

BOOL CXTPStatusBar::RemoveIndicator(UINT nID)
{
    for (auto it = m_panes.begin(); it != m_panes.end(); ++it)
        if ((*it)->m_nID == nID) {
            m_panes.erase(it);
            RecalcLayout();
            return TRUE;
        }
    return FALSE;
}

void CXTPStatusBar::RemoveAll()
{
    m_panes.clear();
    RecalcLayout();
}

CXTPStatusBarPane* CXTPStatusBar::GetPane(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? m_panes[size_t(nIndex)].get() : nullptr;
}

CXTPStatusBarPane* CXTPStatusBar::FindPane(UINT nID) const { return GetPane(CommandToIndex(nID)); }

int CXTPStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i]->m_nID == nIDFind)
            return int(i);
    return -1;
}

UINT CXTPStatusBar::GetItemID(int nIndex) const
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    return pane != nullptr ? pane->m_nID : 0;
}

void CXTPStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    CXTPStatusBarPane* pane = GetPane(nIndex);
    *lpRect = pane != nullptr ? RECT(pane->m_rcPane) : RECT{0, 0, 0, 0};
}

BOOL CXTPStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    if (pane == nullptr)
        return FALSE;
    pane->SetText(lpszNewText);
    return TRUE;
}

CString CXTPStatusBar::GetPaneText(int nIndex) const
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    return pane != nullptr ? pane->m_strText : CString();
}

void CXTPStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    if (pane == nullptr)
        return;
    pane->m_nID = nID;
    pane->m_nStyle = nStyle;
    pane->m_nWidth = std::max(0, cxWidth);
    pane->m_bBestFit = FALSE;
    RecalcLayout();
}

void CXTPStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    nID = pane != nullptr ? pane->m_nID : 0;
    nStyle = pane != nullptr ? pane->m_nStyle : 0;
    cxWidth = pane != nullptr ? pane->m_nWidth : 0;
}

UINT CXTPStatusBar::GetPaneStyle(int nIndex) const
{
    CXTPStatusBarPane* pane = GetPane(nIndex);
    return pane != nullptr ? pane->m_nStyle : 0;
}

void CXTPStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (CXTPStatusBarPane* pane = GetPane(nIndex))
        pane->SetStyle(nStyle);
}

int CXTPStatusBar::PaneWidth(const CXTPStatusBarPane* pPane) const
{
    int text = pPane->m_bBestFit ? qvtool::MeasureText(reinterpret_cast<HFONT>(const_cast<CXTPStatusBar*>(this)->SendMessage(WM_GETFONT)),
                                                        pPane->m_strText)
                                       .cx
                                 : pPane->m_nWidth;
    if (pPane->m_nIconId != 0)
        text += 18;
    return text + pPane->m_rcPadding.left + pPane->m_rcPadding.right + pPane->m_rcMargins.left + pPane->m_rcMargins.right;
}

void CXTPStatusBar::RecalcLayout()
{
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(2, 2);
    int fixed = 0, stretch = 0;
    for (const auto& p : m_panes) {
        if (!p->m_bVisible)
            continue;
        fixed += PaneWidth(p.get()) + 2;
        if (p->m_nStyle & SBPS_STRETCH)
            ++stretch;
    }
    int extra = stretch > 0 ? std::max(0, rc.Width() - fixed) / stretch : 0;
    int x = rc.left;
    for (const auto& p : m_panes) {
        if (!p->m_bVisible) {
            p->m_rcPane = CRect();
            continue;
        }
        int w = PaneWidth(p.get()) + ((p->m_nStyle & SBPS_STRETCH) ? extra : 0);
        CRect r(x, rc.top, std::min(x + w, int(rc.right)), rc.bottom);
        r.DeflateRect(p->m_rcMargins.left, p->m_rcMargins.top, p->m_rcMargins.right, p->m_rcMargins.bottom);
        p->m_rcPane = r;
        x += w + 2;
    }
    Invalidate(FALSE);
}

CSize CXTPStatusBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    int line = qvtool::LineHeight(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    int cy = std::max(m_nMinHeight, line + 6) + m_cyTopBorder + m_cyBottomBorder;
    return bHorz ? CSize(32767, cy) : CSize(cy, 32767);
}

void CXTPStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    if (pTarget == nullptr)
        return;
    PaneCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_panes.size());
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i]->m_nID == ID_SEPARATOR)
            continue;
        state.m_pPane = m_panes[i].get();
        state.m_nIndex = UINT(i);
        state.m_nID = m_panes[i]->m_nID;
        // As the platform's status bar does: a pane without an update handler stays enabled
        // (the slider, whose notifications a view takes, has none).
        state.DoUpdate(pTarget, FALSE);
    }
}

void CXTPStatusBar::DoPaint(CDC* pDC)
{
    CXTPPaintManager* pm = XTPPaintManager();
    CRect rc;
    GetClientRect(&rc);
    qvtool::FillRect(pDC, rc, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    qvtool::FillRect(pDC, CRect(rc.left, rc.top, rc.right, rc.top + 1), pm->GetXtremeColor(XPCOLOR_SEPARATOR));
    for (size_t i = 0; i < m_panes.size(); ++i) {
        CXTPStatusBarPane* p = m_panes[i].get();
        if (!p->m_bVisible || p->m_rcPane.IsRectEmpty())
            continue;
        if (p->m_bButton)
            pm->DrawRectangle(pDC, p->m_rcPane, FALSE, FALSE, TRUE, (p->m_nStyle & SBPS_POPOUT) != 0, FALSE, xtpBarTypeNormal, xtpBarBottom);
        if (!(p->m_nStyle & SBPS_NOBORDERS) && i + 1 < m_panes.size())
            qvtool::FillRect(pDC, CRect(p->m_rcPane.right + 1, p->m_rcPane.top + 2, p->m_rcPane.right + 2, p->m_rcPane.bottom - 2),
                             pm->GetXtremeColor(XPCOLOR_SEPARATOR));
        p->OnDraw(pDC, p->m_rcPane);
    }
}

void CXTPStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    RecalcLayout();
}

BOOL CXTPStatusBarPane::OnLButtonDown(CPoint) { return FALSE; }
void CXTPStatusBarPane::OnMouseMove(CPoint) {}
void CXTPStatusBarPane::OnLButtonUp(CPoint) {}

void CXTPStatusBar::OnLButtonDown(UINT, CPoint point)
{
    for (const auto& p : m_panes)
        if (p->IsVisible() && p->IsEnabled() && p->m_rcPane.PtInRect(point) && p->OnLButtonDown(point)) {
            m_pPressed = p.get();
            SetCapture();
            return;
        }
}

void CXTPStatusBar::OnMouseMove(UINT, CPoint point)
{
    if (m_pPressed)
        m_pPressed->OnMouseMove(point);
}

void CXTPStatusBar::OnCaptureChanged(CWnd* pWnd)
{
    // The pointer taken away ends the press where it is.
    if (CXTPStatusBarPane* pressed = std::exchange(m_pPressed, nullptr); pressed && pWnd != this)
        pressed->OnLButtonUp(pressed->GetRect().CenterPoint());
}

void CXTPStatusBar::OnLButtonUp(UINT, CPoint point)
{
    if (CXTPStatusBarPane* pressed = std::exchange(m_pPressed, nullptr)) {
        ReleaseCapture();
        pressed->OnLButtonUp(point);
        return;
    }
    for (const auto& p : m_panes)
        if (auto* slider = dynamic_cast<CXTPStatusBarSliderPane*>(p.get());
            slider != nullptr && slider->IsVisible() && slider->IsEnabled() && slider->OnClick(point))
            return;
    for (const auto& p : m_panes)
        if (p->m_bButton && p->m_bVisible && p->IsEnabled() && p->m_rcPane.PtInRect(point)) {
            CWnd* owner = GetOwner();
            if (owner != nullptr && owner->m_hWnd != nullptr)
                owner->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(p->m_nID), 0), 0);
            return;
        }
}

LRESULT CXTPStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    if (m_panes.empty())
        return FALSE;
    m_panes[0]->SetText(reinterpret_cast<LPCTSTR>(lParam));
    return TRUE;
}

LRESULT CXTPStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (buffer == nullptr || wParam == 0)
        return 0;
    CString text = GetPaneText(0);
    int n = std::min(text.GetLength(), int(wParam) - 1);
    for (int i = 0; i < n; ++i)
        buffer[i] = text[i];
    buffer[n] = 0;
    return n;
}

LRESULT CXTPStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(0).GetLength(); }

LRESULT CXTPStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM)
{
    m_nMinHeight = int(wParam);
    if (CFrameWnd* frame = GetDockingFrame())
        frame->DelayRecalcLayout();
    return 0;
}
