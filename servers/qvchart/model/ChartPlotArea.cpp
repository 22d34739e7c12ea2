/*
 * Turns the chart's series data into a laid-out plot. A full build shrinks the box for the axis
 * labels, binds the source table's entries to the series while measuring their range, scales and
 * places the axes, and then gives each laid-out series a layout record to draw from. The axes must
 * be positioned before the series are laid out, because the record is filled from their finished
 * scales. Update runs the same chain on the sources the series already hold, and Relayout fits the
 * present data to a changed box. The series share one stack state, m_stack, whose sums and running
 * totals are cleared at set points between runs.
 */
#include "servers/qvchart/model/ChartPlotArea.h"

#include "platform/com/OleAuto.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qvchart {

namespace {

// a / b, or `fallback` where the quotient is not a finite number.
float SafeDiv(double a, double b, float fallback)
{
    // The quotient is formed before the divisor is tested: with IEEE doubles, dividing by zero
    // gives an infinity or a NaN rather than a trap, and the return line then picks the fallback.
    const double q = a / b;
    return b != 0 && std::isfinite(q) ? float(q) : fallback;
}

// In a series' values the columns are the points, so this is also the point count. A null source
// or a failed call counts as no columns, which lets callers loop over the result without a null
// test of their own.
LONG ColumnsOf(IQVDataSource* source)
{
    LONG n = 0;
    if (!source || FAILED(source->ColumnCount(&n)))
        return 0;
    return n;
}

} // namespace

CChartPlotArea::CChartPlotArea(CChartCore* chart)
    : CChartBaseObject(chart), m_categoryAxis(std::make_unique<CChartCategoryAxis>(chart)),
      m_valueAxis(std::make_unique<CChartValueAxis>(chart))
{
    // Both axes already exist here, made in the initialiser list, so the chart can be given the
    // value axis's address at once.
    SetFlags(kManagerLayoutRules);
    if (m_chart) {
        m_chart->SetPlotAreaElement(this, this);
        m_chart->SetValueAxis(m_valueAxis.get());
    }
}

CChartPlotArea::~CChartPlotArea()
{
    // The chart's pointers are cleared only while they still mean this plot area; if another has
    // been registered since, its registration stays. This comes before the axes are destroyed, so
    // the chart isn't left holding the address of a dead value axis.
    if (m_chart && m_chart->PlotArea() == this) {
        m_chart->SetPlotAreaElement(nullptr);
        m_chart->SetValueAxis(nullptr);
    }
    m_categoryAxis.reset();
    m_valueAxis.reset();
    // The series were given the address of m_stack, so they are destroyed here, while that member
    // still exists.
    m_series.clear();
}

CChartCategoryAxis* CChartPlotArea::CategoryAxis() const { return m_categoryAxis.get(); }
CChartValueAxis* CChartPlotArea::ValueAxis() const { return m_valueAxis.get(); }

// Made on first request, so a chart that never asks for one has none. Having the axis does not
// mean it shows: ShownSecondaryAxis decides that anew on each call.
CChartValueAxis* CChartPlotArea::SecondaryValueAxis()
{
    if (!m_secondaryAxis) {
        m_secondaryAxis = std::make_unique<CChartValueAxis>(m_chart);
        m_secondaryAxis->SetSecondary();
    }
    return m_secondaryAxis.get();
}

// The secondary axis shows only if it exists, the chart's type and subtype allow it, and the
// series are split between the two axes. With every series marked secondary this returns null, and
// they are all measured and drawn against the primary axis. Scatter charts skip the stacking test,
// since their subtypes choose lines and markers instead.
CChartValueAxis* CChartPlotArea::ShownSecondaryAxis() const
{
    if (!m_secondaryAxis || !m_chart)
        return nullptr;
    const int type = m_chart->ChartType();
    if (type == kBar || type == kPie || type == kDoughnut || type == kBubble || type == kRange ||
        (type != kScatter && IsStacked(type, m_chart->ChartSubType())))
        return nullptr;
    bool primary = false, secondary = false;
    for (const auto& s : m_series)
        (s && s->Secondary() ? secondary : primary) = true;
    return primary && secondary ? m_secondaryAxis.get() : nullptr;
}

// When no secondary axis shows, its series are read off the primary one, so their range is folded
// in. For example, a primary range of 0 to 50 and a secondary of 0 to 2000 become 0 to 2000; with
// the axis showing, the primary keeps 0 to 50.
void CChartPlotArea::SplitRange(double& minimum, double& maximum)
{
    if (ShownSecondaryAxis())
        return;
    minimum = std::min(minimum, m_secondaryRange[0]);
    maximum = std::max(maximum, m_secondaryRange[1]);
}

// Index 0 is the category axis and 1 the value axis. Any other index gives null; the secondary
// axis has no index here.
IAttributeSet* CChartPlotArea::AxisAttributes(int index) const
{
    if (index == 0)
        return m_categoryAxis->Attributes();
    if (index == 1)
        return m_valueAxis->Attributes();
    return nullptr;
}

IAttributeSet* CChartPlotArea::GridlineAttributes() const
{
    CChartGridlines* g = m_categoryAxis->MajorGridlines();
    return g ? g->Attributes() : nullptr;
}

// An index out of range gives null rather than failing. The legend relies on this when it asks for
// a row that has no series.
CChartGroup* CChartPlotArea::Series(int index) const
{
    return index >= 0 && index < SeriesCount() ? m_series[size_t(index)].get() : nullptr;
}

IAttributeSet* CChartPlotArea::SeriesAttributes(int index) const
{
    CChartGroup* s = Series(index);
    return s ? s->Attributes() : nullptr;
}

// The pointers are borrowed: m_series keeps ownership, and a later plot with fewer series destroys
// the surplus ones, so the list should not be kept across a rebuild.
std::vector<CChartGroup*> CChartPlotArea::SeriesList() const
{
    std::vector<CChartGroup*> out;
    for (auto& s : m_series)
        out.push_back(s.get());
    return out;
}

