/*
 * Runs the edit window that lies over a cell while its text is typed, and draws that window
 * itself. SetCell must come before InitFromFormat, which takes the zoom from the view, sets font,
 * colours and alignment, and ends in AutoSize. AutoSize is the centre: typing, pasting, scrolling
 * and font changes lead to it, and it leaves in m_format, m_clipped and m_lineCount what Paint and
 * later sizings use. CommitEdit and CancelEdit go through Dismiss, whose DestroyWindow brings on
 * the clean-up in WM_NCDESTROY.
 */
#include "apps/qvcalc/views/CellEdit.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <iterator>

namespace {

SIZE TextSize(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size;
}

// A DC of the editor's window with its font selected, released with the object.
class FontDC {
public:
    // A null font leaves the DC's own font in place and m_old null, so the destructor has nothing
    // to put back.
    FontDC(HWND wnd, HFONT font) : m_wnd(wnd), m_dc(::GetDC(wnd)) { m_old = font ? SelectObject(m_dc, font) : nullptr; }
    ~FontDC()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        ::ReleaseDC(m_wnd, m_dc);
    }
    // A copy would release the same DC twice.
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_wnd;
    HDC m_dc;
    HGDIOBJ m_old;
};

// The text with its line breaks as one line (the editor's soft breaks are not text).
std::u16string Flatten(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n')
            out += c;
    return out;
}

} // namespace

// Shared by all editors. An empty text sets it, and the next widening uses it up: that one fits
// the text exactly, later ones take larger steps so that the window is not resized at each key.
bool CSCellEdit::s_exactFit = false;

IMPLEMENT_DYNAMIC(CSCellEdit, CSEdit)

CSCellEdit::CSCellEdit() = default;

CSCellEdit::~CSCellEdit()
{
    if (m_background)
        DeleteObject(m_background);
    ReleaseFont();
}

void CSCellEdit::ReleaseFont()
{
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
}

// Only records the target; the window does not move until AutoSize or UpdatePosition runs.
void CSCellEdit::SetCell(const RECT& range, WORD pane, CSSpreadView* view)
{
    m_range = range;
    m_pane = pane;
    m_view = view;
}

RECT CSCellEdit::CellClientRect() const
{
    return m_view ? m_view->RangeToClientRect(m_range, m_pane) : RECT{0, 0, 0, 0};
}

// Combines the window's present size with the cell's present place, one pixel inside its top-left
// corner. For right alignment the right edges meet: a client 80 wide over a cell from 10 to 60
// goes from 11..91 to -20..60.
RECT CSCellEdit::GetEditRect() const
{
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(&client);
    const RECT cell = CellClientRect();
    RECT r = client;
    OffsetRect(&r, cell.left + 1, cell.top + 1);
    if (m_hAlign == 2)
        OffsetRect(&r, cell.right - r.right, 0);
    return r;
}

// Attributes the format does not set fall back to defaults: black text, the view's cell colour
// (white without a view), no wrapping and alignment 0. Clipping and line count start afresh, so an
// earlier cell leaves no trace in the sizing at the end.
void CSCellEdit::InitFromFormat(const CSFormat& format)
{
    const CSCellFormat& f = format.Record();
    if (m_hWnd) {
        FontDC dc(m_hWnd, nullptr);
        ReleaseFont();
        m_font = CSCreateCellFont(dc.get(), format, m_view ? m_view->GetZoomPercent() : 100);
        SendMessage(WM_SETFONT, WPARAM(m_font), TRUE);
    }
    m_textColor = f.IsSet(CSCF_TEXTCOLOR) ? PaletteIndexToRGB(f.GetTextColor()) : RGB(0, 0, 0);
    m_backColor = f.IsSet(CSCF_BACKGROUND) ? PaletteIndexToRGB(f.background)
                  : m_view                 ? m_view->DefaultCellColor()
                                           : RGB(255, 255, 255);
    if (m_background)
        DeleteObject(m_background);
    m_background = CreateSolidBrush(m_backColor);
    m_wrap = f.IsSet(CSCF_WRAP) && (f.alignment & 0x10);
    m_hAlign = f.IsSet(CSCF_HALIGN) ? f.GetHAlign() : 0;
    m_vAlign = f.IsSet(CSCF_VALIGN) ? f.GetVAlign() : 0;
    m_clipped = false;
    m_lineCount = 1;
    AutoSize(nullptr, 0);
}

