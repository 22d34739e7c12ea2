// The text field of an edit control ("Edit") and of an editable combo box (CBS_SIMPLE,
// CBS_DROPDOWN), which keeps it in its own window: the field's text is the window's own text
// (DefWindowProcW's, whatever a subclass answers to WM_GETTEXT). It keeps the selection (an
// anchor and the caret), the limit for typing, the modified flag, one step of undo and the
// scrolled view; it takes the focus and places the caret on a click, selects by dragging and by
// a double click (a word), moves and selects by the keys (Shift with the arrows, Home and End,
// Ctrl by words), copies, cuts and pastes through the clipboard (CF_UNICODETEXT), and blinks its
// caret while its window shows on a display. An edit tells its parent EN_SETFOCUS,
// EN_KILLFOCUS, EN_UPDATE and EN_CHANGE (a single-line one also for text the program sets) and
// EN_MAXTEXT when typing meets the limit; a combo's field tells CBN_EDITUPDATE and
// CBN_EDITCHANGE. Styles of an edit: ES_MULTILINE (lines broken at line breaks, and at words
// unless ES_AUTOHSCROLL; the vertical scroll bar of WS_VSCROLL), ES_NUMBER (digits only: other
// characters are refused), ES_READONLY, ES_PASSWORD (shown as '*', never copied), ES_CENTER and
// ES_RIGHT, ES_NOHIDESEL. A single-line field scrolls sideways to keep the caret in view, with or
// without ES_AUTOHSCROLL (a field never refuses text for its width).
#pragma once

#include "platform/user/WinUser.h"

#include <memory>
#include <string>

namespace qvmfc {

struct ControlState;

class EditControl {
public:
    enum class Host { Edit, Combo };
    EditControl(HWND hwnd, Host host);
    ~EditControl();
    EditControl(const EditControl&) = delete;
    EditControl& operator=(const EditControl&) = delete;

    // A message the field takes: true with its answer in result. False for the others, which
    // the host handles (and DefWindowProcW).
    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Draws the text, the selection and the caret in the DC's text colour over what the caller
    // filled in.
    void Paint(HDC dc);
    void SetFont(HFONT font);
    // The selection's ends, start <= end.
    int SelStart() const;
    int SelEnd() const;
    // Selects from anchor to caret (-1 or past the end: the end of the text).
    void Select(int anchor, int caret);
    // The text the program set: the selection goes to its start, the undo step and the modified
    // flag are cleared.
    void TextSet();

private:
    struct Context;
    std::unique_ptr<Context> m;
};

// An edit control's messages (its field's, then DefWindowProcW's).
LRESULT EditMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam);
// The edit's face, into the DC of its WM_PAINT: its background in the parent's colours
// (WM_CTLCOLOREDIT; WM_CTLCOLORSTATIC when read-only or disabled) and its field.
void PaintEdit(HWND hWnd, HDC dc, ControlState& s);

} // namespace qvmfc
