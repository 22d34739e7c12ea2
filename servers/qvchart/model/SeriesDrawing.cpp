// The drawings of the series kinds: columns and bars as auto shapes in the series' group,
// lines, areas and scatter points on its curve. Every coordinate handed to the drawing server
// is finite.
#include "servers/qvchart/model/ChartGroup.h"

#include "platform/com/OleAuto.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qvchart {

namespace {

float Finite(double v) { return std::isfinite(v) ? float(v) : 0.0f; }

int Mod3(int subtype) { return ((subtype % 3) + 3) % 3; }

// A column's or bar's end kept inside the plot: a value axis with a fixed minimum above 0 (or
// maximum below it) moves the foot to that limit, and a value beyond a limit is cut at the edge.
double Inside(double v, double lo, double hi)
{
    return std::isfinite(v) ? std::fmin(std::fmax(v, std::fmin(lo, hi)), std::fmax(lo, hi)) : v;
}

} // namespace

void CategoryRecord::Add(double v)
{
    if (v < smallest)
        smallest = v;
    if (v > largest)
        largest = v;
    signedSum += v;
    if (v > 0) {
        positive += v;
        total += v;
    } else {
        negative += v;
        total -= v;
    }
}

void CreateMarker(float x, float y, const MarkerFormat& marker, ICurve2* curve)
{
    if (!curve)
        return;
    const float s = marker.size, k = s / 2;
    auto polygon = [&](std::initializer_list<_tagPoint_i> pts) {
        std::vector<_tagPoint_i> v(pts);
        curve->CreatePolygone(v.data(), LONG(v.size()), nullptr);
    };
    auto line = [&](float x0, float y0, float x1, float y1) {
        _tagPoint_i pts[2] = {{x0, y0}, {x1, y1}};
        curve->CreatePolyline(pts, 2, nullptr);
    };
    switch (marker.style) {
    case 1:
        polygon({{x - k, y + k}, {x + k, y + k}, {x + k, y - k}, {x - k, y - k}});
        break;
    case 2:
        polygon({{x, y + k}, {x + k, y}, {x, y - k}, {x - k, y}});
        break;
    case 3:
        polygon({{x, y - 2 * s / 3}, {x - k, y + s / 3}, {x + k, y + s / 3}});
        break;
    case 4:
        line(x - k, y + k, x + k, y - k);
        line(x + k, y - k, x - k, y + k);
        line(x - k, y - k, x + k, y + k);
        line(x + k, y + k, x - k, y - k);
        break;
    case 5:
        line(x - k, y + k, x + k, y - k);
        line(x - k, y - k, x + k, y + k);
        line(x, y - k, x, y + k);
        line(x - k, y, x + k, y);
        break;
    case 6:
        line(x - k, y, x + k, y);
        line(x - k, y + 1, x + k, y + 1);
        break;
    case 7:
        line(x, y, x + k, y);
        line(x, y + 1, x + k, y + 1);
        break;
    case 8:
        curve->CreateEllipse6(x, y, k, k, nullptr);
        break;
    case 9:
        line(x, y + k, x, y - k);
        line(x - k, y, x + k, y);
        break;
    default:
        break;
    }
}

std::vector<double> CChartGroup::PointValues() const
{
    std::vector<double> values;
    IQVDataSource* source = Source(kSeriesValues);
    LONG n = 0;
    if (!source || FAILED(source->ColumnCount(&n)) || n <= 0)
        return values;
    values.reserve(size_t(n));
    for (LONG i = 0; i < n; ++i) {
        VARIANT v;
        VariantInit(&v);
        source->ValueOf(i, 0, &v);
        double d = 0;
        VariantToDouble(v, d);
        VariantClear(&v);
        values.push_back(d);
    }
    return values;
}

StackState::Running& CChartGroup::RunningAt(size_t i)
{
    StackState& st = m_stack ? *m_stack : m_ownStack;
    if (st.running.size() <= i)
        st.running.resize(i + 1);
    return st.running[i];
}

double CChartGroup::TotalAt(size_t i) const
{
    const StackState& st = m_stack ? *m_stack : m_ownStack;
    const double t = i < st.categories.size() ? st.categories[i].total : 0.0;
    return t == 0 || !std::isfinite(t) ? 1.0 : t;
}

ICurve2* CChartGroup::Curve() const
{
    ICurve2* curve = nullptr;
    if (m_drawing)
        m_drawing->QueryInterface(IID_ICurve2, reinterpret_cast<void**>(&curve));
    return curve;
}

