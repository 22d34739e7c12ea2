#include "apps/qvcalc/views/Feedback.h"

#include "platform/user/WinUser.h"

namespace calcviews {

HRGN FrameRegion(const RECT& r, const RECT& pane)
{
    HRGN part = CreateRectRgn(r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
    HRGN inner = CreateRectRgn(r.left + 2, r.top + 2, r.right - 1, r.bottom - 1);
    CombineRgn(part, part, inner, RGN_DIFF);
    DeleteObject(inner);
    HRGN clip = CreateRectRgn(pane.left, pane.top, pane.right + 1, pane.bottom + 1);
    CombineRgn(part, part, clip, RGN_AND);
    DeleteObject(clip);
    return part;
}

void InvertRegions(HWND host, HRGN now, HRGN old)
{
    // Painting the old and the new region together once removes the one and shows the other.
    if (old)
        CombineRgn(now, now, old, RGN_XOR);
    if (host) {
        HDC dc = ::GetDC(host);
        InvertRgn(dc, now);
        ::ReleaseDC(host, dc);
    }
    DeleteObject(now);
    if (old)
        DeleteObject(old);
}

} // namespace calcviews
