/*
 * Maps points and rectangles between device pixels and logical units through one routine, Convert,
 * which picks the mapping by the window's type. Rectangles travel as two corners and are put in
 * order afterwards.
 */
#include "apps/qvwrite/view/DeviceRects.h"

#include "apps/qvwrite/view/WView.h"

#include "platform/mfcui/Dc.h"

#include <algorithm>

namespace {

void Normalise(RECT& r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

// Both corners one way: to device pixels when toDevice, else to logical units.
void Convert(CWnd* window, POINT* points, int count, bool toDevice)
{
    if (!window)
        return;
    if (const auto* view = dynamic_cast<const CWView*>(window)) {
        for (int i = 0; i < count; ++i) {
            int x = points[i].x, y = points[i].y;
            if (toDevice)
                view->DocToDevice(x, y);
            else
                view->DeviceToDoc(x, y);
            points[i] = POINT{x, y};
        }
        return;
    }
    // A window without a handle has no DC to map through, so its points stay as given.
    if (!window->m_hWnd)
        return;
    CClientDC dc(window);
    if (toDevice)
        dc.LPtoDP(points, count);
    else
        dc.DPtoLP(points, count);
}

void ConvertRect(CWnd* window, RECT& rect, bool toDevice)
{
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    Convert(window, corners, 2, toDevice);
    rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // A mapping with an inverted axis can turn the corners round: a top of 10 and a bottom of -20
    // become -20 and 10.
    Normalise(rect);
}

} // namespace

void LPtoDPRect(CWnd* window, RECT& rect) { ConvertRect(window, rect, true); }

void DPtoLPRect(CWnd* window, RECT& rect) { ConvertRect(window, rect, false); }

void DPtoLPPoint(CWnd* window, POINT& point) { Convert(window, &point, 1, false); }
