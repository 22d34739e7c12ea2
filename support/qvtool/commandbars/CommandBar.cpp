#include "support/qvtool/commandbars/CommandBar.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlCustom.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/internal/FieldEditor.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPCommandBar, CControlBar)

BEGIN_MESSAGE_MAP(CXTPCommandBar, CControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_MOUSELEAVE, &CXTPCommandBar::OnMouseLeaveMsg)
END_MESSAGE_MAP()

namespace {
constexpr int kGroupGap = 6;
constexpr int kBarPadding = 2;

DWORD AlignStyleOf(XTPBarPosition position)
{
    switch (position) {
    case xtpBarTop: return CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    case xtpBarBottom: return CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
    case xtpBarLeft: return CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
    case xtpBarRight: return CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
    default: return 0; // floating or popup: outside the frame's layout
    }
}
} // namespace

CXTPCommandBar::CXTPCommandBar() : m_pControls(std::make_unique<CXTPControls>())
{
    m_pControls->SetParent(this);
    m_bAutoDelete = FALSE;
    m_dwStyle = AlignStyleOf(xtpBarTop);
}

CXTPCommandBar::~CXTPCommandBar()
{
    m_pControls->RemoveAll();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CXTPCommandBar::PostNcDestroy()
{
    // The command bars or the controls that reference the bar delete it.
}

void CXTPCommandBar::InternalRelease()
{
    if (--m_nRefs == 0)
        delete this;
}

CXTPControl* CXTPCommandBar::GetControl(int nIndex) const { return m_pControls->GetAt(nIndex); }

int CXTPCommandBar::GetControlCount() const { return m_pControls->GetCount(); }

CXTPControl* CXTPCommandBar::FindControl(int nId) const { return m_pControls->FindControl(xtpControlError, nId, FALSE, TRUE); }

CXTPControl* CXTPCommandBar::FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const
{
    return m_pControls->FindControl(type, nId, bVisible, bRecursive);
}

void CXTPCommandBar::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : u"";
    if (m_hWnd != nullptr)
        SetWindowText(m_strTitle.GetString());
}

void CXTPCommandBar::SetPosition(XTPBarPosition position)
{
    m_barPosition = position;
    m_dwStyle = (m_dwStyle & ~DWORD(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | AlignStyleOf(position);
    if (m_pCommandBars != nullptr)
        m_pCommandBars->RecalcFrameLayout();
}

void CXTPCommandBar::SetVisible(BOOL bVisible)
{
    m_bVisible = bVisible != FALSE;
    m_bPreviewHidden = FALSE;
    if (m_hWnd == nullptr)
        return;
    if (((GetStyle() & WS_VISIBLE) != 0) == m_bVisible)
        return;
    if (m_bVisible && m_barPosition == xtpBarFloating) {
        // A floating bar is in no row of the frame: it shows at its laid-out size over the top
        // left of the frame's client area, above the windows there.
        const CSize used = LayoutControls(CRect(0, 0, 32767, 32767), TRUE, FALSE);
        ::SetWindowPos(m_hWnd, HWND_TOP, 8, 8, std::max<int>(used.cx, 8), std::max<int>(used.cy, 8),
                       SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return;
    }
    ShowWindow(m_bVisible ? SW_SHOWNA : SW_HIDE);
    if (m_pCommandBars != nullptr)
        m_pCommandBars->RecalcFrameLayout();
}

BOOL CXTPCommandBar::IsVisible() const
{
    // The bar's own visibility: a bar of a hidden frame is still a shown bar.
    return m_hWnd != nullptr ? ((GetStyle() & WS_VISIBLE) != 0 || m_bPreviewHidden) && m_bVisible : m_bVisible;
}

void CXTPCommandBar::OnSetPreviewMode(BOOL bPreview)
{
    if (m_hWnd == nullptr)
        return;
    if (bPreview) {
        if (GetStyle() & WS_VISIBLE) {
            ShowWindow(SW_HIDE);
            m_bPreviewHidden = TRUE;
        }
    } else if (m_bPreviewHidden) {
        m_bPreviewHidden = FALSE;
        ShowWindow(SW_SHOWNA);
    }
}

CSize CXTPCommandBar::GetIconSize() const
{
    if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    return CSize(16, 16);
}

BOOL CXTPCommandBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL)
{
    m_bTracking = bMode != 0;
    if (!m_bTracking)
        SetSelected(-1);
    else if (bSelectFirst && GetControlCount() > 0)
        SetSelected(0);
    return TRUE;
}

BOOL CXTPCommandBar::SetSelected(int nSelected, BOOL)
{
    if (nSelected < -1 || nSelected >= GetControlCount())
        return FALSE;
    if (nSelected == m_nSelected)
        return TRUE;
    if (CXTPControl* old = GetControl(m_nSelected))
        old->OnSetSelected(FALSE);
    m_nSelected = nSelected;
    if (CXTPControl* now = GetControl(m_nSelected))
        now->OnSetSelected(TRUE);
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
    return TRUE;
}

CXTPControl* CXTPCommandBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* c = GetControl(i);
        if (c->IsVisible() && c->GetRect().PtInRect(point))
            return c;
    }
    return nullptr;
}