bool CChartGroup::DrawByType()
{
    const int type = m_layout.type, subtype = m_layout.subtype;
    if (!Source(kSeriesValues) && (type == kColumn || type == kBar))
        return true;
    switch (type) {
    case kColumn:
        DrawColumns(Mod3(subtype));
        return true;
    case kBar:
        DrawBars(Mod3(subtype));
        return true;
    case kLine:
        return DrawLines(subtype == 1 || subtype == 4 ? 1 : subtype == 2 ? 2 : 0);
    case kArea:
        return DrawAreas(subtype == 1 ? 1 : subtype == 2 ? 2 : 0);
    case kScatter:
        return DrawScatter();
    case kPie:
        DrawPie();
        return true;
    case kDoughnut:
        DrawDoughnut();
        return true;
    case kBubble:
        DrawBubbles();
        return true;
    case kRange:
        DrawRanges();
        return true;
    default:
        return false;
    }
}

void CChartGroup::DrawColumns(int form)
{
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale, w = m_layout.barWidth;
    const double base = bottom + vs * m_layout.valueMinimum;
    std::vector<_tagAARect_i> rects;
    double x = left + (form == 0 ? m_layout.offset : m_layout.offset + w) * cs;
    const double width = (form == 0 ? 1 : 3) * w * cs;
    for (size_t i = 0; i < v.size(); ++i) {
        double top0 = 0, bottom0 = base;
        if (form == 0) {
            top0 = base - vs * v[i];
        } else {
            const double k = form == 2 ? 100 * vs / TotalAt(i) : vs;
            StackState::Running& run = RunningAt(i);
            double& sum = v[i] > 0 ? run.positive : run.negative;
            bottom0 = base - k * sum;
            sum += v[i];
            top0 = bottom0 - k * v[i];
        }
        top0 = Inside(top0, top, bottom);
        bottom0 = Inside(bottom0, top, bottom);
        if (m_valueReversed) {
            top0 = top + bottom - top0;
            bottom0 = top + bottom - bottom0;
        }
        rects.push_back({Finite(x), Finite(top0), Finite(x + width), Finite(bottom0)});
        x += m_layout.pointStep * cs;
    }
    AddBarShapes(rects, v);
    if (m_valueLabels.on) {
        std::vector<LabelAnchor> anchors;
        for (size_t i = 0; i < rects.size(); ++i)
            anchors.push_back({rects[i].Xmin, std::min(rects[i].Ymin, rects[i].Ymax), rects[i].Xmax, std::max(rects[i].Ymin, rects[i].Ymax), v[i], i});
        PlaceValueLabels(anchors, false);
    }
}

void CChartGroup::DrawBars(int form)
{
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale, w = m_layout.barWidth;
    const double base = left - vs * m_layout.valueMinimum;
    std::vector<_tagAARect_i> rects;
    double yb = bottom - (form == 0 ? m_layout.offset : m_layout.offset + w) * cs;
    const double height = (form == 0 ? 1 : 3) * w * cs;
    for (size_t i = 0; i < v.size(); ++i) {
        double x0 = base, x1 = 0;
        if (form == 0) {
            x1 = base + vs * v[i];
        } else {
            const double k = form == 2 ? 100 * vs / TotalAt(i) : vs;
            StackState::Running& run = RunningAt(i);
            double& sum = v[i] > 0 ? run.positive : run.negative;
            x0 = base + k * sum;
            sum += v[i];
            x1 = x0 + k * v[i];
        }
        x0 = Inside(x0, left, right);
        x1 = Inside(x1, left, right);
        if (m_valueReversed) {
            x0 = left + right - x0;
            x1 = left + right - x1;
        }
        rects.push_back({Finite(x0), Finite(yb - height), Finite(x1), Finite(yb)});
        yb -= m_layout.pointStep * cs;
    }
    AddBarShapes(rects, v);
    if (m_valueLabels.on) {
        std::vector<LabelAnchor> anchors;
        for (size_t i = 0; i < rects.size(); ++i)
            anchors.push_back({std::min(rects[i].Xmin, rects[i].Xmax), rects[i].Ymin, std::max(rects[i].Xmin, rects[i].Xmax),
                               rects[i].Ymax, v[i], i});
        PlaceValueLabels(anchors, true);
    }
}

namespace {

LONG BarShapeType(int type, int subtype)
{
    if (type != kColumn && type != kBar)
        return 4095;
    if (subtype >= 0 && subtype <= 2)
        return 1;
    if ((subtype >= 3 && subtype <= 5) || (subtype >= 12 && subtype <= 14))
        return type == kColumn ? 207 : 208;
    if (subtype >= 6 && subtype <= 11)
        return type == kColumn ? 205 : 206;
    return 4095;
}

// A quotient the drawing server can take: a zero divisor gives 0.
double Ratio(double a, double b)
{
    const double r = a / b;
    return std::isfinite(r) ? r : 0.0;
}

} // namespace

