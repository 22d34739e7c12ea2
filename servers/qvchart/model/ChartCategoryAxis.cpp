#include "servers/qvchart/model/ChartCategoryAxis.h"

#include "platform/com/OleAuto.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvchart {

namespace {

// Points between two labels of a horizontal axis fitted to their bands.
constexpr float kLabelGap = 4.0f;

void Hold(IQVDataSource*& slot, IQVDataSource* source)
{
    if (source)
        source->AddRef();
    if (slot)
        slot->Release();
    slot = source;
}

std::u16string Widen(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// Area and scatter charts put their categories on the ticks.
bool OnTicks(int type) { return type == 4 || type == 5; }

} // namespace

CChartCategoryAxis::CChartCategoryAxis(CChartCore* chart) : CChartAxis(chart) {}

CChartCategoryAxis::~CChartCategoryAxis()
{
    Hold(m_values, nullptr);
    Hold(m_labelsSource, nullptr);
}

void CChartCategoryAxis::SetValuesSource(IQVDataSource* source) { Hold(m_values, source); }
void CChartCategoryAxis::SetLabelsSource(IQVDataSource* source) { Hold(m_labelsSource, source); }

void CChartCategoryAxis::ResetScale()
{
    Hold(m_labelsSource, nullptr);
    Hold(m_values, nullptr);
    m_count = 0;
    CChartAxis::ResetScale();
}

std::pair<int, int> CChartCategoryAxis::GetLabelExtent()
{
    if (!m_attributes)
        return {0, 0};
    LONG_PTR size = 0;
    m_attributes->GetAttribute1(kAttrFontSize, &size);
    m_turned = TurnLabels(int(size));
    // A file's axis without tick marks shows no labels: the plot takes their room.
    if (m_scale.workbookRule && m_scale.majorTickMark == QVTickMarkNone && m_scale.minorTickMark == QVTickMarkNone)
        return {0, 0};
    // A file's bar chart has its labels left of the plot: their width and 3 points are taken
    // there, at most a third of the plot's (they stood in the chart's margin, fitted to it; 8
    // points set the plot further right than its program does).
    if (m_scale.workbookRule && m_rotated && !m_numeric) {
        const CChartPlotArea* plot = m_chart ? m_chart->PlotArea() : nullptr;
        const float most = plot ? (plot->right - plot->left) / 3 : 0;
        return {int(std::min(WidestLabel(int(size), nullptr) + 3.0f, std::max(most, 0.0f))), 0};
    }
    const int inner = m_turned ? m_turnedHeight : FileLabelRow() ? int(LabelTickRoom()) + int(size) + 3 : int(size) + 6;
    return {0, inner + GroupRows() * (int(size) + 6)};
}

void CChartCategoryAxis::AddCategoryGroup(int level, int start, std::u16string text)
{
    if (level < 1 || level > 8)
        return;
    if (m_groups.size() < size_t(level))
        m_groups.resize(size_t(level));
    auto& row = m_groups[size_t(level - 1)];
    auto at = std::find_if(row.begin(), row.end(), [&](const CategoryGroup& g) { return g.start >= start; });
    if (at != row.end() && at->start == start)
        at->text = std::move(text);
    else
        row.insert(at, CategoryGroup{start, std::move(text)});
}

bool CChartCategoryAxis::CategoryGroupAt(int level, size_t index, int& start, std::u16string& text) const
{
    if (level < 1 || size_t(level) > m_groups.size() || index >= m_groups[size_t(level - 1)].size())
        return false;
    const CategoryGroup& g = m_groups[size_t(level - 1)][index];
    start = g.start;
    text = g.text;
    return true;
}

bool CChartCategoryAxis::FileLabelsUnder() const
{
    const int type = m_chart ? m_chart->ChartType() : 0;
    return m_scale.workbookRule && !m_rotated && type != 1;
}

float CChartCategoryAxis::LabelTickRoom() const
{
    // Below the axis line: the outer part of its major tick marks.
    const float offset = m_scale.crosses == QVAxisCrossesMaximum ? 0.0f : -m_scale.MajorTickOffset();
    return std::max(offset, 0.0f);
}

int CChartCategoryAxis::GroupRows() const
{
    const int type = m_chart ? m_chart->ChartType() : 0;
    if (m_groups.empty() || m_numeric || (type != 0 && type != 2 && type != 4))
        return 0;
    return int(m_groups.size());
}

void CChartCategoryAxis::AddGroupLabels(const TickCursor& cursor, float rowHeight, ICurve2* curve)
{
    const float band = m_scale.majorUnit * m_scale.scale;
    const float under = cursor.box[3] - cursor.majorOffset;
    const float first = under + m_innerHeight;
    // A group's edges are lines through the rows down to its own, as the workbooks' programs
    // separate the groups of a multi-level axis.
    auto edge = [&](int at, float bottom) {
        if (!curve)
            return;
        const float x = cursor.start + float(at) * band;
        _tagPoint_i pts[2] = {{x, under}, {x, bottom}};
        curve->CreatePolyline(pts, 2, nullptr);
    };
    for (size_t level = 0; level < m_groups.size(); ++level) {
        const auto& row = m_groups[level];
        const float rowBottom = first + float(level + 1) * rowHeight;
        for (size_t i = 0; i < row.size(); ++i) {
            const int start = std::min(row[i].start, m_count);
            const int end = i + 1 < row.size() ? std::min(row[i + 1].start, m_count) : m_count;
            if (end <= start)
                continue;
            edge(start, rowBottom);
            if (end == m_count)
                edge(end, rowBottom);
            auto label = std::make_unique<CChartTitle>(m_chart);
            const float top0 = first + float(level) * rowHeight;
            if (m_chart)
                m_chart->SetElementBox(*label, cursor.start + float(start) * band, top0, cursor.start + float(end) * band,
                                       top0 + rowHeight);
            label->SetFitInset(kLabelGap / 2);
            label->SetTitleText(row[i].text.c_str());
            m_labels.push_back(std::move(label));
        }
    }
}

float CChartCategoryAxis::WidestLabel(int size, LONG* count) const
{
    IQVDataSource* labels = m_chart ? m_chart->Table().CategoryLabels() : nullptr;
    LONG n = 0;
    if (count)
        *count = 0;
    if (!labels || !m_attributes || FAILED(labels->ColumnCount(&n)) || n <= 0)
        return 0;
    n = std::min<LONG>(n, 4096);
    if (count)
        *count = n;
    LONG_PTR face = -1;
    if (m_attributes->GetAttribute1(kAttrFaceName, &face) != S_OK || face == -1 || !face)
        face = LONG_PTR(u"Arial");
    float widest = 0;
    for (LONG i = 0; i < n; ++i) {
        VARIANT v;
        VariantInit(&v);
        std::u16string text;
        if (SUCCEEDED(labels->ValueOf(i, 0, &v)) && VariantToText(v, text))
            widest = std::max(widest, float(MeasureText(text.substr(0, 1023), reinterpret_cast<const char16_t*>(face), size).cx) / 20);
        VariantClear(&v);
    }
    return widest;
}

bool CChartCategoryAxis::TurnLabels(int size)
{
    // The chart's own rule fits every label to its band; a workbook's program turns them upright
    // where they would be too small to read across.
    const int type = m_chart ? m_chart->ChartType() : 0;
    const CChartPlotArea* plot = m_chart ? m_chart->PlotArea() : nullptr;
    if (!m_scale.workbookRule || !plot || (type != 0 && type != 2 && type != 4) || size <= 0 || size > 400)
        return false;
    // Without tick marks the axis shows no labels.
    if (m_scale.majorTickMark == QVTickMarkNone && m_scale.minorTickMark == QVTickMarkNone)
        return false;
    LONG count = 0;
    const float widest = WidestLabel(size, &count);
    // Labels the file turns upright stand so whatever room they have across: their row holds
    // them whole up to a third of the chart's height, and fits them to it beyond.
    if (LONG_PTR angle = 0; m_attributes && m_attributes->GetAttribute1(kAttrTextAngle, &angle) == S_OK && angle == 0x5A0000 &&
                            widest > 0) {
        const float chartHeight = m_chart ? float(m_chart->Extent().cy) * 0.028346456587314606f : 0.0f;
        const float most = std::max(float(size) + 6.0f, chartHeight > 0 ? chartHeight / 3 : (plot->bottom - plot->top) / 2);
        m_turnedHeight = int(std::min(widest + 6.0f, most));
        return true;
    }
    const float band = (plot->right - plot->left) / float(type == 4 && count > 1 ? count - 1 : count);
    // Labels that fit at half their size or more are fitted across as before; under groups,
    // only labels that fit at their size (a level's labels share one size, and the groups' rows
    // stand at the labels' size under them).
    const float room = GroupRows() > 0 ? band : 2 * band;
    if (!(widest > 0) || widest + kLabelGap <= room)
        return false;
    // At most half the plot's height, as the labels' own text is fitted to what they get.
    m_turnedHeight = int(std::min(widest + 6.0f, std::max(float(size) + 6.0f, (plot->bottom - plot->top) / 2)));
    return true;
}

bool CChartCategoryAxis::LabelsAbove() const
{
    // Across a reversed value axis the minimum is at the top: an axis crossing anywhere but at
    // the maximum stands at or above the middle from there (0 and the minimum at the top).
    const CChartValueAxis* values = m_chart ? m_chart->ValueAxis() : nullptr;
    if (!values || !m_scale.workbookRule || m_rotated)
        return false;
    if (values->Scale().reversed)
        return m_crossing != QVAxisCrossesMaximum;
    return m_crossing == QVAxisCrossesMaximum;
}

void CChartCategoryAxis::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    if (m_rotated)
        dLeft = dRight = 0;
    else
        dTop = dBottom;
    CChartAxis::MoveBy(dLeft, dTop, dRight, dBottom);
    if (m_majorGridlines)
        m_majorGridlines->MoveBy(dLeft, dTop, dRight, dBottom);
    if (m_minorGridlines)
        m_minorGridlines->MoveBy(dLeft, dTop, dRight, dBottom);
}

