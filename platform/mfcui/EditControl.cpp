/*
 * Runs a text field whose text stays in the window itself: it is read and stored through
 * DefWindowProcW, while Context keeps the selection, scrolling, undo step and limit. Messages
 * enter at EditMessage, go to EditControl::Message and fall through to DefWindowProcW when that
 * returns false. Typing, deleting, cutting and pasting end in Context::replace, which records
 * undo, stores the text and calls changed() to scroll, repaint and notify. No layout is cached, so
 * painting, hit testing and caret movement rebuild the lines from text, font and width. One body
 * of code serves an edit and a combo box's field, told apart by host.
 */
#include "platform/mfcui/internal/EditControl.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/ComboBoxControl.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/StandardControl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvmfc {

namespace {

constexpr int kMargin = 2;               // between the field's edge and its text
constexpr int kLimitMax = 0x7FFFFFFE;    // EM_LIMITTEXT 0: as much as there is room for

// A character above U+FFFF takes two units, a high one and then a low one: U+1F600 is D83D DE00.
// Caret movement, wrapping and trimming use these tests to keep the halves together.
bool isHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
bool isBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What a double click or Ctrl with an arrow takes as one word: a run of one class.
enum class CharClass { Space, Word, Punctuation };
// Apart from the two spaces named below, units from 0x80 up count as Word, so accented letters,
// ideographs and both surrogate halves join a run. Line breaks count as Space; callers that must
// stay on one line test isBreak as well. "foo+bar" is Word, Punctuation, Word.
CharClass classOf(char16_t c)
{
    if (c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000 || isBreak(c))
        return CharClass::Space;
    if (c < 0x80 && !(c == u'_' || isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
        return CharClass::Punctuation;
    return CharClass::Word;
}

// A shown line: units [start, end) of the text; a line break or a wrap follows end.
struct Line {
    // The next line's start tells the two cases apart: it equals end after a wrap, and is end + 1
    // or end + 2 after a break.
    int start = 0, end = 0;
};

// The window's DC with a font selected, for measuring.
class FontDC {
public:
    FontDC(HWND h, HFONT font) : m_h(h), m_dc(GetDC(h))
    {
        // A null font falls back to the same stock font as in EditControl::Paint, so what is
        // measured here matches what is drawn.
        m_old = SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~FontDC()
    {
        // The old font goes back before the DC is released, so that the field's font is not left
        // selected in it.
        SelectObject(m_dc, m_old);
        ReleaseDC(m_h, m_dc);
    }
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC dc() const { return m_dc; }

private:
    HWND m_h;
    HDC m_dc;
    HGDIOBJ m_old;
};

// At least 1, because callers divide a height by the result.
int lineHeightOf(HDC dc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return std::max<int>(1, tm.tmHeight);
}

// The width of units [from, to) of s.
int extent(HDC dc, const std::u16string& s, int from, int to)
{
    if (to <= from)
        return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str() + from, to - from, &size);
    return size.cx;
}

// The memory block has one owner at a time: this function until SetClipboardData succeeds, the
// system afterwards. Both failure paths from OpenClipboard on therefore free it, and the success
// path must not.
bool putOnClipboard(HWND owner, std::u16string_view text)
{
    // CF_UNICODETEXT ends with a zero unit, hence the + 1.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!mem)
        return false;
    if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
        std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
        p[text.size()] = 0;
        GlobalUnlock(mem);
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(mem);
        return false;
    }
    // Emptying drops the former contents and makes this window the owner; it has to come before
    // the new data is set.
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    if (!ok)
        GlobalFree(mem);
    CloseClipboard();
    return ok;
}

// The clipboard's text; false when it holds none.
bool clipboardText(HWND owner, std::u16string& out)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    bool ok = false;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
            // The block can be larger than its text, so the scan stops at the first zero, or at
            // the block's end if there is none. The handle stays the clipboard's: it is unlocked
            // but not freed, and the text is copied out before the clipboard closes.
            const size_t most = GlobalSize(mem) / sizeof(char16_t);
            size_t n = 0;
            while (n < most && p[n])
                ++n;
            out.assign(p, n);
            ok = true;
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    return ok;
}

} // namespace

// The state of one field and the operations on it. Positions count UTF-16 units from 0 to the
// text's length, and both ends of that range are valid for the caret. As the text is not held
// here, whoever changes it must also put anchor and caret right.
struct EditControl::Context {
    Context(HWND h, Host k) : hwnd(h), host(k) {}

    HWND hwnd;
    Host host;
    // Borrowed: it is not deleted here, and null stands for the default GUI font.
    HFONT font = nullptr;
    int anchor = 0, caret = 0; // the selection runs from the anchor to the caret
    int limit = 32767;         // as Windows starts an edit
    bool modified = false;
    // One step of undo: the text and selection before the last change; undoing swaps them
    // with the current ones, so that a second undo redoes.
    struct Snapshot {
        std::u16string text;
        int anchor = 0, caret = 0;
    };
    bool canUndo = false;
    Snapshot undo;
    // Typing and deleting continue one undo step while the caret stays where they left it.
    enum class Run { None, Typing, Deleting };
    // Three typed letters make three replace() calls of kind Typing, but only the first takes a
    // snapshot, so one undo removes all three. select() sets this back to None.
    Run run = Run::None;
    int scrollX = 0; // pixels the text is scrolled to the left
    int topLine = 0; // a multi-line field's first shown line
    // -1 means not set. lineMove() fills it on the first vertical move, and other keys and clicks
    // clear it.
    int goalX = -1;  // the x Up and Down keep in a multi-line field
    bool focused = false;
    bool dragging = false;
    bool refusedHigh = false; // a high surrogate was refused: its low one goes too
    bool ownRect = false;     // EM_SETRECT's formatting rectangle
    RECT formatRect{};

