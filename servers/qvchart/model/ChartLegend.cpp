#include "servers/qvchart/model/ChartLegend.h"

#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/VariantHelpers.h"

#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cmath>

namespace qvchart {

CChartLegend::CChartLegend(CChartCore* chart) : CChartBaseObject(chart) { SetFlags(kManagerLayoutRules); }

CChartLegend::~CChartLegend() = default;

void CChartLegend::Draw(IGraphics* graphics)
{
    CChartBaseObject::Draw(graphics);
    for (auto& entry : m_entries)
        entry->Draw(graphics);
}

int CChartLegend::RowCount(bool& perPoint) const
{
    const int type = m_chart ? m_chart->ChartType() : kColumn;
    perPoint = type == kPie || type == kDoughnut;
    if (perPoint)
        return m_chart ? m_chart->Table().PointCount() : 0;
    const CChartPlotArea* plot = m_chart ? m_chart->PlotArea() : nullptr;
    return plot ? plot->SeriesCount() : 0;
}

float CChartLegend::FontSize() const
{
    LONG_PTR size = 0;
    if (!m_attributes || m_attributes->GetAttribute1(kAttrFontSize, &size) != S_OK)
        return 0;
    return float(int(size));
}

float CChartLegend::ContentWidth() const
{
    const float F = FontSize();
    bool perPoint = false;
    const int n = RowCount(perPoint);
    if (n <= 0 || !(F > 0))
        return 0;
    LONG_PTR face = -1;
    if (!m_attributes || m_attributes->GetAttribute1(kAttrFaceName, &face) != S_OK || face == -1 || !face)
        face = LONG_PTR(u"Arial");
    float widest = 0;
    for (int i = 0; i < std::min(n, 4096); ++i)
        widest = std::max(widest, float(MeasureText(Label(i, perPoint).substr(0, 255), reinterpret_cast<const char16_t*>(face),
                                                    int(F)).cx) / 20);
    return 1.25f * F + widest + 0.5f * F;
}

void CChartLegend::BuildFrame(float l, float t, float r, float b)
{
    ReleaseDrawing();
    if (!m_chart)
        return;
    IDrawingGroup* group = m_chart->NewGroup();
    if (!group)
        return;
    IDrawing* drawing = nullptr;
    group->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
    SetDrawing(drawing);
    if (drawing)
        drawing->Release();
    if (ICurve2* frame = m_chart->NewCurve()) {
        frame->CreateRectangle3(l, t, r, b, nullptr);
        IDrawing* d = nullptr;
        frame->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&d));
        if (d) {
            d->SetAttributes(m_attributes);
            group->Add(d, 0);
            d->Release();
        }
        frame->Release();
    }
    group->Release();
}

