#include "servers/qvchart/model/ChartAxis.h"

#include "servers/qvchart/model/ChartCore.h"

#include <cmath>

namespace qvchart {

CChartAxis::CChartAxis(CChartCore* chart) : CChartBaseObject(chart) { m_scale.Reset(); }

CChartAxis::~CChartAxis() = default;

void CChartAxis::Rebuild()
{
    ClearLabels();
    ComputeScale();
    BuildAxis();
}

void CChartAxis::ReleaseDrawing()
{
    ClearLabels();
    CChartBaseObject::ReleaseDrawing();
}

void CChartAxis::ResetScale()
{
    ReleaseDrawing();
    m_scale.Reset();
    m_crossingOffset = 0;
}

void CChartAxis::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    // Labels follow once the axis has them; the axis itself moves with its drawing.
    CChartBaseObject::MoveBy(dLeft, dTop, dRight, dBottom);
}

void CChartAxis::SetTitle(const char16_t* text)
{
    if (!text) {
        m_hasTitle = false;
        return;
    }
    const bool had = m_hasTitle;
    m_hasTitle = true;
    m_title = text;
    if (!had && m_chart)
        m_chart->RelayoutChart();
    if (m_chart) {
        m_chart->SetChanged();
        m_chart->Redraw();
    }
}

void CChartAxis::ClearLabels() {}

void CChartAxis::UpdateCrossingOffset()
{
    if (m_scale.crosses == QVAxisCrossesAutomatic || m_scale.crosses == QVAxisCrossesMinimum)
        m_crossingOffset = 0;
    else if (m_scale.crosses == QVAxisCrossesMaximum)
        m_crossingOffset = right - left;
}

void CChartAxis::CollapseToAxisLine(bool horizontal)
{
    if (horizontal) {
        top = bottom - m_crossingOffset;
        bottom = top;
    } else {
        left = left + m_crossingOffset;
        right = left;
    }
}

void CChartAxis::BuildDrawing()
{
    ReleaseDrawing();
    ICurve2* curve = m_chart ? m_chart->NewCurve() : nullptr;
    if (!curve)
        return;
    IDrawing* drawing = nullptr;
    curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
    SetDrawing(drawing);
    if (drawing)
        drawing->Release();
    ApplyAttributes();
    _tagPoint_i line[2] = {{left, top}, {right, bottom}};
    curve->CreatePolyline(line, 2, nullptr);
    DrawTicksAndLabels(curve);
    curve->Release();
}

void CChartAxis::DrawTicksAndLabels(ICurve2*) {}

void CChartAxis::EnsureScale(TickCursor&)
{
    if (m_scale.scale == 0 || !std::isfinite(m_scale.scale))
        m_scale.scale = 1.0f;
}

void CChartAxis::AddLabel(TickCursor&) {}

void CChartAxis::PlaceMinorTick(TickCursor&, float, float) {}

void CChartAxis::DrawMajorTick(TickCursor& cursor, ICurve2* curve)
{
    if (m_scale.majorTickMark == QVTickMarkNone)
        return;
    _tagPoint_i pts[2] = {{cursor.tick[0], cursor.tick[1]}, {cursor.tick[2], cursor.tick[3]}};
    curve->CreatePolyline(pts, 2, nullptr);
    AddLabel(cursor);
}

void CChartAxis::DrawMinorTicks(TickCursor& cursor, ICurve2* curve)
{
    if (!(m_scale.minorTickCount > 0) || m_scale.minorTickMark == QVTickMarkNone)
        return;
    const double step = m_scale.MinorStep();
    if (!(step > 0) || !std::isfinite(step))
        return;
    // One tick per point of the major interval at most.
    const double interval = std::fabs(double(m_scale.majorUnit) * m_scale.scale);
    const double limit = std::fmin(double(m_scale.minorTickCount), std::floor(std::fmin(interval, 1e7)));
    for (double k = 1; k <= limit; ++k) {
        if (!(cursor.end > k * step + cursor.position))
            break;
        PlaceMinorTick(cursor, float(k), float(step));
        _tagPoint_i pts[2] = {{cursor.tick[0], cursor.tick[1]}, {cursor.tick[2], cursor.tick[3]}};
        curve->CreatePolyline(pts, 2, nullptr);
    }
}

void CChartAxis::PlaceMinorTickVertical(TickCursor& cursor, float k, float step) const
{
    cursor.tick[0] = cursor.box[0] + cursor.minorOffset;
    cursor.tick[2] = cursor.tick[0] + 3.0f;
    cursor.tick[1] = cursor.tick[3] = m_scale.scale * (k * step) + cursor.position;
}

void CChartAxis::PlaceMinorTickHorizontal(TickCursor& cursor, float k, float step) const
{
    cursor.tick[1] = cursor.box[3] - cursor.minorOffset;
    cursor.tick[3] = cursor.tick[1] - 3.0f;
    cursor.tick[0] = cursor.tick[2] = m_scale.scale * (k * step) + cursor.position;
}

void CChartAxis::PlaceMajorTickVertical(TickCursor& cursor) const
{
    cursor.tick[1] = cursor.tick[3] = cursor.position;
    cursor.tick[0] = cursor.box[0] + cursor.majorOffset;
    cursor.tick[2] = cursor.tick[0] + 6.0f;
    const float half = 0.5f * m_scale.majorUnit * m_scale.scale;
    cursor.labelBox[2] = cursor.tick[0];
    cursor.labelBox[0] = cursor.tick[0] - 2.0f * float(cursor.labelWidth);
    cursor.labelBox[1] = cursor.tick[1] - half;
    cursor.labelBox[3] = cursor.tick[1] + half;
}

void CChartAxis::PlaceMajorTickHorizontal(TickCursor& cursor) const
{
    cursor.tick[0] = cursor.tick[2] = cursor.position;
    cursor.tick[1] = cursor.box[3] - cursor.majorOffset;
    cursor.tick[3] = cursor.tick[1] - 6.0f;
    cursor.labelBox[1] = cursor.tick[1];
    cursor.labelBox[3] = m_chart ? float(m_chart->Extent().cy) * 0.028346456587314606f : 0.0f;
    cursor.labelBox[0] = cursor.tick[0] - 25.0f;
    cursor.labelBox[2] = cursor.tick[0] + 25.0f;
}

} // namespace qvchart