void CChartCategoryAxis::ComputeScale()
{
    const int type = m_chart ? m_chart->ChartType() : 0;
    const bool bubble = type == 7;
    // A file's bubble chart scales its X axis to the values alone, as its workbook does.
    const bool bubbleRoom = bubble && !m_scale.workbookRule;
    const float width = right - left, height = bottom - top;
    // Each layout judges the values afresh: a scale once taken as text stayed text after its
    // values became numbers, and a scatter chart's points stood at their positions.
    m_numeric = false;
    m_textScale = false;
    if (!m_values) {
        const int divisions = m_count - (OnTicks(type) ? 1 : 0);
        m_scale.scale = divisions == 0 ? 1.0f : (m_rotated ? height : width) / float(divisions);
        m_scale.minimum = 0.0;
        m_scale.maximum = m_count;
    } else {
        LONG count = 0;
        m_values->ColumnCount(&count);
        m_count = int(std::max<LONG>(count, 0));
        double lo = 2147483647.0, hi = -2147483648.0;
        const double pad = bubbleRoom ? 10.0 : 0.0;
        // Empty cells are points without an X value: a file's column of X values running past
        // its last number stays numeric (read as text, its 365 cells were labelled one by one).
        bool numeric = true;
        int numbers = 0;
        for (int i = 0; i < m_count && numeric; ++i) {
            VARIANT v;
            VariantInit(&v);
            m_values->ValueOf(i, 0, &v);
            double d = 0;
            numeric = VariantToDouble(v, d);
            // An error value (a total the worksheet could not work out) is a point without a
            // value, as an empty cell is: the other values keep the axis numeric.
            const bool error = v.vt == VT_ERROR;
            const bool blank = v.vt == VT_EMPTY || v.vt == VT_NULL || (v.vt == VT_BSTR && SysStringLen(v.bstrVal) == 0);
            VariantClear(&v);
            if (numeric) {
                ++numbers;
                lo = std::min(lo, d - pad);
                hi = std::max(hi, d + pad);
            } else if (error || (blank && m_scale.workbookRule)) {
                numeric = true;
            }
        }
        numeric = numeric && numbers > 0;
        if (numeric) {
            if (m_scale.workbookRule) {
                // The data's limits are new at every layout; limits the file fixes are kept.
                if (m_scale.minimumIsAuto)
                    m_scale.minimum = lo;
                if (m_scale.maximumIsAuto)
                    m_scale.maximum = hi;
                m_scale.needsRounding = true;
            } else {
                m_scale.minimum = lo;
                m_scale.maximum = hi;
            }
            m_scale.AutoScale();
            m_scale.minimum += pad;
            m_scale.maximum -= pad;
            const double unit = m_scale.majorUnit;
            if (bubbleRoom && unit > 0) {
                m_scale.maximum = m_scale.maximum > 0 ? std::ceil(m_scale.maximum / unit + 1.0) * unit : 0;
                m_scale.minimum = m_scale.minimum <= 0 ? std::floor((m_scale.minimum - 1.0) / unit) * unit : 0;
            }
            const float range = float(m_scale.maximum - m_scale.minimum);
            if (range != 0 && std::isfinite(range)) {
                m_scale.scale = width / range;
                // A step in single precision divides its range a hair short of whole (1 / 0.1f).
                const double n = unit > 0 ? std::trunc(range / unit + 1e-4) : 0;
                m_count = int(std::clamp(n, 0.0, 1e6));
            } else {
                m_scale.scale = width;
            }
            m_numeric = true;
            if (m_scale.minimum < 0 && m_chart && m_chart->ValueAxis())
                m_chart->ValueAxis()->SetCrossingOffset(float(left - lo));
        } else {
            if (m_count == 0) {
                m_scale.scale = 1.0f;
            } else {
                const int k = OnTicks(type) && !bubble ? 1 : 0;
                const int divisions = m_count - k;
                const float valueScale = m_chart && m_chart->ValueAxis() ? m_chart->ValueAxis()->Scale().scale : 1.0f;
                const float room = m_rotated ? height - 20.0f : width - 20.0f * valueScale;
                m_scale.scale = divisions == 0 ? 1.0f : room / float(divisions);
            }
            m_textScale = true;
        }
    }
    if (m_scale.majorUnit < 0)
        m_scale.majorUnit = 1.0f;
    if (m_scale.minorTickCount < 0)
        m_scale.minorTickCount = 1.0f;
}

