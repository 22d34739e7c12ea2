/*
 * Works out a chart sheet's rectangles without keeping any state: a window size becomes a page in
 * points, the chart is kept or refitted on that page, and the page is mapped onto a printable
 * rectangle. Both fitting steps build on scaling about a centre.
 */
#include "apps/qvcalc/views/ChartSheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace chartsheet {

DRect PageOfWindow(int width, int height) { return DRect{0, 0, width * 72.0 / 96.0, height * 72.0 / 96.0}; }

DRect ScaleRectAboutCentre(const DRect& r, double factor)
{
    return ScaleRectAboutCentre(r, factor, factor);
}

DRect ScaleRectAboutCentre(const DRect& r, double xFactor, double yFactor)
{
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return DRect{cx + xFactor * (r.left - cx), cy + yFactor * (r.top - cy), cx + xFactor * (r.right - cx),
                 cy + yFactor * (r.bottom - cy)};
}

DRect FitChartToPage(const DRect& page, const DRect& chart)
{
    // Only the size is compared. On a 500 by 400 page the target is 450 by 360, so a 444 by 352
    // chart, off by 6 and 8, is exactly 10 away and stays.
    const double dw = 0.9 * page.Width() - chart.Width(), dh = 0.9 * page.Height() - chart.Height();
    if (std::sqrt(dw * dw + dh * dh) <= 10)
        return chart;
    return ScaleRectAboutCentre(DRect{0, 0, page.Width(), page.Height()}, 0.9);
}

DRect FitPageToPrintable(const DRect& page, const DRect& printable)
{
    if (page.Width() <= 0 || page.Height() <= 0 || printable.Width() <= 0 || printable.Height() <= 0)
        return printable;
    // The smaller ratio keeps both sides inside: 400 by 300 into 800 by 900 takes 2, not 3.
    const double s = std::min(printable.Width() / page.Width(), printable.Height() / page.Height());
    const DRect scaled = ScaleRectAboutCentre(page, s);
    const double dx = (printable.left + printable.right) / 2 - (scaled.left + scaled.right) / 2;
    const double dy = (printable.top + printable.bottom) / 2 - (scaled.top + scaled.bottom) / 2;
    return DRect{scaled.left + dx, scaled.top + dy, scaled.right + dx, scaled.bottom + dy};
}

} // namespace chartsheet