void CChartGroup::AddBarShapes(const std::vector<_tagAARect_i>& rects, const std::vector<double>& values)
{
    IDrawingGroup* group = nullptr;
    if (!m_drawing || FAILED(m_drawing->QueryInterface(IID_IDrawingGroup, reinterpret_cast<void**>(&group))) ||
        !group)
        return;
    // The line first: a point's own set is a copy of the series' set.
    TakeDrawingLine(0, 0.25f);
    const int subtype = m_layout.subtype;
    const StackState& st = m_stack ? *m_stack : m_ownStack;
    for (size_t i = 0; i < rects.size(); ++i) {
        IDrawing* shape = m_chart ? m_chart->NewShape() : nullptr;
        if (!shape)
            continue;
        // A point of its own colour fills flat with it, over the rest of the series' look.
        IAttributeSet* own = nullptr;
        if (auto it = m_pointColours.find(i); it != m_pointColours.end() && m_attributes &&
                                              SUCCEEDED(m_attributes->Clone(&own)) && own) {
            own->SetAttribute(385, LONG_PTR(it->second));
            own->SetAttribute(384, 0);
        }
        shape->SetAttributes(own ? own : m_attributes);
        if (own)
            own->Release();
        _tagAARect_i box = rects[i];
        shape->SetBox(&box);
        shape->put_ShapeType(BarShapeType(m_layout.type, subtype));
        IDrawingCtrls* adjust = nullptr;
        if (SUCCEEDED(shape->QueryInterface(IID_IDrawingCtrls, reinterpret_cast<void**>(&adjust))) && adjust) {
            const double v = values[i];
            if (subtype == 9 || subtype == 12) {
                if (v > 0)
                    adjust->SetCtrlPos(0, 0, 0.01, 1.0);
                else
                    adjust->SetCtrlPos(0, 0, 1.0, 0.01);
            } else if (subtype == 10 || subtype == 11 || subtype == 13 || subtype == 14) {
                const CategoryRecord rec = i < st.categories.size() ? st.categories[i] : CategoryRecord();
                const StackState::Running run = i < st.running.size() ? st.running[i] : StackState::Running();
                const double T = rec.total, N = rec.negative, P = rec.positive;
                if (v > 0) {
                    adjust->SetCtrlPos(0, 0, Ratio(P + 1e-7 - run.positive, P), Ratio(T + 1e-7 + v - run.positive, T));
                } else {
                    adjust->SetCtrlPos(0, 0, Ratio(N + 1e-7 + v - run.negative, N), Ratio(N + 1e-7 - run.negative, N));
                    if (!(v == run.negative && P == 0))
                        adjust->SetCtrlPos(1, 0, 1.0, 0.0);
                }
            }
            adjust->Release();
        }
        group->Add(shape, -1);
        shape->Release();
    }
    group->Release();
}

bool CChartGroup::AddLineWithMarkers(const std::vector<_tagPoint_i>& points)
{
    ICurve2* curve = Curve();
    if (!curve)
        return false;
    // A file's line draws its markers filled, as the workbooks' programs draw them: they go into
    // a curve of their own, as the line's curve stays unfilled (it would close).
    ICurve2* markers = curve;
    if (m_layout.hasMarkers && m_marker && m_layout.line && !points.empty() && m_chart && m_chart->ValueAxis() &&
        m_chart->ValueAxis()->Scale().workbookRule)
        if (ICurve2* own = m_chart->NewCurve()) {
            IAttributeSet* set = m_chart->NewAttributeSet();
            if (set && SUCCEEDED(own->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&m_markerDrawing))) &&
                m_markerDrawing) {
                set->SetParentSet(m_attributes);
                set->SetAttribute(kAttrFilled, 1);
                set->SetAttribute(kAttrLineWeight, FloatAttribute(0.75f));
                m_markerDrawing->SetAttributes(set);
                markers = own;
            }
            if (set)
                set->Release();
            if (markers != own)
                own->Release();
        }
    if (m_layout.hasMarkers && m_marker)
        for (const _tagPoint_i& p : points)
            CreateMarker(p.x, p.y, *m_marker, markers);
    if (markers != curve)
        markers->Release();
    if (m_layout.line && !points.empty()) {
        std::vector<_tagPoint_i> copy = points;
        curve->CreatePolyline(copy.data(), LONG(copy.size()), nullptr);
    }
    curve->Release();
    TakeDrawingLine(LONG_PTR(PaletteColor(m_index)), 2.25f);
    FillMarkers();
    return true;
}

void CChartGroup::FillMarkers()
{
    IAttributeSet* set = nullptr;
    LONG_PTR colour = -1;
    if (!m_markerDrawing || !m_attributes || FAILED(m_markerDrawing->GetAttributes(&set)) || !set)
        return;
    if (m_attributes->GetAttribute(kAttrLineColor, 1, &colour) == S_OK && colour != -1)
        set->SetAttribute(385, colour); // fill colour
    set->Release();
}

