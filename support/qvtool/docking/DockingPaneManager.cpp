#include "support/qvtool/docking/DockingPaneManager.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXTPDockingPane, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPDockingPaneLayout, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPDockingPaneManager, CCmdTarget)

BEGIN_MESSAGE_MAP(CXTPDockingPaneContainer, CControlBar)
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

namespace {

DWORD AlignOf(XTPDockingPaneDirection direction)
{
    switch (direction) {
    case xtpPaneDockLeft: return CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
    case xtpPaneDockRight: return CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
    case xtpPaneDockTop: return CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    default: return CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
    }
}

constexpr DWORD kLayoutMagic = 0x4C445651; // "QVDL"
constexpr WORD kLayoutVersion = 1;
constexpr char16_t kLayoutEntry[] = u"Layout";

} // namespace

// ---- pane ----

CXTPDockingPane::CXTPDockingPane(CXTPDockingPaneManager* pManager, UINT nID) : m_pManager(pManager), m_nID(nID) {}

CXTPDockingPane::~CXTPDockingPane() = default;

void CXTPDockingPane::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : u"";
    if (m_pContainer != nullptr && m_pContainer->m_hWnd != nullptr)
        m_pContainer->Invalidate(FALSE);
}

void CXTPDockingPane::Attach(CWnd* pWnd)
{
    if (pWnd == m_pChild)
        return;
    Detach();
    m_pChild = pWnd;
    if (m_pChild != nullptr && m_pChild->m_hWnd != nullptr && m_pContainer != nullptr && m_pContainer->m_hWnd != nullptr) {
        ::SetParent(m_pChild->m_hWnd, m_pContainer->m_hWnd);
        m_pContainer->PlaceChild();
    }
}

CWnd* CXTPDockingPane::Detach()
{
    CWnd* child = m_pChild;
    m_pChild = nullptr;
    if (child != nullptr && child->m_hWnd != nullptr) {
        child->ShowWindow(SW_HIDE);
        if (m_pManager->GetSite() != nullptr && m_pManager->GetSite()->m_hWnd != nullptr)
            ::SetParent(child->m_hWnd, m_pManager->GetSite()->m_hWnd);
    }
    return child;
}

void CXTPDockingPane::Close() { m_pManager->ClosePane(this); }
void CXTPDockingPane::Hide() { m_pManager->HidePane(this); }

void CXTPDockingPane::Select()
{
    if (m_pContainer != nullptr)
        m_pContainer->Select(this);
}

XTPDockingPaneDirection CXTPDockingPane::GetDirection() const
{
    return m_pContainer != nullptr ? m_pContainer->GetDirection() : xtpPaneDockLeft;
}

// ---- container ----

CXTPDockingPaneContainer::CXTPDockingPaneContainer(CXTPDockingPaneManager* pManager, XTPDockingPaneDirection direction,
                                                   int size)
    : m_pManager(pManager), m_direction(direction), m_nSize(size)
{
    m_bAutoDelete = FALSE;
    m_dwStyle = AlignOf(direction);
}

CXTPDockingPaneContainer::~CXTPDockingPaneContainer()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CXTPDockingPaneContainer::PostNcDestroy() {}

