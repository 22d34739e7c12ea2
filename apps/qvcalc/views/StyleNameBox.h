// The style name box of the format-and-style dialog's style panel: the add, delete and load
// buttons follow what is chosen or typed in the box, and a typed name completes to the first
// style that begins with it.
#pragma once

#include "platform/win/WinDef.h"

enum : UINT {
    IDC_S_STYLE_NAME = 1001,
    IDC_S_STYLE_ADD = 1007,
    IDC_S_STYLE_DELETE = 1012,
    IDC_S_STYLE_LOAD = 1015,
    IDC_S_STYLE_ALL_PAGES = 1019,
};

class CSStyleNameBox {
public:
    // An item was chosen from the list: add off, delete and load on.
    static void OnSelChange(HWND dialog);
    // The text changed: the first item beginning with it (case ignored) completes it, its
    // added part selected; without one add is on for a non-empty text only.
    static void OnEditChange(HWND dialog);
    // TRUE when the notification was one of the box's (it was handled).
    static BOOL OnCommand(HWND dialog, WPARAM wParam);
};
