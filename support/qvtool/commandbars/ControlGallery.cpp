/*
 * Lays out, draws and hit-tests rows of items inside one command bar control, and turns a click
 * into an execute. LayoutItems works out the item rectangles anew before painting, hit testing and
 * rectangle queries, so they follow the present collection, margins and size. The mouse moves the
 * selection, which is an index, while the checked mark is an item id. Collections are reference
 * counted: they start with one reference for the command bars, each gallery adds its own through
 * SetItems, and the last release deletes the collection with its items.
 */
#include "support/qvtool/commandbars/ControlGallery.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPControlGalleryItem, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPControlGalleryItems, CCmdTarget)
IMPLEMENT_DYNCREATE(CXTPControlGallery, CXTPControl)

namespace {
// LayoutItems keeps this many pixels free at the right and Draw paints the bar in them, so both
// must use the same value.
constexpr int kScrollBarWidth = 14;
}

// ---- item ----

CXTPControlGalleryItem::CXTPControlGalleryItem() = default;
CXTPControlGalleryItem::~CXTPControlGalleryItem() = default;

// Each axis falls back separately: a size of (50, 0) in a 20 by 20 collection gives (50, 20). A
// label without a width reports 0, which LayoutItems reads as the whole row, and its height falls
// back to 20 whatever the collection's item size.
CSize CXTPControlGalleryItem::GetSize()
{
    CSize size = m_szItem;
    CSize def = m_pItems != nullptr ? m_pItems->GetItemSize() : CSize(20, 20);
    if (size.cx == 0)
        size.cx = m_bLabel ? 0 : def.cx;
    if (size.cy == 0)
        size.cy = m_bLabel ? 20 : def.cy;
    return size;
}

int CXTPControlGalleryItem::GetIndex() const
{
    if (m_pItems == nullptr)
        return -1;
    for (int i = 0; i < m_pItems->GetItemCount(); ++i)
        if (m_pItems->GetItem(i) == this)
            return i;
    return -1;
}

CXTPImageManagerIcon* CXTPControlGalleryItem::GetImage()
{
    if (m_pItems == nullptr)
        return nullptr;
    CSize size = GetSize();
    // The icon is asked for at the smaller side less 4 pixels: an item of 36 by 24 gives min(32,
    // 20) = 20. A side of 4 or less counts as 16.
    int width = std::min(size.cx > 4 ? size.cx - 4 : 16, size.cy > 4 ? size.cy - 4 : 16);
    // An image index takes the place of the id; the default of -1 means the id also names the
    // image.
    UINT id = UINT(m_nImage >= 0 ? m_nImage : m_nId);
    CXTPImageManagerIcon* icon = m_pItems->GetImageManager()->GetImage(id, width);
    if (icon == nullptr && m_pItems->GetCommandBars() != nullptr)
        icon = m_pItems->GetCommandBars()->GetImageManager()->GetImage(id, width);
    return icon;
}

// Labels ignore the state flags. For other items an icon replaces the caption, which is drawn when
// neither image manager has an image.
void CXTPControlGalleryItem::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                                  BOOL bPressed, BOOL bChecked)
{
    CXTPPaintManager* pm = pGallery != nullptr ? pGallery->GetPaintManager() : XTPPaintManager();
    if (m_bLabel) {
        qvtool::FillRect(pDC, rcItem, pm->GetXtremeColor(XPCOLOR_LABEL));
        CRect text = rcItem;
        text.left += 6;
        qvtool::DrawText(pDC, m_strCaption, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT, pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT),
                         pm->GetRegularBoldFont());
        return;
    }
    pm->DrawRectangle(pDC, rcItem, bSelected, bPressed, bEnabled, bChecked, FALSE, xtpBarTypePopup, xtpBarPopup);
    if (CXTPImageManagerIcon* icon = GetImage()) {
        CPoint pt(rcItem.left + (rcItem.Width() - icon->GetWidth()) / 2, rcItem.top + (rcItem.Height() - icon->GetHeight()) / 2);
        icon->Draw(pDC, pt, CSize(0, 0), bEnabled);
        return;
    }
    CRect text = rcItem;
    text.DeflateRect(3, 0);
    qvtool::DrawText(pDC, m_strCaption, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS,
                     pm->GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, FALSE, xtpBarTypePopup, xtpBarPopup),
                     pm->GetRegularFont());
}