// Starts from the description of the current font, so attributes the format does not set keep
// their values. Without a font there is nothing to start from and the call does nothing, colour
// included.
void CSCellEdit::ApplyFontFormat(const CSFormat& format)
{
    const CSCellFormat& f = format.Record();
    LOGFONTW lf{};
    if (!m_font || !GetObjectW(m_font, sizeof lf, &lf))
        return;
    if (f.IsSet(CSCF_FONT)) {
        // The face name field holds 32 units; cutting at 31 after clearing it leaves room for the
        // terminator.
        const std::u16string face = GetFontNameByIndex(f.fontIndex).substr(0, 31);
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::copy(face.begin(), face.end(), lf.lfFaceName);
    }
    // Points become pixels at 96 per inch; 7200 is 72 points times 100 percent. Size 10 gives -13
    // at 100 percent and -27 at 200. A negative height asks for character height rather than cell
    // height.
    if (f.IsSet(CSCF_SIZE) && f.size)
        lf.lfHeight = -MulDiv(f.size, 96 * (m_view ? m_view->GetZoomPercent() : 100), 7200);
    if (f.IsSet(CSCF_BOLD))
        lf.lfWeight = (f.style & 1) ? 700 : 400;
    if (f.IsSet(CSCF_ITALIC))
        lf.lfItalic = (f.style & 2) ? 1 : 0;
    if (f.IsSet(CSCF_UNDERLINE))
        lf.lfUnderline = (f.style & 4) ? 1 : 0;
    if (f.IsSet(CSCF_STRIKEOUT))
        lf.lfStrikeOut = (f.style & 8) ? 1 : 0;
    if (f.IsSet(CSCF_CHARSET))
        lf.lfCharSet = f.charSet;
    if (f.IsSet(CSCF_TEXTCOLOR))
        m_textColor = PaletteIndexToRGB(f.GetTextColor());
    // The old font can go now because lf holds a copy of its description. WM_SETFONT then gives
    // the window the new handle in place of the deleted one.
    ReleaseFont();
    m_font = CreateFontIndirectW(&lf);
    if (m_hWnd) {
        SendMessage(WM_SETFONT, WPARAM(m_font), TRUE);
        AutoSize(nullptr, 0);
        InvalidateRect(nullptr, TRUE);
    }
}

