#include "servers/qvchart/model/ChartValueAxis.h"

#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"

#include <algorithm>
#include <cmath>

namespace qvchart {

namespace {

// The room a label across the plot keeps free at each side of its step.
constexpr float kLabelFitInset = 2.0f;

} // namespace

CChartValueAxis::CChartValueAxis(CChartCore* chart) : CChartAxis(chart) { m_hasMajorGridlines = true; }

CChartValueAxis::~CChartValueAxis() = default;

std::pair<int, int> CChartValueAxis::GetLabelExtent()
{
    if (!m_attributes)
        return {0, 0};
    LONG_PTR face = -1, size = -1;
    if (m_attributes->GetAttribute1(kAttrFaceName, &face) != S_OK || face == -1 || !face)
        face = LONG_PTR(u"Arial");
    m_attributes->GetAttribute1(kAttrLargestFontSize, &size);
    auto widthOf = [&](double value) {
        const std::u16string text = LabelText(value);
        return int(MeasureText(text, reinterpret_cast<const char16_t*>(face), int(size)).cx / 20) + 6;
    };
    // A file's axis across the plot has its labels under it, in a row of their height under its
    // tick marks: that room is taken there.
    // Without tick marks it places no labels, and the plot takes their room.
    if (FileLabelRow() && m_scale.majorTickMark == QVTickMarkNone && m_scale.minorTickMark == QVTickMarkNone)
        return {0, 0};
    if (FileLabelRow())
        return {0, int(LabelTickRoom()) + int(size) + 3};
    int widest = std::max(widthOf(m_scale.maximum), widthOf(m_scale.minimum));
    // A file's labels between the ends can be the widest ("4.5" between 0 and 5): its program
    // gives the column its widest label, which otherwise ran past the chart's left edge.
    if (m_scale.workbookRule && m_scale.majorUnit > 0 && m_scale.maximum > m_scale.minimum &&
        (m_scale.maximum - m_scale.minimum) / m_scale.majorUnit < 200)
        for (int i = 1; m_scale.minimum + i * double(m_scale.majorUnit) < m_scale.maximum; ++i)
            widest = std::max(widest, widthOf(MarkValue(m_scale.minimum, double(m_scale.majorUnit), i)));
    return {widest + 2, 0};
}

std::u16string CChartValueAxis::LabelText(double value) const
{
    // A percent scale runs in hundreds; the format's own percent multiplies by 100 again.
    if (!m_numberFormat.empty()) {
        if (auto text = FormatAxisNumber(m_percent ? value / 100 : value, m_numberFormat))
            return *text;
        if (auto text = m_percent ? std::nullopt : FormatAxisDate(value, m_numberFormat))
            return *text;
    }
    return ValueLabelText(value, m_percent);
}

float CChartValueAxis::LabelTickRoom() const
{
    // Below the axis line: the outer part of its major tick marks.
    return std::max(-m_scale.MajorTickOffset(), 0.0f);
}

void CChartValueAxis::AddLabel(TickCursor& cursor)
{
    // A file's labels across the plot stand in a row of their height right under the tick
    // marks, as the workbooks' programs set them; centred down to the chart's foot they stood
    // lower.
    if (FileLabelRow() && m_attributes) {
        LONG_PTR size = -1;
        m_attributes->GetAttribute1(kAttrLargestFontSize, &size);
        if (size > 0)
            cursor.labelBox[3] = std::min(cursor.labelBox[3], cursor.labelBox[1] + float(size) + 3.0f);
    }
    auto label = std::make_unique<CChartTitle>(m_chart);
    if (m_chart)
        m_chart->SetElementBox(*label, cursor.labelBox[0], cursor.labelBox[1], cursor.labelBox[2], cursor.labelBox[3]);
    const std::u16string text = LabelText(cursor.value);
    label->SetTitleText(text.c_str());
    // Side by side under horizontal bars, labels fitted to their whole boxes touched and read as
    // one word ("0%10%20%").
    if (m_rotated)
        label->SetFitInset(kLabelFitInset);
    m_labels.push_back(std::move(label));
}

void CChartValueAxis::SetLabelAttributes(int index, IAttributeSet* set)
{
    CChartAxis::SetLabelAttributes(index, set);
    if (!set)
        return;
    set->SetAttribute(kAttrVerticalAlign, 1);
    set->SetAttribute(kAttrHorizontalAlign, m_rotated ? 1 : m_secondary ? 0 : 2);
}

void CChartValueAxis::SetSecondary()
{
    m_secondary = true;
    m_hasMajorGridlines = false;
    m_scale.crosses = QVAxisCrossesMaximum;
}

void CChartValueAxis::ResetScale()
{
    m_percent = false;
    m_dataRange.reset();
    CChartAxis::ResetScale();
}

void CChartValueAxis::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    if (!m_rotated)
        dRight = 0;
    else
        dTop = dBottom;
    CChartAxis::MoveBy(dLeft, dTop, dRight, dBottom);
    if (m_majorGridlines)
        m_majorGridlines->MoveBy(dLeft, dTop, dRight, dBottom);
    if (m_minorGridlines)
        m_minorGridlines->MoveBy(dLeft, dTop, dRight, dBottom);
}