// ---- items ----

CXTPControlGalleryItems::CXTPControlGalleryItems(CXTPCommandBars* pCommandBars, UINT nId)
    : m_pCommandBars(pCommandBars), m_nId(nId)
{
}

CXTPControlGalleryItems::~CXTPControlGalleryItems() { RemoveAll(); }

CXTPControlGalleryItems* CXTPControlGalleryItems::CreateItems(CXTPCommandBars* pCommandBars, UINT nId)
{
    if (pCommandBars == nullptr)
        return nullptr;
    auto* items = new CXTPControlGalleryItems(pCommandBars, nId);
    pCommandBars->AddGalleryItems(items); // the command bars hold the one reference
    return items;
}

void CXTPControlGalleryItems::InternalRelease()
{
    if (--m_nRefs == 0)
        delete this;
}

CXTPControlGalleryItem* CXTPControlGalleryItems::GetItem(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)] : nullptr;
}

// The item keeps its own id and image where -1 is passed. The pointer must not sit in a second
// collection or twice in this one, because RemoveAll deletes every entry.
CXTPControlGalleryItem* CXTPControlGalleryItems::InsertItem(int nIndex, CXTPControlGalleryItem* pItem, int nId,
                                                            int nImage)
{
    if (pItem == nullptr)
        return nullptr;
    if (nId != -1)
        pItem->m_nId = nId;
    if (nImage != -1)
        pItem->m_nImage = nImage;
    pItem->m_pItems = this;
    size_t at = nIndex < 0 || size_t(nIndex) > m_items.size() ? m_items.size() : size_t(nIndex);
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), pItem);
    return pItem;
}

CXTPControlGalleryItem* CXTPControlGalleryItems::AddItem(CXTPControlGalleryItem* pItem, int nId, int nImage)
{
    return InsertItem(-1, pItem, nId, nImage);
}

CXTPControlGalleryItem* CXTPControlGalleryItems::AddItem(int nId, int nImage)
{
    auto* item = new CXTPControlGalleryItem;
    CString caption, tooltip, description;
    qvtool::SplitCommandString(XTPLoadString(UINT(nId)), caption, tooltip, description);
    item->m_strCaption = caption;
    item->m_strToolTip = tooltip;
    item->m_strDescription = description;
    return InsertItem(-1, item, nId, nImage);
}

CXTPControlGalleryItem* CXTPControlGalleryItems::AddItem(LPCTSTR lpszCaption, int nId, int nImage)
{
    auto* item = new CXTPControlGalleryItem;
    item->SetCaption(lpszCaption);
    item->SetToolTip(lpszCaption);
    return InsertItem(-1, item, nId, nImage);
}

CXTPControlGalleryItem* CXTPControlGalleryItems::AddLabel(LPCTSTR lpszCaption)
{
    auto* item = new CXTPControlGalleryItem;
    item->SetCaption(lpszCaption);
    item->m_bLabel = TRUE;
    return InsertItem(-1, item, 0, -1);
}

CXTPControlGalleryItem* CXTPControlGalleryItems::AddLabel(int nId)
{
    CXTPControlGalleryItem* item = AddLabel(XTPLoadString(UINT(nId)).GetString());
    // Set afterwards because the text overload gives labels id 0.
    item->m_nId = nId;
    return item;
}

void CXTPControlGalleryItems::Remove(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_items.size())
        return;
    delete m_items[size_t(nIndex)];
    m_items.erase(m_items.begin() + nIndex);
}

void CXTPControlGalleryItems::RemoveAll()
{
    for (CXTPControlGalleryItem* item : m_items)
        delete item;
    m_items.clear();
}

// Made on first use, so callers such as GetImage need no null check; the cast lets a const getter
// fill the member.
CXTPImageManager* CXTPControlGalleryItems::GetImageManager() const
{
    if (!m_pImageManager)
        const_cast<CXTPControlGalleryItems*>(this)->m_pImageManager = std::make_unique<CXTPImageManager>();
    return m_pImageManager.get();
}