// The order is the stacking order on the canvas: gridlines and axis lines lie under the series,
// and value labels wait until every series is drawn so that a later series can't cover an earlier
// one's labels. A pie draws its first series alone. The secondary axis comes last, its gridlines
// included.
void CChartPlotArea::Draw(IGraphics* graphics)
{
    CChartBaseObject::Draw(graphics);
    m_categoryAxis->DrawGridlines(graphics);
    m_valueAxis->DrawGridlines(graphics);
    m_categoryAxis->DrawAxisLine(graphics);
    m_valueAxis->DrawAxisLine(graphics);
    const bool pie = m_chart && m_chart->ChartType() == kPie;
    for (auto& s : m_series) {
        s->Draw(graphics);
        if (pie)
            break;
    }
    for (auto& s : m_series)
        s->DrawValueLabels(graphics);
    m_categoryAxis->DrawLabels(graphics);
    m_valueAxis->DrawLabels(graphics);
    if (CChartValueAxis* second = ShownSecondaryAxis()) {
        second->DrawWithGridlines(graphics);
        second->DrawLabels(graphics);
    }
}

void CChartPlotArea::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    const float old[4] = {left, top, right, bottom};
    CChartBaseObject::MoveBy(dLeft, dTop, dRight, dBottom);
    // The axes follow the change the base class really made to the box, taken as new edges less
    // old ones, while the series are passed the requested deltas.
    const float cl = left - old[0], ct = top - old[1], cr = right - old[2], cb = bottom - old[3];
    m_categoryAxis->MoveBy(cl, ct, cr, cb);
    m_valueAxis->MoveBy(cl, ct, cr, cb);
    if (m_secondaryAxis)
        m_secondaryAxis->MoveBy(cl, ct, cr, cb);
    for (auto& s : m_series)
        s->MoveBy(dLeft, dTop, dRight, dBottom);
}

CChartGroup* CChartPlotArea::AddSeries()
{
    m_series.push_back(std::make_unique<CChartGroup>(m_chart));
    CChartGroup& s = *m_series.back();
    s.SetStackState(&m_stack);
    // The size is read after the push, so the first series added this way takes palette entry 1,
    // not 0.
    const COLORREF colour = PaletteColor(int(m_series.size()));
    IAttributeSet* colours = m_chart ? m_chart->NewAttributeSet() : nullptr;
    if (colours) {
        colours->SetAttribute(385, LONG_PTR(colour));
        colours->SetAttribute(kAttrLineColor, LONG_PTR(colour));
        colours->SetAttribute(kAttrLineWeight, FloatAttribute(1.0f));
        m_chart->CreateElementAttributes(s, colours, true);
        colours->Release();
    }
    return &s;
}

// Builds a group holding one rectangle and makes it this object's drawing. The old drawing is
// released first, so if the curve or the group can't be made the plot area is left with no
// background.
void CChartPlotArea::BuildBackground(float l, float t, float r, float b)
{
    ReleaseDrawing();
    if (!m_chart)
        return;
    ICurve2* curve = m_chart->NewCurve();
    IDrawingGroup* group = m_chart->NewGroup();
    if (!curve || !group) {
        if (curve)
            curve->Release();
        if (group)
            group->Release();
        return;
    }
    curve->CreateRectangle3(l, t, r, b, nullptr);
    // The default look is made once and stored as the plot area's own attributes. Later builds
    // reuse it, and axes without attributes derive theirs from it.
    if (!m_attributes) {
        if (IAttributeSet* set = m_chart->NewAttributeSet()) {
            set->SetAttribute(385, 0xC0C0C0);
            set->SetAttribute(kAttrLineWeight, FloatAttribute(1.0f));
            SetAttributes(set);
            set->Release();
        }
    }
    IDrawing* rect = nullptr;
    curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&rect));
    if (rect) {
        if (m_chart->ChartType() != kPie) {
            rect->SetAttributes(m_attributes);
        } else {
            // A pie's rectangle leaves m_attributes unused and changes the rectangle's own set,
            // with its line turned off. The plot area's stored attributes therefore stay as they
            // were for a later change of type.
            IAttributeSet* own = nullptr;
            if (SUCCEEDED(rect->GetAttributes(&own)) && own) {
                own->SetAttribute(kAttrLineDrawn, 0);
                own->SetAttribute(385, 0xFFFFFF);
                own->Release();
            }
        }
        group->Add(rect, -1);
        rect->Release();
    }
    IDrawing* drawing = nullptr;
    group->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
    SetDrawing(drawing);
    if (drawing)
        drawing->Release();
    curve->Release();
    group->Release();
}

// Gives the plot area a background and axes before any data is plotted, as a column chart with the
// range 0 to 0.
void CChartPlotArea::BuildInitial()
{
    BuildBackground(left, top, right, bottom);
    ScaleAxes(0, 0, kColumn, 0, nullptr);
}

// Takes the labels' room off the box in place, using the extents the axes report at this moment.
// Each call shrinks the current box again, so the full box must be set before every call; two
// calls in a row would take the room twice.
void CChartPlotArea::AdjustForAxisLabels(int type)
{
    if (type == kPie) {
        const float side = std::min(right - left, bottom - top);
        // A file's pie has no axes to leave room for: it fills the plot's height, centred
        // across, as its program draws it (the axes' label bands shrank it by a fifth).
        if (m_valueAxis->Scale().workbookRule) {
            // The square is centred across and starts at the top. A box 300 wide and 200 high has
            // a side of 200, so left moves in by 50 and right becomes left plus 200.
            left += (right - left - side) / 2;
            right = left + side;
            bottom = top + side;
            // This early return must clear the running totals too, or the next drawing would stack
            // on top of the last one's.
            m_stack.running.clear();
            return;
        }
        right = left + side;
        bottom = top + side;
    }
    auto [vw, vh] = m_valueAxis->GetLabelExtent();
    left += float(vw);
    bottom -= float(vh);
    // The secondary axis takes its label width plus 8 units of space from the right edge.
    if (CChartValueAxis* second = ShownSecondaryAxis())
        right -= float(second->GetLabelExtent().first) + 8.0f;
    auto [cw, ch] = m_categoryAxis->GetLabelExtent();
    left += float(cw);
    // A file's horizontal axis crossing at the top's end of the value axis has its labels above
    // the plot: their room is taken there (below, the labels ran over the chart's title).
    const int crossing = m_categoryAxis->Crossing();
    // On a reversed value axis the minimum is at the top, so crossing at the minimum is what puts
    // the category axis there; otherwise it is crossing at the maximum.
    const bool atTop = m_valueAxis->Scale().reversed ? crossing == QVAxisCrossesMinimum : crossing == QVAxisCrossesMaximum;
    if (atTop && m_categoryAxis->LabelsAbove())
        top += float(ch);
    else
        bottom -= float(ch);
    m_stack.running.clear();
}

