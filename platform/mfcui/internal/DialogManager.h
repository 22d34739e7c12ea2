// The dialog manager: what a dialog does for its controls whoever made it (a template, a
// property sheet). The tab order is the order of the controls among their siblings, taking in
// the controls of child windows that hold controls (WS_EX_CONTROLPARENT, child dialogs); a
// group runs from a WS_GROUP control to the next. The default push button is the dialog's
// (DM_SETDEFID), drawn thick, and moves to a push button while that has the focus.
#pragma once

#include "platform/user/WinUser.h"

namespace qvmfc {

// A window the dialog manager serves (a dialog made from a template, a property sheet) while
// it lives; unregistering forgets it. Null is ignored.
void RegisterDialogWindow(HWND hDlg);
void UnregisterDialogWindow(HWND hDlg);
BOOL IsDialogWindow(HWND h);
// The dialog whose keys a control's keys are: the outermost dialog reached through dialogs and
// control parents from the control up; null when none.
HWND DialogOfControl(HWND h);

// The next (or previous) control taking Tab after hCtl, wrapping; from the start (the end) for
// a null or foreign hCtl. Null when no control takes it.
HWND NextDialogTabItem(HWND hDlg, HWND hCtl, bool previous);
// The next (or previous) control of hCtl's group that is shown, enabled and not a label,
// wrapping within the group; from a radio button only radio buttons. hCtl when none is.
HWND NextDialogGroupItem(HWND hDlg, HWND hCtl, bool previous);
// The window class of a property sheet's tabs: a tab stop, but never the one a dialog starts on.
inline constexpr const char16_t* kSheetTabsClass = u"QvPropertySheetTabs";
// The control a dialog gives the focus to when it has none to give back: its first tab stop (a
// radio group's checked button), past a sheet's tabs to the page after them. Null when none.
HWND FirstDialogFocus(HWND hDlg);
// Gives a control the focus as the keyboard does: an edit's text is selected.
void DialogSetFocus(HWND hCtl);
// Makes hButton (a push button of hDlg) the one drawn as default, or with null the dialog's
// own default button again.
void DialogShowDefault(HWND hDlg, HWND hButton);

// The dialog keys of a message for hDlg or its controls (IsDialogMessage): Tab and Shift+Tab,
// the arrow keys within a group (an automatic radio button reached is checked), mnemonics
// (Alt+letter, or the letter alone where the focus takes no characters), Enter for the focused
// or default push button and Escape for Cancel; each asks the focus first (WM_GETDLGCODE).
// TRUE when the message was taken; other messages are left for the caller to dispatch.
// Without enterEscape Enter and Escape are left alone too (a pane inside a frame, whose
// window has its own use for them).
BOOL DialogMessage(HWND hDlg, const MSG& msg, bool enterEscape = true);

// What the dialog procedure does for a dialog: DM_GETDEFID and DM_SETDEFID, WM_NEXTDLGCTL,
// and the focus kept across activation (saved on deactivation, given back on activation and
// to a dialog that takes the focus itself). TRUE with *result when the message was handled.
struct DialogManagerState {
    int defId = 1; // IDOK
    HWND focus = nullptr;
};
BOOL DefDialogMessage(HWND hDlg, DialogManagerState& state, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// After WM_INITDIALOG answered `setFocus`: the first tab stop becomes the control to focus,
// and a top-level dialog gives it the focus now.
void DialogInitialFocus(HWND hDlg, DialogManagerState& state, BOOL setFocus);

} // namespace qvmfc