void CChartGroup::TakeDrawingLine(LONG_PTR colour, float weight)
{
    if (!m_attributes)
        return;
    static constexpr LONG ids[3] = {kAttrLineDrawn, kAttrLineColor, kAttrLineWeight};
    std::array<LONG_PTR, 3> held{-1, -1, -1};
    for (int i = 0; i < 3; ++i)
        if (LONG_PTR v = 0; m_attributes->GetAttribute1(ids[i], &v) == S_OK)
            held[size_t(i)] = v;
    // A set without a line drawn of its own (a new series) or holding what a drawing gave it
    // takes the type's line; a type change then changes the look with it.
    if (held[0] != -1 && held != m_drawingLine)
        return;
    m_drawingLine = {1, colour, FloatAttribute(weight)};
    for (int i = 0; i < 3; ++i)
        m_attributes->SetAttribute(ids[i], m_drawingLine[size_t(i)]);
}

bool CChartGroup::AddPolygon(std::vector<_tagPoint_i>& points)
{
    ICurve2* curve = Curve();
    if (!curve)
        return false;
    if (!points.empty())
        curve->CreatePolygone(points.data(), LONG(points.size()), nullptr);
    curve->Release();
    return true;
}

bool CChartGroup::DrawLines(int form)
{
    if (!Source(kSeriesValues))
        return false;
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale;
    const double base = bottom + vs * m_layout.valueMinimum;
    const double x0 = left + m_layout.offset * cs;
    // A file's chart (its value axis scaled by the workbook rule) sets each point in the middle
    // of its category, over its axis label; the chart's own rule sets it half a bar width short.
    const bool centred = m_chart && m_chart->ValueAxis() && m_chart->ValueAxis()->Scale().workbookRule;
    const double lead = centred ? 0.0 : 0.5 * m_layout.barWidth * cs;
    // Over bars the categories run up from the bottom and the values across, as the bars' own.
    const bool across = m_chart && m_chart->ChartType() == kBar;
    const double acrossBase = left - vs * m_layout.valueMinimum;
    std::vector<_tagPoint_i> points;
    for (size_t i = 0; i < v.size(); ++i) {
        const double along = (double(i) + 0.5) * m_layout.pointStep * cs - lead;
        double sum0 = 0;
        if (form != 0) {
            StackState::Running& run = RunningAt(i);
            double& sum = v[i] > 0 ? run.positive : run.negative;
            sum0 = sum;
            sum += v[i];
        }
        const double k = form == 2 ? 100 * vs / TotalAt(i) : vs;
        const double reach = form == 0 ? vs * v[i] : k * sum0 + k * v[i];
        if (across) {
            double x = acrossBase + reach;
            if (m_valueReversed)
                x = left + right - x;
            points.push_back({Finite(x), Finite(bottom - m_layout.offset * cs - along)});
            continue;
        }
        double y = base - reach;
        if (m_valueReversed)
            y = top + bottom - y;
        points.push_back({Finite(x0 + along), Finite(y)});
    }
    if (m_valueLabels.on) {
        std::vector<LabelAnchor> anchors;
        for (size_t i = 0; i < points.size(); ++i)
            anchors.push_back({float(points[i].x), float(points[i].y), float(points[i].x), float(points[i].y), v[i], i});
        PlaceValueLabels(anchors, across);
    }
    return AddLineWithMarkers(points);
}

bool CChartGroup::DrawAreas(int form)
{
    if (!Source(kSeriesValues))
        return false;
    const std::vector<double> v = PointValues();
    const size_t n = v.size();
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale;
    const double base = bottom + vs * m_layout.valueMinimum;
    // A file's chart (its value axis scaled by the workbook rule) puts each point on its
    // category's tick, where its axis labels it, evenly from the left edge to the right; the
    // chart's own steps of a category's width ran short of the last, drawn at the right edge.
    const bool onTicks = n > 1 && m_chart && m_chart->ValueAxis() && m_chart->ValueAxis()->Scale().workbookRule;
    auto at = [&](size_t i, double start) {
        if (i + 1 == n)
            return double(right);
        return onTicks ? start + double(i) * (double(right) - start) / double(n - 1) : start + double(i) * m_layout.pointStep * cs;
    };
    std::vector<_tagPoint_i> points;
    if (form == 0) {
        points.push_back({left, Finite(base)});
        for (size_t i = 0; i < n; ++i)
            points.push_back({Finite(at(i, left)), Finite(base - vs * v[i])});
        points.push_back({right, Finite(base)});
        MirrorValues(points);
        return AddPolygon(points);
    }
    std::vector<_tagPoint_i> lower;
    for (size_t i = 0; i < n; ++i) {
        const double x = at(i, left + m_layout.offset * cs);
        const double k = form == 2 ? 100 * vs / TotalAt(i) : vs;
        StackState::Running& run = RunningAt(i);
        double& sum = v[i] > 0 ? run.positive : run.negative;
        const double y0 = base - k * sum;
        sum += v[i];
        points.push_back({Finite(x), Finite(y0 - k * v[i])});
        lower.push_back({Finite(x), Finite(y0)});
    }
    points.insert(points.end(), lower.rbegin(), lower.rend());
    MirrorValues(points);
    return AddPolygon(points);
}

