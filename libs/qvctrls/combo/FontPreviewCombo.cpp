/*
 * Two combos that draw their own items: one lists TrueType fonts with a name, a sample or both, as
 * m_style says, and the other offers five line patterns in a settable colour. Init fills the font
 * list and sets m_bInitialised last; MeasureItem and DrawItem do nothing while that flag is clear.
 * MeasureItem also gathers the widest name and sample, from which DrawItem places its second
 * column and OnDropdown sizes the list. CLSComboBox fills itself in Create and picks the pattern
 * by item index.
 */
#include "libs/qvctrls/combo/FontPreviewCombo.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

// ---- CFontPreviewCombo ----

BEGIN_MESSAGE_MAP(CFontPreviewCombo, CComboBox)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_CONTROL_REFLECT(CBN_DROPDOWN, &CFontPreviewCombo::OnDropdown)
END_MESSAGE_MAP()

CFontPreviewCombo::CFontPreviewCombo() : m_csSample(u"abcdeABCDE") {}
CFontPreviewCombo::~CFontPreviewCombo() = default;

BOOL CFontPreviewCombo::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return Create(dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CFontPreviewCombo::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    // The fixed and variable owner-draw styles exclude each other, so the caller's fixed bit goes
    // first. CBS_DROPDOWNLIST contains the bits of the other two combo types and so wins over
    // either. CBS_HASSTRINGS is what lets GetLBText and FindStringExact work with the face names.
    dwStyle &= ~DWORD(CBS_OWNERDRAWFIXED);
    dwStyle |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS;
    return CComboBox::Create(dwStyle, rect, pParentWnd, nID);
}

namespace {
int CALLBACK addTrueType(const LOGFONTW* lf, const TEXTMETRICW*, DWORD fontType, LPARAM lParam)
{
    auto* combo = reinterpret_cast<CFontPreviewCombo*>(lParam);
    // The enumeration reports a face once for each character set it supports, so names already in
    // the list are skipped.
    if ((fontType & TRUETYPE_FONTTYPE) && combo->FindStringExact(-1, lf->lfFaceName) == CB_ERR) {
        // The list is sorted, so the new item's place is known only from the return value. A
        // negative result drops this font, and returning 1 below keeps the enumeration going.
        const int i = combo->CComboBox::AddString(lf->lfFaceName);
        if (i >= 0)
            combo->SetItemData(i, TRUETYPE_FONTTYPE);
    }
    return 1;
}
} // namespace

void CFontPreviewCombo::Init()
{
    CBitmap glyph;
    // If the bitmap does not load, the list still works, just without the glyph. White becomes the
    // transparent colour. A repeated Init adds another copy to the existing image list, but
    // DrawItem uses image 0.
    if (glyph.LoadBitmap(13001u)) {
        BITMAP info{};
        glyph.GetBitmap(&info);
        if (m_img.GetSafeHandle() || m_img.Create(15, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1))
            m_img.Add(&glyph, RGB(255, 255, 255));
    }
    CClientDC dc(this);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc.GetSafeHdc(), &lf, &addTrueType, reinterpret_cast<LPARAM>(this), 0);
    SetCurSel(0);
    m_bInitialised = TRUE;
}

