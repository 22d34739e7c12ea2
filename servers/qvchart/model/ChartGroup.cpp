/*
 * Keeps one data series: its counted data sources, its layout values and marker, and the drawing
 * built from them. The plot area's values go into the layout; BuildDrawing then works out the
 * offset, drops the old drawing, makes a curve or a group by type and has DrawByType fill it. Draw
 * only paints what was built, so a changed subtype, source or marker shows after the next
 * BuildDrawing, while SetChartType rebuilds by itself. SeriesName takes the display name from the
 * name source, or from a pattern shared by the whole process.
 */
#include "servers/qvchart/model/ChartGroup.h"

#include "platform/com/OleAuto.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace qvchart {

namespace {

constexpr COLORREF kPalette[15] = {0xFF9595, 0x6A349C, 0xCDFFFF, 0xFFFFCD, 0x620462, 0x7D7DFF, 0xCD6D00, 0xFFCDCD,
                                   0x830400, 0xFF04FF, 0x00FFFF, 0xFFFF00, 0x830483, 0x838500, 0xFF0400};

// The numbers of the first row of a source (text and gaps as 0).
template <class F>
void ForEachPoint(IQVDataSource* source, F&& visit)
{
    LONG n = 0;
    if (!source || FAILED(source->ColumnCount(&n)))
        return;
    for (LONG j = 0; j < n; ++j) {
        VARIANT v;
        VariantInit(&v);
        source->ValueOf(j, 0, &v);
        double d = 0;
        VariantToDouble(v, d);
        // Cleared for each cell, as a text cell can own a string; d already holds the number.
        VariantClear(&v);
        visit(d);
    }
}

} // namespace

// The second modulo brings negative indexes into range: -1 gives entry 14, and 15 starts again at
// 0.
COLORREF PaletteColor(int index) { return kPalette[((index % 15) + 15) % 15]; }

bool IsStacked(int type, int subtype)
{
    const int m = ((subtype % 3) + 3) % 3;
    return (type == kLine && subtype == 4) || m == 1 || m == 2;
}

CChartGroup::CChartGroup(CChartCore* chart) : CChartBaseObject(chart) {}

CChartGroup::~CChartGroup()
{
    ReleaseSources();
    if (m_markerDrawing)
        m_markerDrawing->Release();
}

void CChartGroup::ReleaseDrawing()
{
    CChartBaseObject::ReleaseDrawing();
    if (m_markerDrawing)
        m_markerDrawing->Release();
    // Nulled so that neither the destructor nor a second call releases it again.
    m_markerDrawing = nullptr;
}

void CChartGroup::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    _tagAARect_i from{}, markers{};
    // The old box has to be read before the base class moves the drawing, or the map below would
    // have nothing to start from.
    if (m_drawing)
        m_drawing->GetBox(&from);
    CChartBaseObject::MoveBy(dLeft, dTop, dRight, dBottom);
    if (!m_drawing || !m_markerDrawing)
        return;
    // The series' box maps to its new one; the markers' box goes by the same map.
    const _tagAARect_i to{from.Xmin + dLeft, from.Ymin + dTop, from.Xmax + dRight, from.Ymax + dBottom};
    // A box from 0 to 100 moved to 10 to 130 takes a marker edge at 50 to 10 + 50 * 120 / 100 =
    // 70. A box without extent, such as that of a level line, has no ratio, so the markers are
    // only shifted.
    auto map = [](float v, float a0, float a1, float b0, float b1) {
        return a1 != a0 ? b0 + (v - a0) * (b1 - b0) / (a1 - a0) : v + (b0 - a0);
    };
    m_markerDrawing->GetBox(&markers);
    _tagAARect_i moved{map(markers.Xmin, from.Xmin, from.Xmax, to.Xmin, to.Xmax),
                       map(markers.Ymin, from.Ymin, from.Ymax, to.Ymin, to.Ymax),
                       map(markers.Xmax, from.Xmin, from.Xmax, to.Xmin, to.Xmax),
                       map(markers.Ymax, from.Ymin, from.Ymax, to.Ymin, to.Ymax)};
    m_markerDrawing->SetBox(&moved);
}

int CChartGroup::SetChartType(int type)
{
    if (type == m_layout.type)
        return 0;
    // A series without a chart counts as part of a column chart, so it refuses the bubble and
    // range types.
    const int chartType = m_chart ? m_chart->ChartType() : kColumn;
    const bool allowed = chartType == kBubble ? type == kBubble
                         : chartType == kRange ? type == kRange
                                               : type != kBubble && type != kRange;
    if (!allowed)
        return 1;
    m_layout.flags |= kLayoutType;
    m_layout.type = type;
    BuildDrawing();
    if (m_chart)
        m_chart->Redraw();
    return 0;
}

