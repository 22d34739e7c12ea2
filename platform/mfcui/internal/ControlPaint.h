// The faces of the buttons (push buttons, check boxes, radio buttons, group boxes) and statics,
// drawn as the system draws them, in the colours the parent gives through WM_CTLCOLORxxx and the
// control's font. The edit, list box and combo box draw their own (EditControl, ListBoxControl,
// ComboBoxControl) in those colours too.
#pragma once

#include "platform/user/WinUser.h"

namespace qvmfc {

void PaintButtonFace(HWND h, HDC dc, int check, bool pushed, HFONT font);
void PaintStaticFace(HWND h, HDC dc, HFONT font);
// The parent's brush for a control (WM_CTLCOLORxxx message), else the system colour `back`;
// the DC gets the text colour (`text`, grey when disabled) before the parent may change it.
HBRUSH ControlColours(HWND h, HDC dc, UINT message, int back, int text);

} // namespace qvmfc