BOOL CFontPreviewCombo::MakePreviewFont(CFont& font, const CString& face) const
{
    // A positive m_iFontHeight is taken as the cell height, a negative one as the character
    // height; width 0 lets the system choose a matching width.
    return font.CreateFont(m_iFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

void CFontPreviewCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    // On this and the next early return itemHeight stays as the system supplied it.
    if (!m_bInitialised || int(mis->itemID) < 0)
        return;
    CString face;
    GetLBText(int(mis->itemID), face);
    CFont font;
    if (!MakePreviewFont(font, face))
        return;
    CClientDC dc(this);
    if (m_style == NAME_ONLY || m_style == NAME_GUI_FONT || m_style == SAMPLE_ONLY) {
        m_maxNameWidth = m_maxSampleWidth = 0;
    } else {
        // Names are measured in the GUI font and samples in the preview font, the fonts in which
        // the two-column styles draw them.
        CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
        m_maxNameWidth = std::max(m_maxNameWidth, int(dc.GetTextExtent(face).cx));
        dc.SelectObject(&font);
        m_maxSampleWidth = std::max(m_maxSampleWidth, int(dc.GetTextExtent(m_csSample).cx));
        dc.SelectObject(old);
    }
    CFont* old = dc.SelectObject(&font);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // The row follows the preview font even when the name is drawn in the GUI font. A text height
    // of 20 gives a row of 24.
    mis->itemHeight = UINT(tm.tmHeight + 4);
}

void CFontPreviewCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_bInitialised)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rect = dis->rcItem;
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&rect);
    if (int(dis->itemID) < 0)
        return;
    // The drawing below changes fonts and colours without putting them back. RestoreDC undoes it
    // all on both exits, and must run before the local preview font is destroyed.
    const int saved = dc->SaveDC();
    COLORREF sample = m_clrSample;
    CBrush brush;
    if (dis->itemState & ODS_SELECTED) {
        brush.CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        sample = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        brush.CreateSolidBrush(dc->GetBkColor());
    }
    dc->SetBkMode(TRANSPARENT);
    dc->FillRect(&rect, &brush);
    if ((dis->itemData & TRUETYPE_FONTTYPE) && m_img.GetSafeHandle())
        m_img.Draw(dc, 0, CPoint(rect.left + 5, rect.top + 4), ILD_TRANSPARENT);
    rect.left += 15;
    CString face;
    GetLBText(int(dis->itemID), face);
    CFont preview;
    // NAME_GUI_FONT needs no preview font. In the other styles a failure leaves the item with its
    // background and glyph but no text.
    if (m_style != NAME_GUI_FONT && !MakePreviewFont(preview, face)) {
        dc->RestoreDC(saved);
        return;
    }
    CFont* gui = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    // Read once here, after the selection colours are set, because each call of out changes the
    // text colour.
    const COLORREF textColour = dc->GetTextColor();
    auto out = [&](CFont* font, int x, const CString& text, COLORREF colour) {
        dc->SelectObject(font);
        dc->SetTextColor(colour);
        const CSize size = dc->GetTextExtent(text);
        // Centres the text in the row: 16 pixels of text in a row of 24 start 4 below its top.
        dc->TextOut(x, rect.top + (rect.Height() - size.cy) / 2, text);
        return size.cx;
    };
    // The closed field shows a single item, so its second text follows the first directly; in the
    // list it starts at a common column. With left at 15, a name 60 wide and a widest name of 120,
    // the sample starts at 95 in the field and at 155 in the list.
    const bool field = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
    const int left = rect.left;
    switch (m_style) {
    case NAME_ONLY:
        out(&preview, left + 10, face, textColour);
        break;
    case NAME_GUI_FONT:
        out(gui, left + 10, face, textColour);
        break;
    case NAME_THEN_SAMPLE: {
        const int name = out(gui, left + 10, face, textColour);
        out(&preview, left + 20 + (field ? name : m_maxNameWidth), m_csSample, sample);
        break;
    }
    case SAMPLE_THEN_NAME: {
        const int width = out(&preview, left + 10, m_csSample, sample);
        out(gui, left + 20 + (field ? width : m_maxSampleWidth), face, textColour);
        break;
    }
    case SAMPLE_ONLY:
        // Alone, the sample takes the item's text colour instead of m_clrSample.
        out(&preview, left + 10, m_csSample, textColour);
        break;
    }
    dc->RestoreDC(saved);
}

void CFontPreviewCombo::OnDropdown()
{
    int extra = 15;
    switch (m_style) {
    case NAME_ONLY:
    case NAME_GUI_FONT:
        extra = 15 + m_maxNameWidth;
        break;
    case NAME_THEN_SAMPLE:
    case SAMPLE_THEN_NAME:
        // 35 is the 15 pixels kept for the glyph plus 10 before each text. Widths of 120 and 90
        // give 245, to which the scroll bar is added.
        extra = 35 + m_maxNameWidth + m_maxSampleWidth;
        break;
    case SAMPLE_ONLY:
        extra = 15 + m_maxSampleWidth;
        break;
    }
    SetDroppedWidth(UINT(GetSystemMetrics(SM_CXVSCROLL) + extra));
}

// ---- CLSComboBox ----

BEGIN_MESSAGE_MAP(CLSComboBox, CComboBox)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

CLSComboBox::CLSComboBox() = default;
CLSComboBox::~CLSComboBox() = default;