void CChartValueAxis::SetCategorySums(std::vector<CategorySums> sums, LONG rowCount)
{
    m_sums = std::move(sums);
    m_rowCount = rowCount;
}

void CChartValueAxis::ComputeScale()
{
    // A file's chart is laid out at one size and then at its frame's: across the plot, where the
    // unit depends on the room, it is chosen again from the data at each layout (the unit the
    // first, smaller layout took was kept, and half the labels of the frame's axis lost).
    const bool fitted = m_rotated && m_scale.workbookRule && m_scale.majorUnitIsAuto;
    if (fitted && m_dataRange && !m_percent) {
        if (m_scale.minimumIsAuto)
            m_scale.minimum = m_dataRange->first;
        if (m_scale.maximumIsAuto)
            m_scale.maximum = m_dataRange->second;
        m_scale.needsRounding = true;
    }
    const CAxisScale before = m_scale;
    ComputeRunScale();
    // A file's axis across the plot takes a unit whose labels fit their steps at their own size,
    // as a workbook's program gives fewer labels to a short axis rather than smaller ones: at ten
    // parts a bar chart's percent labels were shrunk to fit their steps.
    if (!fitted)
        return;
    const float room = right - left;
    // Each pass takes fewer parts than the last, so the walk ends.
    for (int pass = 0; pass < 10; ++pass) {
        const double span = m_scale.maximum - m_scale.minimum;
        const double now = m_scale.majorUnit > 0 ? span / double(m_scale.majorUnit) : 0;
        // Labels as wide as their steps, or wider by their insets, stand close, as the
        // workbooks' programs set them; fitted to their steps less their insets (AddLabel), they
        // lose no more than those.
        const float widest = float(WidestLabel()) - 2 * kLabelFitInset;
        if (!(now > 1.5) || now > 1000 || !(room > 0) || room / now >= widest)
            return;
        const float unit = m_scale.majorUnit;
        m_scale = before;
        m_scale.maxParts = std::min(int(now + 0.5) - 1, std::max(1, int(room / widest)));
        ComputeRunScale();
        m_scale.maxParts = before.maxParts;
        if (!(m_scale.majorUnit > unit))
            return;
    }
}

int CChartValueAxis::WidestLabel() const
{
    LONG_PTR face = -1, size = -1;
    if (!m_attributes)
        return 0;
    if (m_attributes->GetAttribute1(kAttrFaceName, &face) != S_OK || face == -1 || !face)
        face = LONG_PTR(u"Arial");
    m_attributes->GetAttribute1(kAttrLargestFontSize, &size);
    int widest = 0;
    for (double value : {m_scale.minimum, m_scale.maximum})
        widest = std::max(widest, int(MeasureText(LabelText(value), reinterpret_cast<const char16_t*>(face), int(size)).cx / 20));
    return widest;
}

