#include "support/qvtool/taskpanel/TaskPanel.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXTPTaskPanelItem, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPTaskPanelGroupItem, CXTPTaskPanelItem)
IMPLEMENT_DYNAMIC(CXTPTaskPanelGroup, CXTPTaskPanelItem)
IMPLEMENT_DYNAMIC(CXTPTaskPanel, CWnd)

BEGIN_MESSAGE_MAP(CXTPTaskPanel, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {
constexpr int kMargin = 8;
constexpr int kCaptionHeight = 24;
constexpr int kItemHeight = 20;

CString CaptionOfId(UINT nID)
{
    CString caption, tooltip, description;
    qvtool::SplitCommandString(XTPLoadString(nID), caption, tooltip, description);
    return caption;
}
} // namespace

// ---- items ----

CXTPTaskPanelItem::CXTPTaskPanelItem() = default;
CXTPTaskPanelItem::~CXTPTaskPanelItem() = default;

void CXTPTaskPanelItem::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption ? lpszCaption : u"";
    if (m_pPanel != nullptr)
        m_pPanel->Reposition();
}

void CXTPTaskPanelItem::SetEnabled(BOOL bEnabled)
{
    m_bEnabled = bEnabled;
    RedrawPanel();
}

void CXTPTaskPanelItem::SetVisible(BOOL bVisible)
{
    m_bVisible = bVisible;
    if (m_pPanel != nullptr)
        m_pPanel->Reposition();
}

void CXTPTaskPanelItem::RedrawPanel()
{
    if (m_pPanel != nullptr && m_pPanel->m_hWnd != nullptr)
        m_pPanel->Invalidate(FALSE);
}

CXTPTaskPanelGroupItem::CXTPTaskPanelGroupItem(XTPTaskPanelItemType type) { m_type = type; }

CXTPTaskPanelItem* CXTPTaskPanelItems::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].get() : nullptr;
}

CXTPTaskPanelItem* CXTPTaskPanelItems::Find(UINT nID) const
{
    for (const auto& item : m_items)
        if (item->GetID() == nID)
            return item.get();
    return nullptr;
}

int CXTPTaskPanelItems::IndexOf(const CXTPTaskPanelItem* pItem) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == pItem)
            return int(i);
    return -1;
}

void CXTPTaskPanelItems::Remove(CXTPTaskPanelItem* pItem) { RemoveAt(IndexOf(pItem)); }

void CXTPTaskPanelItems::RemoveAt(int nIndex)
{
    if (nIndex >= 0 && size_t(nIndex) < m_items.size())
        m_items.erase(m_items.begin() + nIndex);
}

CXTPTaskPanelItem* CXTPTaskPanelItems::Add(CXTPTaskPanelItem* pItem, int nIndex)
{
    size_t at = nIndex < 0 || size_t(nIndex) > m_items.size() ? m_items.size() : size_t(nIndex);
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::unique_ptr<CXTPTaskPanelItem>(pItem));
    return pItem;
}

// ---- group ----

CXTPTaskPanelGroup::CXTPTaskPanelGroup(CXTPTaskPanel* pPanel) : m_pItems(std::make_unique<CXTPTaskPanelItems>())
{
    m_type = xtpTaskItemTypeGroup;
    m_pPanel = pPanel;
}

CXTPTaskPanelGroup::~CXTPTaskPanelGroup() = default;

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::AddItem(CXTPTaskPanelGroupItem* pItem)
{
    pItem->m_pGroup = this;
    pItem->m_pPanel = m_pPanel;
    m_pItems->Add(pItem);
    if (m_pPanel != nullptr)
        m_pPanel->Reposition();
    return pItem;
}

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::AddLinkItem(UINT nID, int nImage)
{
    auto* item = new CXTPTaskPanelGroupItem(xtpTaskItemTypeLink);
    item->m_nID = nID;
    item->m_strCaption = CaptionOfId(nID);
    item->m_nIconIndex = nImage;
    return AddItem(item);
}

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::AddTextItem(LPCTSTR lpszText)
{
    auto* item = new CXTPTaskPanelGroupItem(xtpTaskItemTypeText);
    item->m_strCaption = lpszText ? lpszText : u"";
    return AddItem(item);
}

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::AddControlItem(HWND hWnd)
{
    auto* item = new CXTPTaskPanelGroupItem(xtpTaskItemTypeControl);
    item->m_hWndControl = hWnd;
    return AddItem(item);
}

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::FindItem(UINT nID) const
{
    return static_cast<CXTPTaskPanelGroupItem*>(m_pItems->Find(nID));
}