bool CChartGroup::DrawScatter()
{
    if (!Source(kSeriesValues))
        return false;
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale;
    const double base = bottom + vs * m_layout.valueMinimum;
    const double x0 = left + m_layout.offset * cs;
    IQVDataSource* xs = Source(kSeriesXValues);
    std::vector<_tagPoint_i> points;
    std::vector<size_t> shown; // the point index of each drawn point
    for (size_t i = 0; i < v.size(); ++i) {
        double X = double(i);
        if (xs && !m_layout.textCategories) {
            VARIANT value;
            VariantInit(&value);
            double d = 0;
            const bool read = SUCCEEDED(xs->ValueOf(LONG(i), 0, &value));
            const bool error = read && value.vt == VT_ERROR;
            if (read && VariantToDouble(value, d))
                X = d - m_categoryMinimum;
            VariantClear(&value);
            // A point whose X is an error value has no place on the axis.
            if (error)
                continue;
        }
        points.push_back({Finite(x0 + cs * X), Finite(base - vs * v[i])});
        shown.push_back(i);
    }
    if (m_valueLabels.on) {
        std::vector<LabelAnchor> anchors;
        for (size_t k = 0; k < points.size(); ++k) {
            const size_t i = shown[k];
            anchors.push_back({float(points[k].x), float(points[k].y), float(points[k].x), float(points[k].y), v[i], i});
        }
        PlaceValueLabels(anchors, false);
    }
    return AddLineWithMarkers(points);
}

double CChartGroup::NumberAt(IQVDataSource* source, LONG i, bool* numeric) const
{
    double d = 0;
    bool ok = false;
    if (source) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(source->ValueOf(i, 0, &v)))
            ok = VariantToDouble(v, d);
        VariantClear(&v);
    }
    if (numeric)
        *numeric = ok;
    return ok ? d : 0.0;
}

ICurve2* CChartGroup::AddCurve(int position, IAttributeSet** set)
{
    if (set)
        *set = nullptr;
    IDrawingGroup* group = nullptr;
    if (!m_chart || !m_drawing ||
        FAILED(m_drawing->QueryInterface(IID_IDrawingGroup, reinterpret_cast<void**>(&group))) || !group)
        return nullptr;
    ICurve2* curve = m_chart->NewCurve();
    if (curve) {
        IDrawing* d = nullptr;
        curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&d));
        if (d) {
            if (set)
                d->GetAttributes(set);
            group->Add(d, position);
            d->Release();
        }
    }
    group->Release();
    return curve;
}

namespace {

double AbsoluteTotal(const std::vector<double>& v)
{
    double total = 0;
    for (double x : v)
        total += std::fabs(x);
    return total == 0 || !std::isfinite(total) ? 1.0 : total;
}

} // namespace

void CChartGroup::DrawPie()
{
    if (!Source(kSeriesValues))
        return;
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale;
    const double boxLeft = left + m_layout.offset * cs;
    const double cx = (boxLeft + right) / 2, cy = (double(top) + bottom) / 2;
    const double r0 = std::fmin(right - boxLeft, double(bottom) - top) / 2;
    const double total = AbsoluteTotal(v);
    const double e = m_index * double(m_layout.barWidth) + m_layout.shapeValue;
    const double r = r0 - e;
    // Labels inside the slice, or beyond its edge when the file puts them outside its end.
    const double labelAt = e + (m_valueLabels.position == kLabelOutsideEnd ? r * 1.15 : r * 0.65);
    std::vector<LabelAnchor> anchors;
    double a = -90.0 + m_firstAngle;
    for (size_t i = 0; i < v.size(); ++i) {
        const double b = a + std::fabs(v[i]) / total * 360.0;
        const double theta = (a + b) * double(3.14f) / 360;
        const float lx = Finite(cx + labelAt * std::cos(theta)), ly = Finite(cy + labelAt * std::sin(theta));
        anchors.push_back({lx, ly, lx, ly, v[i], i});
        IAttributeSet* set = nullptr;
        if (ICurve2* curve = AddCurve(0, &set)) {
            curve->CreateArcs6(Finite(cx + e * std::cos(theta)), Finite(cy + e * std::sin(theta)), Finite(r), Finite(r),
                               Finite(a), Finite(b), 1, nullptr);
            curve->Release();
        }
        if (set) {
            set->SetAttribute(kAttrLineWeight, 1);
            set->SetAttribute(470, 2);
            set->SetAttribute(385, LONG_PTR(PointColour(i)));
            set->SetAttribute(kAttrLineColor, LONG_PTR(PointColour(i)));
            set->Release();
        }
        a = b;
    }
    if (m_valueLabels.on)
        PlaceValueLabels(anchors, false);
}

