#include "support/qvtool/tabs/TabControl.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"

IMPLEMENT_DYNAMIC(CXTPTabControl, CWnd)

BEGIN_MESSAGE_MAP(CXTPTabControl, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CXTPTabManagerItem::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption ? lpszCaption : u"";
    m_pManager->RedrawTabs();
}

int CXTPTabManagerItem::GetIndex() const
{
    for (int i = 0; i < m_pManager->GetItemCount(); ++i)
        if (m_pManager->GetItem(i) == this)
            return i;
    return -1;
}

BOOL CXTPTabManagerItem::IsSelected() const { return m_pManager->GetSelectedItem() == this; }

void CXTPTabManagerItem::Select() { m_pManager->SetSelectedItem(this); }

CXTPTabManager::CXTPTabManager()
    : m_pPaintManager(std::make_unique<CXTPTabPaintManager>()), m_pImageManager(std::make_unique<CXTPImageManager>())
{
}

CXTPTabManager::~CXTPTabManager() = default;

CXTPTabManagerItem* CXTPTabManager::InsertItem(int nItem, LPCTSTR lpszItem, HWND hWnd, int nImage)
{
    auto item = std::make_unique<CXTPTabManagerItem>(this);
    item->m_strCaption = lpszItem ? lpszItem : u"";
    item->m_hWnd = hWnd;
    item->m_nImage = nImage;
    size_t at = nItem < 0 || size_t(nItem) > m_items.size() ? m_items.size() : size_t(nItem);
    CXTPTabManagerItem* result = item.get();
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(item));
    if (m_nSelected >= int(at))
        ++m_nSelected;
    if (m_nSelected < 0)
        SetSelectedItem(result);
    RedrawTabs();
    return result;
}

CXTPTabManagerItem* CXTPTabManager::GetItem(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].get() : nullptr;
}

void CXTPTabManager::SetSelectedItem(CXTPTabManagerItem* pItem)
{
    int index = pItem != nullptr ? pItem->GetIndex() : -1;
    if (index == m_nSelected || (pItem != nullptr && index < 0))
        return;
    if (!OnSelectionChanging(pItem))
        return;
    CXTPTabManagerItem* old = GetSelectedItem();
    m_nSelected = index;
    // Tabs may share a window: the others' windows go, then the chosen one shows.
    HWND shown = pItem != nullptr ? pItem->m_hWnd : nullptr;
    for (const auto& item : m_items)
        if (item->m_hWnd != nullptr && item->m_hWnd != shown)
            ::ShowWindow(item->m_hWnd, SW_HIDE);
    if (shown != nullptr)
        ::ShowWindow(shown, SW_SHOWNA);
    OnSelectionChanged(old, pItem);
    RedrawTabs();
}

void CXTPTabManager::DeleteItem(int nItem)
{
    if (nItem < 0 || size_t(nItem) >= m_items.size())
        return;
    m_items.erase(m_items.begin() + nItem);
    if (m_nSelected == nItem)
        m_nSelected = m_items.empty() ? -1 : std::min(nItem, int(m_items.size()) - 1);
    else if (m_nSelected > nItem)
        --m_nSelected;
    m_nHighlighted = -1;
    RedrawTabs();
}

void CXTPTabManager::DeleteAllItems()
{
    m_items.clear();
    m_nSelected = m_nHighlighted = -1;
    RedrawTabs();
}

CXTPTabManagerItem* CXTPTabManager::HitTest(CPoint point) const
{
    for (const auto& item : m_items)
        if (item->m_rcItem.PtInRect(point))
            return item.get();
    return nullptr;
}

void CXTPTabManager::PerformMouseMove(HWND, CPoint pt)
{
    CXTPTabManagerItem* item = (pt.x == -1 && pt.y == -1) ? nullptr : HitTest(pt);
    int index = item != nullptr ? item->GetIndex() : -1;
    if (index != m_nHighlighted) {
        m_nHighlighted = index;
        RedrawTabs();
    }
}

void CXTPTabManager::OnItemClick(CXTPTabManagerItem* pItem) { SetSelectedItem(pItem); }

void CXTPTabManager::Reposition(CRect rc)
{
    HFONT font = XTPPaintManager()->GetRegularFont();
    int x = rc.left + 2;
    for (const auto& item : m_items) {
        int w = qvtool::MeasureText(font, item->m_strCaption).cx + 16 + (item->m_nImage >= 0 ? 20 : 0);
        item->m_rcItem = CRect(x, rc.top + 2, x + w, rc.bottom);
        x += w;
    }
}

CXTPTabControl::CXTPTabControl() = default;

CXTPTabControl::~CXTPTabControl()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CXTPTabControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CXTPTabControl::SetCurSel(int nItem)
{
    CXTPTabManagerItem* item = GetItem(nItem);
    if (item == nullptr)
        return -1;
    int old = m_nSelected;
    SetSelectedItem(item);
    return old;
}

void CXTPTabControl::OnItemClick(CXTPTabManagerItem* pItem) { CXTPTabManager::OnItemClick(pItem); }

BOOL CXTPTabControl::OnSelectionChanging(CXTPTabManagerItem*)
{
    CWnd* parent = GetParent();
    if (m_hWnd == nullptr || parent == nullptr)
        return TRUE;
    NMHDR nm{m_hWnd, UINT_PTR(GetDlgCtrlID()), TCN_SELCHANGING};
    return parent->SendMessage(WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm)) == 0;
}

void CXTPTabControl::OnSelectionChanged(CXTPTabManagerItem*, CXTPTabManagerItem*)
{
    CWnd* parent = GetParent();
    if (m_hWnd == nullptr || parent == nullptr)
        return;
    NMHDR nm{m_hWnd, UINT_PTR(GetDlgCtrlID()), TCN_SELCHANGE};
    parent->SendMessage(WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
}

void CXTPTabControl::RedrawTabs()
{
    if (m_hWnd == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    Reposition(CRect(rc.left, rc.top, rc.right, rc.top + 24));
    Invalidate(FALSE);
}

void CXTPTabControl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RedrawTabs();
}

void CXTPTabControl::OnLButtonDown(UINT, CPoint point)
{
    if (CXTPTabManagerItem* item = HitTest(point))
        OnItemClick(item);
}

void CXTPTabControl::OnMouseMove(UINT, CPoint point) { PerformMouseMove(m_hWnd, point); }

void CXTPTabControl::OnPaint()
{
    CPaintDC dc(this);
    CXTPPaintManager* pm = XTPPaintManager();
    CRect rc;
    GetClientRect(&rc);
    qvtool::FillRect(&dc, rc, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    for (int i = 0; i < GetItemCount(); ++i) {
        CXTPTabManagerItem* item = GetItem(i);
        CRect r = item->GetRect();
        if (i == m_nSelected)
            qvtool::FillRect(&dc, r, pm->GetXtremeColor(XPCOLOR_BASE));
        else if (i == m_nHighlighted)
            qvtool::FillRect(&dc, r, pm->GetXtremeColor(XPCOLOR_HIGHLIGHT));
        qvtool::FrameRect(&dc, r, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
        CRect text = r;
        if (item->GetImageIndex() >= 0) {
            if (CXTPImageManagerIcon* icon = m_pImageManager->GetImage(UINT(item->GetImageIndex()), 16))
                icon->Draw(&dc, CPoint(r.left + 4, r.CenterPoint().y - 8));
            text.left += 20;
        }
        qvtool::DrawText(&dc, item->GetCaption(), text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX,
                         pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT), pm->GetRegularFont());
    }
}