// An axis that already has attributes is left alone, so this can run on every layout without
// undoing formatting. Callers run it before the axis's Rebuild, so that a new axis is built with
// its font size in place.
void CChartPlotArea::GiveAxisDefaults(CChartAxis& axis)
{
    if (axis.Attributes() || !m_chart)
        return;
    m_chart->CreateElementAttributes(axis, m_attributes, false);
    if (IAttributeSet* set = axis.Attributes()) {
        set->SetAttribute(kAttrFontSize, 10);
        set->SetAttribute(kAttrLargestFontSize, 10);
    }
}

// Hands the measured range to the value axis and rebuilds it. Only an end marked automatic is
// replaced, and it is flagged for rounding; an end that has been fixed stays, while the axis is
// still told the true data range.
void CChartPlotArea::ApplyValueRange(double minimum, double maximum, bool rotated, bool percent)
{
    CAxisScale& scale = m_valueAxis->Scale();
    if (scale.minimumIsAuto) {
        scale.minimum = minimum;
        scale.needsRounding = true;
    }
    if (scale.maximumIsAuto) {
        scale.maximum = maximum;
        scale.needsRounding = true;
    }
    m_valueAxis->SetDataRange(minimum, maximum);
    m_valueAxis->SetBox(left, top, right, bottom);
    m_valueAxis->SetRotated(rotated);
    m_valueAxis->SetPercentScale(percent);
    GiveAxisDefaults(*m_valueAxis);
    // The axis gets a copy of the sums per category, so a stacked chart must have filled
    // m_stack.categories before this point.
    std::vector<CategorySums> sums;
    for (const CategoryRecord& r : m_stack.categories)
        sums.push_back({r.positive, r.negative, r.total});
    // The row count stays at -1 when there is no data source to ask.
    LONG rows = -1;
    if (m_chart && m_chart->DataSource())
        m_chart->DataSource()->RowCount(&rows);
    m_valueAxis->SetCategorySums(std::move(sums), rows);
    m_valueAxis->Rebuild();
    const int type = m_chart ? m_chart->ChartType() : kColumn;
    if (type == kPie || type == kDoughnut)
        m_valueAxis->ReleaseDrawing();
}

// The secondary counterpart of ApplyValueRange, fed from m_secondaryRange. It must run after the
// series have been measured and after the primary axis is set up, whose workbook rule and
// attributes it takes over.
void CChartPlotArea::ApplySecondaryRange()
{
    CChartValueAxis* second = ShownSecondaryAxis();
    if (!second) {
        // An axis that no longer shows loses its drawing, so nothing from an earlier layout
        // remains.
        if (m_secondaryAxis)
            m_secondaryAxis->ReleaseDrawing();
        return;
    }
    CAxisScale& scale = second->Scale();
    scale.workbookRule = m_valueAxis->Scale().workbookRule;
    if (scale.minimumIsAuto) {
        scale.minimum = m_secondaryRange[0];
        scale.needsRounding = true;
    }
    if (scale.maximumIsAuto) {
        scale.maximum = m_secondaryRange[1];
        scale.needsRounding = true;
    }
    second->SetBox(left, top, right, bottom);
    // Bar charts and stacked charts never show this axis, so it always stands upright and never
    // counts in percent.
    second->SetRotated(false);
    second->SetPercentScale(false);
    // It reads as the primary axis does (its font and line) unless given its own.
    if (!second->Attributes() && m_chart) {
        IAttributeSet* parent = m_valueAxis->Attributes() ? m_valueAxis->Attributes() : m_attributes;
        m_chart->CreateElementAttributes(*second, parent, false);
    }
    second->Rebuild();
}

// Places the category axis at the value axis's zero. With vMin -10 and vScale 2, z is -20: the
// axis stands 20 above its usual foot, or 20 below the top when the value axis is reversed. A
// minimum above zero gives z 0 and leaves the axis at the edge. PositionAxes refines this place
// later.
void CChartPlotArea::SetupCategoryAxis(double vMin, double vScale, int count, IQVDataSource* labels, bool rotated)
{
    m_categoryAxis->SetCategoryCount(count);
    const double z = vMin <= 0 ? vMin * vScale : 0;
    // Across a reversed value axis the category axis stands as far from the other end.
    const bool reversed = m_valueAxis->Scale().reversed;
    if (!rotated)
        m_categoryAxis->SetBox(left, top, right, reversed ? float(top - z) : float(bottom + 1.0 + z));
    else if (reversed)
        m_categoryAxis->SetBox(float(right + z), top, right, bottom);
    else
        m_categoryAxis->SetBox(float(left + 1.0 - z), top, right, bottom);
    m_categoryAxis->SetRotated(rotated);
    GiveAxisDefaults(*m_categoryAxis);
    m_categoryAxis->SetLabelsSource(labels);
    m_categoryAxis->Rebuild();
}

// For scatter and bubble charts the category axis runs over numbers. The label source is cleared
// so that text categories from an earlier chart type don't stay on it.
void CChartPlotArea::SetupXAxis(double vMin, double vScale, IQVDataSource* values)
{
    const double z = vMin <= 0 ? vMin * vScale : 0;
    m_categoryAxis->SetBox(left, top, right, float(bottom + 1.0 + z));
    m_categoryAxis->SetRotated(false);
    GiveAxisDefaults(*m_categoryAxis);
    m_categoryAxis->SetLabelsSource(nullptr);
    m_categoryAxis->SetValuesSource(values);
    m_categoryAxis->Rebuild();
}

// Pie and doughnut charts have nothing to scale and return at once. For the rest the value axis
// goes first, because the category axis is placed from its minimum and scale.
void CChartPlotArea::ScaleAxes(double minimum, double maximum, int type, int subtype, IQVDataSource* xValues)
{
    if (type == kPie || type == kDoughnut)
        return;
    // A reference, not a copy: ApplyValueRange rebuilds the value axis below, and the minimum and
    // scale passed on afterwards must be the rebuilt ones.
    const CAxisScale& v = m_valueAxis->Scale();
    if (type == kScatter || type == kBubble) {
        ApplyValueRange(minimum, maximum, false, type == kBubble && subtype == 1);
        ApplySecondaryRange();
        SetupXAxis(v.minimum, v.scale, xValues);
        return;
    }
    // The double remainder keeps the result between 0 and 2 for negative subtypes too. Subtypes 2
    // and 5 both give 2 and count in percent, and so does -1, whose plain remainder in C++ would
    // be -1.
    const bool percent = ((subtype % 3) + 3) % 3 == 2;
    ApplyValueRange(minimum, maximum, type == kBar, percent);
    ApplySecondaryRange();
    SeriesSourceTable* table = m_chart ? &m_chart->Table() : nullptr;
    IQVDataSource* labels = table ? table->CategoryLabels() : nullptr;
    // When there are category labels their number sets the category count; the table's point count
    // serves only without them.
    const int count = labels ? int(ColumnsOf(labels)) : table ? table->PointCount() : 0;
    SetupCategoryAxis(v.minimum, v.scale, count, labels, type == kBar);
}