void CXTPDockingPaneContainer::SetDirection(XTPDockingPaneDirection direction)
{
    m_direction = direction;
    m_dwStyle = (m_dwStyle & ~DWORD(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | AlignOf(direction);
}

void CXTPDockingPaneContainer::UpdateVisibility()
{
    BOOL show = FALSE;
    for (CXTPDockingPane* pane : m_panes)
        if (!pane->m_bClosed && !pane->m_bHidden)
            show = TRUE;
    if (m_pSelected == nullptr || m_pSelected->m_bClosed || m_pSelected->m_bHidden) {
        m_pSelected = nullptr;
        for (CXTPDockingPane* pane : m_panes)
            if (!pane->m_bClosed && !pane->m_bHidden) {
                m_pSelected = pane;
                break;
            }
    }
    const BOOL visible = show && !(m_pManager != nullptr && m_pManager->m_bPreviewMode);
    if (m_hWnd != nullptr && ((GetStyle() & WS_VISIBLE) != 0) != (visible != FALSE))
        ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    PlaceChild();
}

void CXTPDockingPaneContainer::Select(CXTPDockingPane* pPane)
{
    if (std::find(m_panes.begin(), m_panes.end(), pPane) == m_panes.end())
        return;
    m_pSelected = pPane;
    PlaceChild();
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void CXTPDockingPaneContainer::PlaceChild()
{
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    rc.top += kCaptionHeight;
    if (m_panes.size() > 1)
        rc.bottom -= kCaptionHeight; // the tabs
    for (CXTPDockingPane* pane : m_panes) {
        CWnd* child = pane->GetChild();
        if (child == nullptr || child->m_hWnd == nullptr)
            continue;
        if (::GetParent(child->m_hWnd) != m_hWnd)
            ::SetParent(child->m_hWnd, m_hWnd);
        if (pane == m_pSelected) {
            child->MoveWindow(&rc, TRUE);
            child->ShowWindow(SW_SHOWNA);
        } else {
            child->ShowWindow(SW_HIDE);
        }
    }
}

CSize CXTPDockingPaneContainer::CalcDynamicLayout(int, DWORD dwMode)
{
    return (dwMode & LM_HORZ) ? CSize(32767, m_nSize) : CSize(m_nSize, 32767);
}

void CXTPDockingPaneContainer::DoPaint(CDC* pDC)
{
    CXTPPaintManager* pm = XTPPaintManager();
    CRect rc;
    GetClientRect(&rc);
    qvtool::FillRect(pDC, rc, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    CRect caption(rc.left, rc.top, rc.right, rc.top + kCaptionHeight);
    qvtool::FillRect(pDC, caption, pm->GetXtremeColor(XPCOLOR_HIGHLIGHT_BORDER));
    caption.left += 6;
    if (m_pSelected != nullptr)
        qvtool::DrawText(pDC, m_pSelected->GetTitle(), caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX,
                         RGB(255, 255, 255), pm->GetRegularBoldFont());
    if (m_panes.size() > 1) {
        int x = rc.left + 2;
        for (CXTPDockingPane* pane : m_panes) {
            if (pane->m_bClosed)
                continue;
            int w = qvtool::MeasureText(pm->GetRegularFont(), pane->GetTitle()).cx + 12;
            CRect tab(x, rc.bottom - kCaptionHeight, x + w, rc.bottom);
            if (pane == m_pSelected)
                qvtool::FillRect(pDC, tab, pm->GetXtremeColor(XPCOLOR_BASE));
            qvtool::DrawText(pDC, pane->GetTitle(), tab, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX,
                             pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT), pm->GetRegularFont());
            x += w;
        }
    }
}

void CXTPDockingPaneContainer::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    PlaceChild();
}

void CXTPDockingPaneContainer::OnLButtonUp(UINT, CPoint point)
{
    if (point.y < kCaptionHeight && m_pSelected != nullptr) {
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pManager->NotifyClick(m_pSelected, screen);
    }
}

void CXTPDockingPaneContainer::OnRButtonUp(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }

// ---- layout ----

CXTPDockingPaneLayout::CXTPDockingPaneLayout(CXTPDockingPaneManager*) {}
CXTPDockingPaneLayout::~CXTPDockingPaneLayout() = default;

void CXTPDockingPaneLayout::Copy(const CXTPDockingPaneLayout* pLayout)
{
    if (pLayout == nullptr || pLayout == this)
        return;
    m_panes = pLayout->m_panes;
    m_bValid = pLayout->m_bValid;
}

std::vector<BYTE> CXTPDockingPaneLayout::SaveBytes() const
{
    std::vector<BYTE> out;
    auto u8 = [&](BYTE v) { out.push_back(v); };
    auto u16 = [&](WORD v) {
        u8(BYTE(v));
        u8(BYTE(v >> 8));
    };
    auto u32 = [&](DWORD v) {
        u16(WORD(v));
        u16(WORD(v >> 16));
    };
    u32(kLayoutMagic);
    u16(kLayoutVersion);
    u16(WORD(m_panes.size()));
    for (const PaneState& p : m_panes) {
        u32(p.id);
        u8(p.direction);
        u32(DWORD(p.size));
        u8(p.closed);
        u8(p.hidden);
        u16(p.group);
        u8(p.selected);
        WORD n = WORD(std::min(p.title.GetLength(), 1024));
        u16(n);
        for (int i = 0; i < n; ++i)
            u16(WORD(p.title[i]));
    }
    return out;
}

BOOL CXTPDockingPaneLayout::LoadBytes(const BYTE* data, size_t size)
{
    if (data == nullptr)
        return FALSE;
    size_t pos = 0;
    bool bad = false;
    auto u8 = [&]() -> BYTE {
        if (pos >= size) {
            bad = true;
            return 0;
        }
        return data[pos++];
    };
    auto u16 = [&]() { WORD lo = u8(); return WORD(lo | (WORD(u8()) << 8)); };
    auto u32 = [&]() { DWORD lo = u16(); return lo | (DWORD(u16()) << 16); };
    if (u32() != kLayoutMagic || u16() != kLayoutVersion)
        return FALSE;
    WORD count = u16();
    if (bad || size_t(count) > (size - pos) / 16)
        return FALSE;
    std::vector<PaneState> panes(count);
    for (PaneState& p : panes) {
        p.id = u32();
        p.direction = u8();
        p.size = int(u32());
        p.closed = u8();
        p.hidden = u8();
        p.group = u16();
        p.selected = u8();
        WORD n = u16();
        if (bad || n > 1024 || size_t(n) * 2 > size - pos || p.direction > 3 || p.closed > 1 || p.hidden > 1 ||
            p.selected > 1 || p.size < 0 || p.size > 32767)
            return FALSE;
        for (WORD i = 0; i < n; ++i)
            p.title += char16_t(u16());
    }
    if (bad || pos != size)
        return FALSE;
    m_panes = std::move(panes);
    m_bValid = TRUE;
    return TRUE;
}

BOOL CXTPDockingPaneLayout::Load(LPCTSTR lpszSection)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszSection == nullptr || lpszSection[0] == 0)
        return FALSE;
    BYTE* data = nullptr;
    UINT size = 0;
    if (!profile->GetProfileBinary(lpszSection, kLayoutEntry, &data, &size))
        return FALSE;
    BOOL ok = LoadBytes(data, size);
    delete[] data;
    return ok;
}