// Takes ownership, so the manager must be made with new, and pointers got earlier from
// GetImageManager end here. After null the next GetImageManager makes an empty one.
void CXTPControlGalleryItems::SetImageManager(CXTPImageManager* pImageManager) { m_pImageManager.reset(pImageManager); }

// ---- gallery ----

CXTPControlGallery::CXTPControlGallery() { m_controlType = xtpControlGallery; }

CXTPControlGallery::~CXTPControlGallery()
{
    if (m_pItems != nullptr)
        m_pItems->InternalRelease();
}

// Setting the same collection again returns early and keeps the selection. Otherwise the selection
// is dropped, as its index belonged to the old collection, while the checked id stays and may
// match an item of the new one.
void CXTPControlGallery::SetItems(CXTPControlGalleryItems* pItems)
{
    if (pItems == m_pItems)
        return;
    if (pItems != nullptr)
        pItems->InternalAddRef();
    if (m_pItems != nullptr)
        m_pItems->InternalRelease();
    m_pItems = pItems;
    m_nSelected = -1;
}

int CXTPControlGallery::GetItemCount() const { return m_pItems != nullptr ? m_pItems->GetItemCount() : 0; }

CXTPControlGalleryItem* CXTPControlGallery::GetItem(int nIndex) const
{
    return m_pItems != nullptr ? m_pItems->GetItem(nIndex) : nullptr;
}

// The width becomes four items only when none was set before; the height is replaced each time.
// Three rows of 20 by 20 items on a new gallery give 80 by 60. The scroll bar comes out of that
// width, leaving 66, so three items fit in a row while it is shown.
void CXTPControlGallery::SetControlSize(int nRows, CSize szItem)
{
    m_szControl = CSize(m_szControl.cx > 0 ? m_szControl.cx : szItem.cx * 4, nRows * szItem.cy);
}

void CXTPControlGallery::SetWidth(int nWidth)
{
    m_nWidth = nWidth;
    m_szControl.cx = nWidth;
}

// An index out of range becomes -1. Comparing first avoids a redraw for each mouse move that stays
// on the same item.
void CXTPControlGallery::SetSelectedItem(int nSelected)
{
    if (nSelected < -1 || nSelected >= GetItemCount())
        nSelected = -1;
    if (nSelected != m_nSelected) {
        m_nSelected = nSelected;
        RedrawParent();
    }
}

void CXTPControlGallery::SetCheckedItem(int nId)
{
    m_nChecked = nId;
    RedrawParent();
}

// Compares ids, so items sharing the checked id are all marked.
BOOL CXTPControlGallery::IsItemChecked(CXTPControlGalleryItem* pItem) const
{
    return pItem != nullptr && m_nChecked != -1 && pItem->GetID() == m_nChecked;
}

// Fills rows from left to right and starts a new one when the next item would cross the right
// edge: in an area 100 wide, items of 30 go at 0, 30 and 60, and the fourth wraps because 90 + 30
// is more than 100. Items not shown keep an empty rectangle, so the vector stays parallel to the
// collection's indexes.
void CXTPControlGallery::LayoutItems() const
{
    int count = GetItemCount();
    m_itemRects.assign(size_t(count), CRect());
    CRect area = GetRect();
    area.DeflateRect(m_rcMargin.left, m_rcMargin.top, m_rcMargin.right, m_rcMargin.bottom);
    if (m_bShowScrollBar)
        area.right -= kScrollBarWidth;
    int x = area.left, y = area.top, rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        CXTPControlGalleryItem* item = GetItem(i);
        if (item->IsLabel() && !m_bShowLabels)
            continue;
        CSize size = item->GetSize();
        // Covers labels without a width, which take the full row, and items wider than the area,
        // which are cut to it.
        if (size.cx <= 0 || size.cx > area.Width())
            size.cx = area.Width();
        if (x > area.left && x + size.cx > area.right) {
            x = area.left;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + size.cy > area.bottom)
            break; // beyond what the control shows
        m_itemRects[size_t(i)] = CRect(x, y, x + size.cx, y + size.cy);
        x += size.cx;
        rowHeight = std::max(rowHeight, int(size.cy));
        // A label closes its row even when it is narrower than the area, so the items under a
        // heading start at the left edge.
        if (item->IsLabel()) {
            x = area.left;
            y += rowHeight;
            rowHeight = 0;
        }
    }
}