INT_PTR CXTPCommandBar::OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const
{
    const CXTPControl* c = HitTest(point);
    return c && pTI ? c->OnToolHitTest(point, pTI) : -1;
}

void CXTPCommandBar::SetCommandBars(CXTPCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }

CWnd* CXTPCommandBar::GetSite() const
{
    if (m_pCommandBars != nullptr && m_pCommandBars->GetSite() != nullptr)
        return m_pCommandBars->GetSite();
    return GetOwner();
}

CXTPPaintManager* CXTPCommandBar::GetPaintManager() const
{
    return m_pCommandBars != nullptr ? m_pCommandBars->GetPaintManager() : XTPPaintManager();
}

CXTPImageManager* CXTPCommandBar::GetImageManager() const
{
    return m_pCommandBars != nullptr ? m_pCommandBars->GetImageManager() : XTPImageManager();
}

void CXTPCommandBar::OnRecalcLayout()
{
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    LayoutControls(rc, (m_dwStyle & CBRS_ORIENT_VERT) == 0, TRUE);
    Invalidate(FALSE);
    if (m_pCommandBars != nullptr)
        m_pCommandBars->RecalcFrameLayout(TRUE);
}

void CXTPCommandBar::RedrawBar()
{
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

CSize CXTPCommandBar::LayoutControls(CRect rcClient, BOOL bHorz, BOOL bCommit)
{
    const int count = GetControlCount();
    if (m_barType == xtpBarTypePopup) {
        // One control per row.
        int y = rcClient.top + 2, width = 0;
        std::vector<CSize> sizes(static_cast<size_t>(count), CSize(0, 0));
        for (int i = 0; i < count; ++i) {
            CXTPControl* c = GetControl(i);
            if (!c->IsVisible())
                continue;
            sizes[size_t(i)] = c->GetSize(nullptr);
            width = std::max(width, int(sizes[size_t(i)].cx));
        }
        if (m_nWidth > 0)
            width = m_nWidth;
        for (int i = 0; i < count; ++i) {
            CXTPControl* c = GetControl(i);
            if (!c->IsVisible()) {
                if (bCommit)
                    c->SetRect(CRect());
                continue;
            }
            if (c->GetBeginGroup() && y > rcClient.top + 2)
                y += 5;
            if (bCommit)
                c->SetRect(CRect(rcClient.left + 2, y, rcClient.left + 2 + width, y + sizes[size_t(i)].cy));
            y += sizes[size_t(i)].cy;
        }
        return CSize(width + 4, y - rcClient.top + 2);
    }
    if (!bHorz) {
        int y = rcClient.top + kBarPadding, width = 0;
        for (int i = 0; i < count; ++i) {
            CXTPControl* c = GetControl(i);
            if (!c->IsVisible()) {
                if (bCommit)
                    c->SetRect(CRect());
                continue;
            }
            if (c->GetBeginGroup() && y > rcClient.top + kBarPadding)
                y += kGroupGap;
            CSize size = c->GetSize(nullptr);
            if (bCommit)
                c->SetRect(CRect(rcClient.left + kBarPadding, y, rcClient.left + kBarPadding + size.cx, y + size.cy));
            y += size.cy;
            width = std::max(width, int(size.cx));
        }
        return CSize(width + 2 * kBarPadding, y - rcClient.top + kBarPadding);
    }
    int x = rcClient.left + kBarPadding, y = rcClient.top + kBarPadding, rowHeight = 0;
    int right = rcClient.right - kBarPadding;
    int rightEdge = right; // right-aligned controls fill from the right
    bool wrap = rcClient.Width() > 0;
    std::vector<std::pair<CXTPControl*, CSize>> placed;
    for (int i = 0; i < count; ++i) {
        CXTPControl* c = GetControl(i);
        if (!c->IsVisible()) {
            if (bCommit)
                c->SetRect(CRect());
            continue;
        }
        CSize size = c->GetSize(nullptr);
        if (c->GetFlags() & xtpFlagRightAlign) {
            rightEdge -= size.cx;
            if (bCommit)
                c->SetRect(CRect(rightEdge, y, rightEdge + size.cx, y + size.cy));
            rowHeight = std::max(rowHeight, int(size.cy));
            continue;
        }
        if (c->GetBeginGroup() && x > rcClient.left + kBarPadding)
            x += kGroupGap;
        if (wrap && x > rcClient.left + kBarPadding && x + size.cx > rightEdge) {
            x = rcClient.left + kBarPadding;
            y += rowHeight;
            rowHeight = 0;
        }
        if (bCommit)
            c->SetRect(CRect(x, y, x + size.cx, y + size.cy));
        x += size.cx;
        rowHeight = std::max(rowHeight, int(size.cy));
    }
    if (rowHeight == 0)
        rowHeight = 22;
    if (bCommit) {
        for (int i = 0; i < count; ++i)
            if (auto* custom = dynamic_cast<CXTPControlCustom*>(GetControl(i)))
                custom->PlaceWindow();
    }
    return CSize(x - rcClient.left + kBarPadding, y + rowHeight - rcClient.top + kBarPadding);
}

CSize CXTPCommandBar::CalcDynamicLayout(int, DWORD dwMode)
{
    BOOL bHorz = (dwMode & LM_HORZ) != 0;
    CRect frame(0, 0, 0, 0);
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&frame);
    CRect rc(0, 0, bHorz ? std::max(frame.Width(), 1) : 32767, bHorz ? 32767 : std::max(frame.Height(), 1));
    CSize used = LayoutControls(rc, bHorz, FALSE);
    m_szLaidOut = used;
    return bHorz ? CSize(32767, used.cy + m_cyTopBorder + m_cyBottomBorder) : CSize(used.cx + m_cxLeftBorder + m_cxRightBorder, 32767);
}

