/*
 * Keeps a CBitmap pointer as the data of each combo item and paints the items from it.
 * InsertBitmap stores the pointer and passes the bitmap's size to SetSize, which raises the shared
 * maxima and resets the row heights. DrawItem paints the background and leaves picture and caption
 * to OutputBitmap, which aligns them by the same maxima. The bitmaps are deleted in OnDestroy,
 * while the items can still be read.
 */
#include "libs/qvctrls/combo/BitmapPickerCombo.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

namespace QVComCtrl {

BEGIN_MESSAGE_MAP(CBitmapPickerCombo, CComboBox)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBitmapPickerCombo::CBitmapPickerCombo() = default;
CBitmapPickerCombo::~CBitmapPickerCombo() = default;

int CBitmapPickerCombo::AddString(LPCTSTR) { return CB_ERR; }
int CBitmapPickerCombo::InsertString(int, LPCTSTR) { return CB_ERR; }
int CBitmapPickerCombo::DeleteString(UINT) { return CB_ERR; }

int CBitmapPickerCombo::AddBitmap(CBitmap* bitmap, LPCTSTR caption) { return InsertBitmap(GetCount(), bitmap, caption); }

int CBitmapPickerCombo::InsertBitmap(int index, CBitmap* bitmap, LPCTSTR caption)
{
    // The base class must be named here, since this class's own InsertString refuses every call.
    // The returned position n is used from here on because it can differ from index, as when -1
    // appends.
    const int n = CComboBox::InsertString(index, caption ? caption : u"");
    if (n == CB_ERR || n == CB_ERRSPACE)
        return n;
    SetItemDataPtr(n, bitmap); // the combo owns it from here on
    // Zeroed so that a null bitmap counts as 0 by 0 and leaves the maxima alone.
    BITMAP info{};
    if (bitmap)
        bitmap->GetBitmap(&info);
    SetSize(info.bmWidth, info.bmHeight);
    return n;
}

void CBitmapPickerCombo::SetSize(int width, int height)
{
    // The maxima never shrink, not even after DeleteBitmaps. A 16x16 bitmap followed by a 32x24
    // one gives 32 and 24, so every row, and the closed field addressed by -1, becomes 30 high.
    m_maxWidth = std::max(m_maxWidth, width);
    m_maxHeight = std::max(m_maxHeight, height);
    SetItemHeight(-1, UINT(m_maxHeight + 6));
    for (int i = 0; i < GetCount(); ++i)
        SetItemHeight(i, UINT(m_maxHeight + 6));
}

void CBitmapPickerCombo::DeleteBitmaps()
{
    for (int i = 0; i < GetCount(); ++i) {
        void* data = GetItemDataPtr(i);
        if (data == nullptr || data == reinterpret_cast<void*>(-1))
            continue;
        delete static_cast<CBitmap*>(data);
        // Clearing the pointer makes a second call harmless and stops OutputBitmap from using a
        // deleted bitmap.
        SetItemDataPtr(i, nullptr);
    }
}

void CBitmapPickerCombo::OnDestroy()
{
    DeleteBitmaps();
    CComboBox::OnDestroy();
}

void CBitmapPickerCombo::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // If the combo asks during InsertString, the maxima do not yet include the new bitmap; SetSize
    // then sets the final heights.
    lpMeasureItemStruct->itemWidth = UINT(m_maxWidth + 2);
    lpMeasureItemStruct->itemHeight = UINT(m_maxHeight + 2);
}

void CBitmapPickerCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect item = dis->rcItem;
    if (!IsWindowEnabled()) {
        CBrush brush(RGB(192, 192, 192));
        CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        OutputBitmap(dis, false);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        return;
    }
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const bool selected = (dis->itemState & ODS_SELECTED) != 0;
        const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        CBrush brush(back);
        // The pen has the fill colour, so Rectangle shows no outline. The background colour set
        // below also fills behind the caption's letters.
        CPen pen(PS_SOLID, 1, back);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Rectangle(&item);
        dc->SetBkColor(back);
        dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        OutputBitmap(dis, selected);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        if (dis->itemAction & ODA_FOCUS)
            dc->DrawFocusRect(&item);
    }
}

void CBitmapPickerCombo::OutputBitmap(LPDRAWITEMSTRUCT dis, bool)
{
    auto* bitmap = reinterpret_cast<CBitmap*>(dis->itemData);
    // An item without a bitmap shows no caption either; -1 is the combo's error value, not a
    // pointer.
    if (bitmap == nullptr || dis->itemData == ULONG_PTR(-1))
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CString caption;
    if (int(dis->itemID) >= 0)
        GetLBText(int(dis->itemID), caption);
    BITMAP info{};
    bitmap->GetBitmap(&info);
    CRect item = dis->rcItem;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    int x, y;
    // Captioned items share a left edge and a text column; others are centred. In a 100x30 item
    // with maxima 32 and 24, a 16x16 bitmap goes to (2, 3) with its text at 36, or without a
    // caption to (42, 7).
    if (!caption.IsEmpty()) {
        x = item.left + 2;
        y = item.top + item.Height() / 2 - m_maxHeight / 2;
    } else {
        x = item.left + item.Width() / 2 - info.bmWidth / 2;
        y = item.top + item.Height() / 2 - info.bmHeight / 2;
    }
    dc->TransparentBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth, info.bmHeight, m_transparent);
    // The bitmap must leave the memory context before that context is destroyed, as it is selected
    // again at the next paint.
    memory.SelectObject(old);
    if (!caption.IsEmpty()) {
        CRect text = item;
        text.left += m_maxWidth + 4;
        dc->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER);
    }
}

} // namespace QVComCtrl
