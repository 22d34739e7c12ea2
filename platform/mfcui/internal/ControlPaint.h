// The faces of the standard controls (push buttons, check boxes, radio buttons, group boxes,
// statics, edits, list boxes, combo boxes), drawn as the system draws them, in the colours the
// parent gives through WM_CTLCOLORxxx and the control's font.
#pragma once

#include "platform/user/WinUser.h"

#include <string>
#include <vector>

namespace qvmfc {

struct ListFace {
    const std::vector<std::u16string>* texts;
    const std::vector<bool>* selected; // a multiple-selection list's items
    int cursel;
    int top; // the first item shown
    int itemHeight;
};

void PaintButtonFace(HWND h, HDC dc, int check, bool pushed, HFONT font);
void PaintStaticFace(HWND h, HDC dc, HFONT font);
void PaintEditFace(HWND h, HDC dc, int selStart, int selEnd, HFONT font);
void PaintListFace(HWND h, HDC dc, const ListFace& list, HFONT font);
// A combo box's field: its text (the selected item's, or the edit's) and the drop arrow.
void PaintComboFace(HWND h, HDC dc, const std::u16string& text, HFONT font);

} // namespace qvmfc