void CChartValueAxis::ComputeRunScale()
{
    if (!m_percent) {
        m_scale.AutoScale();
        return;
    }
    // A file's chart draws its series from sources of their own, not the chart's data (which
    // then holds no rows): every category's sums count.
    const bool ownSources = m_scale.workbookRule;
    if (m_rowCount < 0 && !ownSources)
        return;
    double low = 0.0, high = 1.0;
    const size_t n = ownSources ? m_sums.size() : std::min(m_sums.size(), size_t(std::max<LONG>(m_rowCount, 0)));
    for (size_t i = 0; i < n; ++i) {
        const CategorySums& s = m_sums[i];
        // A zero total has no share to give.
        if (s.total == 0 || !std::isfinite(s.total))
            continue;
        if (s.negative != 0 && s.negative / s.total < low)
            low = s.negative / s.total;
        if (s.positive != 0 && s.positive / s.total > high)
            high = s.positive / s.total;
    }
    // A file's chart takes them again from the shares at every layout, so rounds them out to
    // its unit each time, as the workbooks' programs do (a negative share's end fell between two
    // marks); the chart's own rule keeps the shares' ends.
    if (m_scale.minimumIsAuto) {
        m_scale.minimum = low * 100;
        m_scale.needsRounding = m_scale.needsRounding || ownSources;
    }
    if (m_scale.maximumIsAuto) {
        m_scale.maximum = high * 100;
        m_scale.needsRounding = m_scale.needsRounding || ownSources;
    }
    // A share runs to 100% and no further.
    m_scale.AutoScale(false);
    const double span = m_scale.maximum - m_scale.minimum;
    const double scale = (bottom - top) / span;
    m_scale.scale = span != 0 && std::isfinite(scale) ? float(scale) : 1.0f;
}

void CChartValueAxis::BuildAxis()
{
    UpdateCrossingOffset();
    CollapseToAxisLine(m_rotated);
    BuildDrawing();
}

void CChartValueAxis::EnsureScale(TickCursor& cursor)
{
    const double span = std::fabs(m_scale.maximum - m_scale.minimum);
    const double scale = (double(cursor.end) - cursor.start) / span;
    m_scale.scale = std::isfinite(scale) ? float(scale) : 0.0f;
    CChartAxis::EnsureScale(cursor);
}

void CChartValueAxis::PlaceMinorTick(TickCursor& cursor, float k, float step)
{
    if (cursor.rotated)
        PlaceMinorTickHorizontal(cursor, k, step);
    else
        PlaceMinorTickVertical(cursor, k, step);
}

void CChartValueAxis::DrawTicksAndLabels(ICurve2* curve)
{
    // Without tick marks nothing is placed, but the run is scaled all the same: the series are
    // drawn with this scale.
    if (m_scale.majorTickMark == QVTickMarkNone && m_scale.minorTickMark == QVTickMarkNone) {
        TickCursor cursor(*this, m_rotated);
        EnsureScale(cursor);
        return;
    }
    TickCursor cursor(*this, m_rotated);
    cursor.majorOffset = m_scale.MajorTickOffset();
    cursor.minorOffset = m_scale.MinorTickOffset();
    auto [w, h] = GetLabelExtent();
    cursor.labelWidth = w;
    cursor.labelHeight = h;
    EnsureScale(cursor);
    // Upright, the walk starts at the top with the largest value; rotated, at the left with the
    // smallest.
    // A reversed axis starts from the other end.
    const bool fromMinimum = m_rotated != m_scale.reversed;
    const double first = fromMinimum ? m_scale.minimum : m_scale.maximum;
    const double direction = fromMinimum ? 1.0 : -1.0;
    const double step = double(m_scale.majorUnit) * m_scale.scale;
    WalkMarks(cursor.start, cursor.end, step, [&](double position, int index) {
        cursor.position = float(position);
        cursor.value = MarkValue(first, double(m_scale.majorUnit) * direction, index);
        if (cursor.rotated) {
            PlaceMajorTickHorizontal(cursor);
            // Side by side, a label gets no more than the step between its marks, where it is
            // fitted: wider, neighbours printed over each other.
            if (const float half = float(step / 2); half > 0 && half < cursor.tick[0] - cursor.labelBox[0]) {
                cursor.labelBox[0] = cursor.tick[0] - half;
                cursor.labelBox[2] = cursor.tick[0] + half;
            }
        } else {
            PlaceMajorTickVertical(cursor);
            // The secondary axis labels right of its line, past its ticks.
            if (m_secondary) {
                cursor.labelBox[0] = cursor.box[0] + 8.0f;
                cursor.labelBox[2] = cursor.labelBox[0] + 2.0f * float(cursor.labelWidth);
            }
        }
        DrawMajorTick(cursor, curve);
        DrawMinorTicks(cursor, curve);
    });
}

} // namespace qvchart