void CXTPDockingPaneLayout::Save(LPCTSTR lpszSection) const
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszSection == nullptr || lpszSection[0] == 0 || !m_bValid)
        return;
    std::vector<BYTE> bytes = SaveBytes();
    profile->WriteProfileBinary(lpszSection, kLayoutEntry, bytes.data(), UINT(bytes.size()));
}

// ---- manager ----

CXTPDockingPaneManager::CXTPDockingPaneManager() = default;

CXTPDockingPaneManager::~CXTPDockingPaneManager()
{
    for (auto& pane : m_panes)
        pane->m_pContainer = nullptr;
    for (CXTPDockingPaneContainer* c : m_containers)
        delete c;
}

BOOL CXTPDockingPaneManager::InstallDockingPanes(CWnd* pSite, BOOL)
{
    if (pSite == nullptr || pSite->m_hWnd == nullptr)
        return FALSE;
    m_pSite = pSite;
    return TRUE;
}

CXTPDockingPaneContainer* CXTPDockingPaneManager::NewContainer(XTPDockingPaneDirection direction, int size)
{
    auto* c = new CXTPDockingPaneContainer(this, direction, size);
    if (!c->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                     m_pSite, m_nNextWindowID++)) {
        delete c;
        return nullptr;
    }
    m_containers.push_back(c);
    return c;
}

CXTPDockingPane* CXTPDockingPaneManager::CreatePane(UINT nID, CRect rc, XTPDockingPaneDirection direction,
                                                    CXTPDockingPane* pNeighbour)
{
    if (m_pSite == nullptr || m_pSite->m_hWnd == nullptr || FindPane(nID) != nullptr)
        return nullptr;
    int size = (direction == xtpPaneDockLeft || direction == xtpPaneDockRight) ? rc.Width() : rc.Height();
    auto pane = std::make_unique<CXTPDockingPane>(this, nID);
    CXTPDockingPaneContainer* container = pNeighbour != nullptr && pNeighbour->m_pContainer != nullptr
                                              ? pNeighbour->m_pContainer
                                              : NewContainer(direction, std::max(size, 20));
    if (container == nullptr)
        return nullptr;
    pane->m_pContainer = container;
    container->m_panes.push_back(pane.get());
    container->Select(pane.get());
    m_panes.push_back(std::move(pane));
    container->UpdateVisibility();
    RecalcFrameLayout();
    return m_panes.back().get();
}

