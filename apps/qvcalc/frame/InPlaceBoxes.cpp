/*
 * Fills three in-place combo boxes, for zoom, font size and font name, and keeps them in step with
 * the frame data. The shared base fills the list once the window exists and answers
 * WM_UPDATECONTROL by calling ShowValue, which writes the frame data's value into the box unless
 * the user is in it. Apply goes the other way: it reads the entry, checks it, stores it in the
 * frame data and then has the frame data put it on the active grid. The font box also draws its
 * own items and rebuilds its list when system settings change.
 */
#include "apps/qvcalc/frame/InPlaceBoxes.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>
#include <string>

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The entries of a string, one a line.
void AddLines(CComboBox& box, UINT id)
{
    const CString all = Res(id);
    const std::u16string text(all.GetString(), size_t(all.GetLength()));
    size_t start = 0;
    while (start < text.size()) {
        // The last line has no newline after it: find then gives npos, which min cuts to the
        // text's length. Empty lines add no entry.
        const size_t end = std::min(text.find(u'\n', start), text.size());
        if (end > start)
            box.AddString(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// The leading decimal number of a text (0 without one), as _wtoi reads it.
int LeadingNumber(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    // The bound stops the loop once v has nine digits, so the result fits an int: "1234567890"
    // gives 123456789.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 100000000)
        v = v * 10 + (text[i++] - u'0');
    return int(negative ? -v : v);
}

std::u16string Decimal(int v)
{
    // to_string yields only ASCII digits and a minus sign, so widening char by char is exact.
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

} // namespace

BOOL CSIPComboBoxBase::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CSToolBarComboBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The list can only be filled after the window exists, since adding strings sends messages to
    // it.
    FillList();
    return TRUE;
}

LRESULT CSIPComboBoxBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An id of 0 would match WM_NULL, so the test for zero keeps such messages on their way to the
    // base class.
    if (WM_UPDATECONTROL != 0 && message == WM_UPDATECONTROL) {
        // While the user is typing or choosing, the update is dropped; otherwise it would
        // overwrite an unfinished entry.
        if (!HasFocusWithin())
            ShowValue();
        return 0;
    }
    return CSToolBarComboBox::WindowProc(message, wParam, lParam);
}

bool CSIPComboBoxBase::HasFocusWithin() const
{
    HWND focus = ::GetFocus();
    // In a combo box with an edit field the focus lies on the child edit, not on the combo itself,
    // so both are checked.
    return focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

std::u16string CSIPComboBoxBase::Entry() const
{
    // A selected item wins over the edit text. What is returned is cut to 64 characters.
    const int chosen = GetCurSel();
    CString text;
    if (chosen >= 0)
        GetLBText(chosen, text);
    else
        GetWindowText(text);
    return std::u16string(text.GetString(), size_t(std::min(text.GetLength(), 64)));
}

void CSIPComboBoxBase::ShowText(const std::u16string& text)
{
    // The search ignores case and starts at the first item; a match is selected only if it isn't
    // already, which spares a repaint.
    const int item = FindStringExact(-1, text.c_str());
    if (item >= 0) {
        if (GetCurSel() != item)
            SetCurSel(item);
        return;
    }
    // Dropping the selection clears the edit field, so it has to come before the new text is set.
    // It also makes Entry read the typed text rather than an old item.
    SetCurSel(-1);
    SetWindowText(text.c_str());
}

// ---- zoom ----

void CSIPZoomComboBox::FillList() { AddLines(*this, 10163); }

void CSIPZoomComboBox::ShowValue()
{
    if (!Data())
        return;
    // 0xFFFF stands for no single zoom to show, and the box goes blank. Removing a selection
    // blanks the edit by itself; without one, the text is cleared directly.
    if (Data()->m_zoom == 0xFFFF) {
        if (GetCurSel() >= 0)
            SetCurSel(-1);
        else
            SetWindowText(u"");
        return;
    }
    // Numbers are compared, not text: with a zoom of 150, both "150" and "150%" are left as they
    // stand.
    if (LeadingNumber(Entry()) == int(Data()->m_zoom))
        return;
    CString text;
    const CString format = Res(10602);
    text.Format(format.IsEmpty() ? u"%d%%" : format.GetString(), int(Data()->m_zoom));
    ShowText(std::u16string(text.GetString(), size_t(text.GetLength())));
}

void CSIPZoomComboBox::Apply()
{
    const int zoom = LeadingNumber(Entry());
    // An unchanged zoom only beeps, while one outside the limits brings up a message. Either way
    // the frame data keeps its value.
    if (!Data() || zoom == int(Data()->m_zoom)) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    if (zoom < GetMinZoom() || zoom > GetMaxZoom()) {
        AfxMessageBox(10064, MB_ICONWARNING);
        return;
    }
    Data()->m_zoom = DWORD(zoom);
    Data()->ApplyZoomToActiveGrid();
}

// ---- font size ----

void CSIPFontSizeComboBox::FillList() { AddLines(*this, 10164); }

void CSIPFontSizeComboBox::ShowValue()
{
    if (!Data())
        return;
    // 255 is the blank marker here, as 0xFFFF is for the zoom.
    if (Data()->m_fontSize == 255) {
        if (GetCurSel() >= 0)
            SetCurSel(-1);
        else
            SetWindowText(u"");
        return;
    }
    if (LeadingNumber(Entry()) == int(Data()->m_fontSize))
        return;
    ShowText(Decimal(Data()->m_fontSize));
}

void CSIPFontSizeComboBox::Apply()
{
    if (!Data())
        return;
    // The frame data keeps the size in one byte: a size it cannot hold is refused, never cut
    // (300 would otherwise become 44).
    const int size = LeadingNumber(Entry());
    // Text without a leading number reads as 0 and fails the lower bound. "10.5" reads as 10,
    // because reading stops at the first character that isn't a digit.
    if (size < 1 || size > 255) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    Data()->m_fontSize = BYTE(size);
    Data()->m_fontSizeTwentieths = 0;
    // Without an active grid the size still stays in the frame data.
    if (Data()->GetActiveGrid())
        Data()->ApplyFontSize();
}

// ---- font name ----

BEGIN_MESSAGE_MAP(CSIPFontNameComboBox, CSIPComboBoxBase)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_COMPAREITEM_REFLECT()
END_MESSAGE_MAP()

CSIPFontNameComboBox::CSIPFontNameComboBox()
{
    (void)m_reserved;
    // Finds the module that holds the bitmap. If there is none, m_marks stays null and DrawItem
    // leaves the marks out.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IdFontMarks), RT_BITMAP);
    m_marks = module ? ::LoadBitmapW(module, MAKEINTRESOURCEW(IdFontMarks)) : nullptr;
}

CSIPFontNameComboBox::~CSIPFontNameComboBox()
{
    if (m_marks)
        ::DeleteObject(m_marks);
}

int CSIPFontNameComboBox::GetOwnerItemHeight()
{
    if (m_itemHeight == 0) {
        // The text height of the default GUI font, measured once.
        HDC dc = ::GetDC(nullptr);
        if (dc) {
            HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
            TEXTMETRICW tm{};
            if (::GetTextMetricsW(dc, &tm))
                m_itemHeight = int(tm.tmHeight);
            ::SelectObject(dc, old);
            ::ReleaseDC(nullptr, dc);
        }
    }
    // At least 15, because the marks are 15 pixels high: a text height of 13 gives 15, one of 16
    // stays 16. If measuring failed, m_itemHeight is still 0 and the next call tries again.
    return m_itemHeight > 14 ? m_itemHeight : 15;
}

void CSIPFontNameComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct)
        return;
    CRect r;
    // This message can arrive while the control is being created, before m_hWnd is set.
    if (m_hWnd)
        GetWindowRect(&r);
    lpMeasureItemStruct->itemWidth = UINT(r.Width());
    lpMeasureItemStruct->itemHeight = UINT(GetOwnerItemHeight());
}

