// The parts of a scroll bar as it is drawn and as the pointer meets them, for the window's own
// bars (non-client) and the scroll bar control alike.
#pragma once

#include "platform/user/internal/UserState.h"

namespace qvuser {

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Where a bar's parts lie along it, in pixels from its start.
struct ScrollGeometry {
    bool vertical = true;
    bool scrollable = false; // its range exceeds its page
    int length = 0;          // along the bar
    int arrow = 0;           // each arrow's length
    int thumbAt = 0;         // the thumb's start; thumb 0: no thumb (no room, or nothing to scroll)
    int thumb = 0;
};

// The geometry of bar `b` drawn in r; the thumb stands at the dragged position while tracking.
ScrollGeometry scrollGeometry(const RECT& r, bool vertical, const Window::Bar& b);
// The part at `along` pixels from the bar's start; None outside it.
ScrollPart scrollPartAt(const ScrollGeometry& g, int along);
// The position a thumb starting at `thumbAt` stands for, within the bar's range.
int scrollPosForThumb(const ScrollGeometry& g, const Window::Bar& b, int thumbAt);
// Arrows, track and thumb of bar `b` in r; a part held down is drawn pressed.
void drawScrollBar(HDC dc, const RECT& r, bool vertical, const Window::Bar& b);

// DefWindowProc's WM_NCHITTEST: where a screen point lies in the window's frame (HTCLIENT,
// HTVSCROLL, HTHSCROLL, HTCAPTION, the borders), HTNOWHERE outside it.
LRESULT nonClientHitTest(HWND h, POINT screen);
// The pointer pressed on a scroll bar (SB_VERT or SB_HORZ of h, or SB_CTL for the control h)
// at a screen point: arrows and the track step with auto-repeat while held, the thumb follows the
// pointer (SB_THUMBTRACK, then SB_THUMBPOSITION), SB_ENDSCROLL at the release. Returns when the
// button is released or the capture lost; nothing for a bar that has nothing to scroll.
void trackScrollBar(HWND h, int bar, POINT screen);
// Registers the scroll bar control's class ("ScrollBar") in a new state.
void addScrollBarClass(State& s);

} // namespace qvuser