CXTPTaskPanelGroupItem* CXTPTaskPanelGroup::GetAt(int nIndex) const
{
    return static_cast<CXTPTaskPanelGroupItem*>(m_pItems->GetAt(nIndex));
}

void CXTPTaskPanelGroup::SetExpanded(BOOL bExpanded)
{
    m_bExpanded = bExpanded;
    if (m_pPanel != nullptr)
        m_pPanel->Reposition();
}

// ---- paint manager ----

CXTPTaskPanelPaintManager::CXTPTaskPanelPaintManager(XTPTaskPanelPaintTheme theme) : m_theme(theme)
{
    switch (theme) {
    case xtpTaskPanelThemeOffice2003:
    case xtpTaskPanelThemeOffice2003Plain:
    case xtpTaskPanelThemeShortcutBarOffice2003:
        m_clrBack = RGB(158, 190, 245);
        m_normal = {RGB(196, 218, 250), RGB(214, 223, 247), RGB(0, 0, 0), RGB(33, 93, 198)};
        m_special = {RGB(0, 73, 181), RGB(239, 243, 255), RGB(0, 0, 0), RGB(33, 93, 198)};
        break;
    case xtpTaskPanelThemeOffice2007:
    case xtpTaskPanelThemeToolboxWhidbey:
        m_clrBack = RGB(191, 219, 255);
        m_normal = {RGB(220, 232, 246), RGB(239, 245, 253), RGB(21, 66, 139), RGB(21, 66, 139)};
        m_special = {RGB(111, 157, 217), RGB(239, 245, 253), RGB(21, 66, 139), RGB(21, 66, 139)};
        break;
    default:
        m_clrBack = RGB(212, 208, 200);
        m_normal = {RGB(192, 192, 192), RGB(240, 240, 240), RGB(0, 0, 0), RGB(0, 0, 160)};
        m_special = {RGB(128, 128, 128), RGB(240, 240, 240), RGB(0, 0, 0), RGB(0, 0, 160)};
        break;
    }
}

// ---- panel ----

CXTPTaskPanel::CXTPTaskPanel()
    : m_pGroups(std::make_unique<CXTPTaskPanelItems>()),
      m_pPaintManager(std::make_unique<CXTPTaskPanelPaintManager>(xtpTaskPanelThemeNativeWinXP))
{
}

CXTPTaskPanel::~CXTPTaskPanel()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CXTPTaskPanel::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CXTPTaskPanelGroup* CXTPTaskPanel::AddGroup(UINT nID, int nImage)
{
    auto* group = new CXTPTaskPanelGroup(this);
    group->m_nID = nID;
    group->m_strCaption = CaptionOfId(nID);
    group->m_nIconIndex = nImage;
    m_pGroups->Add(group);
    Reposition();
    return group;
}

CXTPTaskPanelGroup* CXTPTaskPanel::GetAt(int nIndex) const { return static_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(nIndex)); }

CXTPTaskPanelGroup* CXTPTaskPanel::FindGroup(UINT nID) const { return static_cast<CXTPTaskPanelGroup*>(m_pGroups->Find(nID)); }

void CXTPTaskPanel::SetTheme(XTPTaskPanelPaintTheme theme)
{
    m_pPaintManager = std::make_unique<CXTPTaskPanelPaintManager>(theme);
    Reposition();
}

CWnd* CXTPTaskPanel::GetNotifyOwner() const { return m_pOwner != nullptr ? m_pOwner : GetOwner(); }

