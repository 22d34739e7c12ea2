// The geometry of a chart sheet's view: the page rectangle in points of a window, the chart kept
// at 90 % of it and centred, and the device rectangle that prints the page on one page fitted to
// the printable area with its proportions kept.
#pragma once

namespace chartsheet {

struct DRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    bool operator==(const DRect&) const = default;
};

// The window's client area in points (96 pixels to 72 points).
DRect PageOfWindow(int width, int height);
// Each coordinate moved to centre + factor × (coordinate - centre).
DRect ScaleRectAboutCentre(const DRect& r, double factor);
// The same with a factor of its own for each axis: (0, 0, 10, 20) by (2, 0.5) is (-5, 5, 15, 15).
DRect ScaleRectAboutCentre(const DRect& r, double xFactor, double yFactor);
// Where the chart goes on the page: unchanged while its size is within 10 points (the two
// differences together) of 90 % of the page, else 90 % of the page, centred.
DRect FitChartToPage(const DRect& page, const DRect& chart);
// The page scaled by the smaller of the two ratios to the printable rectangle and centred on it;
// an empty page or printable area gives the printable rectangle.
DRect FitPageToPrintable(const DRect& page, const DRect& printable);

} // namespace chartsheet