int CChartGroup::SetSubType(int subtype)
{
    if (subtype != m_layout.subtype) {
        m_layout.flags |= kLayoutSubType;
        m_layout.subtype = subtype;
    }
    return 0;
}

void CChartGroup::SetMarkerStyle(int style)
{
    // The marker is made on first use and takes the size remembered so far, so SetMarkerSize may
    // come before it.
    if (!m_marker) {
        m_marker = std::make_unique<MarkerFormat>();
        m_marker->size = m_markerSize;
    }
    m_marker->style = style;
}

void CChartGroup::SetMarkerSize(float size)
{
    m_markerSize = m_ownMarkerSize > 0 ? m_ownMarkerSize : size;
    if (m_marker)
        m_marker->size = m_markerSize;
}

void CChartGroup::SetOwnMarker(int style, float size)
{
    // The own size is stored before SetMarkerSize runs, because that method looks it up. Without a
    // marker yet, the style waits for UpdateSeriesOffset.
    m_ownMarkerStyle = style;
    m_ownMarkerSize = size;
    if (size > 0)
        SetMarkerSize(size);
    if (style >= 0 && m_marker)
        m_marker->style = style;
}

int CChartGroup::PointCount() const
{
    LONG n = 0;
    IQVDataSource* values = m_sources[kSeriesValues];
    if (!values || FAILED(values->ColumnCount(&n)))
        return 0;
    return int(n);
}

void CChartGroup::ValueRange(double& low, double& high) const
{
    // Starting from 0 keeps 0 in the range: values 3 and 7 give 0 to 7, -4 and -2 give -4 to 0,
    // and no points give 0 to 0.
    low = high = 0.0;
    ForEachPoint(m_sources[kSeriesValues], [&](double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    });
}

void CChartGroup::SizeRange(float& low, float& high) const
{
    low = high = 0.0f;
    ForEachPoint(m_sources[kSeriesSizes], [&](double v) {
        low = std::min(low, float(v));
        high = std::max(high, float(v));
    });
}

void CChartGroup::ReleaseSources()
{
    for (IQVDataSource*& s : m_sources) {
        if (s)
            s->Release();
        s = nullptr;
    }
}

IQVDataSource* CChartGroup::Source(int which) const
{
    return which >= 0 && which < 4 ? m_sources[size_t(which)] : nullptr;
}

void CChartGroup::SetSource(int which, IQVDataSource* source)
{
    if (which < 0 || which >= 4)
        return;
    IQVDataSource*& slot = m_sources[size_t(which)];
    // The new reference is taken before the old one is dropped, so that setting the same source
    // again cannot destroy it.
    if (source)
        source->AddRef();
    if (slot)
        slot->Release();
    slot = source;
}

// Sets where the series starts within its category. Spaced bars with a lead of 5 and an advance of
// 12 put slot 2 at 5 + 2 * 12 = 29, or at 5 when stacked. Unspaced and unstacked, index 2 with a
// bar width of 10 gives 30. A bubble series keeps the offset it was given.
void CChartGroup::UpdateSeriesOffset()
{
    const int type = m_layout.type;
    if (m_layout.spaced && (type == kColumn || type == kBar)) {
        m_layout.offset = m_layout.barLead + (m_layout.stacked ? 0.0f : float(m_barSlot) * m_layout.barAdvance);
        m_layout.flags |= kLayoutOffset;
    } else if (m_layout.stacked) {
        if (type != kBubble) {
            m_layout.offset = 0;
            m_layout.flags |= kLayoutOffset;
        }
    } else if (type == kColumn || type == kBar || type == kArea) {
        m_layout.offset = float(m_index + 1) * m_layout.barWidth;
        m_layout.flags |= kLayoutOffset;
    } else if (type != kBubble) {
        m_layout.offset = 0;
        m_layout.flags |= kLayoutOffset;
    }
    // Without a style of its own the series takes 1 to 9 by index: index 0 gives 1, index 8 gives
    // 9 and index 9 gives 1 again.
    if (m_layout.hasMarkers)
        SetMarkerStyle(m_ownMarkerStyle >= 0 ? m_ownMarkerStyle : m_index % 9 + 1);
}