void CSCellEdit::SetBackgroundColor(COLORREF rgb)
{
    m_backColor = rgb;
    if (m_background)
        DeleteObject(m_background);
    m_background = CreateSolidBrush(rgb);
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

// Lets DrawTextW measure the wrapped text without drawing, then divides by the height of "Q",
// rounding up: 33 pixels at 16 per line give 3. Empty text is measured as "Q" and so counts as one
// line, and the width is kept at 1 or more.
int CSCellEdit::CountLines(const std::u16string& text, int width) const
{
    if (!m_hWnd)
        return 1;
    FontDC dc(m_hWnd, m_font);
    RECT calc{0, 0, std::max(width, 1), 0};
    const std::u16string t = text.empty() ? std::u16string(u"Q") : text;
    DrawTextW(dc.get(), t.c_str(), int(t.size()), &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int line = std::max<int>(1, TextSize(dc.get(), u"Q").cy);
    return std::max(1, int((calc.bottom - calc.top + line - 1) / line));
}

// A given text is measured in place of the window's own, so that callers can size the window
// before the text goes in. The flags are added to the SetWindowPos call, which lets UpdatePosition
// show or hide the window in the same step.
void CSCellEdit::AutoSize(const std::u16string* given, UINT flags)
{
    if (!m_hWnd || !m_view)
        return;
    std::u16string text = given ? given->substr(0, size_t(kMaxText - 1)) : GetText();
    RECT r = GetEditRect();
    const RECT pane = m_view->GetPaneRect(m_pane);
    const RECT cell = CellClientRect();
    SIZE textSize{0, 0};
    int lineHeight = 0;
    {
        FontDC dc(m_hWnd, m_font);
        textSize = TextSize(dc.get(), Flatten(text));
        lineHeight = TextSize(dc.get(), u"Q").cy;
    }
    if (text.empty()) {
        s_exactFit = true;
    } else {
        int W = r.right - r.left;
        // The width only grows here. With W at 80, a text of 90 gives 92 after an empty text and
        // 180 otherwise; a text of 200 is past 178 and sets W to 200 directly. Wrapped cells keep
        // their width and grow downwards.
        if (!m_wrap && textSize.cx > W - 2) {
            if (s_exactFit) {
                W = textSize.cx + 2;
                s_exactFit = false;
            } else if (textSize.cx > W + 98) {
                W = textSize.cx;
            } else {
                W += 100;
            }
        }
        switch (m_hAlign) {
        case 1: {
            const int centre = (cell.left + cell.right) / 2;
            r.left = centre - W / 2;
            r.right = r.left + W;
            // The same amount comes off both sides so that the middle stays over the cell:
            // 150..310 in a pane ending at 300 becomes 160..300, still centred on 230.
            if (r.right > pane.right) {
                const int cut = r.right - pane.right;
                r.right -= cut;
                r.left += cut;
                // Once set, this stays until InitFromFormat clears it: the text has met the pane's
                // edge and is wrapped from then on, here and in Paint.
                m_clipped = true;
            }
            if (r.left < pane.left) {
                const int cut = pane.left - r.left;
                r.left += cut;
                r.right -= cut;
                m_clipped = true;
            }
            break;
        }
        case 2:
            r.right = cell.right - 1 + 1;
            // Right-aligned text keeps its right edge on the cell and grows to the left.
            r.left = r.right - W;
            if (r.left < pane.left) {
                r.left = pane.left;
                m_clipped = true;
            }
            break;
        default:
            r.right = r.left + W;
            if (r.right > pane.right) {
                r.right = pane.right;
                m_clipped = true;
            }
            break;
        }
        if (m_wrap || m_clipped) {
            // The 2 pixels are the margins that the InflateRect below takes off, so lines are
            // counted at the width they are drawn in.
            m_lineCount = CountLines(text, r.right - r.left - 2);
            r.bottom = std::max<LONG>(r.bottom, r.top + m_lineCount * lineHeight);
        } else {
            r.bottom = r.top + lineHeight;
        }
    }
    // Never beyond the pane, never smaller than the cell.
    r.left = std::max(r.left, pane.left);
    r.top = std::max(r.top, pane.top);
    r.right = std::min(r.right, pane.right);
    r.bottom = std::min(r.bottom, pane.bottom);
    // This minimum is applied after the pane limits and so wins over them: a cell that reaches
    // past the pane keeps an editor of its full size. The 1 allows for the editor starting one
    // pixel inside the cell.
    const int minWidth = cell.right - cell.left - 1, minHeight = cell.bottom - cell.top - 1;
    if (r.right - r.left < minWidth) {
        if (m_hAlign == 2)
            r.left = r.right - minWidth;
        else
            r.right = r.left + minWidth;
    }
    r.bottom = std::max<LONG>(r.bottom, r.top + minHeight);
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | flags);
    // The formatting rectangle: the text block placed by the vertical alignment, 1 px in.
    RECT client{0, 0, r.right - r.left, r.bottom - r.top};
    const int block = std::max(1, m_lineCount) * std::max(lineHeight, 1);
    RECT fmt = client;
    // In a client 60 high, two lines of 16 start at 14 when centred and at 28 at the bottom. A
    // block that does not fit starts at the top.
    if (block < client.bottom) {
        if (m_vAlign == 1)
            fmt.top = (client.bottom - block) / 2;
        else if (m_vAlign == 2)
            fmt.top = client.bottom - block;
    }
    InflateRect(&fmt, -1, 0);
    // Paint draws into m_format, so a repaint is asked for only when that rectangle changes.
    if (!EqualRect(&fmt, &m_format)) {
        m_format = fmt;
        InvalidateRect(nullptr, TRUE);
    }
}

// Follows the cell after the view has changed. An editor whose cell is outside the pane's maps is
// hidden, not destroyed, so editing can go on when the cell comes back; on showing, it takes over
// text and selection from the formula bar.
void CSCellEdit::UpdatePosition()
{
    if (!m_hWnd || !m_view)
        return;
    const CSDataViewMap& cols = m_view->PaneColumnMap(m_pane);
    const CSDataViewMap& rows = m_view->PaneRowMap(m_pane);
    const RECT before = GetEditRect();
    if (cols.ContainsIndex(m_range.left) && rows.ContainsIndex(m_range.top)) {
        CSFrameData* data = GetFrameData();
        CSFormulaEdit* bar = data ? data->GetFormulaEdit() : nullptr;
        if (bar && bar->m_hWnd) {
            int a = 0, b = 0;
            bar->GetSelection(a, b);
            // Read before the text is replaced, and put back afterwards, so that copying from the
            // bar does not alter whether the text counts as modified.
            const BOOL modified = GetModify() || bar->GetModify();
            // The base version is called to skip the sizing in this class's override; AutoSize
            // runs once below.
            CSEdit::SetEditText(bar->GetText());
            SetSel(a, b);
            SetModify(modified);
        }
        AutoSize(nullptr, SWP_SHOWWINDOW);
    } else {
        AutoSize(nullptr, SWP_HIDEWINDOW);
    }
    m_view->InvalidateRect(&before, TRUE);
}

BOOL CSCellEdit::CommitEdit()
{
    // A refused commit keeps the editor open with the focus and the whole text selected, ready to
    // be retyped.
    if (!CSEdit::CommitEdit()) {
        if (m_hWnd) {
            SetFocus();
            SetSel(0, -1);
        }
        return FALSE;
    }
    // The base call may have ended the window already, hence the test. The row must grow before
    // Dismiss, as it needs the text and font of a living window.
    if (m_hWnd) {
        if (m_wrap)
            GrowRowForText();
        Dismiss();
    }
    return TRUE;
}

void CSCellEdit::CancelEdit()
{
    CSEdit::CancelEdit();
    if (m_hWnd)
        Dismiss();
}

void CSCellEdit::Dismiss()
{
    // Keys go on to the grid rather than to no window at all.
    if (::GetFocus() == m_hWnd && m_view)
        if (HWND host = m_view->GetHostWindow())
            ::SetFocus(host);
    // WM_NCDESTROY is handled within this call: the grid area is invalidated, the frame is told
    // and the font is released.
    DestroyWindow();
}

void CSCellEdit::SetEditText(std::u16string_view text)
{
    const std::u16string t(text);
    // Sized with the new text first, since GetText would still return the old one.
    AutoSize(&t, 0);
    CSEdit::SetEditText(text);
}

void CSCellEdit::ReplaceSelection(std::u16string_view text)
{
    if (!m_hWnd)
        return;
    const std::u16string full = GetText();
    int a = 0, b = 0;
    GetSelection(a, b);
    // Replacing 1..3 of "abcd" with "X" gives "aXd" with the caret at 2. Both ends must lie within
    // the text, as substr throws for a start beyond it.
    CSEdit::SetEditText(full.substr(0, size_t(a)) + std::u16string(text) + full.substr(size_t(b)));
    SetSel(a + int(text.size()), a + int(text.size()));
    AutoSize(nullptr, 0);
}

// Makes the row high enough for the wrapped text and never lowers it. Merged cells are left alone,
// since their height is not that of a single row.
void CSCellEdit::GrowRowForText()
{
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (!sheet)
        return;
    if (const CSCell* c = sheet->FindCell(WORD(m_range.top), BYTE(m_range.left));
        c && (c->GetMergeColumns() > 0 || c->GetMergeRows() > 0))
        return;
    const RECT cell = CellClientRect();
    int lineHeight = 0;
    {
        FontDC dc(m_hWnd, m_font);
        lineHeight = TextSize(dc.get(), u"Q").cy;
    }
    const int needed = CountLines(GetText(), cell.right - cell.left - 2) * lineHeight;
    if (cell.bottom - cell.top >= needed)
        return;
    // The height is in device pixels, while the sheet keeps logical units: three lines of 16 need
    // 48, and 50 are converted.
    const RECT logical = m_view->DeviceToLogical(RECT{0, 0, 0, needed + 2});
    sheet->SetRowHeight(m_range.top, logical.bottom);
}

void CSCellEdit::AltEnter()
{
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    if (sheet) {
        // Only the wrap attribute is set, and it goes to the sheet for this one cell at once,
        // without waiting for the commit.
        CSFormat wrapOnly;
        wrapOnly.Record().SetWrap(true);
        sheet->ApplyFormatToRange(CSRange{m_range.left, m_range.top, m_range.left, m_range.top}, wrapOnly, nullptr);
    }
    // Set before the break goes in, so that sizing on the way already counts lines.
    m_wrap = true;
    ReplaceSel(u"\r\n", TRUE);
    SetModify(TRUE);
    AutoSize(nullptr, 0);
}

// The formula bar edits the same text, so focus moving there does not end the edit.
BOOL CSCellEdit::KeepsEditingOnFocusTo(HWND next) const
{
    if (CSFrameData* data = GetFrameData(); data && data->GetFormulaEdit() && next &&
                                            next == data->GetFormulaEdit()->m_hWnd)
        return TRUE;
    return CSEdit::KeepsEditingOnFocusTo(next);
}

void CSCellEdit::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, m_background ? m_background : HBRUSH(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetTextColor(dc, m_textColor);
    SetBkMode(dc, TRANSPARENT);
    const std::u16string text = GetText();
    // An empty rectangle means that no sizing has filled it yet; the whole client area serves
    // then.
    RECT r = m_format;
    if (IsRectEmpty(&r))
        r = client;
    const UINT align = m_hAlign == 1 ? DT_CENTER : m_hAlign == 2 ? DT_RIGHT : DT_LEFT;
    // A text with a line break needs the multi-line mode even without wrapping, because
    // DT_SINGLELINE would run its lines together. DT_NOPREFIX keeps an ampersand in a formula as a
    // character.
    const bool lines = m_wrap || m_clipped || text.find(u'\n') != std::u16string::npos;
    DrawTextW(dc, text.c_str(), int(text.size()), &r, align | DT_NOPREFIX | (lines ? DT_WORDBREAK : DT_SINGLELINE));
    if (old)
        SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
}

BOOL CSCellEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The control scrolled, a sign that the text may have outgrown the window, so it is sized
    // again.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_VSCROLL && m_hWnd) {
        AutoSize(nullptr, 0);
        return TRUE;
    }
    return CSEdit::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CSCellEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole background, so erasing first would only add flicker.
        return 1;
    case WM_CHAR: {
        const LRESULT r = CSEdit::WindowProc(message, wParam, lParam);
        // The base class may have closed the window on this key, for instance by committing.
        // Otherwise the text now holds the character and can be measured.
        if (m_hWnd) {
            const RECT before = GetEditRect();
            AutoSize(nullptr, 0);
            if (m_view)
                m_view->InvalidateRect(&before, TRUE);
            InvalidateRect(nullptr, TRUE);
        }
        return r;
    }
    case WM_SYSKEYDOWN:
        // Alt+Enter arrives as a system key; returning here keeps it from the default handling.
        if (wParam == VK_RETURN) {
            AltEnter();
            return 0;
        }
        break;
    case WM_PASTE: {
        // The edit control of the platform pastes nothing itself: the text goes in here.
        std::u16string pasted;
        if (::OpenClipboard(m_hWnd)) {
            if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
                    // The scan stops at the block's size as well as at a terminator, so data
                    // without one is not read past its end.
                    const size_t cap = GlobalSize(h) / sizeof(char16_t);
                    size_t n = 0;
                    while (n < cap && p[n])
                        ++n;
                    pasted.assign(p, n);
                    GlobalUnlock(h);
                }
            }
            ::CloseClipboard();
        }
        if (pasted.empty())
            return 0;
        const std::u16string full = GetText();
        int a = 0, b = 0;
        GetSelection(a, b);
        // The text as it will be after the paste is built first, so the window is sized before the
        // insertion.
        const std::u16string result = full.substr(0, size_t(a)) + pasted + full.substr(size_t(b));
        AutoSize(&result, 0);
        ReplaceSel(pasted.c_str(), TRUE);
        SetModify(TRUE);
        return 0;
    }
    case WM_SETFOCUS: {
        const LRESULT r = CSEdit::WindowProc(message, wParam, lParam);
        if (CSFrameData* data = GetFrameData())
            data->SetActiveEditor(this);
        return r;
    }
    case WM_LBUTTONDOWN:
        // A click into the text ends the view's mode 1 before the base class handles the click
        // itself.
        if (m_view && m_view->GetEditMode() == 1) {
            m_view->SetEditMode(0);
            ResumeAfterPointing(u"");
        }
        break;
    case WM_NCDESTROY: {
        // Area, view and frame are fetched before the base call, while the window is still
        // attached; they are used after it is gone.
        RECT area = GetEditRect();
        area.left -= 2;
        CSSpreadView* view = m_view;
        CSFrameData* data = GetFrameData();
        const LRESULT r = CSEdit::WindowProc(message, wParam, lParam);
        if (view)
            view->InvalidateRect(&area, TRUE);
        if (data)
            data->OnInCellEditDestroyed();
        ReleaseFont();
        // A later window of this object starts without an old text rectangle.
        m_format = RECT{0, 0, 0, 0};
        return r;
    }
    default:
        break;
    }
    return CSEdit::WindowProc(message, wParam, lParam);
}
