#include "platform/mfcui/StatusBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/internal/BarText.h"
#include "platform/win/Resource.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CStatusBar::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CStatusBar::OnGetTextLength)
END_MESSAGE_MAP()

namespace {

constexpr int kPaneGap = 2;   // between neighbouring panes
constexpr int kPaneInset = 2; // each side of a bordered pane's text
constexpr int kPaneEdge = 1;  // a pane's sunk edge above and below its text

// The state of one pane as update handlers set it: disabled panes show no text, checked ones
// are drawn popped out.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* m_pBar = nullptr;

    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetPaneStyle(int(m_nIndex)) & ~UINT(SBPS_DISABLED);
        m_pBar->SetPaneStyle(int(m_nIndex), bOn ? style : style | SBPS_DISABLED);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_pBar->GetPaneStyle(int(m_nIndex)) & ~UINT(SBPS_POPOUT);
        m_pBar->SetPaneStyle(int(m_nIndex), nCheck ? style | SBPS_POPOUT : style);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override { m_pBar->SetPaneText(int(m_nIndex), lpszText); }
};

} // namespace

CStatusBar::CStatusBar()
{
    m_cxLeftBorder = m_cxRightBorder = 0;
    m_cyTopBorder = m_cyBottomBorder = 2;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD wndStyle = (dwStyle & ~DWORD(CBRS_ALL)) | WS_CHILD;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (lpIDArray == nullptr && nIDCount != 0))
        return FALSE;
    m_panes.assign(size_t(nIDCount), Pane{});
    m_nCount = nIDCount;
    BOOL bResult = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& p = m_panes[size_t(i)];
        p.nID = lpIDArray[i];
        if (p.nID == ID_SEPARATOR)
            continue;
        const WCHAR* text = nullptr;
        int len = ::LoadStringW(AfxFindStringResourceHandle(p.nID), p.nID, reinterpret_cast<LPWSTR>(&text), 0);
        if (len <= 0 || text == nullptr) {
            bResult = FALSE; // the pane stays empty
            continue;
        }
        p.strText = CString(std::u16string(text, size_t(len)).c_str());
        p.cxText = qvmfc::MeasureText(GetTextFont(), p.strText).cx;
    }
    if (nIDCount > 0 && m_panes[0].nID == ID_SEPARATOR)
        m_panes[0].nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
    Layout();
    return bResult;
}

const CStatusBar::Pane* CStatusBar::PaneAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? &m_panes[size_t(nIndex)] : nullptr;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].nID == nIDFind)
            return int(i);
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    const Pane* p = PaneAt(nIndex);
    return p ? p->nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = (nIndex >= 0 && size_t(nIndex) < m_rects.size()) ? m_rects[size_t(nIndex)] : CRect();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (PaneAt(nIndex) == nullptr)
        return FALSE;
    Pane& p = m_panes[size_t(nIndex)];
    CString text(lpszNewText ? lpszNewText : u"");
    if (p.strText == text)
        return TRUE;
    p.strText = text;
    if (bUpdate && m_hWnd != nullptr && size_t(nIndex) < m_rects.size())
        InvalidateRect(&m_rects[size_t(nIndex)], TRUE);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    const Pane* p = PaneAt(nIndex);
    return p ? p->strText : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (PaneAt(nIndex) == nullptr)
        return;
    Pane& p = m_panes[size_t(nIndex)];
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = std::max(cxWidth, 0);
    Layout();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    const Pane* p = PaneAt(nIndex);
    nID = p ? p->nID : 0;
    nStyle = p ? p->nStyle : 0;
    cxWidth = p ? p->cxText : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    const Pane* p = PaneAt(nIndex);
    return p ? p->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (PaneAt(nIndex) == nullptr || m_panes[size_t(nIndex)].nStyle == nStyle)
        return;
    const bool relayout = ((m_panes[size_t(nIndex)].nStyle ^ nStyle) & (SBPS_STRETCH | SBPS_NOBORDERS)) != 0;
    m_panes[size_t(nIndex)].nStyle = nStyle;
    if (relayout)
        Layout();
    else if (m_hWnd != nullptr && size_t(nIndex) < m_rects.size())
        InvalidateRect(&m_rects[size_t(nIndex)], TRUE);
}

void CStatusBar::Layout()
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    auto width = [](const Pane& p) { return p.cxText + ((p.nStyle & SBPS_NOBORDERS) ? 0 : 2 * kPaneInset); };
    int used = m_cxLeftBorder + m_cxRightBorder;
    for (size_t i = 0; i < m_panes.size(); ++i)
        used += width(m_panes[i]) + (i ? kPaneGap : 0);
    const int extra = std::max(0, client.Width() - used);
    bool stretched = false;
    m_rects.assign(m_panes.size(), CRect());
    int x = client.left + m_cxLeftBorder;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        int w = width(m_panes[i]);
        if (!stretched && (m_panes[i].nStyle & SBPS_STRETCH)) {
            w += extra; // the first stretching pane takes what the others leave
            stretched = true;
        }
        m_rects[i] = CRect(x, client.top + m_cyTopBorder, x + w, std::max(client.top + m_cyTopBorder,
                                                                         client.bottom - m_cyBottomBorder));
        x += w + kPaneGap;
    }
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    int cx = m_cxLeftBorder + m_cxRightBorder;
    for (size_t i = 0; i < m_panes.size(); ++i)
        cx += m_panes[i].cxText + 2 * kPaneInset + (i ? kPaneGap : 0);
    const int cyText = qvmfc::TextLineHeight(GetTextFont()) + 2 * kPaneEdge;
    return CSize(bStretch ? 32767 : cx, cyText + m_cyTopBorder + m_cyBottomBorder);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_panes.size());
    for (UINT i = 0; i < state.m_nIndexMax && i < m_panes.size(); ++i) {
        state.m_nIndex = i;
        state.m_nID = m_panes[i].nID;
        // The bar's own handlers first, then the frame's route (where the key indicators have
        // theirs). Panes are never disabled just because nothing handles their id.
        if (CWnd::OnCmdMsg(state.m_nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ hOldFont = pDC->SelectObject(static_cast<HGDIOBJ>(GetTextFont())); // the font panes were measured in
    for (size_t i = 0; i < m_panes.size() && i < m_rects.size(); ++i) {
        const Pane& p = m_panes[i];
        CRect r = m_rects[i];
        if (!(p.nStyle & SBPS_NOBORDERS)) {
            const bool out = (p.nStyle & SBPS_POPOUT) != 0;
            pDC->Draw3dRect(&r, out ? light : shadow, out ? shadow : light);
            r.DeflateRect(kPaneInset, 0);
        }
        if (!(p.nStyle & SBPS_DISABLED) && !p.strText.IsEmpty())
            pDC->DrawText(p.strText, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (hOldFont != nullptr)
        pDC->SelectObject(hOldFont);
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    Layout();
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The window text is the first separator pane's (where the frame shows messages).
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0)
        return FALSE;
    return SetPaneText(nIndex, reinterpret_cast<LPCTSTR>(lParam));
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (buffer == nullptr || wParam == 0)
        return 0;
    CString text = GetPaneText(nIndex);
    const size_t n = std::min(size_t(text.GetLength()), size_t(wParam) - 1);
    std::copy_n(text.GetString(), n, buffer);
    buffer[n] = 0;
    return LRESULT(n);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(CommandToIndex(ID_SEPARATOR)).GetLength(); }
