/*
 * Rebuilds a chart axis in a fixed order: labels cleared, scale computed, axis built, labels
 * styled and gridlines made last, with the scale and the axis itself left to derived classes.
 * BuildDrawing puts the axis line on a new curve and hands that curve to DrawTicksAndLabels. A
 * TickCursor carries the end points of a tick from the placing methods to the drawing ones. The
 * setters for tick marks and crossing drop the old drawing, run the whole rebuild and then redraw
 * the chart.
 */
#include "servers/qvchart/model/ChartAxis.h"

#include "servers/qvchart/model/ChartCore.h"

#include <cmath>

namespace qvchart {

CChartAxis::CChartAxis(CChartCore* chart) : CChartBaseObject(chart) { m_scale.Reset(); }

CChartAxis::~CChartAxis()
{
    for (IAttributeSet* look : m_gridlineLook)
        if (look)
            look->Release();
}

IAttributeSet* CChartAxis::GridlineLook(int kind)
{
    if (kind != 1 && kind != 2)
        return nullptr;
    // A reference to the slot, so a set made here is kept for later calls and released by the
    // destructor.
    IAttributeSet*& look = m_gridlineLook[kind - 1];
    if (!look && m_chart)
        look = m_chart->NewAttributeSet();
    return look;
}

void CChartAxis::Rebuild()
{
    ClearLabels();
    ComputeScale();
    BuildAxis();
    ApplyLabelAttributes();
    // Gridlines come after BuildAxis: BuildDrawing calls ReleaseDrawing, which would delete any
    // made earlier.
    BuildMajorGridlines();
    BuildMinorGridlines();
}

// Labels and gridlines go together with the axis line, so pointers taken from Labels,
// MajorGridlines or MinorGridlines end here. The has-gridlines flags stay, which lets the next
// Rebuild make the gridlines again.
void CChartAxis::ReleaseDrawing()
{
    m_majorGridlines.reset();
    m_minorGridlines.reset();
    ClearLabels();
    CChartBaseObject::ReleaseDrawing();
}

void CChartAxis::DrawWithGridlines(IGraphics* graphics)
{
    Draw(graphics);
    DrawGridlines(graphics);
}

void CChartAxis::DrawGridlines(IGraphics* graphics)
{
    if (m_majorGridlines)
        m_majorGridlines->Draw(graphics);
    if (m_minorGridlines)
        m_minorGridlines->Draw(graphics);
}

void CChartAxis::DrawLabels(IGraphics* graphics)
{
    for (auto& label : m_labels)
        label->Draw(graphics);
}

void CChartAxis::ApplyLabelAttributes()
{
    int index = 0;
    for (auto& label : m_labels) {
        if (m_chart)
            m_chart->CreateElementAttributes(*label, m_attributes, false);
        SetLabelAttributes(index++, label->Attributes());
        label->Rebuild();
    }
}

void CChartAxis::SetLabelAttributes(int, IAttributeSet* set)
{
    if (!set)
        return;
    set->SetAttribute(kAttrLineDrawn, 0);
    set->SetAttribute(kAttrFilled, 0);
}

// The kind must be 1 or 2, since it indexes m_gridlineLook unchecked. An existing object is
// refilled, not replaced, and keeps its old box when the chart has no plot area.
void CChartAxis::BuildGridlines(std::unique_ptr<CChartGridlines>& slot, int kind)
{
    if (!m_chart)
        return;
    if (!slot)
        slot = std::make_unique<CChartGridlines>(m_chart);
    if (const CChartBaseObject* plot = m_chart->PlotAreaElement())
        m_chart->SetElementBox(*slot, plot->left, plot->top, plot->right, plot->bottom);
    slot->majorUnit = m_scale.majorUnit;
    slot->minorTickCount = m_scale.minorTickCount;
    slot->kind = kind;
    m_chart->CreateElementAttributes(*slot, m_attributes, false);
    if (IAttributeSet* own = m_gridlineLook[kind - 1]; own && slot->Attributes())
        slot->Attributes()->Combine(own, 0);
    slot->scale = m_scale.scale;
    // The flag works in opposite ways for the two sorts of axis: a value axis has vertical
    // gridlines when rotated, any other axis when not rotated.
    slot->verticalLines = IsValueAxis() ? m_rotated : !m_rotated;
    slot->Rebuild();
}

void CChartAxis::BuildMajorGridlines()
{
    if (m_hasMajorGridlines)
        BuildGridlines(m_majorGridlines, 1);
}

void CChartAxis::BuildMinorGridlines()
{
    if (m_hasMinorGridlines)
        BuildGridlines(m_minorGridlines, 2);
}

void CChartAxis::SetHasMajorGridlines(bool on)
{
    // Set before building, because BuildMajorGridlines does nothing while the flag is off.
    m_hasMajorGridlines = on;
    if (on) {
        if (m_majorGridlines)
            return;
        BuildMajorGridlines();
    } else {
        m_majorGridlines.reset();
        if (m_chart)
            m_chart->SetChanged();
    }
    if (m_chart)
        m_chart->Redraw();
}

void CChartAxis::SetHasMinorGridlines(bool on)
{
    m_hasMinorGridlines = on;
    if (on) {
        if (m_minorGridlines)
            return;
        BuildMinorGridlines();
    } else {
        m_minorGridlines.reset();
        if (m_chart)
            m_chart->SetChanged();
    }
    if (m_chart)
        m_chart->Redraw();
}

namespace {

template <class T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void CChartAxis::SetMajorTickMark(int mark)
{
    if (!Store(m_scale.majorTickMark, mark))
        return;
    ReleaseDrawing();
    Rebuild();
    if (m_chart) {
        m_chart->SetChanged();
        m_chart->Redraw();
    }
}

void CChartAxis::SetMinorTickMark(int mark)
{
    if (!Store(m_scale.minorTickMark, mark))
        return;
    ReleaseDrawing();
    Rebuild();
    if (m_chart) {
        m_chart->SetChanged();
        m_chart->Redraw();
    }
}

void CChartAxis::SetCrosses(int crosses)
{
    if (!Store(m_scale.crosses, crosses))
        return;
    ReleaseDrawing();
    Rebuild();
    if (m_chart) {
        m_chart->SetChanged();
        m_chart->Redraw();
    }
}

void CChartAxis::ResetScale()
{
    ReleaseDrawing();
    m_scale.Reset();
    // An offset given through SetCrossingOffset is lost here as well.
    m_crossingOffset = 0;
}

void CChartAxis::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    const float old[4] = {left, top, right, bottom};
    CChartBaseObject::MoveBy(dLeft, dTop, dRight, dBottom);
    if (m_labels.empty())
        return;
    // The shift of each edge is measured instead of taken from the arguments: the base call starts
    // from the drawing's box and, without a drawing, moves nothing, which leaves all four at 0.
    const float cl = left - old[0], ct = top - old[1], cr = right - old[2], cb = bottom - old[3];
    const float n = float(m_labels.size());
    // The growth of the box is shared out by label index. With 4 labels and only the right edge
    // moved by 40, sh is 10 and the labels of an unrotated axis move right by 0, 10, 20 and 30.
    const float sv = (cb - ct) / n, sh = (cr - cl) / n;
    float i = 0;
    for (auto& label : m_labels) {
        if (!m_rotated) {
            if (dTop == dBottom)
                label->MoveBy(i * sh, ct, i * sh, ct);
            else
                label->MoveBy(i * sh, i * sv, i * sh, i * sv);
        } else {
            if (dLeft == dRight)
                label->MoveBy(cl, i * sv, cl, i * sv);
            else
                label->MoveBy(i * sh, i * sv, i * sh, i * sv);
        }
        ++i;
    }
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
    // Only a title that was absent before needs a new layout; new text for an existing one is just
    // redrawn. The flag and the text are already set, so the layout can see them.
    if (!had && m_chart)
        m_chart->RelayoutChart();
    if (m_chart) {
        m_chart->SetChanged();
        m_chart->Redraw();
    }
}

void CChartAxis::ClearLabels() { m_labels.clear(); }

// Must run before CollapseToAxisLine, which can make right equal to left and so turn the maximum
// offset into 0. A custom crossing keeps the offset it has.
void CChartAxis::UpdateCrossingOffset()
{
    if (m_scale.crosses == QVAxisCrossesAutomatic || m_scale.crosses == QVAxisCrossesMinimum)
        m_crossingOffset = 0;
    else if (m_scale.crosses == QVAxisCrossesMaximum)
        m_crossingOffset = right - left;
}

// Not repeatable with an offset other than 0. A horizontal axis with bottom 50 and offset 40
// collapses to 10, and a second call would take it to -30.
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
    // SetDrawing holds its own reference, so the one from QueryInterface is given back; the
    // curve's is released once the ticks are on it.
    if (drawing)
        drawing->Release();
    ApplyAttributes();
    _tagPoint_i line[2] = {{left, top}, {right, bottom}};
    curve->CreatePolyline(line, 2, nullptr);
    DrawTicksAndLabels(curve);
    curve->Release();
}