int CSIPFontNameComboBox::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    if (!lpCompareItemStruct)
        return 0;
    // Items are ordered by their text, as their item data holds font kinds. An index outside the
    // list counts as empty text and sorts before any name.
    auto text = [&](UINT index) {
        CString s;
        if (int(index) >= 0 && int(index) < GetCount())
            GetLBText(int(index), s);
        return s;
    };
    const int order = text(lpCompareItemStruct->itemID1).CompareNoCase(text(lpCompareItemStruct->itemID2));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void CSIPFontNameComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->hDC)
        return;
    HDC dc = lpDrawItemStruct->hDC;
    const RECT r = lpDrawItemStruct->rcItem;
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        ::DrawFocusRect(dc, &r);
    const COLORREF fill = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetBkColor(dc);
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    // An item id of -1 means there is no item to draw, so only the background is painted.
    if (int(lpDrawItemStruct->itemID) < 0)
        return;
    const DWORD_PTR types = lpDrawItemStruct->itemData;
    // A face with both kinds gets the TrueType mark. SRCAND lets the background show through
    // wherever the mark is white.
    if (m_marks && (types & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE))) {
        // The TrueType mark sits at x 16 of the bitmap, the printer mark at x 0.
        if (HDC marks = ::CreateCompatibleDC(dc)) {
            HGDIOBJ old = ::SelectObject(marks, m_marks);
            ::BitBlt(dc, r.left, r.top, 16, 15, marks, (types & TRUETYPE_FONTTYPE) ? 16 : 0, 0, SRCAND);
            ::SelectObject(marks, old);
            ::DeleteDC(marks);
        }
    }
    CString name;
    GetLBText(int(lpDrawItemStruct->itemID), name);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::TextOutW(dc, r.left + 22, r.top, name, name.GetLength());
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
}

