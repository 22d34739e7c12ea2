/*
 * Paints the sample items of three arrow lists through one shared DrawItem. It fills the
 * background, asks the virtual SampleOf for the line's geometry and arrow values, adds the colour
 * and passes the record to DrawBorderLine. The derived lists differ in their index range, their
 * inset and the record field that follows the item index.
 */
#include "apps/qvwrite/frames/CalloutArrowCombos.h"

#include "apps/qvwrite/text/ArrowLine.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WndMsgMap.h"
#include "support/qvtool/look/PaintManager.h"

// Only drawing is handled here; create, measure and compare messages fall through to the base
// class's map.
BEGIN_MESSAGE_MAP(CWCalloutArrowCombo, CWCalloutLineStyleComboBox)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {
// A sample across the item at its vertical middle, inset by `inset` on each side.
ArrowLineRecord Sample(const RECT& item, int inset, int kind, int width, int length)
{
    ArrowLineRecord line;
    line.ownPen = TRUE;
    const int y = (item.top + item.bottom) / 2;
    line.start = POINT{item.left + inset, y};
    line.end = POINT{item.right - inset, y};
    line.lineType = 0;
    line.arrowKind = kind;
    line.headWidth = width;
    line.headLength = length;
    return line;
}
} // namespace

CWCalloutArrowCombo::~CWCalloutArrowCombo() = default;

void CWCalloutArrowCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (dc == nullptr)
        return;
    // The text colour and background mode set below are undone by RestoreDC, so the list's DC
    // comes back as it was.
    const int saved = dc->SaveDC();
    const CRect item = dis->rcItem;
    COLORREF colour = RGB(0, 0, 0);
    if (dis->itemState & ODS_SELECTED) {
        CBrush fill(XTPPaintManager()->GetXtremeColor(31));
        dc->FillRect(&item, &fill);
        colour = XTPPaintManager()->GetXtremeColor(45);
        dc->SetTextColor(colour);
    } else {
        CBrush fill(dc->GetBkColor());
        dc->FillRect(&item, &fill);
    }
    dc->SetBkMode(TRANSPARENT);
    ArrowLineRecord line;
    // An item number of -1, which Windows sends for an empty list, is refused by SampleOf, leaving
    // just the background.
    if (SampleOf(int(dis->itemID), dis->rcItem, line)) {
        // The colour is set after SampleOf because that call assigns the whole record and would
        // overwrite it.
        line.colour = colour;
        DrawBorderLine(dis->hDC, line);
    }
    dc->RestoreDC(saved);
}

CWCalloutArrowStyleComboBox::~CWCalloutArrowStyleComboBox() = default;

bool CWCalloutArrowStyleComboBox::SampleOf(int i, const RECT& item, ArrowLineRecord& line) const
{
    if (i < 0 || i > 6)
        return false;
    // The division comes first, so the inset is a rounded-down tenth, doubled: an item 118 wide
    // gives 11, then 22 on both sides.
    line = Sample(item, 2 * ((item.right - item.left) / 10), i, 1, 1);
    return true;
}

CWCalloutArrowLengthCombo::~CWCalloutArrowLengthCombo() = default;

bool CWCalloutArrowLengthCombo::SampleOf(int i, const RECT& item, ArrowLineRecord& line) const
{
    if (i < 0 || i > 2)
        return false;
    // Only the head length varies: item 2 gives length 3, with kind and width held at 1.
    line = Sample(item, 2 * ((item.right - item.left) / 10), 1, 1, i + 1);
    return true;
}

CWCalloutArrowWidthCombo::~CWCalloutArrowWidthCombo() = default;

bool CWCalloutArrowWidthCombo::SampleOf(int i, const RECT& item, ArrowLineRecord& line) const
{
    if (i < 0 || i > 2)
        return false;
    // Here the width varies from 1 to 3, and the inset is half that of the other two lists, giving
    // a longer line.
    line = Sample(item, (item.right - item.left) / 10, 1, i + 1, 1);
    return true;
}
