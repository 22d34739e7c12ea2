/*
 * Draws the small previews of border patterns and line styles. DrawBorderPattern takes its line
 * mask from BorderPatternBits and paints pixel by pixel, so set and unset lines share one routine,
 * while DrawLineStyleSample fills a bar or strokes a pen. Nothing is kept between calls.
 */
#include "apps/qvwrite/frames/BorderSamples.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

int BorderPatternBits(int index)
{
    static constexpr int bits[9] = {0x55, 0x01, 0x04, 0x10, 0x40, 0x77, 0x22, 0x02, 0x20};
    return index >= 0 && index < 9 ? bits[index] : 0;
}

void DrawBorderPattern(CDC* pDC, RECT r, int index, COLORREF ink)
{
    CRect rect(r);
    rect.DeflateRect(rect.Width() / 4 - 1, rect.Height() / 4 - 1);
    // Adding 2 before the second remainder keeps d at 0 or 1 for negative coordinates too: a sum
    // of -3 gives -1, then 1. Shifting down by d makes left + top even, so the dot pattern begins
    // with ink at the top left corner.
    const int d = ((rect.left + rect.top) % 2 + 2) % 2;
    rect.top += d;
    rect.bottom += d;
    const int bits = BorderPatternBits(index);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto line = [&](bool horizontal, int at, int from, int to, bool solid) {
        for (int p = from; p < to; ++p) {
            // A dotted pixel gets ink when p + at is even, whatever from is, so crossing dotted
            // lines agree on the pixel they share.
            const bool dot = solid || ((p - from) + ((from + at) % 2 != 0 ? 1 : 0)) % 2 == 0;
            const COLORREF c = dot ? ink : face;
            if (horizontal)
                pDC->SetPixelV(p, at, c);
            else
                pDC->SetPixelV(at, p, c);
        }
    };
    // The loops stop before bottom - 1 and right - 1, so the last pixel painted is at - 2, where
    // the outer lines meet.
    const int ys[3] = {rect.top, (rect.top + rect.bottom) / 2 - 1, rect.bottom - 2};
    const int xs[3] = {rect.left, (rect.left + rect.right) / 2 - 1, rect.right - 2};
    for (int i = 0; i < 3; ++i)
        line(true, ys[i], rect.left, rect.right - 1, (bits & (1 << i)) != 0);
    for (int i = 0; i < 3; ++i)
        line(false, xs[i], rect.top, rect.bottom - 1, (bits & (1 << (4 + i))) != 0);
}

void DrawLineStyleSample(CDC* pDC, RECT r, int index, COLORREF colour)
{
    const CRect rect(r);
    const int mid = (rect.top + rect.bottom) / 2;
    if (index >= 0 && index <= 5) {
        static constexpr int thickness[6] = {1, 2, 3, 4, 6, 8};
        const int t = thickness[index];
        pDC->FillSolidRect(rect.left, mid - t / 2, rect.Width(), t, colour);
        return;
    }
    if (index < 6 || index > 8)
        return;
    static constexpr int styles[3] = {PS_DASH, PS_DOT, PS_DASHDOT};
    CPen pen(styles[index - 6], 1, colour);
    CPen* old = pDC->SelectObject(&pen);
    // Transparent mode leaves the background visible in the gaps of the dashed pens.
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->MoveTo(rect.left, mid);
    pDC->LineTo(rect.right, mid);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(old);
}
