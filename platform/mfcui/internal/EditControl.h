// The edit control ("Edit"): its text is the window text; the control keeps the selection, the
// limit for typing and the modified flag.
#pragma once

#include "platform/mfcui/internal/StandardControl.h"

namespace qvmfc {

// An edit control's messages; what it does not take goes to DefWindowProcW.
LRESULT EditMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam);

// The edit's face, into the DC of its WM_PAINT.
void PaintEdit(HWND hWnd, HDC dc, ControlState& s);

} // namespace qvmfc