BOOL CLSComboBox::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Items can be added only once the window exists, so a failed creation returns before
    // InitItems.
    if (!CWnd::Create(lpszClassName ? lpszClassName : u"ComboBox", lpszWindowName, dwStyle | CBS_OWNERDRAWFIXED, rect,
                      pParentWnd, nID, pContext))
        return FALSE;
    InitItems();
    SetCurSel(0);
    return TRUE;
}

void CLSComboBox::InitItems()
{
    // Static texts: without CBS_HASSTRINGS the combo keeps the pointers as the items' data.
    static const char16_t* const kLabels[5] = {u"0", u"1", u"2", u"3", u"4"};
    // The order is fixed: DrawItem chooses the pattern by index, not by label. If a caller passes
    // CBS_HASSTRINGS, the item data is no longer the label pointer and DrawItem leaves the label
    // out.
    for (const char16_t* label : kLabels)
        CComboBox::AddString(label);
}

void CLSComboBox::SetColor(COLORREF colour)
{
    m_colour = colour;
    // Repaints before returning. Without a window the colour is just stored for later drawing.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLSComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

CRect CLSComboBox::SampleRect(CDC* pDC, const CRect& item) const
{
    CRect sample = item;
    if (!m_showTexts) {
        sample.DeflateRect(2, 0);
        return sample;
    }
    // Reserves the width of one fixed text whatever the item's label, so all samples start at the
    // same x. The measure uses the font selected in pDC, so DrawItem selects its font before
    // calling. With widths of 50 and 4, an item from 0 to 200 gives a sample from 52 to 194.
    sample.left += pDC->GetTextExtent(u"4\u00BD pt  ").cx + 2;
    sample.right -= pDC->GetTextExtent(u" ").cx + 2;
    return sample;
}

void CLSComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const COLORREF oldText = dc->GetTextColor(), oldBack = dc->GetBkColor();
    CRect item = dis->rcItem;
    dc->FillSolidRect(&item, oldBack);
    if (dis->itemState & ODS_SELECTED) {
        const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
        CPen pen(PS_SOLID, 1, h);
        // Each channel is halfway between the highlight colour and white: (0, 120, 215) becomes
        // (127, 187, 235).
        CBrush light(RGB((GetRValue(h) + 255) / 2, (GetGValue(h) + 255) / 2, (GetBValue(h) + 255) / 2));
        CPen* op = dc->SelectObject(&pen);
        CBrush* ob = dc->SelectObject(&light);
        dc->Rectangle(item.left + 2, item.top, item.right - 2, item.bottom);
        dc->SelectObject(op);
        dc->SelectObject(ob);
    }
    CFont font;
    // The size is in tenths of a point, so 100 is 10 points.
    font.CreatePointFont(100, u"Arial", dc);
    CFont* oldFont = dc->SelectObject(&font);
    // The data is used as a pointer below, so the empty selection (-1), null and the error value
    // -1 must be kept out.
    if (m_showTexts && int(dis->itemID) >= 0 && dis->itemData != 0 && dis->itemData != ULONG_PTR(-1)) {
        const int mode = dc->SetBkMode(TRANSPARENT);
        const auto* label = reinterpret_cast<LPCTSTR>(dis->itemData);
        dc->TextOut(item.left, item.top, label, int(std::char_traits<char16_t>::length(label)));
        dc->SetBkMode(mode);
    }
    const CRect sample = SampleRect(dc, item);
    CPen pen(PS_SOLID, 1, m_colour);
    CBrush brush(m_colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int m = (item.top + item.bottom) / 2;
    auto line = [&](int y) {
        dc->MoveTo(sample.left, y);
        dc->LineTo(sample.right, y);
    };
    // Rectangle leaves out its bottom row, so a band from m + 1 to m + 3 is two pixels thick. In
    // an item from 0 to 20, m is 10 and pattern 2 has a line at 8 and a band on rows 11 and 12.
    auto band = [&](int top, int bottom) { dc->Rectangle(sample.left, top, sample.right, bottom); };
    switch (int(dis->itemID)) {
    case 0:
        line(m);
        break;
    case 1:
        line(m - 1);
        line(m + 1);
        break;
    case 2:
        line(m - 2);
        band(m + 1, m + 3);
        break;
    case 3:
        line(m + 2);
        band(m - 3, m - 1);
        break;
    case 4:
        line(m - 3);
        line(m + 2);
        band(m - 1, m + 1);
        break;
    default:
        break;
    }
    // The pen, brush and font are locals, so they must leave the context before they are destroyed
    // on return.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}