void CChartLegend::AddKey(int row, float l, float y, float h, bool integerHalving, bool perPoint)
{
    IDrawingGroup* group = nullptr;
    if (!m_chart || !m_drawing ||
        FAILED(m_drawing->QueryInterface(IID_IDrawingGroup, reinterpret_cast<void**>(&group))) || !group)
        return;
    ICurve2* key = m_chart->NewCurve();
    if (!key) {
        group->Release();
        return;
    }
    const CChartPlotArea* plot = m_chart->PlotArea();
    const CChartGroup* series = plot ? plot->Series(row) : nullptr;
    IDrawing* pendingMarker = nullptr; // the key's marker, added after its line
    if (m_compact && series && series->Layout().line && !perPoint) {
        // A file's line series is keyed by a stretch of its line, its marker on it, as the
        // workbooks' programs key it (a square of the line's colour stood for it).
        const float mid = y + h / 2;
        _tagPoint_i ends[2] = {{l, mid}, {l + h, mid}};
        key->CreatePolyline(ends, 2, nullptr);
        // Markers drawn filled apart from their line are keyed so too, over the line.
        ICurve2* marker = series->MarkerDrawing() ? m_chart->NewCurve() : nullptr;
        IDrawing* markerDrawing = nullptr;
        IAttributeSet* markerLook = nullptr;
        if (marker && SUCCEEDED(marker->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&markerDrawing))) &&
            markerDrawing && SUCCEEDED(series->MarkerDrawing()->GetAttributes(&markerLook)) && markerLook) {
            CreateMarker(l + h / 2, mid, *series->Marker(), marker);
            markerDrawing->SetAttributes(markerLook);
        } else if (series->Layout().hasMarkers && series->Marker()) {
            CreateMarker(l + h / 2, mid, *series->Marker(), key);
        }
        if (markerLook)
            markerLook->Release();
        if (marker)
            marker->Release();
        if (markerDrawing) {
            if (markerLook)
                pendingMarker = markerDrawing;
            else
                markerDrawing->Release();
        }
    } else if (series && series->Layout().hasMarkers && series->Marker()) {
        const float half = integerHalving ? float(int(h) / 2) : h / 2;
        CreateMarker(l + half, integerHalving ? y + h - half : y + half, *series->Marker(), key);
    } else if (m_compact) {
        // A file's square key stands at the right of its cell, next to its label, as the
        // workbooks' programs set it; centred in the cell it stood a quarter of a row off.
        key->CreateRectangle3(l + h / 2, y + h / 4, l + h, y + h - h / 4, nullptr);
    } else {
        key->CreateRectangle3(l + h / 4, y + h / 4, l + h - h / 4, y + h - h / 4, nullptr);
    }
    IDrawing* d = nullptr;
    key->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&d));
    if (d) {
        if (perPoint) {
            IAttributeSet* own = nullptr;
            if (SUCCEEDED(d->GetAttributes(&own)) && own) {
                // A point's entry shows its slice's colour, the first series' point's.
                const CChartGroup* first = plot ? plot->Series(0) : nullptr;
                const COLORREF colour = first ? first->PointColour(size_t(std::max(row, 0))) : PaletteColor(row);
                own->SetAttribute(385, LONG_PTR(colour));
                // A file's smaller key keeps a thin outline: the chart's 2.25-point line left
                // no colour inside it. The outline is the slice's colour, as its slice is drawn
                // (the legend's black line framed it).
                if (m_compact) {
                    own->SetAttribute(kAttrLineWeight, FloatAttribute(0.75f));
                    own->SetAttribute(kAttrLineColor, LONG_PTR(colour));
                }
                own->Release();
            }
        } else if (series) {
            d->SetAttributes(series->Attributes());
        }
        group->Add(d, -1);
        d->Release();
    }
    if (pendingMarker) {
        group->Add(pendingMarker, -1);
        pendingMarker->Release();
    }
    key->Release();
    group->Release();
}

std::unique_ptr<CChartTextObject> CChartLegend::NewEntry()
{
    auto entry = std::make_unique<CChartTextObject>(m_chart);
    // The canvas draws a left-aligned label this far in from its box's left edge: fitted to the
    // whole box, its last letters ran past the legend's frame and were cut at the chart's edge
    // ("Series 2" showed as "Series").
    entry->SetFitLead(kTextDrawInset);
    if (m_chart)
        m_chart->CreateElementAttributes(*entry, m_attributes, false);
    if (IAttributeSet* set = entry->Attributes()) {
        set->SetAttribute(kAttrFilled, 0);
        set->SetAttribute(kAttrLineDrawn, 0);
        set->SetAttribute(kAttrRotation, 0);
        set->SetAttribute(kAttrTextAngle, 0);
    }
    return entry;
}