void CChartAxis::DrawTicksAndLabels(ICurve2*) {}

// At a scale of 0 all minor ticks would fall on their major tick, and a non-finite one gives no
// usable position. A negative scale is kept.
void CChartAxis::EnsureScale(TickCursor&)
{
    if (m_scale.scale == 0 || !std::isfinite(m_scale.scale))
        m_scale.scale = 1.0f;
}

void CChartAxis::AddLabel(TickCursor&) {}

void CChartAxis::PlaceMinorTick(TickCursor&, float, float) {}

// Draws whatever cursor.tick holds, so the tick for the current position has to be placed first.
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
    // A major unit not chosen yet is -1 and gives a negative step, which ends here without ticks.
    if (!(step > 0) || !std::isfinite(step))
        return;
    // One tick per point of the major interval at most.
    const double interval = std::fabs(double(m_scale.majorUnit) * m_scale.scale);
    // With a major unit of 10 and a scale of 0.25 the interval is 2.5 points, so at most 2 of 4
    // minor ticks are drawn; below one point there are none. The 1e7 bounds the count when the
    // interval is infinite.
    const double limit = std::fmin(double(m_scale.minorTickCount), std::floor(std::fmin(interval, 1e7)));
    for (double k = 1; k <= limit; ++k) {
        if (!(cursor.end > k * step + cursor.position))
            break;
        PlaceMinorTick(cursor, float(k), float(step));
        _tagPoint_i pts[2] = {{cursor.tick[0], cursor.tick[1]}, {cursor.tick[2], cursor.tick[3]}};
        curve->CreatePolyline(pts, 2, nullptr);
    }
}

// The step is in data units and the position in points, hence the scale. A major unit of 10 with 4
// minor ticks gives a step of 2; at scale 3 the tick for k = 2 lies 12 points past the major one.
void CChartAxis::PlaceMinorTickVertical(TickCursor& cursor, float k, float step) const
{
    cursor.tick[0] = cursor.box[0] + cursor.minorOffset;
    cursor.tick[2] = cursor.tick[0] + 3.0f;
    cursor.tick[1] = cursor.tick[3] = m_scale.scale * (k * step) + cursor.position;
}

// Offset and length are subtracted from the bottom of the box, so a larger offset moves the tick
// towards the top.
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
    // The label box is one major interval high, centred on the tick. A unit of 20 at scale 1.5
    // gives half = 15, so neighbouring boxes meet without overlapping.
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
    // The box is 50 wide whatever labelWidth says, so boxes of labels closer together than that
    // overlap.
    cursor.labelBox[0] = cursor.tick[0] - 25.0f;
    cursor.labelBox[2] = cursor.tick[0] + 25.0f;
}

} // namespace qvchart