void CChartCategoryAxis::BuildAxis()
{
    UpdateCrossingOffset();
    CollapseToAxisLine(!m_rotated);
    BuildDrawing();
}

void CChartCategoryAxis::PlaceMinorTick(TickCursor& cursor, float k, float step)
{
    if (cursor.rotated)
        PlaceMinorTickVertical(cursor, k, step);
    else
        PlaceMinorTickHorizontal(cursor, k, step);
}

void CChartCategoryAxis::PlaceMajorTick(TickCursor& cursor)
{
    const float band = m_scale.majorUnit * m_scale.scale;
    const int type = m_chart ? m_chart->ChartType() : 0;
    const bool onTicks = type == 4 || type == 5 || type == 7;
    if (cursor.rotated) {
        PlaceMajorTickVertical(cursor);
        cursor.labelBox[0] = 0;
        // Bars lie in the bands between ticks, as columns do: a label centred on its tick stood
        // half a band above its bar. It spans the band below the tick (labels count up from the
        // bottom band).
        if (!onTicks) {
            cursor.labelBox[1] = cursor.tick[1];
            cursor.labelBox[3] = cursor.tick[1] + band;
        }
        return;
    }
    PlaceMajorTickHorizontal(cursor);
    // A file's chart labels its categories next to an axis line the value axis puts inside the
    // plot: a box from the ticks to the chart's foot centred the labels of an axis crossing at 0
    // above negative values half way down to the foot, over the bars. Across a reversed value
    // axis the axis runs along the top and its labels stand above it. At the plot's foot the
    // labels keep the band below it: one row under the tick marks where they stand across.
    const CChartValueAxis* values = m_chart ? m_chart->ValueAxis() : nullptr;
    const CChartPlotArea* plot = m_chart ? m_chart->PlotArea() : nullptr;
    if (m_scale.workbookRule && m_innerHeight > 0 && values && plot) {
        if (LabelsAbove()) {
            cursor.labelBox[3] = cursor.box[3] - 2.0f;
            cursor.labelBox[1] = cursor.labelBox[3] - m_innerHeight;
        } else if (cursor.box[3] < plot->bottom - 1.0f) {
            cursor.labelBox[3] = cursor.labelBox[1] + m_innerHeight;
        } else if (FileLabelRow()) {
            // A row of the labels' height right under the tick marks, as the workbooks'
            // programs set them; centred down to the chart's foot they stood lower.
            cursor.labelBox[3] = cursor.labelBox[1] + m_innerHeight;
        } else if (const float band = m_chart->LegendBandTop(); band > 0 && cursor.labelBox[3] > band) {
            // A legend's band below the plot ends the labels' room: centred down to the chart's
            // foot, they stood over the legend.
            cursor.labelBox[3] = std::max(band, cursor.labelBox[1] + m_innerHeight);
        }
    }
    if (onTicks) {
        cursor.labelBox[0] = cursor.tick[0] - 0.5f * band;
        cursor.labelBox[2] = cursor.tick[0] + 0.5f * band;
    } else {
        cursor.labelBox[0] = cursor.tick[0];
        cursor.labelBox[2] = cursor.tick[0] + band;
    }
}

