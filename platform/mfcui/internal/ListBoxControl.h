// The list box ("ListBox") and the item list a combo box keeps as one: strings with item data,
// a selection, a multiple-selection list box's states, caret and anchor. A list box takes the
// focus on a click; a single-selection one selects the item clicked or dragged over, and the
// arrow, page, Home and End keys move its selection, keeping it in view; LBS_MULTIPLESEL turns
// the clicked item (or, with Space, the caret's) over, LBS_EXTENDEDSEL selects the item alone,
// with Shift the range from the anchor and with Ctrl turns it over. Typed characters find the
// next item starting with them (or with the quick run typed before). With LBS_NOTIFY the
// parent hears LBN_SELCHANGE for a user's change, LBN_DBLCLK, LBN_SETFOCUS and LBN_KILLFOCUS.
// A list given WS_VSCROLL shows its vertical scroll bar while its items overflow (always with
// LBS_DISABLENOSCROLL) and scrolls by it and by the wheel. Rows are the font's height; an
// owner-drawn list (LBS_OWNERDRAWFIXED) asks its parent for theirs (WM_MEASUREITEM) and has them
// drawn by it (WM_DRAWITEM, with ODS_FOCUS on the caret's item); without LBS_HASSTRINGS it keeps
// the lParam of LB_ADDSTRING and LB_INSERTSTRING as the item's data.
#pragma once

#include "platform/mfcui/internal/StandardControl.h"

#include <string_view>

namespace qvmfc {

// Selects item index (-1 or a bad index: none); a combo box's text follows it.
void SelectItem(HWND hWnd, ControlState& s, int index);
// The first item after `after` (from the start for -1), wrapping around, whose text equals
// text (exact) or starts with it; case-insensitive. -1 when none.
int FindItem(const ControlState& s, int after, std::u16string_view text, bool exact);
// The item a character typed at message time `time` finds from `current`: the next starting
// with it (a letter typed again cycles through those), or with the quick run of characters
// typed before it, case-insensitive; -1 when none other than current does.
int TypeAheadFind(ControlState& s, int current, char16_t c, LONG time);
// A list box's messages (its item messages through ListMessage); others go to DefWindowProcW.
LRESULT ListBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam);
// The item messages of a list box (LB_*) or, with combo, of a combo box (CB_*); others go to
// DefWindowProcW.
LRESULT ListMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo);
// The list box's face (its items drawn by the parent when owner-drawn), into the DC of its
// WM_PAINT.
void PaintListBox(HWND hWnd, HDC dc, ControlState& s);

} // namespace qvmfc