void CChartGroup::DrawDoughnut()
{
    if (!Source(kSeriesValues))
        return;
    const std::vector<double> v = PointValues();
    const double cs = m_layout.categoryScale, s = std::fmin(m_layout.valueScale, cs);
    const double boxLeft = left + m_layout.offset * cs;
    const double cx = (boxLeft + right) / 2, cy = (double(top) + bottom) / 2;
    const double total = AbsoluteTotal(v);
    const double w = m_layout.barWidth, shape = m_layout.shapeValue;
    const double r1 = (m_index * w + shape) * s, r2 = (w + m_index * w + shape) * s;
    std::vector<LabelAnchor> anchors;
    double a = -90.0 + m_firstAngle;
    for (size_t i = 0; i < v.size(); ++i) {
        const double b = a + std::fabs(v[i]) / total * 360.0;
        const double theta = (a + b) * double(3.14f) / 360;
        const float lx = Finite(cx + (r1 + r2) / 2 * std::cos(theta)), ly = Finite(cy + (r1 + r2) / 2 * std::sin(theta));
        anchors.push_back({lx, ly, lx, ly, v[i], i});
        IAttributeSet* set = nullptr;
        if (ICurve2* curve = AddCurve(0, &set)) {
            curve->CreateSector1(Finite(cx), Finite(cy), Finite(r1), Finite(r1), Finite(r2), Finite(r2), Finite(a),
                                 Finite(b), nullptr);
            curve->Release();
        }
        if (set) {
            set->SetAttribute(385, LONG_PTR(PointColour(i)));
            set->SetAttribute(kAttrLineColor, LONG_PTR(PointColour(i)));
            set->Release();
        }
        a = b;
    }
    if (m_valueLabels.on)
        PlaceValueLabels(anchors, false);
}

void CChartGroup::DrawBubbles()
{
    IQVDataSource* values = Source(kSeriesValues);
    IQVDataSource* sizes = Source(kSeriesSizes);
    IQVDataSource* xs = Source(kSeriesXValues);
    LONG n = 0;
    if (!values || !sizes || FAILED(values->ColumnCount(&n)))
        return;
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale, s = std::fmin(vs, cs);
    const double base = bottom + vs * m_layout.valueMinimum;
    const double x0 = left + m_layout.offset * cs;
    const bool byArea = m_chart && m_chart->ValueAxis() && m_chart->ValueAxis()->Scale().workbookRule;
    std::vector<LabelAnchor> anchors;
    for (LONG i = 0; i < n; ++i) {
        bool numeric = false;
        double X = NumberAt(xs, i, &numeric);
        if (!xs || !numeric)
            X = double(i) + 1;
        const double size = NumberAt(sizes, i);
        if (!(size > 0))
            continue;
        // A size divisor of 0 would put an infinite circle in the drawing. A file's chart sizes
        // its bubbles as their workbooks do: by area, the largest a quarter of the plot's
        // smaller side across; the chart's own rule makes the largest 10 units wide each way.
        const double share = m_layout.shapeValue != 0 ? size / m_layout.shapeValue : 0.0;
        const double r = byArea ? std::fmin(right - left, bottom - top) / 8.0 * std::sqrt(std::fmax(share, 0.0))
                                : share * s * 10.0;
        const float bx = Finite(x0 + cs * X), by = Finite(base - vs * NumberAt(values, i));
        anchors.push_back({bx - float(r), by, bx + float(r), by, NumberAt(values, i), size_t(i)});
        if (ICurve2* curve = AddCurve(-1, nullptr)) {
            curve->CreateEllipse6(bx, by, Finite(r), Finite(r), nullptr);
            IDrawing* d = nullptr;
            curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&d));
            if (d) {
                d->SetAttributes(m_attributes);
                d->Release();
            }
            curve->Release();
        }
    }
    if (m_valueLabels.on)
        PlaceValueLabels(anchors, false);
}

void CChartGroup::DrawRanges()
{
    IQVDataSource* lows = Source(kSeriesValues);
    IQVDataSource* highs = Source(kSeriesXValues);
    IQVDataSource* marks = Source(kSeriesSizes);
    LONG n = 0;
    if (!lows || !highs || FAILED(highs->ColumnCount(&n)))
        return;
    const double cs = m_layout.categoryScale, vs = m_layout.valueScale;
    const double base = bottom + vs * m_layout.valueMinimum;
    for (LONG i = 0; i < n; ++i) {
        const float x = Finite(left + cs * (double(i) + 0.5) * m_layout.pointStep);
        const double m = NumberAt(marks, i);
        const double hi = std::fmax(m, NumberAt(highs, i));
        const double lo = std::fmin(m, NumberAt(lows, i));
        if (ICurve2* curve = AddCurve(-1, nullptr)) {
            _tagPoint_i pts[2] = {{x, Finite(base - vs * hi)}, {x, Finite(base - vs * lo)}};
            curve->CreatePolyline(pts, 2, nullptr);
            curve->Release();
        }
        if (ICurve2* curve = AddCurve(-1, nullptr)) {
            const double y = base - vs * m;
            curve->CreateRectangle3(x, Finite(y), x + 1, Finite(y + 1), nullptr);
            curve->Release();
        }
    }
}