void CXTPDockingPaneManager::AttachPane(CXTPDockingPane* pPane, CXTPDockingPane* pNeighbour)
{
    if (pPane == nullptr || pNeighbour == nullptr || pNeighbour->m_pContainer == nullptr || pPane == pNeighbour)
        return;
    if (CXTPDockingPaneContainer* old = pPane->m_pContainer) {
        old->m_panes.erase(std::remove(old->m_panes.begin(), old->m_panes.end(), pPane), old->m_panes.end());
        if (old->m_pSelected == pPane)
            old->m_pSelected = nullptr;
        old->UpdateVisibility();
    }
    pPane->m_pContainer = pNeighbour->m_pContainer;
    pNeighbour->m_pContainer->m_panes.push_back(pPane);
    if (CWnd* child = pPane->GetChild(); child != nullptr && child->m_hWnd != nullptr)
        ::SetParent(child->m_hWnd, pPane->m_pContainer->m_hWnd);
    pPane->m_pContainer->UpdateVisibility();
    RemoveEmptyContainers();
    RecalcFrameLayout();
}

void CXTPDockingPaneManager::OnSetPreviewMode(BOOL bPreview)
{
    const BOOL preview = bPreview ? TRUE : FALSE;
    if (m_bPreviewMode == preview)
        return;
    m_bPreviewMode = preview;
    for (CXTPDockingPaneContainer* container : m_containers)
        container->UpdateVisibility();
    RecalcFrameLayout();
}

void CXTPDockingPaneManager::RemoveEmptyContainers()
{
    for (auto it = m_containers.begin(); it != m_containers.end();) {
        if ((*it)->m_panes.empty()) {
            delete *it;
            it = m_containers.erase(it);
        } else {
            ++it;
        }
    }
}

CXTPDockingPane* CXTPDockingPaneManager::FindPane(UINT nID) const
{
    for (const auto& pane : m_panes)
        if (pane->GetID() == nID)
            return pane.get();
    return nullptr;
}

CXTPDockingPane* CXTPDockingPaneManager::GetPane(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? m_panes[size_t(nIndex)].get() : nullptr;
}

void CXTPDockingPaneManager::DestroyPane(CXTPDockingPane* pPane)
{
    auto it = std::find_if(m_panes.begin(), m_panes.end(), [&](const auto& p) { return p.get() == pPane; });
    if (it == m_panes.end())
        return;
    if (CXTPDockingPaneContainer* c = pPane->m_pContainer) {
        c->m_panes.erase(std::remove(c->m_panes.begin(), c->m_panes.end(), pPane), c->m_panes.end());
        if (c->m_pSelected == pPane)
            c->m_pSelected = nullptr;
        c->UpdateVisibility();
    }
    m_panes.erase(it);
    RemoveEmptyContainers();
    RecalcFrameLayout();
}

void CXTPDockingPaneManager::ShowPane(UINT nID, BOOL bSetFocus) { ShowPane(FindPane(nID), bSetFocus); }

void CXTPDockingPaneManager::ShowPane(CXTPDockingPane* pPane, BOOL bSetFocus)
{
    if (pPane == nullptr || pPane->m_pContainer == nullptr)
        return;
    pPane->m_bClosed = FALSE;
    pPane->m_bHidden = FALSE;
    pPane->m_pContainer->Select(pPane);
    pPane->m_pContainer->UpdateVisibility();
    RecalcFrameLayout();
    if (bSetFocus && pPane->GetChild() != nullptr && pPane->GetChild()->m_hWnd != nullptr)
        pPane->GetChild()->SetFocus();
    if (m_pSite != nullptr && m_pSite->m_hWnd != nullptr)
        m_pSite->SendMessage(XTPWM_DOCKINGPANE_NOTIFY, XTP_DPN_SHOWWINDOW, reinterpret_cast<LPARAM>(pPane));
}

void CXTPDockingPaneManager::ClosePane(UINT nID) { ClosePane(FindPane(nID)); }

void CXTPDockingPaneManager::ClosePane(CXTPDockingPane* pPane)
{
    if (pPane == nullptr || pPane->m_bClosed)
        return;
    pPane->m_bClosed = TRUE;
    if (pPane->m_pContainer != nullptr)
        pPane->m_pContainer->UpdateVisibility();
    RecalcFrameLayout();
    if (m_pSite != nullptr && m_pSite->m_hWnd != nullptr)
        m_pSite->SendMessage(XTPWM_DOCKINGPANE_NOTIFY, XTP_DPN_CLOSEPANE, reinterpret_cast<LPARAM>(pPane));
}

void CXTPDockingPaneManager::HidePane(UINT nID) { HidePane(FindPane(nID)); }

void CXTPDockingPaneManager::HidePane(CXTPDockingPane* pPane)
{
    if (pPane == nullptr)
        return;
    pPane->m_bHidden = TRUE;
    if (pPane->m_pContainer != nullptr)
        pPane->m_pContainer->UpdateVisibility();
    RecalcFrameLayout();
}