void CXTPTaskPanel::Reposition(BOOL bRecalcOnly)
{
    CRect client(0, 0, 200, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    HFONT font = XTPPaintManager()->GetRegularFont();
    int y = kMargin;
    const int left = client.left + kMargin, right = client.right - kMargin;
    for (int g = 0; g < GetGroupCount(); ++g) {
        CXTPTaskPanelGroup* group = GetAt(g);
        if (!group->IsVisible()) {
            group->m_rcItem = group->m_rcCaption = CRect();
            continue;
        }
        int top = y;
        group->m_rcCaption = CRect(left, y, right, y + kCaptionHeight);
        y += kCaptionHeight + 4;
        for (int i = 0; i < group->GetItems()->GetCount(); ++i) {
            auto* item = group->GetAt(i);
            const HWND control = item->GetType() == xtpTaskItemTypeControl ? item->GetControlHandle() : nullptr;
            const bool shown = item->IsVisible() && group->IsExpanded();
            // A collapsed group's controls go with it; they would lie over the groups below.
            if (!bRecalcOnly && control != nullptr && ::IsWindow(control) &&
                ((::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown)
                ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
            if (!shown) {
                item->m_rcItem = CRect();
                continue;
            }
            int height = kItemHeight;
            if (item->GetType() == xtpTaskItemTypeControl && item->GetControlHandle() != nullptr) {
                CRect rc;
                ::GetWindowRect(item->GetControlHandle(), &rc);
                height = std::max(rc.Height(), 4);
            } else if (item->GetType() == xtpTaskItemTypeText) {
                CString text = item->GetCaption();
                int width = std::max(right - left - 16, 10);
                int lines = std::max(1, int(qvtool::MeasureText(font, text).cx / width) + 1);
                height = std::max(kItemHeight, lines * qvtool::LineHeight(font) + 4);
            }
            item->m_rcItem = CRect(left + 8, y, right - 8, y + height);
            if (!bRecalcOnly && item->GetType() == xtpTaskItemTypeControl && item->GetControlHandle() != nullptr)
                ::MoveWindow(item->GetControlHandle(), item->m_rcItem.left, item->m_rcItem.top, item->m_rcItem.Width(),
                             height, FALSE);
            y += height + 2;
        }
        y += 4;
        group->m_rcItem = CRect(left, top, right, y);
        y += kMargin;
    }
    if (!bRecalcOnly && m_hWnd != nullptr)
        Invalidate(FALSE);
}

CXTPTaskPanelItem* CXTPTaskPanel::HitTestItem(CPoint point) const
{
    for (int g = 0; g < GetGroupCount(); ++g) {
        CXTPTaskPanelGroup* group = GetAt(g);
        if (!group->IsVisible())
            continue;
        if (group->m_rcCaption.PtInRect(point))
            return group;
        for (int i = 0; i < group->GetItems()->GetCount(); ++i) {
            CXTPTaskPanelItem* item = group->GetItems()->GetAt(i);
            if (item->IsVisible() && item->GetItemRect().PtInRect(point))
                return item;
        }
    }
    return nullptr;
}

BOOL CXTPTaskPanel::ClickItem(CXTPTaskPanelItem* pItem)
{
    if (pItem == nullptr || pItem->GetType() != xtpTaskItemTypeLink || !pItem->GetEnabled())
        return FALSE;
    CWnd* owner = GetNotifyOwner();
    if (owner == nullptr || owner->m_hWnd == nullptr)
        return FALSE;
    owner->SendMessage(XTPWM_TASKPANEL_NOTIFY, XTP_TPN_CLICK, reinterpret_cast<LPARAM>(pItem));
    return TRUE;
}

void CXTPTaskPanel::OnLButtonUp(UINT, CPoint point)
{
    CXTPTaskPanelItem* item = HitTestItem(point);
    if (auto* group = dynamic_cast<CXTPTaskPanelGroup*>(item)) {
        group->SetExpanded(!group->IsExpanded());
        return;
    }
    ClickItem(item);
}

BOOL CXTPTaskPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPTaskPanel::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Reposition();
}

void CXTPTaskPanel::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    qvtool::FillRect(&dc, client, m_pPaintManager->GetBackColor());
    HFONT font = XTPPaintManager()->GetRegularFont();
    HFONT bold = XTPPaintManager()->GetRegularBoldFont();
    for (int g = 0; g < GetGroupCount(); ++g) {
        CXTPTaskPanelGroup* group = GetAt(g);
        if (!group->IsVisible())
            continue;
        XTP_TASKPANEL_GROUPCOLORS* colors = m_pPaintManager->GetGroupColors(group->IsSpecialGroup());
        qvtool::FillRect(&dc, group->m_rcItem, colors->clrClient);
        qvtool::FillRect(&dc, group->m_rcCaption, colors->clrHead);
        CRect caption = group->m_rcCaption;
        caption.left += 8;
        qvtool::DrawText(&dc, group->GetCaption(), caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS,
                         group->IsSpecialGroup() ? RGB(255, 255, 255) : colors->clrClientText, bold);
        for (int i = 0; i < group->GetItems()->GetCount(); ++i) {
            CXTPTaskPanelGroupItem* item = group->GetAt(i);
            if (!item->IsVisible() || item->GetItemRect().IsRectEmpty() || item->GetType() == xtpTaskItemTypeControl)
                continue;
            BOOL link = item->GetType() == xtpTaskItemTypeLink;
            COLORREF clr = !item->GetEnabled() ? RGB(141, 141, 141) : link ? colors->clrClientLink : colors->clrClientText;
            qvtool::DrawText(&dc, item->GetCaption(), item->GetItemRect(),
                             link ? DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS : DT_LEFT | DT_WORDBREAK, clr,
                             item->IsBold() ? bold : font);
        }
    }
}