CSize CXTPCommandBar::CalcFixedLayout(BOOL, BOOL bHorz) { return CalcDynamicLayout(-1, bHorz ? LM_HORZ : 0); }

void CXTPCommandBar::UpdateControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* c = GetControl(i);
        if (c->IsVisible())
            qvtool::UpdateControl(c, pTarget, bDisableIfNoHndler);
    }
}

void CXTPCommandBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    if (!IsVisible() || pTarget == nullptr)
        return;
    UpdateControls(pTarget, bDisableIfNoHndler);
}

void CXTPCommandBar::DrawBackground(CDC* pDC, const CRect& rc)
{
    CXTPPaintManager* pm = GetPaintManager();
    qvtool::FillRect(pDC, rc, pm->GetXtremeColor(m_barType == xtpBarTypeMenuBar ? XPCOLOR_MENUBAR_FACE
                                                 : m_barType == xtpBarTypePopup ? XPCOLOR_MENUBAR_FACE
                                                                                 : XPCOLOR_TOOLBAR_FACE));
}

void CXTPCommandBar::DoPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    DrawBackground(pDC, rc);
    CXTPPaintManager* pm = GetPaintManager();
    BOOL bHorz = (m_dwStyle & CBRS_ORIENT_VERT) == 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* c = GetControl(i);
        if (!c->IsVisible() || c->GetRect().IsRectEmpty())
            continue;
        if (c->GetBeginGroup() && i > 0) {
            CRect r = c->GetRect();
            CRect sep = bHorz ? CRect(r.left - kGroupGap / 2 - 1, r.top + 2, r.left - kGroupGap / 2, r.bottom - 2)
                              : CRect(r.left + 2, r.top - kGroupGap / 2 - 1, r.right - 2, r.top - kGroupGap / 2);
            qvtool::FillRect(pDC, sep, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
        }
        c->Draw(pDC);
    }
}

BOOL CXTPCommandBar::CreateBar(CWnd* pParent, UINT nID)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    m_dwStyle = (m_dwStyle & ~DWORD(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | AlignStyleOf(m_barPosition);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (m_bVisible ? WS_VISIBLE : 0);
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), m_strTitle.GetString(), style, CRect(0, 0, 0, 0), pParent,
                          nID);
}

void CXTPCommandBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    CRect rc(0, 0, cx, cy);
    LayoutControls(rc, (m_dwStyle & CBRS_ORIENT_VERT) == 0, TRUE);
    Invalidate(FALSE);
}

void CXTPCommandBar::OnLButtonDown(UINT, CPoint point)
{
    CXTPControl* c = HitTest(point);
    // The bar takes no focus: a click beside a field leaves it (not one on its own combo's arrow).
    qvtool::CloseFieldsOf(this, c != nullptr && c->GetType() == xtpControlComboBox ? c->GetRect() : CRect());
    m_nPressed = c != nullptr ? c->GetIndex() : -1;
    if (c != nullptr && c->GetEnabled()) {
        c->SetPressed(TRUE);
        SetCapture();
        Invalidate(FALSE);
    }
}

// The bar's class takes double clicks: the second press of a quick pair is a press all the same
// (two quick steps of a spin button are two steps).
void CXTPCommandBar::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CXTPCommandBar::OnLButtonUp(UINT, CPoint point)
{
    int pressed = m_nPressed;
    m_nPressed = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CXTPControl* c = GetControl(pressed);
    if (c == nullptr)
        return;
    c->SetPressed(FALSE);
    Invalidate(FALSE);
    if (HitTest(point) == c && c->GetEnabled())
        c->OnClick(FALSE, point);
}

void CXTPCommandBar::OnMouseMove(UINT, CPoint point)
{
    CXTPControl* c = HitTest(point);
    SetSelected(c != nullptr ? c->GetIndex() : -1);
    if (c != nullptr) {
        c->OnMouseMove(point);
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
}

LRESULT CXTPCommandBar::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    SetSelected(-1);
    return 0;
}