void CXTPDockingPaneManager::CloseAll()
{
    for (auto& pane : m_panes)
        ClosePane(pane.get());
}

BOOL CXTPDockingPaneManager::IsPaneClosed(UINT nID) const { return IsPaneClosed(FindPane(nID)); }
BOOL CXTPDockingPaneManager::IsPaneClosed(CXTPDockingPane* pPane) const { return pPane == nullptr || pPane->m_bClosed; }
BOOL CXTPDockingPaneManager::IsPaneHidden(UINT nID) const { return IsPaneHidden(FindPane(nID)); }
BOOL CXTPDockingPaneManager::IsPaneHidden(CXTPDockingPane* pPane) const { return pPane == nullptr || pPane->m_bHidden; }

void CXTPDockingPaneManager::GetLayout(CXTPDockingPaneLayout* pLayout) const
{
    if (pLayout == nullptr)
        return;
    pLayout->m_panes.clear();
    for (const auto& pane : m_panes) {
        CXTPDockingPaneLayout::PaneState s;
        s.id = pane->GetID();
        s.title = pane->GetTitle();
        s.closed = pane->m_bClosed ? 1 : 0;
        s.hidden = pane->m_bHidden ? 1 : 0;
        if (CXTPDockingPaneContainer* c = pane->m_pContainer) {
            s.direction = BYTE(c->GetDirection());
            s.size = c->GetPaneSize();
            s.group = WORD(std::find(m_containers.begin(), m_containers.end(), c) - m_containers.begin());
            s.selected = c->m_pSelected == pane.get() ? 1 : 0;
        }
        pLayout->m_panes.push_back(s);
    }
    pLayout->m_bValid = TRUE;
}

void CXTPDockingPaneManager::SetLayout(const CXTPDockingPaneLayout* pLayout)
{
    if (pLayout == nullptr || !pLayout->IsValid() || m_pSite == nullptr)
        return;
    // Panes of one stored group share a container again, in the stored order.
    std::vector<std::pair<WORD, CXTPDockingPaneContainer*>> groups;
    for (const CXTPDockingPaneLayout::PaneState& s : pLayout->m_panes) {
        CXTPDockingPane* pane = FindPane(s.id);
        if (pane == nullptr)
            continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == s.group; });
        CXTPDockingPaneContainer* target = g != groups.end() ? g->second : nullptr;
        if (target == nullptr) {
            target = pane->m_pContainer;
            if (target == nullptr || target->m_panes.size() > 1 ||
                std::any_of(groups.begin(), groups.end(), [&](const auto& e) { return e.second == target; }))
                target = NewContainer(XTPDockingPaneDirection(s.direction), s.size);
            if (target == nullptr)
                continue;
            target->SetDirection(XTPDockingPaneDirection(s.direction));
            target->SetPaneSize(std::max(s.size, 20));
            groups.emplace_back(s.group, target);
        }
        if (pane->m_pContainer != target) {
            if (CXTPDockingPaneContainer* old = pane->m_pContainer) {
                old->m_panes.erase(std::remove(old->m_panes.begin(), old->m_panes.end(), pane), old->m_panes.end());
                if (old->m_pSelected == pane)
                    old->m_pSelected = nullptr;
                old->UpdateVisibility();
            }
            pane->m_pContainer = target;
            target->m_panes.push_back(pane);
        }
        pane->m_bClosed = s.closed != 0;
        pane->m_bHidden = s.hidden != 0;
        if (s.selected)
            target->m_pSelected = pane;
    }
    for (auto& g : groups)
        g.second->UpdateVisibility();
    RemoveEmptyContainers();
    RecalcFrameLayout();
}

LRESULT CXTPDockingPaneManager::NotifyClick(CXTPDockingPane* pPane, CPoint ptScreen)
{
    if (m_pSite == nullptr || m_pSite->m_hWnd == nullptr)
        return 0;
    XTP_DOCKINGPANE_CLICK click;
    click.pPane = pPane;
    click.pt = ptScreen;
    if (pPane != nullptr && pPane->m_pContainer != nullptr && pPane->m_pContainer->m_hWnd != nullptr)
        pPane->m_pContainer->GetWindowRect(&click.rcExclude);
    return m_pSite->SendMessage(XTPWM_DOCKINGPANE_NOTIFY, XTP_DPN_RCLICK, reinterpret_cast<LPARAM>(&click));
}

void CXTPDockingPaneManager::RecalcFrameLayout()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pSite);
    if (frame != nullptr && frame->m_hWnd != nullptr)
        frame->RecalcLayout();
}