// Each axis stands where the other one's zero lies, so the work goes in turns: the value axis is
// scaled over the full box, the category axis is placed by that scale and rebuilt, and then the
// value axis is placed by the category axis's scale and rebuilt. The steps can't be swapped, since
// each reads the result of the one before.
void CChartPlotArea::PositionAxes()
{
    m_valueAxis->SetBox(left, top, right, bottom);
    m_valueAxis->ComputeScale();
    const CAxisScale& v = m_valueAxis->Scale();
    float z = v.minimum <= 0 ? float(v.scale * v.minimum) : 0.0f;
    // An axis that has no usable scale yet can give an infinity or a NaN here; zero keeps it out
    // of the box's coordinates.
    if (!std::isfinite(z))
        z = 0;
    const double span = v.maximum - v.minimum;
    if (const int crossing = m_categoryAxis->Crossing();
        m_categoryAxis->Scale().workbookRule && crossing != QVAxisCrossesAutomatic && span > 0 && std::isfinite(span)) {
        // A file's axis crossing at the value axis's minimum, maximum or a value of its own:
        // its share of the run from the minimum, measured from the minimum's end.
        const double at = crossing == QVAxisCrossesMinimum   ? v.minimum
                          : crossing == QVAxisCrossesMaximum ? v.maximum
                                                             : std::clamp(m_categoryAxis->CrossingValue(), v.minimum, v.maximum);
        // With a minimum of 0, a maximum of 100 and a crossing at 25 the share is 0.25, so on a
        // plot 200 high the axis stands 50 from the bottom, or 150 when reversed. The positive
        // span tested above keeps this division and the clamp's bounds valid.
        const double share = (at - v.minimum) / span;
        const bool rotated = m_categoryAxis->Rotated();
        const double length = rotated ? right - left : bottom - top;
        const float from = float(length * (v.reversed ? 1.0 - share : share));
        if (!rotated)
            m_categoryAxis->SetBox(left, top, right, bottom - from);
        else
            m_categoryAxis->SetBox(left + from, top, right, bottom);
    } else if (v.reversed) {
        // Measured from the other end, by this box's scale (the axis has not run over it yet).
        const double span = v.maximum - v.minimum;
        const double length = m_categoryAxis->Rotated() ? right - left : bottom - top;
        // With values from -20 to 80 over a length of 200, zero lies 40 from the reversed end. If
        // all values are negative, say -30 to -10, the share would be 1.5 and is capped at 1,
        // which keeps the axis on the box's far edge.
        const double from = span > 0 && v.minimum < 0 ? length * std::fmin(-v.minimum / span, 1.0) : 0.0;
        if (!m_categoryAxis->Rotated())
            m_categoryAxis->SetBox(left, top, right, float(top + from));
        else
            m_categoryAxis->SetBox(float(right - from), top, right, bottom);
    } else if (!m_categoryAxis->Rotated())
        m_categoryAxis->SetBox(left, top, right, bottom + z);
    else
        m_categoryAxis->SetBox(left - z, top, right, bottom);
    m_categoryAxis->Rebuild();
    const CAxisScale& c = m_categoryAxis->Scale();
    z = c.minimum <= 0 ? float(c.scale * c.minimum) : 0.0f;
    if (!std::isfinite(z))
        z = 0;
    // A minimum below zero makes z negative, so the value axis moves inward to the category axis's
    // zero: rightward when it is upright, upward when it is rotated.
    if (!m_valueAxis->Rotated())
        m_valueAxis->SetBox(left - z, top, right, bottom);
    else
        m_valueAxis->SetBox(left, top, right, bottom + z);
    m_valueAxis->Rebuild();
    if (CChartValueAxis* second = ShownSecondaryAxis()) {
        second->SetBox(left, top, right, bottom);
        second->Rebuild();
    }
    // Pie and doughnut charts show no axes: neither lines nor gridlines nor labels.
    const int type = m_chart ? m_chart->ChartType() : kColumn;
    // The rebuilds above have just made new drawings, so these are dropped at the end rather than
    // earlier.
    if (type == kPie || type == kDoughnut) {
        m_categoryAxis->ReleaseDrawing();
        m_valueAxis->ReleaseDrawing();
    }
}

// The flag bits tell Merge which fields of the record hold a value. Setting a field without its
// bit would have no effect on a series.
void CChartPlotArea::TypeFields(SeriesLayout& rec, int type, int subtype) const
{
    rec.type = type;
    rec.subtype = subtype;
    rec.textCategories = m_categoryAxis->TextScale();
    rec.flags |= kLayoutType | kLayoutSubType | kLayoutTextCategories;
}

