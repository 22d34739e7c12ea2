// What the standard controls of platform/mfcui/DialogControls.h share: the state behind each
// control's window, found by window so that a control subclassed or superclassed by an MFC
// object (whose procedure is then AfxWndProc) is still known, and the notifications to the
// parent. Each control's own messages live in a file of its own (EditControl, ListBoxControl,
// ComboBoxControl); DialogControls.cpp registers the classes and dispatches to them.
#pragma once

#include "platform/mfcui/internal/EditControl.h"
#include "platform/user/WinUser.h"

#include <memory>
#include <string>
#include <vector>

namespace qvmfc {

enum class ControlKind { Button, Edit, Static, ListBox, ComboBox };

struct ListEntry {
    std::u16string text;
    LPARAM data = 0;
    int height = 0; // CBS_OWNERDRAWVARIABLE
    bool selected = false; // a multiple-selection list box's state
};

struct ControlState {
    explicit ControlState(ControlKind k) : kind(k) {}
    ControlKind kind;
    int check = 0; // BST_UNCHECKED
    std::vector<ListEntry> items;
    int cursel = -1;
    int caret = 0;  // a list box's caret item
    int anchor = 0; // an extended-selection list box's anchor item
    bool wantsBar = false; // a list box made with WS_VSCROLL
    std::unique_ptr<EditControl> edit; // an edit's field, or an editable combo's
    bool pushed = false;   // a button held down
    bool tracking = false; // a button has the capture from a press
    int fieldHeight = 16;  // an owner-drawn combo's selection field and items
    int itemHeight = 16;
    int droppedWidth = 0;
    int givenHeight = 0;  // a drop-down combo's height with its list, or a list box's, as given
    bool fitting = false; // the combo sizes its window to its field, the list to whole rows
    int fittedHeight = 0; // the height a list box of whole rows gave itself last
    bool dropped = false;
    HWND list = nullptr; // a combo's list while it is dropped down: a pop-up of its own
    int hot = -1;        // the item the dropped list shows chosen (the selection on closing)
    int top = 0;         // the first item a list box or the dropped list shows
    bool pressed = false; // the button went down inside the dropped list
    int minVisible = 0;    // CB_SETMINVISIBLE's rows (0: the height the combo was given decides)
    bool dragging = false; // the dropped list's thumb follows the pointer
    int dragOffset = 0;    // from the thumb's top to the pointer
    std::u16string search; // type-ahead: the characters of a quick run
    LONG searchTime = 0;   // the message time of the last of them
    HFONT font = nullptr; // WM_SETFONT's
};

// The state of a standard control's window; null for any other window.
ControlState* ControlStateOf(HWND hWnd);
// WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND hWnd, WORD code);
// Paints an owner-drawn button or a combo's selection field through the parent (WM_DRAWITEM).
void DrawThroughParent(HWND hWnd, ControlState& s);

} // namespace qvmfc