void CChartGroup::MirrorValues(std::vector<_tagPoint_i>& points) const
{
    if (m_valueReversed)
        for (_tagPoint_i& p : points)
            p.y = Finite(double(top) + bottom - p.y);
}

void CChartGroup::SetValueLabels(bool on, int position, std::u16string numberFormat)
{
    m_valueLabels.on = on;
    m_valueLabels.position = position;
    m_valueLabels.numberFormat = std::move(numberFormat);
    if (!on)
        m_labels.clear();
}

void CChartGroup::SetPointColour(int index, COLORREF colour)
{
    if (index >= 0 && index <= 1000000)
        m_pointColours[size_t(index)] = colour;
}

COLORREF CChartGroup::PointColour(size_t index) const
{
    auto it = m_pointColours.find(index);
    return it != m_pointColours.end() ? it->second : PaletteColor(int(index % 15));
}

std::optional<COLORREF> CChartGroup::OwnPointColour(size_t index) const
{
    auto it = m_pointColours.find(index);
    return it != m_pointColours.end() ? std::optional<COLORREF>(it->second) : std::nullopt;
}

void CChartGroup::SetLabelContents(int parts, std::u16string separator)
{
    m_valueLabels.parts = parts;
    m_valueLabels.separator = std::move(separator);
}

void CChartGroup::SetPointLabel(int index, int parts, std::u16string text)
{
    if (index < 0)
        return;
    PointLabel& own = m_valueLabels.points[size_t(index)];
    own.parts = parts;
    own.text = std::move(text);
}

void CChartGroup::SetPointLabelLook(int index, int size, int bold)
{
    if (index < 0)
        return;
    PointLabel& own = m_valueLabels.points[size_t(index)];
    own.size = std::clamp(size, 0, 400);
    own.bold = bold < 0 ? -1 : bold != 0;
}

void CChartGroup::SetPointLabelPlace(int index, int position, float dx, float dy)
{
    if (index < 0)
        return;
    PointLabel& own = m_valueLabels.points[size_t(index)];
    own.position = position;
    own.dx = std::isfinite(dx) ? std::clamp(dx, -1.0f, 1.0f) : 0.0f;
    own.dy = std::isfinite(dy) ? std::clamp(dy, -1.0f, 1.0f) : 0.0f;
}

std::u16string CChartGroup::LabelText(const LabelAnchor& a, double total) const
{
    int parts = m_valueLabels.parts;
    if (auto it = m_valueLabels.points.find(a.index); it != m_valueLabels.points.end()) {
        if (!it->second.text.empty())
            return it->second.text;
        if (it->second.parts >= 0)
            parts = it->second.parts;
    }
    auto textAt = [](IQVDataSource* source, size_t i) {
        std::u16string s;
        VARIANT v;
        VariantInit(&v);
        if (source && SUCCEEDED(source->ValueOf(LONG(i), 0, &v)) && !VariantToText(v, s))
            s.clear();
        VariantClear(&v);
        return s.substr(0, 1023);
    };
    std::u16string text;
    auto add = [&](const std::u16string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += m_valueLabels.separator.empty() ? std::u16string(u", ") : m_valueLabels.separator;
        text += part;
    };
    if (parts & kLabelSeriesName)
        add(textAt(Source(kSeriesName), 0));
    if (parts & kLabelCategoryName)
        add(textAt(Source(kSeriesXValues), a.index));
    if (parts & kLabelValue) {
        std::u16string value;
        if (!m_valueLabels.numberFormat.empty())
            if (auto formatted = FormatAxisNumber(a.value, m_valueLabels.numberFormat))
                value = *formatted;
        add(value.empty() ? ValueLabelText(a.value, false) : value);
    }
    if ((parts & kLabelPercent) && total > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f%%", std::fabs(a.value) / total * 100.0);
        add(std::u16string(buf, buf + std::strlen(buf)));
    }
    return text;
}