// Fills the record from the box, the table's counts and the axes' scales, so PositionAxes must
// have run. Steps are in units of gapUnit and the scales stretch them to the box. With gapUnit 10,
// three series and four categories on a width of 400, the step is (3 + 2) * 10 = 50 and the
// category scale is 400 / (4 * 50) = 2.
void CChartPlotArea::TypeLayout(SeriesLayout& rec, int type, int subtype, int barSeries) const
{
    const float g = gapUnit;
    const float w = right - left, h = bottom - top;
    const SeriesSourceTable* table = m_chart ? &m_chart->Table() : nullptr;
    const int E = table ? table->Count() : 0;
    const int C = table ? table->PointCount() : 0;
    const CAxisScale& V = m_valueAxis->Scale();
    const CAxisScale& X = m_categoryAxis->Scale();
    rec.barWidth = g;
    rec.hasMarkers = false;
    rec.flags |= kLayoutBarWidth | kLayoutMarkers;
    switch (type) {
    case kPie:
        rec.pointStep = float(C + 2) * g;
        rec.offset = 0;
        rec.valueMinimum = 0;
        // With no points the divisor is zero, and the scale falls back to 1.
        rec.valueScale = SafeDiv(h, double(C) * rec.pointStep, 1.0f);
        rec.shapeValue = subtype == 1 ? g : 0;
        rec.barWidth = 0;
        rec.stacked = true;
        rec.flags |= kLayoutPointStep | kLayoutOffset | kLayoutValueMinimum | kLayoutValueScale | kLayoutShapeValue |
                     kLayoutStacked;
        break;
    case kScatter:
        rec.pointStep = float(C + 2) * g;
        rec.valueScale = V.scale;
        rec.valueMinimum = float(V.minimum);
        rec.categoryScale = X.scale;
        rec.offset = 0;
        // Subtype 0 shows markers only, 1 the line only and 2 both.
        rec.line = subtype == 1 || subtype == 2;
        rec.hasMarkers = subtype == 0 || subtype == 2;
        rec.flags |= kLayoutPointStep | kLayoutValueScale | kLayoutValueMinimum | kLayoutCategoryScale | kLayoutOffset |
                     kLayoutLine | kLayoutMarkers;
        break;
    case kDoughnut: {
        rec.pointStep = float(C + 2) * g;
        rec.offset = 0;
        rec.valueMinimum = 0;
        // The rings' total width is taken off the shorter side to leave the hole's diameter. With
        // a box of 300 by 200, two series and gapUnit 10, ring is 40, d is 160 and shapeValue is
        // 80; the scales are 300 / 200 = 1.5 and 200 / 200 = 1, since d + ring is the shorter side
        // again.
        const double ring = 2.0 * SeriesCount() * g;
        const double d = std::min(w, h) - ring;
        rec.categoryScale = SafeDiv(w, d + ring, 1.0f);
        rec.valueScale = SafeDiv(h, d + ring, 1.0f);
        rec.shapeValue = float(d / 2);
        rec.flags |= kLayoutPointStep | kLayoutOffset | kLayoutValueMinimum | kLayoutCategoryScale |
                     kLayoutValueScale | kLayoutShapeValue;
        break;
    }
    case kBubble:
        rec.pointStep = 0;
        rec.valueScale = V.scale;
        rec.valueMinimum = float(V.minimum);
        rec.categoryScale = X.scale;
        rec.offset = float(-X.minimum);
        rec.flags |= kLayoutPointStep | kLayoutValueScale | kLayoutValueMinimum | kLayoutCategoryScale | kLayoutOffset;
        break;
    default: {
        rec.pointStep = float(E + 2) * g;
        rec.valueMinimum = float(V.minimum);
        rec.valueScale = V.scale;
        rec.stacked = IsStacked(type, subtype);
        rec.hasMarkers = type == kLine && (subtype == 3 || subtype == 4);
        if (type == kArea && C == 1)
            rec.pointStep = 0;
        else if (rec.stacked)
            rec.pointStep = float(C + 2) * g;
        // An empty table counts as one category, so the scale below isn't divided by zero.
        const double categories = C == 0 ? 1 : C;
        // Bars, and a line over bars, run their categories up the plot.
        const bool up = type == kBar || (type == kLine && m_chart && m_chart->ChartType() == kBar);
        // A zero point step (one area category) leaves the scale at 1 rather than infinite.
        rec.categoryScale = SafeDiv(up ? h : w, categories * rec.pointStep, 1.0f);
        rec.flags |= kLayoutPointStep | kLayoutValueMinimum | kLayoutValueScale | kLayoutStacked | kLayoutCategoryScale;
        // This comes last because, when bar spacing is in use, it replaces the step, the bar width
        // and the category scale set above.
        SpaceBars(rec, type, categories, up ? h : w, barSeries);
        break;
    }
    }
}

// Goes by each series' own type, so in a mixed chart lines and areas take up no bar's place.
int CChartPlotArea::BarSeriesCount() const
{
    int n = 0;
    for (const auto& s : m_series)
        n += s->Layout().type == kColumn || s->Layout().type == kBar;
    return n;
}

// The slot is the number of bar series before this one: in column, line, column the last gets slot
// 1. Only earlier series are looked at, so laying them out in list order means their types have
// already been merged.
int CChartPlotArea::BarSlot(const CChartGroup& series) const
{
    int slot = 0;
    for (const auto& s : m_series) {
        if (s.get() == &series)
            break;
        slot += s->Layout().type == kColumn || s->Layout().type == kBar;
    }
    return slot;
}

void CChartPlotArea::SpaceBars(SeriesLayout& rec, int type, double categories, double run, int barSeries) const
{
    // The spacing flag is set even when spacing is not used. Merge then copies spaced as false and
    // clears what an earlier layout left on the series.
    rec.spaced = false;
    rec.flags |= kLayoutSpacing;
    if (barGap < 0 || (type != kColumn && type != kBar))
        return;
    // In bar widths: a category holds its bars side by side, each overlapping the one before
    // by the overlap's share, and the gap; stacked bars share one bar.
    const double g = gapUnit;
    const double gap = std::clamp(barGap, 0, 500) / 100.0;
    const double overlap = rec.stacked ? 1.0 : std::clamp(barOverlap, -100, 100) / 100.0;
    // A negative barSeries means counting from the series' own types. A full build passes the
    // number of series instead, because at that point the new type has not been merged into them
    // yet.
    const int count = rec.stacked ? 1 : std::max(1, barSeries >= 0 ? barSeries : BarSeriesCount());
    // With gapUnit 10, three bars, no overlap and a gap of 150 percent, the step is 10 * (3 + 1.5)
    // = 45, the lead 7.5 and the advance 10. An overlap of 50 percent gives a step of 10 * (3 - 1
    // + 1.5) = 35 and an advance of 5. Stacked bars count as one bar with full overlap, so their
    // advance is 0.
    rec.pointStep = float(g * (count - (count - 1) * overlap + gap));
    // The stacked drawing is three bar widths wide and starts one bar width into its place.
    rec.barWidth = float(rec.stacked ? g / 3 : g);
    rec.barLead = float(g * gap / 2 - (rec.stacked ? g / 3 : 0));
    rec.barAdvance = float(g * (1 - overlap));
    rec.spaced = true;
    // The step has changed, so the scale must be worked out again for the categories to fill the
    // run exactly.
    rec.categoryScale = SafeDiv(run, categories * rec.pointStep, 1.0f);
}