void CChartCategoryAxis::DrawTicksAndLabels(ICurve2* curve)
{
    if (m_count == 0 || (m_scale.majorTickMark == QVTickMarkNone && m_scale.minorTickMark == QVTickMarkNone))
        return;
    TickCursor cursor(*this, m_rotated);
    cursor.majorOffset = m_scale.MajorTickOffset();
    cursor.minorOffset = m_scale.MinorTickOffset();
    auto [w, h] = GetLabelExtent();
    cursor.labelWidth = w;
    cursor.labelHeight = h;
    if (m_rotated) {
        cursor.start = top;
        cursor.end = bottom;
    } else {
        cursor.start = left;
        cursor.end = left + float(m_count) * m_scale.majorUnit * m_scale.scale;
    }
    EnsureScale(cursor);
    const double step = double(m_scale.majorUnit) * m_scale.scale;
    if (m_rotated) {
        const int whole = int(step);
        cursor.labelIndex = whole != 0 ? int((cursor.end - cursor.start) / whole - 1.0) : m_count - 1;
        cursor.labelStep = -1;
    } else {
        cursor.labelIndex = 0;
        cursor.labelStep = 1;
    }
    // A numeric scale's last mark stands at its maximum and is labelled like the others.
    LONG_PTR size = 10;
    if (m_attributes && (m_attributes->GetAttribute1(kAttrFontSize, &size) != S_OK || size <= 0 || size > 400))
        size = 10;
    const bool groups = GroupRows() > 0 && !m_rotated;
    m_innerHeight = m_turned ? float(m_turnedHeight) : FileLabelRow() ? float(size) + 3.0f : float(size) + 6.0f;
    WalkMarks(cursor.start, cursor.end, step, [&](double position, int index) {
        if (index > m_count || (index == m_count && !m_numeric))
            return;
        cursor.position = float(position);
        PlaceMajorTick(cursor);
        // Under groups, the labels keep to their own row.
        if (groups)
            cursor.labelBox[3] = cursor.labelBox[1] + m_innerHeight;
        DrawMajorTick(cursor, curve);
        DrawMinorTicks(cursor, curve);
    });
    m_innerLabels = m_labels.size();
    if (groups && m_innerLabels > 0)
        AddGroupLabels(cursor, float(size) + 6.0f, m_scale.majorTickMark == QVTickMarkNone ? nullptr : curve);
}

