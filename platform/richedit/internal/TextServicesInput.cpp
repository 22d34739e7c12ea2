// Editing in place: keys, the mouse, the input method, focus, the caret, scrolling and the
// messages about lines and the view.
#include "platform/richedit/internal/Layout.h"
#include "platform/richedit/internal/TextClipboard.h"
#include "platform/richedit/internal/TextServices.h"
#include "platform/richedit/internal/WordBreak.h"
#include "platform/user/Imm.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstring>

namespace qvre {

namespace {

constexpr UINT kScrollTimer = 0x5254; // the timer that scrolls while a drag leaves the view

// The high bit of the key state makes the SHORT negative, so a plain sign test tells whether the
// key is held. GetKeyState answers for the moment of the message being handled, not for the
// instant of the call.
bool Down(int vk) { return GetKeyState(vk) < 0; }

} // namespace

// ---- editing ----

void TextServices::TypeText(std::u16string_view text)
{
    if (ReadOnly() || text.empty())
        return;
    ChangeScope scope(*this);
    CHARRANGE sel = Selection();
    Replace(sel.cpMin, sel.cpMax, PlainFragment(sel.cpMin, sel.cpMax, text),
            kUndoable | kTyping | kSelectAfter | kLimited);
}

// Removes the selection if there is one, whatever word says; otherwise the character or word
// before the caret. StopTyping on both sides keeps the deletion apart from the typing before and
// after it in the undo history.
void TextServices::DeleteBack(bool word)
{
    if (ReadOnly())
        return;
    ChangeScope scope(*this);
    doc_->undo.StopTyping();
    CHARRANGE sel = Selection();
    if (sel.cpMin == sel.cpMax) {
        if (sel.cpMin == 0)
            return;
        const std::u16string& t = doc_->store.Text();
        sel.cpMin = word ? PrevWordStart(t, sel.cpMin) : sel.cpMin - 1;
        // A character outside the BMP takes two positions and must go as a whole. With "a" at 0
        // and a surrogate pair at 1 and 2, a caret at 3 first gives cpMin 2, a low surrogate after
        // a high one, so cpMin becomes 1 and [1, 3) is removed.
        if (!word && sel.cpMin > 0 && t[size_t(sel.cpMin)] >= 0xDC00 && t[size_t(sel.cpMin)] < 0xE000 &&
            t[size_t(sel.cpMin) - 1] >= 0xD800 && t[size_t(sel.cpMin) - 1] < 0xDC00)
            --sel.cpMin;
    }
    Replace(sel.cpMin, sel.cpMax, Fragment{}, kUndoable | kSelectAfter);
    doc_->undo.StopTyping();
}

void TextServices::DeleteForward(bool word)
{
    if (ReadOnly())
        return;
    ChangeScope scope(*this);
    doc_->undo.StopTyping();
    CHARRANGE sel = Selection();
    // The position of the final mark, which must stay in the story; nothing is deleted when the
    // caret already stands there.
    LONG last = doc_->store.Length() - 1;
    if (sel.cpMin == sel.cpMax) {
        if (sel.cpMax >= last)
            return;
        const std::u16string& t = doc_->store.Text();
        sel.cpMax = word ? NextWordStart(t, sel.cpMax) : sel.cpMax + 1;
        // The mirror of the test in DeleteBack: having stepped over a high surrogate, the range is
        // extended by its low half.
        if (!word && sel.cpMax < last && t[size_t(sel.cpMax) - 1] >= 0xD800 && t[size_t(sel.cpMax) - 1] < 0xDC00)
            ++sel.cpMax;
    }
    // The word search or a selection made with Ctrl+A can end beyond the final mark, so the end is
    // cut back to leave the mark in place.
    Replace(sel.cpMin, std::min(sel.cpMax, last), Fragment{}, kUndoable | kSelectAfter);
    doc_->undo.StopTyping();
}

// Moves the active end to a position; extend leaves the anchor where it is, otherwise both ends go
// there. Every such move ends the run of typing. Callers moving up or down pass keepColumn, since
// any other move forgets the remembered x.
void TextServices::MoveActive(LONG to, bool extend, bool keepColumn)
{
    doc_->undo.StopTyping();
    if (!keepColumn)
        column_ = -1;
    LONG last = doc_->store.Length() - 1;
    // An extended selection may take in the final mark, but a bare caret must stop before it.
    to = std::clamp<LONG>(to, 0, extend ? doc_->store.Length() : last);
    SetSelection(extend ? doc_->anchor : to, to);
}

// ---- the view ----

LONG TextServices::CpFromClient(LONG x, LONG y)
{
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    // Client coordinates become layout coordinates by taking off the corner of the text box and
    // adding the scroll offset: with tr.left 5 and scrollX_ 20, a click at x 15 looks up 30. The
    // result is held before the final mark.
    LONG cp = lay.CpAt(x - tr.left + scrollX_, y - tr.top + scrollY_);
    return std::min(cp, doc_->store.Length() - 1);
}

// Places the caret, or hides it while a range is selected or a composition is running. It reads
// the scroll offsets, so callers scroll first and call this afterwards.
void TextServices::UpdateCaret()
{
    if (!active_ || !focused_)
        return;
    CHARRANGE sel = Selection();
    if (sel.cpMin != sel.cpMax || composing_) {
        if (caretShown_)
            host_->TxShowCaret(FALSE);
        caretShown_ = false;
        return;
    }
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    if (lay.Lines().empty())
        return;
    size_t line = lay.LineOf(doc_->active);
    const Line& l = lay.Lines()[line];
    LONG x = tr.left + lay.XOf(doc_->active, line) - scrollX_;
    LONG y = tr.top + l.top - scrollY_;
    host_->TxCreateCaret(nullptr, 1, l.height);
    host_->TxSetCaretPos(x, y);
    host_->TxShowCaret(TRUE);
    caretShown_ = true;
    HIMC imc = host_->TxImmGetContext();
    if (imc) {
        // The input method's window is placed at the caret, in the same client coordinates. The
        // context taken from the host has to be handed back.
        COMPOSITIONFORM cf{CFS_POINT, POINT{x, y}, RECT{}};
        ImmSetCompositionWindow(imc, &cf);
        host_->TxImmReleaseContext(imc);
    }
}

// The one place where the offsets change, so the bars, the notification and the redraw stay in
// step with them. Only negative offsets are corrected here; an upper limit is the caller's
// business. When both offsets change, a single EN_VSCROLL is sent.
void TextServices::ScrollTo(LONG x, LONG y)
{
    if (x == scrollX_ && y == scrollY_)
        return;
    bool vertical = y != scrollY_;
    scrollX_ = std::max<LONG>(0, x);
    scrollY_ = std::max<LONG>(0, y);
    host_->TxSetScrollPos(SB_VERT, scrollY_, TRUE);
    host_->TxSetScrollPos(SB_HORZ, scrollX_, TRUE);
    Notify(vertical ? EN_VSCROLL : EN_HSCROLL, nullptr);
    host_->TxInvalidateRect(nullptr, FALSE);
}

void TextServices::ScrollToCaret()
{
    if (!active_)
        return;
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    if (lay.Lines().empty())
        return;
    size_t line = lay.LineOf(doc_->active);
    const Line& l = lay.Lines()[line];
    LONG viewH = tr.bottom - tr.top, viewW = tr.right - tr.left;
    LONG y = scrollY_, x = scrollX_;
    // Scrolls by the least that brings the whole line into view. With a view 100 high at offset 0,
    // a line at 90 of height 20 ends at 110, so the offset becomes 10.
    if (l.top < y)
        y = l.top;
    else if (l.top + l.height > y + viewH)
        y = l.top + l.height - viewH;
    LONG cx = lay.XOf(doc_->active, line);
    // Sideways scrolling is needed only where lines do not wrap, which includes every single-line
    // control. The one unit added below leaves room for the caret itself: with a width of 200 and
    // the caret at 250, the offset becomes 51.
    if (!(props_ & TXTBIT_WORDWRAP) || !(props_ & TXTBIT_MULTILINE)) {
        if (cx < x)
            x = cx;
        else if (cx > x + viewW - 1)
            x = cx - viewW + 1;
    }
    ScrollTo(x, std::max<LONG>(0, y));
}

void TextServices::RequestResize(bool always)
{
    if (!(eventMask_ & ENM_REQUESTRESIZE))
        return;
    RECT client{0, 0, 0, 0};
    host_->TxGetClientRect(&client);
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    RECT box = ViewBox(client);
    // The sum is the text height plus everything in the client area that is not text: the insets
    // inside the view box and the margins around it. A client 100 high with a text box of 92 and
    // 200 of text asks for 208.
    LONG height = lay.Height() + (tr.top - box.top) + (box.bottom - tr.bottom) + (box.top - client.top) +
                  (client.bottom - box.bottom);
    // Asking again for the same height is suppressed, so repeated view changes do not flood the
    // host; EM_REQUESTRESIZE passes always to get an answer regardless.
    if (!always && height == requestedHeight_)
        return;
    requestedHeight_ = height;
    REQRESIZE rr{};
    rr.rc = RECT{client.left, client.top, client.right, client.top + height};
    Notify(EN_REQUESTRESIZE, &rr);
}

// The order matters: scrolling settles the offsets, the caret is then placed by them, and the bar
// is brought up to date last. The resize request goes out even when the view is not active.
void TextServices::ViewChanged()
{
    RequestResize(false);
    if (active_) {
        ScrollToCaret();
        UpdateCaret();
        LONG vmin, vmax, vpos, vpage;
        BOOL enabled = FALSE;
        DWORD bars = 0;
        host_->TxGetScrollBars(&bars);
        // Showing or hiding the bar can lead back into this method through a resize; showingBar_
        // makes the inner call skip the bar and so ends the recursion.
        if ((bars & WS_VSCROLL) && !showingBar_) {
            TxGetVScroll(&vmin, &vmax, &vpos, &vpage, &enabled);
            host_->TxSetScrollRange(SB_VERT, vmin, vmax, FALSE);
            host_->TxSetScrollPos(SB_VERT, vpos, TRUE);
            // Text that fits hides the bar, or only greys it where the style keeps it.
            const bool fits = vmax - vmin <= vpage;
            showingBar_ = true; // showing or hiding resizes the window, which lays out again
            if (bars & ES_DISABLENOSCROLL) {
                host_->TxShowScrollBar(SB_VERT, TRUE);
                host_->TxEnableScrollBar(SB_VERT, fits ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
            } else {
                host_->TxShowScrollBar(SB_VERT, !fits);
            }
            showingBar_ = false;
        }
    }
}

// ---- messages ----

LRESULT TextServices::HandleKey(WPARAM vk, HRESULT& hr)
{
    bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    const TextStore& s = doc_->store;
    const std::u16string& t = s.Text();
    LONG active = doc_->active;
    CHARRANGE sel = Selection();
    ChangeScope scope(*this);
    switch (vk) {
    case VK_LEFT:
        // With a range selected, a plain arrow only drops the selection at the edge in its
        // direction. With Shift or Ctrl the move starts from the active end instead.
        if (!shift && sel.cpMin != sel.cpMax && !ctrl)
            MoveActive(sel.cpMin, false);
        else
            MoveActive(ctrl ? PrevWordStart(t, active) : std::max<LONG>(0, active - 1), shift);
        return 0;
    case VK_RIGHT:
        if (!shift && sel.cpMin != sel.cpMax && !ctrl)
            MoveActive(sel.cpMax, false);
        else
            MoveActive(ctrl ? NextWordStart(t, active) : active + 1, shift);
        return 0;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        if (lay.Lines().empty())
            return 0;
        size_t line = lay.LineOf(active);
        // The x is taken at the first vertical move and kept for those that follow, so passing
        // through a short line does not pull the caret to the left for good.
        if (column_ < 0)
            column_ = lay.XOf(active, line);
        LONG step = 1;
        // A page is as many lines of the current height as fit the text box: 100 over 15 gives 6.
        // The inner maximum prevents a division by zero, and the outer one makes sure the caret
        // moves even in a tiny view.
        if (vk == VK_PRIOR || vk == VK_NEXT)
            step = std::max<LONG>(1, (tr.bottom - tr.top) / std::max<LONG>(1, lay.Lines()[line].height));
        bool up = vk == VK_UP || vk == VK_PRIOR;
        LONG target = LONG(line) + (up ? -step : step);
        // Going past the first line leads to the start of the text, and past the last line to its
        // end. The column is kept even then, so the opposite key returns to the same x.
        if (target < 0) {
            MoveActive(0, shift, true);
            return 0;
        }
        if (target >= LONG(lay.Lines().size())) {
            MoveActive(s.Length() - 1, shift, true);
            return 0;
        }
        MoveActive(lay.CpInLine(size_t(target), column_), shift, true);
        return 0;
    }
    case VK_HOME:
    case VK_END: {
        if (ctrl) {
            MoveActive(vk == VK_HOME ? 0 : s.Length() - 1, shift);
            return 0;
        }
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        if (lay.Lines().empty())
            return 0;
        const Line& l = lay.Lines()[lay.LineOf(active)];
        LONG to = l.cpFirst;
        if (vk == VK_END) {
            WCHAR last = l.cpLim > l.cpFirst ? t[size_t(l.cpLim) - 1] : 0;
            // On a line ended by a paragraph mark or line break, End stops before that character,
            // since the position after it belongs to the next line. A wrapped line has no such
            // character and uses cpLim.
            to = last == kParaMark || last == kLineBreak ? l.cpLim - 1 : l.cpLim;
        }
        MoveActive(to, shift);
        return 0;
    }
    case VK_DELETE:
        if (shift && !ctrl) {
            HandleMessage(WM_CUT, 0, 0, hr);
            return 0;
        }
        DeleteForward(ctrl);
        return 0;
    case VK_INSERT:
        if (ctrl)
            HandleMessage(WM_COPY, 0, 0, hr);
        else if (shift)
            HandleMessage(WM_PASTE, 0, 0, hr);
        return 0;
    default:
        break;
    }
    // AltGr reports itself as Ctrl and Alt together, and on many layouts it types characters, so
    // the shortcuts apply only without Alt.
    if (ctrl && !Down(VK_MENU)) {
        switch (vk) {
        case 'A': SetSelection(0, s.Length()); return 0;
        case 'C': HandleMessage(WM_COPY, 0, 0, hr); return 0;
        case 'X': HandleMessage(WM_CUT, 0, 0, hr); return 0;
        case 'V': HandleMessage(WM_PASTE, 0, 0, hr); return 0;
        case 'Z': UndoStep(false); return 0;
        case 'Y': UndoStep(true); return 0;
        default: break;
        }
    }
    hr = S_FALSE;
    return 0;
}

// Dispatches the messages of the live view. hr is touched only when a message or key is not taken,
// where it becomes S_FALSE; the return value is the message's own result.
LRESULT TextServices::HandleInput(UINT msg, WPARAM wparam, LPARAM lparam, HRESULT& hr)
{
    TextStore& s = doc_->store;
    switch (msg) {
    case WM_CHAR:
    case WM_UNICHAR:
    case WM_IME_CHAR: {
        if (msg == WM_UNICHAR && wparam == 0xFFFF) // UNICODE_NOCHAR: asks whether WM_UNICHAR is taken
            return TRUE;
        WCHAR c = WCHAR(wparam);
        // Backspace arrives as 0x08 and Ctrl+Backspace as 0x7F, so the word variant needs no look
        // at the keyboard.
        if (c == 0x08) {
            DeleteBack(false);
            return 0;
        }
        if (c == 0x7F) {
            DeleteBack(true);
            return 0;
        }
        // Both codes insert the same single paragraph mark. A single-line control swallows them
        // without changing the text.
        if (c == u'\r' || c == u'\n') {
            if (props_ & TXTBIT_MULTILINE)
                TypeText(u"\r");
            return 0;
        }
        if (c < 0x20 && c != u'\t')
            return 0; // control characters of the shortcuts, handled as keys
        if (msg == WM_UNICHAR && wparam > 0xFFFF) {
            // Splits a code point above 0xFFFF into its surrogates. For 0x1F600 the remainder is
            // 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            WCHAR pair[2] = {WCHAR(0xD800 + ((wparam - 0x10000) >> 10)), WCHAR(0xDC00 + ((wparam - 0x10000) & 0x3FF))};
            TypeText(std::u16string_view(pair, 2));
            return 0;
        }
        TypeText(std::u16string_view(&c, 1));
        return 0;
    }
    case WM_KEYDOWN:
        return HandleKey(wparam, hr);
    case WM_KEYUP:
        return 0;
    case WM_SETFOCUS:
        focused_ = true;
        Notify(EN_SETFOCUS, nullptr);
        Invalidate();
        UpdateCaret();
        return 0;
    case WM_KILLFOCUS:
        // Cleared before the notification, so that any UpdateCaret reached from it returns early
        // and does not bring the caret back.
        focused_ = false;
        if (caretShown_)
            host_->TxShowCaret(FALSE);
        caretShown_ = false;
        Notify(EN_KILLFOCUS, nullptr);
        Invalidate();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!focused_)
            host_->TxSetFocus();
        ChangeScope scope(*this);
        LONG cp = CpFromClient(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        if (msg == WM_LBUTTONDBLCLK) {
            const std::u16string& t = s.Text();
            // The search starts one past the clicked position so that a click on a word's first
            // character finds that word and not the one before it.
            LONG a = PrevWordStart(t, std::min(cp + 1, s.Length() - 1));
            LONG b = NextWordStart(t, a);
            if (a <= cp && b > a)
                SetSelection(a, std::min(b, s.Length() - 1));
        } else {
            MoveActive(cp, (wparam & MK_SHIFT) != 0);
        }
        // From here mouse moves extend the selection, and the capture keeps them coming when the
        // pointer leaves the window.
        dragging_ = true;
        host_->TxSetCapture(TRUE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!dragging_ || !(wparam & MK_LBUTTON))
            return 0;
        ChangeScope scope(*this);
        MoveActive(CpFromClient(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)), true);
        RECT client{0, 0, 0, 0};
        host_->TxGetClientRect(&client);
        POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // A pointer resting outside the view sends no more moves, so a timer takes over while the
        // button stays down.
        if (!PtInRect(&client, pt))
            host_->TxSetTimer(kScrollTimer, 100);
        return 0;
    }
    case WM_LBUTTONUP:
        if (dragging_) {
            // Cleared before the capture is released, because the release itself can bring
            // WM_CAPTURECHANGED. That message also ends a drag when another window takes the
            // capture.
            dragging_ = false;
            host_->TxSetCapture(FALSE);
            host_->TxKillTimer(kScrollTimer);
        }
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        host_->TxKillTimer(kScrollTimer);
        return 0;
    case WM_TIMER:
        if (wparam == kScrollTimer) {
            if (!dragging_) {
                host_->TxKillTimer(kScrollTimer);
                return 0;
            }
            // The drag went past the view: move the end of the selection a line on.
            POINT pt{};
            // The timer message carries no position, so the pointer is read on the screen and
            // converted to client coordinates.
            GetCursorPos(&pt);
            host_->TxScreenToClient(&pt);
            RECT client{0, 0, 0, 0};
            host_->TxGetClientRect(&client);
            ChangeScope scope(*this);
            if (pt.y < client.top)
                HandleKey(VK_UP, hr), MoveActive(doc_->active, true);
            else if (pt.y >= client.bottom)
                HandleKey(VK_DOWN, hr), MoveActive(doc_->active, true);
            hr = S_OK;
        }
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        bool vertical = msg != WM_HSCROLL;
        LONG page = vertical ? tr.bottom - tr.top : tr.right - tr.left;
        LONG extent = vertical ? lay.Height() : lay.Width();
        LONG line = lay.Lines().empty() ? 16 : lay.Lines().front().height;
        LONG pos = vertical ? scrollY_ : scrollX_;
        if (msg == WM_MOUSEWHEEL) {
            pos -= SHORT(HIWORD(wparam)) / 120 * 3 * line;
        } else {
            // The horizontal codes have the same values as the vertical ones, so one switch serves
            // both bars. Other codes, such as the end of scrolling, change nothing.
            switch (LOWORD(wparam)) {
            case SB_LINEUP: pos -= line; break;
            case SB_LINEDOWN: pos += line; break;
            case SB_PAGEUP: pos -= page; break;
            case SB_PAGEDOWN: pos += page; break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK: pos = LONG(HIWORD(wparam)); break;
            case SB_TOP: pos = 0; break;
            case SB_BOTTOM: pos = extent; break;
            default: return 0;
            }
        }
        // Keeps the last page filled: with an extent of 500 and a page of 200, SB_BOTTOM sets 500
        // and ends at 300. Text shorter than the page stays at 0.
        pos = std::clamp<LONG>(pos, 0, std::max<LONG>(0, extent - page));
        vertical ? ScrollTo(scrollX_, pos) : ScrollTo(pos, scrollY_);
        UpdateCaret();
        return 0;
    }
    // The selected text goes first, as a step that can be undone. Then compStart_ and compLength_
    // mark the stretch holding the passing text, which is empty at the start.
    case WM_IME_STARTCOMPOSITION: {
        if (ReadOnly())
            return 0;
        ChangeScope scope(*this);
        CHARRANGE sel = Selection();
        if (sel.cpMin != sel.cpMax)
            Replace(sel.cpMin, sel.cpMax, Fragment{}, kUndoable | kSelectAfter);
        composing_ = true;
        compStart_ = doc_->SelMin();
        compLength_ = 0;
        return 0;
    }
    case WM_IME_COMPOSITION: {
        if (!composing_ || ReadOnly())
            return 0;
        HIMC imc = host_->TxImmGetContext();
        auto part = [&](DWORD index) {
            std::u16string out;
            // The first call asks for the size in bytes, not characters: 6 bytes make a string of
            // 3. An error is negative and, like no context at all, leaves the string empty.
            LONG bytes = imc ? ImmGetCompositionStringW(imc, index, nullptr, 0) : 0;
            if (bytes > 0) {
                out.resize(size_t(bytes) / sizeof(WCHAR));
                ImmGetCompositionStringW(imc, index, out.data(), DWORD(bytes));
            }
            return out;
        };
        ChangeScope scope(*this);
        // The composition stands in the text without an undo step; the result replaces it as
        // typing.
        std::u16string comp = (lparam & GCS_COMPSTR) ? part(GCS_COMPSTR) : std::u16string();
        std::u16string result = (lparam & GCS_RESULTSTR) ? part(GCS_RESULTSTR) : std::u16string();
        if (imc)
            host_->TxImmReleaseContext(imc);
        // The old passing text must go before anything else is inserted, since compStart_ and
        // compLength_ describe the text as it stands now.
        if (compLength_ > 0) {
            Replace(compStart_, compStart_ + compLength_, Fragment{}, kNoUndo);
            compLength_ = 0;
        }
        if (!result.empty()) {
            SetSelection(compStart_, compStart_);
            TypeText(result);
            // The start is read back from the caret because the length limit may have cut the
            // result. One message can carry both a result and a new composition: with a start of 5
            // and a result of 2 characters, the new passing text begins at 7.
            compStart_ = doc_->SelMin();
        }
        if (!comp.empty()) {
            // The length kept is what Replace reports as inserted, so the next message removes
            // exactly that stretch.
            compLength_ = Replace(compStart_, compStart_, PlainFragment(compStart_, compStart_, comp), kNoUndo);
            LONG cursor = compLength_;
            HIMC again = host_->TxImmGetContext();
            if (again) {
                LONG at = ImmGetCompositionStringW(again, GCS_CURSORPOS, nullptr, 0);
                // The input method gives its cursor relative to the composition. A negative answer
                // leaves the caret at the end, and one past the inserted text is cut back to it.
                if (at >= 0)
                    cursor = std::min<LONG>(at, compLength_);
                host_->TxImmReleaseContext(again);
            }
            doc_->anchor = doc_->active = compStart_ + cursor;
        }
        return 0;
    }
    case WM_IME_ENDCOMPOSITION:
        if (composing_) {
            ChangeScope scope(*this);
            // Whatever still stands as passing text is dropped. A committed result is not counted
            // in compLength_, so it stays.
            if (compLength_ > 0)
                Replace(compStart_, compStart_ + compLength_, Fragment{}, kNoUndo);
            compLength_ = 0;
            composing_ = false;
        }
        return 0;
    // ---- lines and the view ----
    case EM_GETLINECOUNT: {
        RECT tr{};
        return LRESULT(std::max<size_t>(1, ViewLayout(&tr).Lines().size()));
    }
    case EM_LINEINDEX: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        // A line number of -1 means the line with the active end; a number beyond the lines
        // answers -1.
        LONG line = LONG(wparam) == -1 ? LONG(lay.LineOf(doc_->active)) : LONG(wparam);
        return line >= 0 && line < LONG(lay.Lines().size()) ? lay.Lines()[size_t(line)].cpFirst : -1;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        // The two messages differ only in which parameter carries the position. A negative one
        // stands for the start of the selection.
        LONG cp = msg == EM_LINEFROMCHAR ? LONG(wparam) : LONG(lparam);
        if (cp < 0)
            cp = doc_->SelMin();
        return LRESULT(lay.LineOf(cp));
    }
    case EM_LINELENGTH: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        // The parameter is a character position, not a line number. The ending mark is not
        // counted: "abc" with its paragraph mark spans 4 positions and answers 3.
        LONG cp = LONG(wparam) < 0 ? doc_->SelMin() : LONG(wparam);
        if (lay.Lines().empty())
            return 0;
        const Line& l = lay.Lines()[lay.LineOf(cp)];
        LONG n = l.cpLim - l.cpFirst;
        WCHAR last = n > 0 ? s.At(l.cpLim - 1) : 0;
        return n - ((last == kParaMark || last == kLineBreak) ? 1 : 0);
    }
    case EM_GETLINE: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        auto* buf = reinterpret_cast<LPWSTR>(lparam);
        if (!buf || wparam >= lay.Lines().size())
            return 0;
        WORD room = 0;
        // The caller puts the buffer's capacity, in characters, into its first word. It has to be
        // read before the copy overwrites it. The text is copied with any ending mark and without
        // a terminating null, so the caller must rely on the returned count.
        std::memcpy(&room, buf, sizeof room);
        const Line& l = lay.Lines()[wparam];
        size_t n = std::min<size_t>(room, size_t(l.cpLim - l.cpFirst));
        std::memcpy(buf, s.Text().data() + l.cpFirst, n * sizeof(WCHAR));
        return LRESULT(n);
    }
    case EM_POSFROMCHAR: {
        auto* pt = reinterpret_cast<POINTL*>(wparam);
        if (!pt)
            return 0;
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        LONG cp = std::clamp<LONG>(LONG(lparam), 0, s.Length());
        size_t line = lay.LineOf(cp);
        // The reverse of CpFromClient. A position scrolled out of view gives coordinates outside
        // the text box, which may be negative.
        pt->x = tr.left + lay.XOf(cp, line) - scrollX_;
        pt->y = tr.top + (lay.Lines().empty() ? 0 : lay.Lines()[line].top) - scrollY_;
        return 0;
    }
    case EM_CHARFROMPOS: {
        auto* pt = reinterpret_cast<const POINTL*>(lparam);
        return pt ? CpFromClient(pt->x, pt->y) : 0;
    }
    case EM_GETFIRSTVISIBLELINE: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        for (size_t i = 0; i < lay.Lines().size(); ++i)
            if (lay.Lines()[i].top + lay.Lines()[i].height > scrollY_)
                return LRESULT(i);
        return 0;
    }
    case EM_SCROLLCARET:
        ScrollToCaret();
        UpdateCaret();
        return 0;
    case EM_LINESCROLL: {
        RECT tr{};
        const Layout& lay = ViewLayout(&tr);
        LONG line = lay.Lines().empty() ? 16 : lay.Lines().front().height;
        LONG maxY = std::max<LONG>(0, lay.Height() - (tr.bottom - tr.top));
        // Columns are counted as 8 units each and lines by the height of the first. The vertical
        // offset is limited to the last full page, the horizontal one only at 0.
        ScrollTo(scrollX_ + LONG(wparam) * 8, std::clamp<LONG>(scrollY_ + LONG(lparam) * line, 0, maxY));
        UpdateCaret();
        return TRUE;
    }
    case EM_SCROLL: {
        // Uses a result of its own so that the inner call cannot alter the hr of this message.
        HRESULT ignored = S_OK;
        HandleInput(WM_VSCROLL, wparam, 0, ignored);
        return MAKELRESULT(0, 1);
    }
    case EM_GETSCROLLPOS:
        if (lparam)
            *reinterpret_cast<POINT*>(lparam) = POINT{scrollX_, scrollY_};
        return 1;
    case EM_SETSCROLLPOS:
        if (lparam) {
            const POINT* p = reinterpret_cast<const POINT*>(lparam);
            ScrollTo(p->x, p->y);
            UpdateCaret();
        }
        return 1;
    case EM_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(lparam);
        if (!r)
            return 0;
        RECT client{0, 0, 0, 0};
        host_->TxGetClientRect(&client);
        *r = ViewBox(client);
        return 0;
    }
    case EM_SETRECT:
    case EM_SETRECTNP: {
        // A null rectangle takes the format rectangle away, and the view box is again the client
        // area less the margins.
        auto* r = reinterpret_cast<const RECT*>(lparam);
        if (r)
            formatRect_ = *r;
        else
            formatRect_.reset();
        ++doc_->version;
        if (msg == EM_SETRECT)
            Invalidate();
        ViewChanged();
        return 0;
    }
    case EM_SETMARGINS:
        // The flags choose which margins change; the other keeps its value, whatever its half of
        // lparam holds.
        if (wparam & EC_LEFTMARGIN)
            marginLeft_ = LOWORD(lparam) == EC_USEFONTINFO ? 2 : LONG(LOWORD(lparam));
        if (wparam & EC_RIGHTMARGIN)
            marginRight_ = HIWORD(lparam) == EC_USEFONTINFO ? 2 : LONG(HIWORD(lparam));
        // The view box follows either the format rectangle or the margins, so an old rectangle
        // would hide the new margins.
        formatRect_.reset();
        ++doc_->version;
        Invalidate();
        ViewChanged();
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(marginLeft_, marginRight_);
    case EM_FMTLINES:
        return wparam; // soft line breaks are never put into the text
    case EM_REQUESTRESIZE:
        RequestResize(true);
        return 0;
    case EM_SETTARGETDEVICE:
        return TRUE;
    default:
        hr = S_FALSE;
        return 0;
    }
}

} // namespace qvre