// Copies only the fields whose bits are set and leaves the rest of the series' layout as it was.
// The bits are added to the series' own and never removed, so its flags tell what has ever been
// given to it.
void CChartPlotArea::Merge(CChartGroup& series, const SeriesLayout& rec)
{
    SeriesLayout& l = series.Layout();
    const int f = rec.flags;
    if (f & kLayoutStacked)
        l.stacked = rec.stacked;
    if (f & kLayoutMarkers)
        l.hasMarkers = rec.hasMarkers;
    if (f & kLayoutCategoryScale)
        l.categoryScale = rec.categoryScale;
    if (f & kLayoutValueScale)
        l.valueScale = rec.valueScale;
    if (f & kLayoutPointStep)
        l.pointStep = rec.pointStep;
    if (f & kLayoutValueMinimum)
        l.valueMinimum = rec.valueMinimum;
    if (f & kLayoutOffset)
        l.offset = rec.offset;
    if (f & kLayoutShapeValue)
        l.shapeValue = rec.shapeValue;
    if (f & kLayoutType)
        l.type = rec.type;
    if (f & kLayoutSubType)
        l.subtype = rec.subtype;
    if (f & kLayoutBarWidth)
        l.barWidth = rec.barWidth;
    if (f & kLayoutLine)
        l.line = rec.line;
    if (f & kLayoutTextCategories)
        l.textCategories = rec.textCategories;
    if (f & kLayoutSpacing) {
        l.spaced = rec.spaced;
        l.barLead = rec.barLead;
        l.barAdvance = rec.barAdvance;
    }
    l.flags |= f;
}

// Merge must come before BarSlot and BuildDrawing, which depend on the merged layout. The series
// is then added to the layout children, so callers empty those first or it would be listed twice.
void CChartPlotArea::LayOutSeries(CChartGroup& series, const SeriesLayout& rec, int index)
{
    series.SetBox(left, top, right, bottom);
    Merge(series, rec);
    series.SetIndex(index);
    series.SetBarSlot(BarSlot(series));
    series.SetMarkerSize(markerSize);
    series.SetStackState(&m_stack);
    series.SetCategoryMinimum(m_categoryAxis->Scale().minimum);
    series.SetValueReversed(m_valueAxis->Scale().reversed);
    // Runs after Merge because the record carries the primary axis's scale. A series on a
    // secondary axis that doesn't show keeps that primary scale, which matches the range
    // SplitRange has widened for it.
    if (const CChartValueAxis* second = series.Secondary() ? ShownSecondaryAxis() : nullptr) {
        SeriesLayout& l = series.Layout();
        l.valueScale = second->Scale().scale;
        l.valueMinimum = float(second->Scale().minimum);
        l.flags |= kLayoutValueScale | kLayoutValueMinimum;
        series.SetValueReversed(second->Scale().reversed);
    }
    series.BuildDrawing();
    AddChild(&series);
}

// The full build for a chart type. It starts from the box before label room is taken, and the
// label extents it uses are those of the axes as they stood before their scales are reset.
void CChartPlotArea::RebuildForType(int type, int subtype)
{
    AdjustForAxisLabels(type);
    // The children point at series that PlotByType may destroy when the data now has fewer, so the
    // list is emptied before plotting.
    ClearChildren();
    m_categoryAxis->ResetScale();
    m_valueAxis->ResetScale();
    smallestBubble = largestBubble = 0;
    double minimum = 0, maximum = 0;
    IQVDataSource* xs = PlotByType(minimum, maximum, type, subtype);
    BuildBackground(left, top, right, bottom);
    ScaleAxes(minimum, maximum, type, subtype, xs);
    // The x values came with a reference of their own, which is given back once the axes have been
    // scaled.
    if (xs)
        xs->Release();
    PositionAxes();
    SeriesLayout rec;
    TypeFields(rec, type, subtype);
    TypeLayout(rec, type, subtype, SeriesCount());
    if (type == kBubble) {
        // TypeLayout sets no shape value for bubbles. Theirs is the largest size, found while
        // plotting, against which the bubbles can be sized.
        rec.shapeValue = largestBubble;
        rec.flags |= kLayoutShapeValue;
    }
    for (size_t i = 0; i < m_series.size(); ++i) {
        LayOutSeries(*m_series[i], rec, int(i));
        // A pie shows its first series alone, so the others are bound to their data but not laid
        // out.
        if (type == kPie)
            break;
    }
}

void CChartPlotArea::Update(int type, int subtype)
{
    // Every run leaves the layout children mirroring the laid-out series, so they are emptied
    // here too instead of gaining a second copy of each series.
    ClearChildren();
    // Keeps the box, the background and the series, and measures again from the sources the series
    // hold. The source table's entries are not bound anew, so a change in the number of series
    // needs RebuildForType.
    m_categoryAxis->ResetScale();
    m_valueAxis->ResetScale();
    double minimum = 0, maximum = 0;
    IQVDataSource* xs = ComputeDataRange(minimum, maximum, type, subtype);
    ScaleAxes(minimum, maximum, type, subtype, xs);
    if (xs)
        xs->Release();
    PositionAxes();
    SeriesLayout rec;
    TypeFields(rec, type, subtype);
    TypeLayout(rec, type, subtype, SeriesCount());
    if (type == kBubble) {
        rec.shapeValue = largestBubble;
        rec.flags |= kLayoutShapeValue;
    }
    for (size_t i = 0; i < m_series.size(); ++i)
        LayOutSeries(*m_series[i], rec, int(i));
}

void CChartPlotArea::Relayout()
{
    // A file's pie keeps its square without the axes' room at every size.
    const bool filePie = m_chart && m_chart->ChartType() == kPie && m_valueAxis->Scale().workbookRule;
    // Any other chart, a pie without the workbook rule included, goes through as a column chart
    // here: it loses the axes' label room and is not made square.
    AdjustForAxisLabels(filePie ? kPie : kColumn);
    if (m_drawing) {
        // The background is kept and stretched to the new box rather than built again.
        _tagAARect_i box{left, top, right, bottom};
        m_drawing->SetBox(&box);
    }
    PositionAxes();
    ClearChildren();
    for (size_t i = 0; i < m_series.size(); ++i) {
        CChartGroup& s = *m_series[i];
        // The record starts as a copy of the series' own layout, so each series in a mixed chart
        // keeps its own type and subtype while the steps and scales are worked out for the new
        // box.
        SeriesLayout rec = s.Layout();
        TypeLayout(rec, s.Layout().type, s.Layout().subtype);
        LayOutSeries(s, rec, s.Index());
    }
}