void CChartCategoryAxis::AddLabel(TickCursor& cursor)
{
    if (!(cursor.end >= cursor.position))
        return;
    auto label = std::make_unique<CChartTitle>(m_chart);
    if (m_chart)
        m_chart->SetElementBox(*label, cursor.labelBox[0], cursor.labelBox[1], cursor.labelBox[2], cursor.labelBox[3]);
    const std::u16string text = CategoryLabelText(cursor.labelIndex);
    cursor.labelIndex += cursor.labelStep;
    // Side by side, labels fitted to their whole bands touched and read as one word; turned
    // upright, each has its band's whole width for its height.
    if (!m_rotated && !m_turned)
        label->SetFitInset(kLabelGap / 2);
    label->SetTitleText(text.c_str());
    m_labels.push_back(std::move(label));
}

std::u16string CChartCategoryAxis::CategoryLabelText(int index) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", index + 1);
    std::u16string text = Widen(buf);
    auto readText = [&](IQVDataSource* source) {
        VARIANT v;
        VariantInit(&v);
        source->ValueOf(index, 0, &v);
        std::u16string s;
        const bool ok = VariantToText(v, s);
        VariantClear(&v);
        if (ok)
            text = s.substr(0, 1023);
        return ok;
    };
    if (m_labelsSource && readText(m_labelsSource))
        return text;
    if (m_values) {
        if (m_numeric) {
            const double v = MarkValue(m_scale.minimum, double(m_scale.majorUnit), index);
            // The X values' format (a date's serial shows as the date).
            if (!m_numberFormat.empty())
                if (auto shown = FormatAxisNumber(v, m_numberFormat); shown || (shown = FormatAxisDate(v, m_numberFormat)))
                    return *shown;
            if (std::floor(v) == std::ceil(v) && std::fabs(v) < 2147483648.0)
                std::snprintf(buf, sizeof buf, "%d", int(v));
            else
                std::snprintf(buf, sizeof buf, "%g", v);
            return Widen(buf);
        }
        readText(m_values);
    }
    return text;
}

void CChartCategoryAxis::SetLabelAttributes(int index, IAttributeSet* set)
{
    CChartAxis::SetLabelAttributes(index, set);
    if (!set)
        return;
    set->SetAttribute(kAttrVerticalAlign, 1);
    set->SetAttribute(kAttrHorizontalAlign, m_rotated ? 2 : 1);
    // Turned upright, a label reads upward and ends at the axis (the groups' labels read across).
    if (m_turned && !m_rotated && size_t(index) < m_innerLabels) {
        set->SetAttribute(kAttrTextAngle, 0x5A0000);
        set->SetAttribute(kAttrHorizontalAlign, 2);
    }
}

} // namespace qvchart