void CSIPFontNameComboBox::FillList()
{
    // Each face once, its item data the kinds of every entry of that name.
    for (int i = 0; i < GetFontCount(); ++i) {
        const std::u16string name = GetFontNameByIndex(i);
        if (name.empty())
            continue;
        const DWORD types = GetFontTypesByIndex(i);
        // The search ignores case, so names that differ only in case share one item and their
        // kinds are combined.
        const int at = FindStringExact(-1, name.c_str());
        if (at >= 0)
            SetItemData(at, GetItemData(at) | types);
        else
            SetItemData(AddString(name.c_str()), types);
    }
}

void CSIPFontNameComboBox::ShowValue()
{
    const std::u16string name = Data() ? GetFontNameByIndex(Data()->m_fontId) : std::u16string();
    const std::u16string shown = Entry();
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        return s;
    };
    // Only ASCII letters are folded. "ARIAL" typed for Arial is left as the user wrote it.
    if (lower(name) != lower(shown))
        ShowText(name);
}

void CSIPFontNameComboBox::Apply()
{
    const short index = FindFontIndexByName(Entry());
    // The index found here is the one ShowValue turns back into a name; an unknown face is refused
    // and the frame data stays unchanged.
    if (!Data() || index < 0) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    Data()->m_fontId = index;
    if (Data()->GetActiveGrid())
        Data()->ApplyFontName();
}

LRESULT CSIPFontNameComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE) {
        // The base class handles the message first, and its result is returned after the list has
        // been rebuilt.
        const LRESULT r = CSIPComboBoxBase::WindowProc(message, wParam, lParam);
        RefreshFonts();
        return r;
    }
    return CSIPComboBoxBase::WindowProc(message, wParam, lParam);
}

void CSIPFontNameComboBox::AddFonts(HDC dc)
{
    if (!dc)
        return;
    LOGFONTW any{};
    // With this character set and no face name, the enumeration covers all character sets, so one
    // face can come up several times; the callback merges the repeats.
    any.lfCharSet = DEFAULT_CHARSET;
    auto take = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM self) -> int {
        auto* box = reinterpret_cast<CSIPFontNameComboBox*>(self);
        // Fonts that are neither TrueType nor device fonts are skipped. Returning 1 keeps the
        // enumeration going.
        if (!font || !(type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)))
            return 1;
        const int at = box->FindStringExact(-1, font->lfFaceName);
        if (at >= 0)
            box->SetItemData(at, box->GetItemData(at) | (type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)));
        else
            box->SetItemData(box->AddString(font->lfFaceName), type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE));
        return 1;
    };
    ::EnumFontFamiliesExW(dc, &any, take, reinterpret_cast<LPARAM>(this), 0);
}

void CSIPFontNameComboBox::RefreshFonts()
{
    // Taken before ResetContent, which empties both the list and the edit field.
    const std::u16string entry = Entry();
    ResetContent();
    HWND desktop = ::GetDesktopWindow();
    if (HDC screen = ::GetDC(desktop)) {
        AddFonts(screen);
        ::ReleaseDC(desktop, screen);
    }
    // GetDefaults fetches the default printer without showing a dialog, and PD_RETURNDC asks for
    // its device context as well. Its fonts merge into the screen's items: a TrueType face (4)
    // that is also a device font (2) ends up with 6. Without a default printer the list holds the
    // screen fonts alone.
    CPrintDialog printer(FALSE);
    printer.m_pd.Flags |= PD_RETURNDC;
    if (printer.GetDefaults()) {
        AddFonts(printer.m_pd.hDC);
        // The device context and both memory blocks belong to the caller, so they are released
        // here and their handles cleared.
        if (printer.m_pd.hDC)
            ::DeleteDC(printer.m_pd.hDC);
        ::GlobalFree(printer.m_pd.hDevMode);
        ::GlobalFree(printer.m_pd.hDevNames);
        printer.m_pd.hDC = nullptr;
        printer.m_pd.hDevMode = printer.m_pd.hDevNames = nullptr;
    }
    // A face that is no longer in the list stays visible as plain text in the edit field.
    ShowText(entry);
}