std::u16string CChartLegend::Label(int row, bool perPoint) const
{
    // A point's entry names its category where the data labels its categories: a pie of
    // quarters lists "1st Qtr", not "1".
    if (IQVDataSource* categories = perPoint && m_chart ? m_chart->Table().LabelPair().Values() : nullptr) {
        VARIANT v;
        VariantInit(&v);
        std::u16string text;
        const bool named = SUCCEEDED(categories->ValueOf(row, 0, &v)) && VariantToText(v, text) && !text.empty();
        VariantClear(&v);
        if (named)
            return text.substr(0, 4095);
    }
    const CChartPlotArea* plot = m_chart ? m_chart->PlotArea() : nullptr;
    return SeriesName(plot ? plot->Series(row) : nullptr, row, perPoint);
}

int CChartLegend::RowPlace(int row, int count, bool perPoint) const
{
    // Stacked bars hold their series side by side in one bar, the first at the left: listed so.
    if (m_compact && !perPoint && m_chart && m_chart->ChartType() == kBar &&
        !IsStacked(m_chart->ChartType(), m_chart->ChartSubType()))
        return count - 1 - row;
    return row;
}

int CChartLegend::ShownRows(int n, float F, float height) const
{
    // A file's legend keeps its text's size: the rows that fit its box show, at least one (its
    // programs drop the entries past the box; squeezed to fit, a small chart's labels came out
    // a few points high). The chart's own legend fits every row in the box.
    if (!m_compact || n <= 0 || !(F > 0) || RowLines() * float(n) * F <= height)
        return n;
    const float fit = std::floor(height / (RowLines() * F) + 0.001f);
    return std::clamp(int(fit), 1, n);
}

void CChartLegend::Rebuild()
{
    m_entries.clear();
    ClearChildren();
    if (!m_attributes && m_chart) {
        if (IAttributeSet* set = m_chart->NewAttributeSet()) {
            const std::pair<LONG, LONG_PTR> defaults[] = {
                {385, 0xFFFFFF},          {kAttrLineWeight, FloatAttribute(0.0f)}, {kAttrLineColor, 0},
                {kAttrTextColor, 0},      {kAttrUnderline, 0},                      {kAttrFontWeight, 300},
                {kAttrHorizontalAlign, 0}, {kAttrVerticalAlign, 1},                 {kAttrFontSize, 10},
                {kAttrLargestFontSize, 10},
            };
            for (auto [id, value] : defaults)
                set->SetAttribute(id, value);
            SetAttributes(set);
            set->Release();
        }
    }
    if (m_horizontal) {
        LayOutRow(true);
        return;
    }
    const float l = left, t = top, r = right, b = bottom;
    const float F = FontSize();
    bool perPoint = false;
    const int n = RowCount(perPoint);
    const int shown = ShownRows(n, F, b - t);
    const float total = std::min(RowLines() * float(n) * F, shown < n ? RowLines() * float(shown) * F : b - t);
    const float t2 = ((t + b) - total) * 0.5f;
    const float newBottom = total == 0 ? t2 + 1.0f : t2 + total;
    SetBox(l, t2, r, newBottom);
    const float h = n > 0 ? std::trunc(total / float(shown)) : F;
    BuildFrame(l, t2, r, newBottom);
    for (int i = 0; i < n; ++i) {
        const int place = RowPlace(i, n, perPoint);
        const float y = t2 + float(std::min(place, shown)) * h;
        auto entry = NewEntry();
        // A row past those shown keeps its entry, empty and of no height.
        const bool hidden = place >= shown;
        if (!hidden)
            AddKey(i, l, y, h, true, perPoint);
        if (m_chart)
            m_chart->SetElementBox(*entry, l + h, y, r, hidden ? y : y + h);
        const std::u16string label = hidden ? std::u16string() : Label(i, perPoint);
        entry->SetTitleText(label.c_str());
        entry->Rebuild();
        if (m_chart)
            m_chart->SetElementBox(*entry, l + h, y, r, hidden ? y : y + h);
        AddChild(entry.get());
        m_entries.push_back(std::move(entry));
    }
}