CRect CXTPControlGallery::GetItemRect(int nIndex) const
{
    LayoutItems();
    return nIndex >= 0 && size_t(nIndex) < m_itemRects.size() ? m_itemRects[size_t(nIndex)] : CRect();
}

// Labels and hidden items are passed over, but disabled items do count as hits; SelectAndExecute
// is what refuses them.
int CXTPControlGallery::HitTestItem(CPoint point) const
{
    LayoutItems();
    for (size_t i = 0; i < m_itemRects.size(); ++i)
        if (!m_itemRects[i].IsRectEmpty() && m_itemRects[i].PtInRect(point) && !GetItem(int(i))->IsLabel())
            return int(i);
    return -1;
}

void CXTPControlGallery::OnMouseMove(CPoint point) { SetSelectedItem(HitTestItem(point)); }

void CXTPControlGallery::OnSetSelected(int bSelected)
{
    CXTPControl::OnSetSelected(bSelected);
    if (!bSelected)
        SetSelectedItem(-1);
}

void CXTPControlGallery::OnClick(BOOL, CPoint pt)
{
    int hit = HitTestItem(pt);
    if (hit >= 0)
        SelectAndExecute(hit);
}

void CXTPControlGallery::SelectAndExecute(int nIndex)
{
    CXTPControlGalleryItem* item = GetItem(nIndex);
    if (!m_bEnabled || item == nullptr || item->IsLabel() || !item->GetEnabled())
        return;
    // Set before executing because handlers read the selected item; the member is written
    // directly, without the redraw of SetSelectedItem.
    m_nSelected = nIndex;
    // In a combo box's drop-down a pick the site leaves unanswered is the combo's: the combo takes
    // the item's caption as its text and executes, as if it had been entered there.
    auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(GetParent());
    CXTPControlComboBox* combo = popup != nullptr ? popup->GetComboBox() : nullptr;
    if (combo == nullptr) {
        OnExecute();
        return;
    }
    if (NotifySite(CBN_XTP_EXECUTE) != 0)
        return;
    combo->SetEditText(item->GetCaption());
    combo->OnExecute();
}

void CXTPControlGallery::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlGallery*>(pControl)) {
        // Both galleries then share the collection, with a reference each. The selection is not
        // copied.
        SetItems(other->m_pItems);
        m_szControl = other->m_szControl;
        m_bShowLabels = other->m_bShowLabels;
        m_bShowScrollBar = other->m_bShowScrollBar;
        m_bShowBorders = other->m_bShowBorders;
        m_bResizeHorz = other->m_bResizeHorz;
        m_bResizeVert = other->m_bResizeVert;
        m_rcMargin = other->m_rcMargin;
        m_nChecked = other->m_nChecked;
    }
}

// A side that is not set falls back to the width from SetWidth or 120, and to a height of 60, so a
// gallery without a size still takes up room.
CSize CXTPControlGallery::GetSize(CDC*)
{
    CSize size = m_szControl;
    if (size.cx <= 0)
        size.cx = m_nWidth > 0 ? m_nWidth : 120;
    if (size.cy <= 0)
        size.cy = 60;
    return size;
}

void CXTPControlGallery::Draw(CDC* pDC)
{
    CXTPPaintManager* pm = GetPaintManager();
    qvtool::FillRect(pDC, m_rcControl, RGB(255, 255, 255));
    if (m_bShowBorders)
        qvtool::FrameRect(pDC, m_rcControl, pm->GetXtremeColor(XPCOLOR_EDITCTRLBORDER));
    LayoutItems();
    for (size_t i = 0; i < m_itemRects.size(); ++i) {
        if (m_itemRects[i].IsRectEmpty())
            continue;
        CXTPControlGalleryItem* item = GetItem(int(i));
        // Gallery and item must both be enabled for an item to look enabled. Pressed is passed as
        // FALSE, so a click has no look of its own.
        item->Draw(pDC, this, m_itemRects[i], m_bEnabled && item->GetEnabled(), int(i) == m_nSelected, FALSE,
                   IsItemChecked(item));
    }
    if (m_bShowScrollBar) {
        CRect sb(m_rcControl.right - kScrollBarWidth, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
        qvtool::FillRect(pDC, sb, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    }
}