    // A combo's own style bits mean other things (CBS_DROPDOWN and ES_RIGHT are both 2), so its
    // field reports 0. That makes it a single-line, writable, unmasked, left-aligned field in the
    // tests built on this.
    DWORD style() const { return host == Host::Edit ? DWORD(GetWindowLongW(hwnd, GWL_STYLE)) : 0; }
    bool multiline() const { return (style() & ES_MULTILINE) != 0; }
    bool wraps() const { return multiline() && !(style() & ES_AUTOHSCROLL); }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }
    bool password() const { return (style() & ES_PASSWORD) != 0 && !multiline(); }

    std::u16string text() const
    {
        // The buffer has one unit more than the length for the closing zero, which the count
        // returned by WM_GETTEXT leaves out: "abc" needs 4 units and is then cut back to 3. The
        // clamp keeps the size within the buffer.
        std::u16string t(size_t(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
        t.resize(size_t(std::clamp<LRESULT>(
            DefWindowProcW(hwnd, WM_GETTEXT, t.size(), reinterpret_cast<LPARAM>(t.data())), 0, LRESULT(t.size()))));
        return t;
    }
    // What the field shows of the text.
    std::u16string shown(const std::u16string& t) const { return password() ? std::u16string(t.size(), u'*') : t; }
    // Goes straight to DefWindowProcW and so bypasses the WM_SETTEXT case in Message(), which
    // would drop the undo step and reset the selection. Callers set anchor and caret themselves
    // and then call changed().
    void setText(const std::u16string& t) const
    {
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }

    // The text's rectangle in the client area.
    RECT area() const
    {
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (host == Host::Combo) {
            InflateRect(&rc, -2, -2); // the sunken edge
            // The low two bits hold the combo's kind as a number, so they are compared as a whole.
            // With a drop-down 120 wide and a 17 pixel button, the text runs from x 4 to x 100.
            if ((DWORD(GetWindowLongW(hwnd, GWL_STYLE)) & 3) != CBS_SIMPLE)
                rc.right -= std::min<int>(GetSystemMetrics(SM_CXVSCROLL), std::max<int>(0, rc.right - rc.left));
            else if (const ControlState* s = ControlStateOf(hwnd)) // the field above the list
                rc.bottom = std::min<LONG>(rc.bottom, ComboFieldHeight(hwnd, *s) - 2);
            rc.left += 2;
            rc.right -= 1;
        } else if (ownRect) {
            rc = formatRect;
        } else {
            rc.left += kMargin;
            rc.right -= kMargin;
            rc.top += 1;
        }
        // In a window smaller than its margins the rectangle becomes empty instead of inverted, so
        // widths and heights taken from it are not negative.
        rc.right = std::max(rc.right, rc.left);
        rc.bottom = std::max(rc.bottom, rc.top);
        return rc;
    }
    // The top of the first shown line: a combo's field centres its one line.
    int textTop(const RECT& a, int lh) const
    {
        // In a field 20 high with a line height of 14 the text starts 3 down; a line taller than
        // the field starts at its top.
        return host == Host::Combo ? int(a.top) + std::max(0, int(a.bottom - a.top - lh) / 2) : int(a.top);
    }

    std::vector<Line> lines(HDC dc, const std::u16string& s, int width) const
    {
        // The result has at least one line, even for an empty text, so callers may index it with
        // lineOf() unchecked. In a multi-line field "ab\r\ncd" gives [0,2) and [4,6).
        const int n = int(s.size());
        // A single-line field is not split, whatever the text holds.
        if (!multiline())
            return {Line{0, n}};
        std::vector<Line> out;
        int start = 0;
        for (;;) {
            // Finds the end of the paragraph first; the loop after it divides the paragraph when
            // it is too wide.
            int end = start;
            while (end < n && !isBreak(s[size_t(end)]))
                ++end;
            // Words that do not fit go on the next line; a word longer than the line is cut.
            int from = start;
            while (wraps() && width > 0 && extent(dc, s, from, end) > width) {
                int fit = 0;
                SIZE size{};
                GetTextExtentExPointW(dc, s.c_str() + from, end - from, width, &fit, nullptr, &size);
                // Takes at least one unit even when none fits. Otherwise a very narrow field would
                // cut at from again and the loop would not end.
                fit = std::max(fit, 1);
                int cut = from + fit;
                // Looks back for the last space among the units that fit. For "hello world" with
                // room for 8 units the cut moves from 8 to 6, giving "hello " and "world". Without
                // a space the cut stays where the room ended, moved on by one if it would split a
                // surrogate pair.
                int space = cut;
                while (space > from && classOf(s[size_t(space - 1)]) != CharClass::Space)
                    --space;
                if (space > from)
                    cut = space;
                else if (cut < end && isLow(s[size_t(cut)]))
                    ++cut;
                // Spaces after the cut stay on this line.
                while (cut < end && s[size_t(cut)] == u' ')
                    ++cut;
                out.push_back(Line{from, cut});
                from = cut;
            }
            out.push_back(Line{from, end});
            if (end >= n)
                break;
            // CR LF is one break of two units; a lone CR or LF is a break of one.
            start = end + (s[size_t(end)] == u'\r' && end + 1 < n && s[size_t(end) + 1] == u'\n' ? 2 : 1);
            // A text ending in a break gets an empty last line, so that the caret has somewhere to
            // stand after it: "ab\r\n" gives [0,2) and [4,4).
            if (start >= n) {
                out.push_back(Line{n, n});
                break;
            }
        }
        return out;
    }
    // The line showing position pos: a wrapped line's end is the next one's start.
    static int lineOf(const std::vector<Line>& ls, int pos)
    {
        for (size_t i = 0; i + 1 < ls.size(); ++i)
            if (pos < ls[i + 1].start)
                return int(i);
        return int(ls.size()) - 1;
    }
    // The x of a line's start against the area's left edge, before scrolling.
    int lineIndent(HDC dc, const std::u16string& s, const Line& l, int width) const
    {
        const DWORD align = style() & (ES_CENTER | ES_RIGHT);
        if (!align)
            return 0;
        const int w = extent(dc, s, l.start, l.end);
        if (w >= width)
            return 0;
        return align == ES_CENTER ? (width - w) / 2 : width - w;
    }
    // The position nearest x (from the line's start) on a line.
    static int posAt(HDC dc, const std::u16string& s, const Line& l, int x)
    {
        // Measures the distance from x to each character boundary and keeps the least; on a tie
        // the earlier one wins. With characters 10 wide, x 14 gives the first boundary after the
        // start and x 16 the second. An x left of the line gives its start.
        int best = l.start, bestDistance = x < 0 ? -x : x;
        for (int i = l.start + 1; i <= l.end; ++i) {
            // A low surrogate is no boundary: the caret may not stand before it.
            if (i < l.end && isLow(s[size_t(i)]))
                continue;
            const int d = std::abs(extent(dc, s, l.start, i) - x);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }

    // The caret's place in the client area; its height in *height.
    POINT caretPoint(int* height = nullptr) const
    {
        FontDC fdc(hwnd, font);
        // The masked text of a password field has as many units as the real one, so the caret's
        // index is right for both.
        const std::u16string s = shown(text());
        const RECT a = area();
        const int lh = lineHeightOf(fdc.dc());
        const std::vector<Line> ls = lines(fdc.dc(), s, a.right - a.left);
        const int i = lineOf(ls, caret);
        const Line& l = ls[size_t(i)];
        if (height)
            *height = lh;
        // The caret can stand inside a line break, beyond the line's end, and is then shown at
        // that end. The y lies outside the area when the caret's line is scrolled away.
        return POINT{int(a.left) - scrollX + lineIndent(fdc.dc(), s, l, a.right - a.left) +
                         extent(fdc.dc(), s, l.start, std::clamp(caret, l.start, l.end)),
                     textTop(a, lh) + (i - topLine) * lh};
    }
    // The position under a client point.
    int positionAt(POINT pt) const
    {
        FontDC fdc(hwnd, font);
        const std::u16string s = shown(text());
        const RECT a = area();
        const int lh = lineHeightOf(fdc.dc());
        const std::vector<Line> ls = lines(fdc.dc(), s, a.right - a.left);
        const int dy = pt.y - textTop(a, lh);
        // Integer division rounds towards zero, so without this test -5 / 16 would give the first
        // shown line. Row -1 lets a drag above the text reach the line before it.
        const int row = dy < 0 ? -1 : dy / lh;
        const int i = std::clamp(topLine + row, 0, int(ls.size()) - 1);
        const Line& l = ls[size_t(i)];
        return posAt(fdc.dc(), s, l, pt.x - int(a.left) + scrollX - lineIndent(fdc.dc(), s, l, a.right - a.left));
    }

    // The system caret (created on focus) shows and blinks where the caret is.
    void showCaret()
    {
        // A thread has a single caret that windows share, so a field without the focus must leave
        // it alone.
        if (!focused)
            return;
        int h = 0;
        const POINT p = caretPoint(&h);
        SetCaretPos(p.x, p.y);
    }

    // Scrolls as little as shows the caret; a single line jumps a third of its width.
    void ensureVisible()
    {
        FontDC fdc(hwnd, font);
        const std::u16string s = shown(text());
        const RECT a = area();
        const int width = a.right - a.left;
        const int lh = lineHeightOf(fdc.dc());
        const std::vector<Line> ls = lines(fdc.dc(), s, width);
        const int i = lineOf(ls, caret);
        if (multiline()) {
            const int rows = std::max(1, int(a.bottom - a.top) / lh);
            if (i < topLine)
                topLine = i;
            else if (i >= topLine + rows)
                topLine = i - rows + 1;
            // After lines were deleted the old top may lie too far down; this pulls it back so
            // that the last lines fill the field.
            topLine = std::clamp(topLine, 0, std::max(0, int(ls.size()) - rows));
        }
        if (wraps()) {
            // Wrapped lines fit the width, so a horizontal offset left from before is dropped.
            scrollX = 0;
        } else {
            // With a width of 90, an offset of 0 and the caret at 95, the offset becomes 95 - 90 +
            // 30 = 35. The jump saves scrolling again at each further character.
            const Line& l = ls[size_t(i)];
            const int full = extent(fdc.dc(), s, l.start, l.end);
            const int x = extent(fdc.dc(), s, l.start, std::clamp(caret, l.start, l.end));
            if (full < width)
                scrollX = 0;
            else if (x < scrollX)
                scrollX = std::max(0, x - width / 3);
            else if (x >= scrollX + width)
                scrollX = x - width + width / 3;
            // The extra pixel leaves room for the caret after the last character.
            scrollX = std::clamp(scrollX, 0, std::max(0, full - width + 1));
        }
        // The number of lines may have changed even where the top line did not, so the bar is set
        // on each pass.
        updateScrollBar(int(ls.size()), std::max(1, int(a.bottom - a.top) / lh));
    }
    void updateScrollBar(int count, int rows) const
    {
        if (!multiline() || !(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL))
            return;
        // The page size counts in the range: 10 lines with 4 rows give a range of 0 to 9 and a
        // last position of 6, the same end that scrollLines() clamps to. SIF_DISABLENOSCROLL greys
        // the bar instead of hiding it when the lines fit.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, count - 1),
                      UINT(rows), topLine, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    // Moves the view and leaves the caret's position in the text alone, so the caret may go out of
    // sight. Calling ensureVisible() here would pull the view straight back.
    void scrollLines(int to)
    {
        FontDC fdc(hwnd, font);
        const RECT a = area();
        const int lh = lineHeightOf(fdc.dc());
        const int count = int(lines(fdc.dc(), shown(text()), a.right - a.left).size());
        const int rows = std::max(1, int(a.bottom - a.top) / lh);
        topLine = std::clamp(to, 0, std::max(0, count - rows));
        updateScrollBar(count, rows);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (focused) {
            const POINT p = caretPoint();
            SetCaretPos(p.x, p.y);
        }
    }

    // Runs after the new text, anchor and caret are in place. Scrolling precedes showCaret(),
    // which works from the scroll offsets, and the notifications come last because the parent may
    // query or change the field while handling them.
    void changed()
    {
        modified = true;
        ensureVisible();
        showCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (host == Host::Combo) {
            ComboFieldChanged(hwnd);
            NotifyParent(hwnd, CBN_EDITUPDATE);
            NotifyParent(hwnd, CBN_EDITCHANGE);
        } else {
            NotifyParent(hwnd, EN_UPDATE);
            NotifyParent(hwnd, EN_CHANGE);
        }
    }
    // The selection and the caret move; an undo run ends.
    void select(int a, int c)
    {
        const std::u16string t = text();
        const int n = int(t.size());
        // A negative position means the end of the text, so select(0, -1) takes all of it. Larger
        // ones are cut to the length, and one between D83D and DE00 moves back before the pair.
        auto fit = [&](int p) {
            p = p < 0 ? n : std::min(p, n);
            if (p > 0 && p < n && isLow(t[size_t(p)]) && isHigh(t[size_t(p) - 1]))
                --p; // never between the halves of a pair
            return p;
        };
        // The order is kept: an anchor after the caret is a selection made backwards. Nothing is
        // scrolled here; callers go on with ensureVisible() and showCaret().
        anchor = fit(a);
        caret = fit(c);
        run = Run::None;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    // Fits the selection to the length the window reports now. Unlike select() it neither ends an
    // undo run nor repaints.
    void clampSelection()
    {
        const int n = int(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
        anchor = std::clamp(anchor, 0, n);
        caret = std::clamp(caret, 0, n);
    }
    // With extend the anchor stays and only the caret moves; otherwise both go to the new place
    // and the selection collapses. goalX is left alone, since vertical moves come through here
    // too.
    void moveTo(int to, bool extend)
    {
        const int keep = anchor;
        select(extend ? keep : to, to);
        ensureVisible();
        showCaret();
    }
    int selStart() const { return std::min(anchor, caret); }
    int selEnd() const { return std::max(anchor, caret); }

    // Replaces [a, b) with `with` (as much as the limit leaves room for); kind tells whether it
    // continues an undo run. False when nothing could go in.
    bool replace(int a, int b, std::u16string with, Run kind)
    {
        std::u16string t = text();
        const int n = int(t.size());
        a = std::clamp(a, 0, n);
        b = std::clamp(b, a, n);
        // The replaced units make room as well: with a limit of 10, a text of 8 and 3 units
        // replaced, 5 may go in. A text already over the limit gives 0, and deleting from it still
        // works.
        const size_t room = size_t(std::max(0, limit - (n - (b - a))));
        if (with.size() > room) {
            // Cutting to the room may leave a high surrogate without its low one, which is then
            // dropped too.
            with.resize(room);
            if (!with.empty() && isHigh(with.back()))
                with.pop_back();
        }
        if (with.empty() && a == b)
            return false;
        // The snapshot has to be taken before the text is stored. An edit of kind None always
        // starts a new step; Typing after Typing, or Deleting after Deleting, keeps the older
        // snapshot so that one undo takes back the whole run.
        if (kind == Run::None || kind != run) {
            undo = Snapshot{t, anchor, caret};
            canUndo = true;
        }
        t.replace(size_t(a), size_t(b - a), with);
        setText(t);
        anchor = caret = a + int(with.size());
        run = kind;
        changed();
        return true;
    }
    bool doUndo()
    {
        if (!canUndo)
            return false;
        // The present state is saved before the text is overwritten and then becomes the undo
        // step. canUndo stays true, so calling this again restores what was just undone.
        Snapshot now{text(), anchor, caret};
        setText(undo.text);
        anchor = undo.anchor;
        caret = undo.caret;
        undo = std::move(now);
        // The next typed character starts a step of its own instead of joining the run before the
        // undo.
        run = Run::None;
        changed();
        return true;
    }

    void copy() const
    {
        // A masked field gives none of its text to the clipboard, and an empty selection leaves
        // the clipboard as it was.
        if (password() || selStart() == selEnd())
            return;
        const std::u16string t = text();
        putOnClipboard(hwnd, std::u16string_view(t).substr(size_t(selStart()), size_t(selEnd() - selStart())));
    }
    void cut()
    {
        if (readOnly() || password()) {
            MessageBeep(MB_OK);
            return;
        }
        if (selStart() == selEnd())
            return;
        // Copying comes first because replace() removes the selected text and collapses the
        // selection.
        copy();
        replace(selStart(), selEnd(), {}, Run::None);
    }
    void paste()
    {
        std::u16string got;
        if (!clipboardText(hwnd, got))
            return;
        // The cut to one line happens before the digit test below, so "12\r\nab" pasted into a
        // single-line number field goes in as "12".
        if (!multiline()) // a single line takes the first line
            got.resize(size_t(std::find_if(got.begin(), got.end(), isBreak) - got.begin()));
        // A number field takes the pasted text whole or not at all: "12a" only beeps. A line break
        // is no digit either, so a multi-line number field refuses text with several lines.
        if (readOnly() || ((style() & ES_NUMBER) && !std::all_of(got.begin(), got.end(), isDigit))) {
            MessageBeep(MB_OK);
            return;
        }
        replace(selStart(), selEnd(), got, Run::None);
    }

    int prevPos(const std::u16string& t, int p) const
    {
        if (p <= 0)
            return 0;
        // A surrogate pair and a CR LF are crossed in one step: in "a\r\nb" this goes from 3 to 1,
        // and nextPos() from 1 to 3. Backspace and Delete use the same steps, so they remove both
        // units together.
        --p;
        if (p > 0 && isLow(t[size_t(p)]) && isHigh(t[size_t(p) - 1]))
            --p;
        else if (p > 0 && t[size_t(p)] == u'\n' && t[size_t(p) - 1] == u'\r')
            --p;
        return p;
    }
    int nextPos(const std::u16string& t, int p) const
    {
        const int n = int(t.size());
        if (p >= n)
            return n;
        ++p;
        if (p < n && isLow(t[size_t(p)]) && isHigh(t[size_t(p) - 1]))
            ++p;
        else if (p < n && t[size_t(p)] == u'\n' && t[size_t(p) - 1] == u'\r')
            ++p;
        return p;
    }
    // Ctrl+Left: the start of the word at or before p; Ctrl+Right: the start of the next word.
    static int wordLeft(const std::u16string& t, int p)
    {
        // Spaces before p are skipped first, then one run of a single class: in "foo bar" position
        // 4 goes to 0 and position 6 to 4. Breaks count as spaces here, so the move crosses lines.
        while (p > 0 && classOf(t[size_t(p) - 1]) == CharClass::Space)
            --p;
        if (p == 0)
            return 0;
        const CharClass c = classOf(t[size_t(p) - 1]);
        while (p > 0 && classOf(t[size_t(p) - 1]) == c)
            --p;
        return p;
    }
    static int wordRight(const std::u16string& t, int p)
    {
        const int n = int(t.size());
        // Leaves the run p is in, then the spaces after it: in "foo  bar" position 1 goes to 3 and
        // on to 5.
        if (p < n && classOf(t[size_t(p)]) != CharClass::Space) {
            const CharClass c = classOf(t[size_t(p)]);
            while (p < n && classOf(t[size_t(p)]) == c)
                ++p;
        }
        while (p < n && classOf(t[size_t(p)]) == CharClass::Space && !isBreak(t[size_t(p)]))
            ++p;
        if (p < n && isBreak(t[size_t(p)]) && p == 0)
            ++p;
        return p;
    }
    // The word under p with the spaces after it, for a double click.
    void selectWordAt(int p)
    {
        const std::u16string t = text();
        const int n = int(t.size());
        // A masked text is taken whole, as a smaller selection would show where its words lie.
        if (n == 0 || password()) {
            select(0, n);
            return;
        }
        // A click after the last character gives p equal to n, which has no unit, so the last one
        // is used. Likewise a click at a line's end lands on the break and steps back to the
        // character before it.
        int at = std::min(p, n - 1);
        if (at > 0 && isBreak(t[size_t(at)]))
            --at;
        const CharClass c = classOf(t[size_t(at)]);
        int a = at, b = at;
        // The break tests keep the run on its line, since breaks share the class of spaces. In
        // "foo bar" position 1 gives [0,3), and the space after it makes that [0,4).
        while (a > 0 && classOf(t[size_t(a) - 1]) == c && !isBreak(t[size_t(a) - 1]))
            --a;
        while (b < n && classOf(t[size_t(b)]) == c && !isBreak(t[size_t(b)]))
            ++b;
        if (c != CharClass::Space)
            while (b < n && (t[size_t(b)] == u' ' || t[size_t(b)] == u'\t'))
                ++b;
        select(a, b);
        ensureVisible();
        showCaret();
    }

    // Up and Down in a multi-line field: a line on, at the x they started from.
    int lineMove(int by)
    {
        FontDC fdc(hwnd, font);
        const std::u16string s = shown(text());
        const RECT a = area();
        const std::vector<Line> ls = lines(fdc.dc(), s, a.right - a.left);
        const int i = lineOf(ls, caret);
        // Set only when a vertical move begins, so passing over a short line does not lose the
        // column. It is measured from the line's own start, without indent or scrolling, which is
        // what posAt() expects.
        if (goalX < 0)
            goalX = extent(fdc.dc(), s, ls[size_t(i)].start, std::clamp(caret, ls[size_t(i)].start, ls[size_t(i)].end));
        const int to = std::clamp(i + by, 0, int(ls.size()) - 1);
        // The target equals the present line when there is nowhere further to go: Up on the first
        // line then gives its start, and Down on the last line its end.
        if (to == i)
            return by < 0 ? (i == 0 ? ls[0].start : caret) : (i == int(ls.size()) - 1 ? ls.back().end : caret);
        return posAt(fdc.dc(), s, ls[size_t(to)], goalX);
    }
    int rowsShown() const
    {
        FontDC fdc(hwnd, font);
        const RECT a = area();
        return std::max(1, int(a.bottom - a.top) / lineHeightOf(fdc.dc()));
    }
    // Home and End of a multi-line field: the caret's line.
    int lineEdge(bool end) const
    {
        FontDC fdc(hwnd, font);
        const std::u16string s = shown(text());
        const RECT a = area();
        const std::vector<Line> ls = lines(fdc.dc(), s, a.right - a.left);
        const Line& l = ls[size_t(lineOf(ls, caret))];
        if (!end)
            return l.start;
        // For a line [0,6) wrapped before [6,11), position 6 already belongs to the next line, so
        // End gives 5.
        int e = l.end;
        // A wrapped line ends before the space the wrap took, so the caret stays on it.
        if (size_t(lineOf(ls, caret)) + 1 < ls.size() && ls[size_t(lineOf(ls, caret)) + 1].start == e && e > l.start)
            --e;
        return e;
    }

    // True means the key is used up; false leaves it to the default handling. Characters are not
    // inserted here but arrive as WM_CHAR in typed().
    bool keyDown(UINT vk)
    {
        const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        const std::u16string t = text();
        const int n = int(t.size());
        const bool vertical = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
        if (host == Host::Combo && vertical)
            return false; // the combo's list moves with these
        // Any key but a vertical move in a multi-line field forgets the column that Up and Down
        // were keeping.
        if (!vertical || !multiline())
            goalX = -1;
        switch (vk) {
        // In a single-line field Up acts as Left, and Down below acts as Right. Without Shift, a
        // selection is first collapsed to the side the key points to, and the caret moves no
        // further.
        case VK_LEFT:
        case VK_UP:
            if (vk == VK_UP && multiline())
                moveTo(lineMove(-1), shift);
            else if (!shift && anchor != caret)
                moveTo(selStart(), false);
            else
                moveTo(ctrl ? wordLeft(t, caret) : prevPos(t, caret), shift);
            return true;
        case VK_RIGHT:
        case VK_DOWN:
            if (vk == VK_DOWN && multiline())
                moveTo(lineMove(1), shift);
            else if (!shift && anchor != caret)
                moveTo(selEnd(), false);
            else
                moveTo(ctrl ? wordRight(t, caret) : nextPos(t, caret), shift);
            return true;
        case VK_PRIOR:
        case VK_NEXT:
            if (!multiline())
                return false;
            // A page is a move by as many lines as are shown; the view follows through
            // ensureVisible().
            moveTo(lineMove(vk == VK_PRIOR ? -rowsShown() : rowsShown()), shift);
            return true;
        case VK_HOME: moveTo(ctrl || !multiline() ? 0 : lineEdge(false), shift); return true;
        case VK_END: moveTo(ctrl || !multiline() ? n : lineEdge(true), shift); return true;
        case VK_DELETE:
            if (shift) {
                cut();
            } else if (readOnly()) {
                MessageBeep(MB_OK);
            } else if (anchor != caret) {
                replace(selStart(), selEnd(), {}, Run::None);
            } else if (caret < n) {
                // The caret stays where it is while Delete is pressed again and again, so the
                // deletions join in one undo step. Deleting a selection is a step of its own.
                replace(caret, nextPos(t, caret), {}, Run::Deleting);
            }
            return true;
        case VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes. Insert alone is used up without effect,
            // as there is no overwrite mode.
            if (ctrl)
                copy();
            else if (shift)
                paste();
            return true;
        default: return false;
        }
    }

    // Takes one UTF-16 unit at a time, so a character above U+FFFF comes in two calls. refusedHigh
    // carries the outcome of the first call to the second.
    void typed(char16_t ch)
    {
        switch (ch) {
        case 0x01: select(0, -1); ensureVisible(); showCaret(); return; // Ctrl+A
        case 0x03: copy(); return;                                     // Ctrl+C
        case 0x16: paste(); return;                                    // Ctrl+V
        case 0x18: cut(); return;                                      // Ctrl+X
        case 0x1A: doUndo(); return;                                   // Ctrl+Z
        default: break;
        }
        const std::u16string t = text();
        // Backspace is settled before the read-only and limit tests for insertion, since it needs
        // no room and beeps for itself.
        if (ch == u'\b') {
            if (readOnly()) {
                MessageBeep(MB_OK);
            } else if (anchor != caret) {
                replace(selStart(), selEnd(), {}, Run::None);
            } else if (caret > 0) {
                replace(prevPos(t, caret), caret, {}, Run::Deleting);
            }
            return;
        }
        std::u16string insert;
        // Either unit is stored as a full CR LF, the pair that prevPos() and nextPos() cross as
        // one.
        if ((ch == u'\r' || ch == u'\n') && multiline())
            insert = u"\r\n";
        else if (ch == u'\t' && multiline())
            insert = u"\t";
        else if (ch >= 0x20 && ch != 0x7F)
            insert.assign(1, ch);
        if (insert.empty())
            return; // a control character the field does not take
        // The low half of a refused character is dropped without a second beep; letting it in
        // would leave half a pair in the text. The exchange clears the mark, so it works for one
        // unit only.
        if (isLow(ch) && std::exchange(refusedHigh, false))
            return;
        refusedHigh = false;
        if (readOnly() || ((style() & ES_NUMBER) && !isDigit(ch))) {
            MessageBeep(MB_OK);
            refusedHigh = isHigh(ch);
            return;
        }
        // The high half already asks for room for both. With a limit of 10 and 9 units in the text
        // a letter still fits, but a surrogate pair is refused at its first half.
        const int room = limit - (int(t.size()) - (selEnd() - selStart()));
        if (room < int(insert.size()) + (isHigh(ch) ? 1 : 0)) {
            refusedHigh = isHigh(ch);
            return; // no room left
        }
        replace(selStart(), selEnd(), insert, Run::Typing);
    }

    // Draws each line whole in the normal colour and then, over its selected part, a band with the
    // same line again, clipped to the band. Both passes draw the full line from the same x, so the
    // glyphs stay in place when the selection changes.
    void paint(HDC dc)
    {
        const RECT a = area();
        const std::u16string s = shown(text());
        const int width = a.right - a.left;
        const int lh = lineHeightOf(dc);
        const std::vector<Line> ls = lines(dc, s, width);
        // Without the focus the selection is kept but not drawn, unless ES_NOHIDESEL asks for it.
        const bool showSelection = focused || (style() & ES_NOHIDESEL);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
        SetBkMode(dc, TRANSPARENT);
        // The DC arrives with the text colour already chosen; it is remembered because the
        // highlighted pass sets another.
        const COLORREF colour = GetTextColor(dc);
        for (int i = topLine; i < int(ls.size()); ++i) {
            const int y = textTop(a, lh) + (i - topLine) * lh;
            // A line that is only partly in the area is still drawn and left to the clipping; the
            // first one wholly below ends the loop.
            if (y >= a.bottom)
                break;
            const Line& l = ls[size_t(i)];
            const int x = int(a.left) - scrollX + lineIndent(dc, s, l, width);
            SetTextColor(dc, colour);
            TextOutW(dc, x, y, s.c_str() + l.start, l.end - l.start);
            const int from = std::max(selStart(), l.start), to = std::min(selEnd(), l.end);
            // A selection over a line's break shows as a little of the line's end.
            const bool overBreak = selStart() <= l.end && selEnd() > l.end && size_t(i) + 1 < ls.size();
            if (showSelection && (from < to || overBreak)) {
                // For a line [0,5) and a selection [3,8), the band covers units 3 and 4 and 4
                // pixels more. An empty line within the selection shows just those 4 pixels.
                RECT band{x + extent(dc, s, l.start, std::max(from, l.start)), y,
                          x + extent(dc, s, l.start, std::max(to, from)) + (overBreak ? 4 : 0), y + lh};
                FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
                // The band's clipping must go before the next line is drawn; restoring this inner
                // state brings back the area's clipping.
                const int kept = SaveDC(dc);
                IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                TextOutW(dc, x, y, s.c_str() + l.start, l.end - l.start);
                RestoreDC(dc, kept);
            }
        }
        SetTextColor(dc, colour);
        RestoreDC(dc, saved);
    }

    LRESULT dialogCode(const MSG* m) const
    {
        // A single-line field asks for characters and arrows only, which leaves Enter, Tab and
        // Escape to the dialog. DLGC_HASSETSEL tells the dialog that the field understands
        // EM_SETSEL.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (!multiline())
            return code;
        // The message is null when the dialog asks in general and not about one key; the answer is
        // then for all keys.
        code |= DLGC_WANTALLKEYS;
        // Tab, Escape and (without ES_WANTRETURN) Enter stay the dialog's.
        if (m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_TAB || m->wParam == VK_ESCAPE || (m->wParam == VK_RETURN && !(style() & ES_WANTRETURN))))
            code &= ~LRESULT(DLGC_WANTALLKEYS);
        return code;
    }
};

EditControl::EditControl(HWND hwnd, Host host) : m(std::make_unique<Context>(hwnd, host)) {}

// Defined here because destroying the owned Context needs its full type, which only this point
// has.
EditControl::~EditControl() = default;

// Only stores the handle. The next layout uses it, but nothing is repainted or scrolled here.
void EditControl::SetFont(HFONT font) { m->font = font; }

int EditControl::SelStart() const { return m->selStart(); }
int EditControl::SelEnd() const { return m->selEnd(); }

void EditControl::Select(int anchor, int caret)
{
    m->select(anchor, caret);
    m->ensureVisible();
    m->showCaret();
}

// To be called once the window already holds the new text. The undo step goes because its
// positions and text belong to the old one, and the scroll offsets start over before
// ensureVisible() sets them for the new text.
void EditControl::TextSet()
{
    m->canUndo = false;
    m->run = Context::Run::None;
    m->modified = false;
    m->scrollX = 0;
    m->topLine = 0;
    // A combo's field shows its new text selected while it has the focus.
    if (m->host == Host::Combo && m->focused)
        m->select(0, -1);
    else
        m->select(0, 0);
    m->ensureVisible();
    m->showCaret();
}

void EditControl::Paint(HDC dc)
{
    // The DC is the caller's, so its former font is put back after drawing.
    HGDIOBJ old = SelectObject(dc, m->font ? static_cast<HGDIOBJ>(m->font) : GetStockObject(DEFAULT_GUI_FONT));
    m->paint(dc);
    SelectObject(dc, old);
}

// True means the message is done and result is its answer. False sends it on to the default
// handling, also from cases that did some work first, such as WM_SIZE and the focus messages.
bool EditControl::Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    Context& c = *m;
    HWND h = c.hwnd;
    result = 0;
    switch (msg) {
    case WM_CREATE:
        c.ensureVisible();
        return false;
    case WM_SETTEXT:
        // The default handling stores the text first, since TextSet() reads it back from the
        // window.
        result = DefWindowProcW(h, msg, wParam, lParam);
        TextSet();
        InvalidateRect(h, nullptr, FALSE);
        // A single-line edit reports text set by the program too; a multiline one does not.
        if (c.host == Host::Edit && !c.multiline()) {
            NotifyParent(h, EN_UPDATE);
            NotifyParent(h, EN_CHANGE);
        }
        return true;
    case WM_GETDLGCODE:
        if (c.host != Host::Edit)
            return false;
        result = c.dialogCode(reinterpret_cast<const MSG*>(lParam));
        return true;
    case EM_GETSEL:
        c.clampSelection();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(c.selStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(c.selEnd());
        // The return value has 16 bits for each end, so larger positions are capped: a start of
        // 70000 returns 65535 here, while the DWORD behind wParam gets 70000.
        result = MAKELONG(std::min(c.selStart(), 0xFFFF), std::min(c.selEnd(), 0xFFFF));
        return true;
    case EM_SETSEL: {
        // -1 as start removes the selection; -1 as end (or any negative) means the end of the text.
        const int start = int(wParam), end = int(lParam);
        if (start == -1)
            c.select(c.selEnd(), c.selEnd());
        else
            c.select(start < 0 ? -1 : start, end);
        c.ensureVisible();
        c.showCaret();
        return true;
    }
    case EM_SCROLLCARET:
        c.ensureVisible();
        c.showCaret();
        InvalidateRect(h, nullptr, FALSE);
        result = TRUE;
        return true;
    case EM_REPLACESEL:
        // wParam FALSE: the replacement cannot be undone.
        c.clampSelection();
        // A null text counts as an empty one and deletes the selection. The limit applies through
        // replace(); read-only is not tested, so a program can still change such a field.
        c.replace(c.selStart(), c.selEnd(), lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", Context::Run::None);
        if (!wParam)
            c.canUndo = false;
        return true;
    case EM_LIMITTEXT:
        // Holds for later insertions; text already longer than the new limit is not cut.
        c.limit = wParam == 0 ? kLimitMax : int(std::min<WPARAM>(wParam, WPARAM(kLimitMax)));
        return true;
    case EM_GETLIMITTEXT:
        result = c.limit;
        return true;
    case EM_SETREADONLY: {
        if (c.host != Host::Edit)
            return false;
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        // The window's style is the only record of this state: readOnly() reads it afresh on each
        // call.
        SetWindowLongW(h, GWL_STYLE, wParam ? style | LONG(ES_READONLY) : style & ~LONG(ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        result = TRUE;
        return true;
    }
    case EM_GETMODIFY:
        result = c.modified ? TRUE : FALSE;
        return true;
    case EM_SETMODIFY:
        c.modified = wParam != 0;
        return true;
    case EM_CANUNDO:
        result = c.canUndo ? TRUE : FALSE;
        return true;
    case EM_EMPTYUNDOBUFFER:
        c.canUndo = false;
        c.run = Context::Run::None;
        return true;
    case EM_UNDO:
    case WM_UNDO:
        result = c.doUndo() ? TRUE : FALSE;
        return true;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (c.host != Host::Edit)
            return false;
        // A null rectangle returns the field to its default margins. Both messages lay out the
        // text anew, but only EM_SETRECT repaints.
        if (const auto* r = reinterpret_cast<const RECT*>(lParam)) {
            c.formatRect = *r;
            c.ownRect = true;
        } else {
            c.ownRect = false;
        }
        c.ensureVisible();
        if (msg == EM_SETRECT)
            InvalidateRect(h, nullptr, TRUE);
        return true;
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = c.area();
        return true;
    case WM_COPY: c.copy(); return true;
    case WM_CUT: c.cut(); return true;
    case WM_PASTE: c.paste(); return true;
    case WM_CLEAR:
        if (c.readOnly())
            MessageBeep(MB_OK);
        else if (c.selStart() != c.selEnd())
            c.replace(c.selStart(), c.selEnd(), {}, Context::Run::None);
        return true;
    case WM_CHAR:
        c.typed(char16_t(wParam));
        return true;
    case WM_KEYDOWN:
        return c.keyDown(UINT(wParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // SetFocus sends messages before it returns, and their handlers may move the focus on or
        // destroy the window. The context is therefore not touched again until the test below has
        // passed.
        if (GetFocus() != h)
            SetFocus(h);
        if (!IsWindow(h) || GetFocus() != h)
            return true; // the focus went elsewhere: the click is done
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (msg == WM_LBUTTONDBLCLK) {
            c.selectWordAt(c.positionAt(pt));
            return true;
        }
        c.goalX = -1;
        c.moveTo(c.positionAt(pt), (wParam & MK_SHIFT) != 0);
        // Capture keeps the mouse messages coming while the pointer is outside the window, so a
        // drag can go on past its edges.
        c.dragging = true;
        SetCapture(h);
        return true;
    }
    case WM_MOUSEMOVE:
        if (!c.dragging || !(wParam & MK_LBUTTON))
            return false;
        // The anchor stays where the button went down. Beyond the top or bottom edge positionAt()
        // gives a line out of view, and moveTo() scrolls to it.
        c.moveTo(c.positionAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return true;
    case WM_LBUTTONUP:
        // The flag is cleared before the capture is released, because ReleaseCapture sends
        // WM_CAPTURECHANGED back to this window. Capture that another window has taken meanwhile
        // is left to it.
        if (!std::exchange(c.dragging, false))
            return false;
        if (GetCapture() == h)
            ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        c.dragging = false;
        return false;
    case WM_SETCURSOR:
        if (c.host != Host::Edit || LOWORD(lParam) != HTCLIENT)
            return false;
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        result = TRUE;
        return true;
    case WM_SETFOCUS: {
        // Set first, because showCaret() does nothing in a field without the focus.
        c.focused = true;
        int height = 0;
        // Called for the line height only. The caret must exist before it can be placed, and a new
        // one stays hidden until ShowCaret.
        c.caretPoint(&height);
        CreateCaret(h, nullptr, 1, height);
        if (c.host == Host::Combo)
            c.select(0, -1);
        c.ensureVisible();
        c.showCaret();
        ShowCaret(h);
        InvalidateRect(h, nullptr, FALSE);
        if (c.host == Host::Edit)
            NotifyParent(h, EN_SETFOCUS);
        return false;
    }
    case WM_KILLFOCUS:
        c.focused = false;
        c.dragging = false;
        DestroyCaret();
        // Repaints so that the selection disappears, or stays with ES_NOHIDESEL.
        InvalidateRect(h, nullptr, FALSE);
        if (c.host == Host::Edit)
            NotifyParent(h, EN_KILLFOCUS);
        return false;
    case WM_SIZE:
        // A new width changes the wrapping and a new height the rows, so scrolling and scroll bar
        // are worked out again.
        c.ensureVisible();
        return false;
    case WM_VSCROLL: {
        if (!c.multiline())
            return false;
        const int rows = c.rowsShown();
        int to = c.topLine;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --to; break;
        case SB_LINEDOWN: ++to; break;
        case SB_PAGEUP: to -= rows; break;
        case SB_PAGEDOWN: to += rows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: to = SHORT(HIWORD(wParam)); break;
        case SB_TOP: to = 0; break;
        // Simply more than any likely number of lines; scrollLines() clamps it to the last page,
        // as it does steps past either end.
        case SB_BOTTOM: to = 0x7FFFFFF; break;
        default: return true;
        }
        c.scrollLines(to);
        return true;
    }
    case WM_MOUSEWHEEL:
        if (!c.multiline())
            return false;
        // One notch of 120 moves three lines, upwards for a positive delta. Multiplying before
        // dividing lets a finer wheel's delta of 40 still move one line.
        c.scrollLines(c.topLine - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return true;
    default:
        return false;
    }
}

LRESULT EditMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A control without an edit object gets the default handling for every message.
    if (LRESULT r = 0; s.edit && s.edit->Message(msg, wParam, lParam, r))
        return r;
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

void PaintEdit(HWND hWnd, HDC dc, ControlState& s)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    // A disabled or read-only field takes the colours of a static control, so it looks different
    // from one that can be typed in.
    const bool plain = IsWindowEnabled(hWnd) && !(GetWindowLongW(hWnd, GWL_STYLE) & ES_READONLY);
    HBRUSH back = plain ? ControlColours(hWnd, dc, WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT)
                        : ControlColours(hWnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT);
    // The whole client area is filled, margins included, before Paint(), which draws its text with
    // a transparent background and in the colour the DC has by then.
    FillRect(dc, &rc, back);
    if (s.edit)
        s.edit->Paint(dc);
}

} // namespace qvmfc