void CChartPlotArea::LayoutAsColumns()
{
    // Lays the series out side by side from their own value ranges, without the source table's
    // entries. The record carries no type bit, so whatever type a series has stays on it.
    AdjustForAxisLabels(kColumn);
    BuildBackground(left, top, right, bottom);
    double low = 0, high = 0;
    int points = 0;
    for (auto& s : m_series) {
        double l = 0, h = 0;
        s->ValueRange(l, h);
        // Both ends start at 0, so the range always includes zero and the columns have a base to
        // stand on.
        low = std::min(low, l);
        high = std::max(high, h);
        points = std::max(points, s->PointCount());
    }
    const int n = points == 0 ? 1 : points;
    m_categoryAxis->ResetScale();
    m_valueAxis->ResetScale();
    ApplyValueRange(low, high, false, false);
    IQVDataSource* labels = nullptr;
    IQVDataSource* data = m_chart ? m_chart->DataSource() : nullptr;
    int labelColumns = 0, labelRows = 0;
    if (data) {
        data->get_LabelColumns(&labelColumns);
        data->get_LabelRows(&labelRows);
    }
    if (data && labelColumns) {
        // As wide as the label columns, as the series source table cuts them.
        if (SUCCEEDED(data->SubRange(0, labelRows ? 1 : 0, labelColumns, n, &labels)) && labels) {
            // The cut holds nothing but labels, so its own label rows and columns are set to zero;
            // otherwise its cells would be set apart as labels once more.
            labels->put_Transpose(0);
            labels->put_LabelColumns(0);
            labels->put_LabelRows(0);
        }
    }
    const CAxisScale& v = m_valueAxis->Scale();
    SetupCategoryAxis(v.minimum, v.scale, n, labels, false);
    if (labels)
        labels->Release();
    // The two extra units leave one bar's width free on either side of a category. With two series
    // and gapUnit 10 the step is 40 and the bars start at 10 and 20, leaving 0 to 10 and 30 to 40
    // empty.
    const float step = float(SeriesCount() + 2) * gapUnit;
    SeriesLayout rec;
    rec.categoryScale = SafeDiv(right - left, double(n) * step, 1.0f);
    rec.valueScale = v.scale;
    rec.pointStep = step;
    rec.valueMinimum = float(v.minimum);
    rec.stacked = false;
    rec.flags = kLayoutCategoryScale | kLayoutValueScale | kLayoutPointStep | kLayoutValueMinimum | kLayoutStacked |
                kLayoutOffset;
    ClearChildren();
    for (size_t j = 0; j < m_series.size(); ++j) {
        rec.offset = float(j + 1) * gapUnit;
        m_series[j]->SetVisible(true);
        LayOutSeries(*m_series[j], rec, int(j));
    }
}

// ---- plotting ----

CChartGroup* CChartPlotArea::NextSeries(size_t& cursor, bool& created)
{
    // Hands out the series in order, reusing those already there so that their formatting survives
    // a new plot. The created flag lets the caller give palette colours to new ones only.
    created = false;
    if (cursor >= m_series.size()) {
        m_series.push_back(nullptr);
    }
    // The reference is taken after the push, since growing the vector may move its elements and
    // leave an earlier reference dangling.
    std::unique_ptr<CChartGroup>& slot = m_series[cursor++];
    if (!slot) {
        slot = std::make_unique<CChartGroup>(m_chart);
        created = true;
    }
    slot->SetStackState(&m_stack);
    return slot.get();
}

// Gives a new series an attribute set and the palette entry for its index. With fillAndWeightOnly
// the line colour is left as derived from the parent set.
void CChartPlotArea::ApplySeriesColours(CChartGroup& series, int index, bool fillAndWeightOnly)
{
    if (!m_chart)
        return;
    IAttributeSet* parent = m_chart->NewAttributeSet();
    m_chart->CreateElementAttributes(series, parent, false);
    if (parent)
        parent->Release();
    IAttributeSet* set = series.Attributes();
    if (!set)
        return;
    set->SetAttribute(385, LONG_PTR(PaletteColor(index)));
    if (!fillAndWeightOnly)
        set->SetAttribute(kAttrLineColor, LONG_PTR(PaletteColor(index)));
    set->SetAttribute(kAttrLineWeight, FloatAttribute(1.0f));
}

// Destroys the series past those just plotted, so pointers to them held elsewhere are invalid from
// here on.
void CChartPlotArea::TrimSeries(size_t used)
{
    if (used < m_series.size())
        m_series.erase(m_series.begin() + std::ptrdiff_t(used), m_series.end());
}

// Adds one series' values to the sums of each category. The list only grows here, so the caller
// must clear it before the first series or the last run's sums would be counted again. A series
// without values has zero columns, so the null source is never read.
void CChartPlotArea::AddToSums(CChartGroup& series)
{
    IQVDataSource* values = series.Source(kSeriesValues);
    const LONG n = ColumnsOf(values);
    if (m_stack.categories.size() < size_t(n))
        m_stack.categories.resize(size_t(n));
    for (LONG j = 0; j < n; ++j) {
        VARIANT v;
        VariantInit(&v);
        values->ValueOf(j, 0, &v);
        double d = 0;
        VariantToDouble(v, d);
        VariantClear(&v);
        m_stack.categories[size_t(j)].Add(d);
    }
}

// The range runs from the lowest negative sum to the highest positive one, zero always included.
// Categories summing to 30 and -5, and to 20 and -12, give -12 to 30. Positive and negative values
// are kept apart because they stack away from zero in opposite directions.
void CChartPlotArea::RangeFromSums(double& minimum, double& maximum, size_t n) const
{
    minimum = maximum = 0.0;
    for (size_t j = 0; j < n && j < m_stack.categories.size(); ++j) {
        maximum = std::max(maximum, m_stack.categories[j].positive);
        minimum = std::min(minimum, m_stack.categories[j].negative);
    }
}

