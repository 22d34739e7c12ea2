/*
 * Measures, sorts and paints the items of an owner-drawn combo box of line styles. The reflected
 * messages reach MeasureItem, CompareItem and DrawItem through the message map, and the samples
 * themselves come from CWBorderStyleControlSelector, so list and popup show the same lines. The
 * text height is taken in the constructor, so measuring can work before a window exists.
 */
#include "apps/qvwrite/frames/CalloutCombos.h"
#include "apps/qvwrite/frames/BorderStyleSelector.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WndMsgMap.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CWCalloutLineStyleComboBox, CComboBox)
    ON_WM_CREATE()
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_COMPAREITEM_REFLECT()
END_MESSAGE_MAP()

CWCalloutLineStyleComboBox::CWCalloutLineStyleComboBox()
{
    m_nTextHeight = GetFontTextSize(HFONT(::GetStockObject(DEFAULT_GUI_FONT))).cy;
}

CWCalloutLineStyleComboBox::~CWCalloutLineStyleComboBox() = default;

CSize CWCalloutLineStyleComboBox::GetFontTextSize(HFONT font)
{
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    if (dc == nullptr)
        return CSize(0, 0);
    HGDIOBJ old = ::SelectObject(dc, font);
    // The metrics start zeroed, so a failed query yields a size of 0 by 0.
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(desktop, dc);
    return CSize(tm.tmAveCharWidth, tm.tmHeight);
}

int CWCalloutLineStyleComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The window gets the same stock font whose height the constructor measured, so a change to
    // one needs the other.
    SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    return 0;
}

// Calls CWnd directly, passing over any handling in CComboBox.
BOOL CWCalloutLineStyleComboBox::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

void CWCalloutLineStyleComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    CRect rc;
    // Without a window the rectangle stays empty: the width is 0 and the text height decides the
    // item height.
    if (m_hWnd)
        GetWindowRect(&rc);
    mis->itemWidth = UINT(rc.Width());
    mis->itemHeight = UINT(std::max<int>(rc.Height(), m_nTextHeight));
}

int CWCalloutLineStyleComboBox::CompareItem(LPCOMPAREITEMSTRUCT cis)
{
    // An index of -1 names no item, so it is answered before any item data is read, ranking the
    // first item lower.
    if (int(cis->itemID1) == -1 || int(cis->itemID2) == -1)
        return -1;
    const DWORD_PTR a = GetItemData(int(cis->itemID1)), b = GetItemData(int(cis->itemID2));
    // Comparing instead of subtracting keeps the sign right for unsigned data: 3 against 7 gives
    // -1, and equal values give 0.
    return a == b ? 0 : (a > b ? 1 : -1);
}

void CWCalloutLineStyleComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (dc == nullptr)
        return;
    const int saved = dc->SaveDC();
    const CRect item = dis->rcItem;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF line = RGB(0, 0, 0);
    if (selected) {
        CBrush fill(XTPPaintManager()->GetXtremeColor(31));
        dc->FillRect(&item, &fill);
        line = XTPPaintManager()->GetXtremeColor(45);
        dc->SetTextColor(line);
    } else {
        CBrush fill(dc->GetBkColor());
        dc->FillRect(&item, &fill);
    }
    dc->SetBkMode(TRANSPARENT);
    const int i = int(dis->itemID);
    // The sample follows the item's position, whereas sorting uses its data; the two agree while
    // position and data are equal.
    if (i >= 0 && i < CWBorderStyleControlSelector::RowCount)
        CWBorderStyleControlSelector::DrawLineSample(dc, item, i, line, item.Width() / 10);
    dc->RestoreDC(saved);
}