void CChartGroup::PlaceValueLabels(const std::vector<LabelAnchor>& anchors, bool horizontal)
{
    m_labels.clear();
    if (!m_chart)
        return;
    // The labels read as the value axis's do (its font), without line or fill of their own.
    CChartValueAxis* axis = m_chart->ValueAxis();
    IAttributeSet* parent = axis && axis->Attributes() ? axis->Attributes() : m_attributes;
    const bool columnsOrBars = m_layout.type == kColumn || m_layout.type == kBar;
    // Slices' labels stand at their anchor, which the slice places by the position.
    const bool slices = m_layout.type == kPie || m_layout.type == kDoughnut;
    auto placeOf = [&](int position) {
        if (slices)
            return int(kLabelCentre);
        if (position == kLabelDefault)
            return int(!columnsOrBars ? kLabelRight : Mod3(m_layout.subtype) != 0 ? kLabelCentre : kLabelOutsideEnd);
        return position;
    };
    const int seriesPosition = placeOf(m_valueLabels.position);
    double total = 0;
    for (const LabelAnchor& a : anchors)
        if (std::isfinite(a.value))
            total += std::fabs(a.value);
    for (const LabelAnchor& a : anchors) {
        if (!std::isfinite(a.value))
            continue;
        const std::u16string text = LabelText(a, total);
        if (text.empty())
            continue;
        auto label = std::make_unique<CChartTitle>(m_chart);
        m_chart->CreateElementAttributes(*label, parent, false);
        IAttributeSet* set = label->Attributes();
        LONG_PTR face = -1, size = 10;
        if (set) {
            set->SetAttribute(kAttrLineDrawn, 0);
            set->SetAttribute(kAttrFilled, 0);
            set->SetAttribute(kAttrVerticalAlign, 1);
            set->SetAttribute(kAttrHorizontalAlign, 1);
            // The series' and the chart's face and size, which the label's own set inherits:
            // measured at the default 10 points, an 18-point label was fitted to a box of 10.
            if (set->GetAttribute(kAttrFaceName, 1, &face) != S_OK || face == -1 || !face)
                face = LONG_PTR(u"Arial");
            if (set->GetAttribute(kAttrLargestFontSize, 1, &size) != S_OK || size <= 0 || size > 400)
                size = 10;
        }
        int position = seriesPosition;
        float shiftX = 0, shiftY = 0;
        if (auto it = m_valueLabels.points.find(a.index); it != m_valueLabels.points.end()) {
            const PointLabel& own = it->second;
            if (own.position >= 0)
                position = placeOf(own.position);
            shiftX = own.dx * m_chart->Width();
            shiftY = own.dy * m_chart->Height();
            if (set && own.size > 0) {
                size = own.size;
                set->SetAttribute(kAttrFontSize, size);
                set->SetAttribute(kAttrLargestFontSize, size);
            }
            if (set && own.bold >= 0)
                set->SetAttribute(kAttrFontWeight, own.bold ? 700 : 400);
        }
        const float w = float(MeasureText(text, reinterpret_cast<const char16_t*>(face), int(size)).cx / 20) + 6.0f;
        const float h = float(size) + 6.0f;
        // Towards the value's end: up for positive columns, right for positive bars (the other
        // way on a reversed axis).
        const bool negative = (a.value < 0) != m_valueReversed;
        const float cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        float l = cx - w / 2, t = cy - h / 2;
        if (columnsOrBars && !horizontal) {
            const float end = negative ? a.bottom : a.top, base = negative ? a.top : a.bottom;
            const float out = negative ? 1.0f : -1.0f; // direction beyond the end
            switch (position) {
            case kLabelInsideEnd: t = out < 0 ? end : end - h; break;
            case kLabelInsideBase: t = out < 0 ? base - h : base; break;
            case kLabelCentre: break;
            default: t = out < 0 ? end - h : end; break;
            }
        } else if (columnsOrBars) {
            const float end = negative ? a.left : a.right, base = negative ? a.right : a.left;
            switch (position) {
            case kLabelInsideEnd: l = negative ? end : end - w; break;
            case kLabelInsideBase: l = negative ? base - w : base; break;
            case kLabelCentre: break;
            default: l = negative ? end - w : end; break;
            }
        } else {
            switch (position) {
            case kLabelAbove: t = a.top - h - 2; break;
            case kLabelBelow: t = a.bottom + 2; break;
            case kLabelLeft: l = a.left - w - 3; break;
            case kLabelCentre: break;
            default: l = a.right + 3; break;
            }
        }
        l += shiftX;
        t += shiftY;
        // A label of a file's chart stays inside the chart, as its program keeps it: beyond the
        // end of a long bar it ran past the chart's edge and was cut there.
        if (const CChartValueAxis* values = m_chart->ValueAxis(); values && values->Scale().workbookRule) {
            if (const float W = m_chart->Width(); W > w && l + w > W)
                l = W - w;
            if (const float H = m_chart->Height(); H > h && t + h > H)
                t = H - h;
            l = std::max(l, 0.0f);
            t = std::max(t, 0.0f);
        }
        m_chart->SetElementBox(*label, Finite(l), Finite(t), Finite(l + w), Finite(t + h));
        label->SetTitleText(text.c_str());
        label->Rebuild();
        m_labels.push_back(std::move(label));
    }
}

void CChartGroup::DrawValueLabels(IGraphics* graphics)
{
    if (!m_visible)
        return;
    for (auto& label : m_labels)
        label->Draw(graphics);
}

} // namespace qvchart