// Binds the table's entries to the series for the given type and measures the values on the way.
// The x values are returned with a reference the caller must release; types without x values
// return null.
IQVDataSource* CChartPlotArea::PlotByType(double& minimum, double& maximum, int type, int subtype)
{
    minimum = maximum = 0;
    if (!m_chart)
        return nullptr;
    SeriesSourceTable& table = m_chart->Table();
    const bool withX = type == kScatter || type == kBubble || type == kRange;
    if (type == kRange && subtype != 0)
        return nullptr;
    // This must come before any entry is read or counted: the types with x values take them from
    // entry 0 and start their series at entry 1.
    table.SetLabelEntry(withX);
    for (auto& s : m_series)
        if (s)
            s->ReleaseSources();
    size_t cursor = 0;
    bool created = false;
    m_secondaryRange[0] = m_secondaryRange[1] = 0;
    // The low and high ends start at 0, so values from 40 to 90 give a range of 0 to 90. Each
    // series widens the range of the axis it is marked for.
    auto widen = [&](CChartGroup& s) {
        double low = 0, high = 0;
        s.ValueRange(low, high);
        double& from = s.Secondary() ? m_secondaryRange[0] : minimum;
        double& to = s.Secondary() ? m_secondaryRange[1] : maximum;
        from = std::min(from, low);
        to = std::max(to, high);
    };
    IQVDataSource* xs = nullptr;
    if (withX) {
        xs = table.Entry(0).Values();
        if (xs)
            xs->AddRef();
    }
    if (type == kScatter) {
        for (int i = 1; i < table.Count(); ++i) {
            CChartGroup* s = NextSeries(cursor, created);
            if (created)
                ApplySeriesColours(*s, i);
            const SeriesSourcePair e = table.Entry(i);
            s->SetSource(kSeriesName, e.Name());
            s->SetSource(kSeriesValues, e.Values());
            s->SetSource(kSeriesXValues, xs);
            widen(*s);
        }
    } else if (type == kBubble) {
        // The starting values are the extremes, so the first bubble replaces them. With no bubbles
        // at all, largestBubble still stays just above zero.
        smallestBubble = FLT_MAX;
        largestBubble = 1.17549435e-38f;
        // Each bubble series takes two entries, values and then sizes. With six entries the pairs
        // are 1 with 2 and 3 with 4; entry 5 has no sizes and is passed over.
        for (int k = 1; k + 1 < table.Count(); k += 2) {
            CChartGroup* s = NextSeries(cursor, created);
            if (created)
                ApplySeriesColours(*s, k + 1);
            const SeriesSourcePair e = table.Entry(k);
            s->SetSource(kSeriesName, e.Name());
            s->SetSource(kSeriesValues, e.Values());
            s->SetSource(kSeriesXValues, xs);
            s->SetSource(kSeriesSizes, table.Entry(k + 1).Values());
            widen(*s);
            float low = 0, high = 0;
            s->SizeRange(low, high);
            smallestBubble = std::min(smallestBubble, low);
            largestBubble = std::max(largestBubble, high);
        }
        // Room for the chart's own 10-unit bubbles; a file's chart scales to its values alone.
        if (!m_valueAxis || !m_valueAxis->Scale().workbookRule) {
            maximum += 10.0;
            minimum -= 10.0;
        }
    } else if (type == kRange) {
        // One series holds the whole chart: entry 0 gives its x values, entry 1 its values and
        // entry 2 its sizes.
        CChartGroup* s = NextSeries(cursor, created);
        if (created)
            ApplySeriesColours(*s, 2, true);
        const SeriesSourcePair e = table.Entry(1);
        s->SetSource(kSeriesName, e.Name());
        s->SetSource(kSeriesValues, e.Values());
        s->SetSource(kSeriesXValues, xs);
        s->SetSource(kSeriesSizes, table.Entry(2).Values());
        widen(*s);
    } else if (type != kPie && IsStacked(type, subtype)) {
        // Stacked series are measured by their sums per category, not one by one, so the sums
        // start afresh here.
        m_stack.categories.clear();
        size_t lastN = 0;
        for (int i = 0; i < table.Count(); ++i) {
            CChartGroup* s = NextSeries(cursor, created);
            if (created)
                ApplySeriesColours(*s, i);
            const SeriesSourcePair e = table.Entry(i);
            s->SetSource(kSeriesName, e.Name());
            s->SetSource(kSeriesValues, e.Values());
            s->SetSource(kSeriesXValues, table.CategoryLabels());
            if (e.Values()) {
                AddToSums(*s);
                lastN = size_t(ColumnsOf(e.Values()));
            }
        }
        RangeFromSums(minimum, maximum, lastN);
    } else {
        for (int i = 0; i < table.Count(); ++i) {
            CChartGroup* s = NextSeries(cursor, created);
            if (created)
                ApplySeriesColours(*s, i);
            const SeriesSourcePair e = table.Entry(i);
            s->SetSource(kSeriesName, e.Name());
            s->SetSource(kSeriesValues, e.Values());
            s->SetSource(kSeriesXValues, table.CategoryLabels());
            widen(*s);
        }
    }
    TrimSeries(cursor);
    // Comes after the trim because ShownSecondaryAxis looks through m_series, and a surplus series
    // could otherwise make the axis seem to be in use.
    SplitRange(minimum, maximum);
    return xs;
}

// The counterpart of PlotByType for series that already have their sources: nothing is bound,
// created or trimmed. Here a pie is measured by its sums as well.
IQVDataSource* CChartPlotArea::ComputeDataRange(double& minimum, double& maximum, int type, int subtype)
{
    minimum = maximum = 0;
    IQVDataSource* xs = nullptr;
    if (type == kPie || (type != kScatter && IsStacked(type, subtype))) {
        // Both lists are cleared, since the sums are about to be built again and the drawings that
        // follow stack from zero.
        m_stack.categories.clear();
        m_stack.running.clear();
        size_t lastN = 0;
        for (auto& s : m_series) {
            if (IQVDataSource* values = s->Source(kSeriesValues)) {
                AddToSums(*s);
                lastN = size_t(ColumnsOf(values));
            }
        }
        RangeFromSums(minimum, maximum, lastN);
        if (type == kPie && !m_series.empty())
            xs = m_series.front()->Source(kSeriesXValues);
    } else {
        m_secondaryRange[0] = m_secondaryRange[1] = 0;
        for (auto& s : m_series) {
            double low = 0, high = 0;
            s->ValueRange(low, high);
            double& from = s->Secondary() ? m_secondaryRange[0] : minimum;
            double& to = s->Secondary() ? m_secondaryRange[1] : maximum;
            from = std::min(from, low);
            to = std::max(to, high);
        }
        SplitRange(minimum, maximum);
        if ((type == kScatter || type == kBubble) && !m_series.empty())
            xs = m_series.front()->Source(kSeriesXValues);
    }
    // The source belongs to the series, so a reference is added; the caller can then release the
    // result exactly as it does with PlotByType's.
    if (xs)
        xs->AddRef();
    return xs;
}

} // namespace qvchart