void CChartGroup::BuildDrawing()
{
    // Labels and the old drawing go even when no new drawing can be made, so nothing stale is left
    // to paint.
    m_labels.clear();
    UpdateSeriesOffset();
    ReleaseDrawing();
    if (!m_chart)
        return;
    const int type = m_layout.type;
    IDrawing* drawing = nullptr;
    if (type == kLine || type == kArea || type == kScatter) {
        if (ICurve2* curve = m_chart->NewCurve()) {
            curve->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
            curve->Release();
        }
    } else if (IDrawingGroup* group = m_chart->NewGroup()) {
        group->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
        group->Release();
    }
    if (!drawing)
        return;
    SetDrawing(drawing);
    drawing->Release();
    // The set is attached before DrawByType, so the fill written below lands in the set that the
    // drawing reports.
    if (m_attributes)
        drawing->SetAttributes(m_attributes);
    if (type == kLine) {
        m_layout.flags |= kLayoutLine;
        m_layout.line = true;
    }
    if (DrawByType()) {
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
            // A file's points without a line between them are filled markers, as the workbooks'
            // programs draw them; a line's curve stays unfilled (it would close).
            const bool markersOnly = !m_layout.line && m_layout.hasMarkers && m_marker && m_chart &&
                                     m_chart->ValueAxis() && m_chart->ValueAxis()->Scale().workbookRule;
            const LONG_PTR filled = (type == kLine || type == kScatter) && !markersOnly ? 0 : 1;
            LONG_PTR own = -1;
            // A 0 found in the set counts as a chosen "no fill" only if the type is the one filled
            // last. After a change from line to column the 0 is the line's own and is replaced by
            // 1; a 0 set on the column later survives rebuilding.
            const bool keepsNoFill = filled == 1 && m_filledForType == type &&
                                     set->GetAttribute1(kAttrFilled, &own) == S_OK && own == 0;
            if (!keepsNoFill)
                set->SetAttribute(kAttrFilled, filled);
            m_filledForType = type;
            set->Release();
        }
    }
}


void CChartGroup::Draw(IGraphics* graphics)
{
    if (!m_drawing || !m_visible)
        return;
    const int type = m_layout.type;
    if ((type == kLine || type == kScatter) && m_attributes) {
        LONG_PTR color = -1;
        const bool set = m_attributes->GetAttribute1(kAttrLineColor, &color) == S_OK;
        // Compared as 32 bits, so that 0xFFFFFFFF is caught whether it was stored sign-extended
        // (-1) or zero-extended.
        const bool usable = set && color != -1 && uint32_t(color) != 0xFF000000u && uint32_t(color) != 0xFFFFFFFFu;
        if (!usable) {
            // The palette colour is in the set only while drawing. FillMarkers has to run before
            // it is taken out, so that the markers match the line. Afterwards the old value is put
            // back, or the attribute removed if there was none, so a later index change still
            // picks its own colour.
            m_attributes->SetAttribute(kAttrLineColor, LONG_PTR(PaletteColor(m_index)));
            m_drawing->Draw(graphics);
            if (m_markerDrawing) {
                FillMarkers();
                m_markerDrawing->Draw(graphics);
            }
            if (set)
                m_attributes->SetAttribute(kAttrLineColor, color);
            else
                m_attributes->RemoveAttribute(kAttrLineColor);
            return;
        }
    }
    m_drawing->Draw(graphics);
    if (m_markerDrawing) {
        FillMarkers();
        m_markerDrawing->Draw(graphics);
    }
}

namespace {

std::u16string& NamePattern()
{
    static std::u16string pattern;
    return pattern;
}

} // namespace

void SetSeriesNamePattern(std::u16string pattern) { NamePattern() = std::move(pattern); }

std::u16string SeriesName(const CChartGroup* series, int index, bool numbersOnly)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", index + 1);
    const std::u16string number(buf, buf + std::char_traits<char>::length(buf));
    std::u16string name = number;
    if (!numbersOnly) {
        // Only "%d" is replaced: a library's text is never used as a format.
        name = NamePattern().empty() ? std::u16string(u"Series %d") : NamePattern();
        // Only the first "%d" is replaced: index 2 turns "Series %d" into "Series 3", and a
        // pattern without one is used as it stands.
        if (size_t at = name.find(u"%d"); at != std::u16string::npos)
            name.replace(at, 2, number);
    }
    if (numbersOnly || !series)
        return name;
    if (IQVDataSource* source = series->Source(kSeriesName)) {
        VARIANT v;
        VariantInit(&v);
        source->ValueOf(0, 0, &v);
        std::u16string text;
        // The default name stays when the cell gives no text; a longer text is cut to 4095
        // characters.
        if (VariantToText(v, text))
            name = text.substr(0, 4095);
        VariantClear(&v);
    }
    return name;
}

} // namespace qvchart