void CChartLegend::Update()
{
    ReleaseDrawing();
    if (m_horizontal) {
        LayOutRow(false);
        return;
    }
    const float l = left, t = top, r = right, b = bottom;
    const float F = FontSize();
    bool perPoint = false;
    const int n = RowCount(perPoint);
    const int shown = ShownRows(n, F, b - t);
    const float total = std::min(RowLines() * float(n) * F, shown < n ? RowLines() * float(shown) * F : b - t);
    const float t2 = ((t + b) - total) * 0.5f;
    SetBox(l, t2, r, t2 + total);
    // With no rows the height is not divided.
    const float h = n > 0 ? total / float(shown) : F;
    BuildFrame(l, t2, r, t2 + total);
    for (int i = 0; i < n; ++i) {
        const int place = RowPlace(i, n, perPoint);
        const float y = t2 + float(std::min(place, shown)) * h;
        const bool hidden = place >= shown;
        if (!hidden)
            AddKey(i, l, y, h, false, perPoint);
        if (size_t(i) >= m_entries.size()) {
            m_entries.push_back(NewEntry());
            AddChild(m_entries.back().get());
        }
        CChartTextObject& entry = *m_entries[size_t(i)];
        const std::u16string label = hidden ? std::u16string() : Label(i, perPoint);
        entry.SetTitleText(label.c_str());
        if (m_chart)
            m_chart->SetElementBox(entry, l + h, y, r, hidden ? y : y + h);
        entry.Refresh();
    }
}

void CChartLegend::LayOutRow(bool rebuild)
{
    if (rebuild) {
        m_entries.clear();
        ClearChildren();
    }
    const float l = left, t = top, r = right, b = bottom;
    const float F = FontSize() > 0 ? FontSize() : 10.0f;
    bool perPoint = false;
    const int n = RowCount(perPoint);
    const float h = std::max(std::min(RowLines() * F, b - t), 1.0f);
    const float y = ((t + b) - h) * 0.5f;
    // Each entry is its key, its label and half an em of room; a row wider than the box is narrowed
    // to it. A file's labels are measured in their face (at half an em a character its entries stood
    // twice its program's room apart); the program's own charts take half an em a character or the
    // measure where that is wider (capitals: "MMBTU" ran into the next entry's key).
    LONG_PTR face = -1;
    if (!m_attributes || m_attributes->GetAttribute1(kAttrFaceName, &face) != S_OK || face == -1 || !face)
        face = LONG_PTR(u"Arial");
    std::vector<std::u16string> labels;
    std::vector<float> widths;
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        labels.push_back(Label(i, perPoint));
        const std::u16string_view text = std::u16string_view(labels.back()).substr(0, 200);
        const float measured = float(MeasureText(text, reinterpret_cast<const char16_t*>(face), int(F)).cx) / 20;
        const float label = m_compact ? measured : std::max(measured, 0.55f * F * float(text.size()));
        widths.push_back(h + label + 0.5f * F);
        sum += widths.back();
    }
    const float scale = sum > r - l && sum > 0 ? (r - l) / sum : 1.0f;
    float x = l + std::max(0.0f, ((r - l) - sum * scale) * 0.5f);
    SetBox(x, y, x + sum * scale, y + h);
    BuildFrame(x, y, x + sum * scale, y + h);
    for (int i = 0; i < n; ++i) {
        const float w = widths[size_t(i)] * scale;
        AddKey(i, x, y, h, rebuild, perPoint);
        if (rebuild || size_t(i) >= m_entries.size()) {
            m_entries.push_back(NewEntry());
            AddChild(m_entries.back().get());
        }
        CChartTextObject& entry = *m_entries[size_t(i)];
        if (m_chart)
            m_chart->SetElementBox(entry, x + h, y, x + w, y + h);
        entry.SetTitleText(labels[size_t(i)].c_str());
        if (rebuild) {
            entry.Rebuild();
            if (m_chart)
                m_chart->SetElementBox(entry, x + h, y, x + w, y + h);
        } else {
            entry.Refresh();
        }
        x += w;
    }
}

} // namespace qvchart
