// The list box ("ListBox") and the item list a combo box keeps as one: strings with item data,
// a selection, a multiple-selection list box's states and caret.
#pragma once

#include "platform/mfcui/internal/StandardControl.h"

#include <string_view>

namespace qvmfc {

// Selects item index (-1 or a bad index: none); a combo box's text follows it.
void SelectItem(HWND hWnd, ControlState& s, int index);
// The first item after `after` (from the start for -1), wrapping around, whose text equals
// text (exact) or starts with it; case-insensitive. -1 when none.
int FindItem(const ControlState& s, int after, std::u16string_view text, bool exact);
// Whether msg is one ListBoxMessage takes (selection states, the caret, item rectangles, and a
// multiple-selection list box's clicks and keys).
bool IsListBoxMessage(HWND hWnd, UINT msg);
LRESULT ListBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam);
// The item messages of a list box (LB_*) or, with combo, of a combo box (CB_*); others go to
// DefWindowProcW.
LRESULT ListMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo);

// The list box's face (its items drawn by the parent when owner-drawn), into the DC of its
// WM_PAINT.
void PaintListBox(HWND hWnd, HDC dc, ControlState& s);

} // namespace qvmfc
