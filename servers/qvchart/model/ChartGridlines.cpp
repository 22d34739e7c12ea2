/*
 * Draws an axis's gridlines as two-point polylines in one curve, which goes into a group that
 * becomes the element's drawing. Rebuild makes the group first, then the curve, and lets WalkMarks
 * supply the major positions, from which minor lines are stepped. Both drawings share the
 * element's attribute set. If no curve can be made, the element keeps an empty group.
 */
#include "servers/qvchart/model/ChartGridlines.h"

#include "servers/qvchart/model/AxisScale.h"
#include "servers/qvchart/model/ChartCore.h"

#include <cmath>

namespace qvchart {

CChartGridlines::~CChartGridlines() = default;

void CChartGridlines::Rebuild()
{
    if (!m_chart)
        return;
    IDrawingGroup* group = m_chart->NewGroup();
    if (!group)
        return;
    IDrawing* groupDrawing = nullptr;
    group->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&groupDrawing));
    SetDrawing(groupDrawing);
    if (groupDrawing) {
        groupDrawing->SetAttributes(m_attributes);
        groupDrawing->Release();
    }
    ICurve2* curve = m_chart->NewCurve();
    if (!curve) {
        group->Release();
        return;
    }
    IDrawing* curveDrawing = nullptr;
    curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&curveDrawing));
    if (curveDrawing)
        curveDrawing->SetAttributes(m_attributes);

    const double start = verticalLines ? left : top;
    const double end = verticalLines ? right : bottom;
    const double s = double(scale) * majorUnit;
    auto line = [&](double p) {
        _tagPoint_i pts[2];
        if (verticalLines) {
            pts[0] = {float(p), top};
            pts[1] = {float(p), bottom};
        } else {
            pts[0] = {right, float(p)};
            pts[1] = {left, float(p)};
        }
        curve->CreatePolyline(pts, 2, nullptr);
    };
    // The cap keeps the cast to int below in range, and fmin also turns a NaN length into 1e7.
    const double length = std::floor(std::fmin(std::fabs(end - start), 1e7));
    if (kind == 1 || kind == 2) {
        // A major step of 20 points with 4 minor ticks gives 4, so lines stand 4, 8, 12 and 16
        // points after the mark. The budget is shared by the whole walk, not renewed at each mark.
        const double m = s / (double(minorTickCount) + 1);
        int budget = int(length) + 1;
        // Upright runs leave out their foot (the axis); across, the far edge is the last major
        // mark when the scale ends on one, and has its line as the others.
        WalkMarks(start, end, s, [&](double p, int) {
            if (!verticalLines && !(p < end))
                return;
            if (kind == 1) {
                line(p);
                return;
            }
            // The default tick count of -1 divides by zero above and ends here, with no line
            // drawn.
            if (!(m > 0) || !std::isfinite(m))
                return;
            for (double j = 1; j <= minorTickCount && p + j * m < end && budget > 0; ++j, --budget) {
                if (!(p + j * m > p + (j - 1) * m))
                    break;
                line(p + j * m);
            }
        });
    }
    if (curveDrawing) {
        group->Add(curveDrawing, 0);
        curveDrawing->Release();
    }
    curve->Release();
    group->Release();
}

} // namespace qvchart
