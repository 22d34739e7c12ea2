// The combo box ("ComboBox"): a field over an item list (ListBoxControl), and a drop-down
// combo's list, a pop-up window of its own (class "ComboLBox") while it is dropped down.
#pragma once

#include "platform/mfcui/internal/StandardControl.h"

namespace qvmfc {

bool IsOwnerDrawCombo(HWND hWnd);
// An owner-drawn combo asks its parent for a height: of the selection field (-1), of its items
// (fixed), or of the new item (variable). Nothing for other combos.
void MeasureComboItem(HWND hWnd, ControlState& s, int index);
// A combo box's messages: its heights, drop-down width and state, the painting of an owner-drawn
// one, its clicks and keys (the button, a drop-down list's whole field, F4 or Alt+Up/Down drop
// the list or close it; while it is down the arrow and page keys move its choice, Enter chooses
// and Escape closes; closed, the arrows move the selection), its field's (CB_GETEDITSEL,
// CB_SETEDITSEL, CB_LIMITTEXT and what EditControl takes) and its items' (ListMessage).
LRESULT ComboBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam);
// The field's text changed by the user: no item is selected; the dropped list shows the
// item the text starts.
void ComboFieldChanged(HWND hWnd);
// The height of a drop-down combo's field: its font's line, or an owner-drawn one's field.
int ComboFieldHeight(HWND hWnd, const ControlState& s);
// A drop-down combo's window is as high as its field (WM_WINDOWPOSCHANGING); the height it is
// given is kept for its list. FitComboField sizes it so after its field's height changed.
void ComboSizing(HWND hWnd, ControlState& s, WINDOWPOS& wp);
void FitComboField(HWND hWnd, ControlState& s);
// A simple combo's list: a child of the combo under its field, made or moved to fill the rest
// of the combo. Nothing for a drop-down combo.
void PlaceSimpleComboList(HWND hWnd, ControlState& s);
// The dropped list's window class; FALSE when it cannot be registered.
BOOL RegisterComboDropList();
// Destroys the dropped list, if any, with its combo.
void DestroyComboDropList(ControlState& s);

// The face of a combo that its owner does not draw, into the DC of its WM_PAINT.
void PaintCombo(HWND hWnd, HDC dc, ControlState& s);

} // namespace qvmfc
