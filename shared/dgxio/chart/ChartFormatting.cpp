// The chart's looks: shape properties to and from the server's attributes, text looks and faces,
// and the defaults a part's style gives the parts it leaves unformatted.
#include "shared/dgxio/chart/ChartBridgeInternal.h"

namespace dgxio {

using namespace chartbridge;

// The part's fills, lines and effects as a new spPr; null without a host context or a set.
dml::C_CT_ShapeProperties* COOXMLChart::Context::FormatOut(IUnknown* part)
{
    AShapePropsContext* ctx = bridge.shape_props_context();
    Group* top = bridge.group();
    if (!ctx || !top)
        return nullptr;
    Ref<IAttributeSet> set;
    set.p = AttributesOf(part);
    if (!set)
        return nullptr;
    Shape* shape = top->add_shape();
    if (!shape)
        return nullptr;
    shape->import_attributes(*ctx, set.p);
    return shape->write_shape_properties();
}

// An spPr's fills, lines and effects combined into the part's own attributes.
void COOXMLChart::Context::FormatIn(IUnknown* part, const dml::C_CT_ShapeProperties* sp)
{
    if (!sp)
        return;
    Ref<IAttributeSet> set;
    set.p = AttributesOf(part);
    FormatInto(set.p, sp);
}

void COOXMLChart::Context::FormatInto(IAttributeSet* set, const dml::C_CT_ShapeProperties* sp)
{
    AShapePropsContext* ctx = bridge.shape_props_context();
    Group* top = bridge.group();
    if (!sp || !ctx || !top)
        return;
    Shape* shape = set ? top->add_shape() : nullptr;
    if (!shape)
        return;
    shape->read_shape_properties(sp);
    LocalAttributeSet read;
    shape->apply(*ctx, &read);
    for (const auto& [id, value] : read.values)
        set->SetAttribute(id, value);
}

COOXMLChart::Context::TextLook COOXMLChart::Context::LookOf(const dml::C_CT_TextBody* body)
{
    TextLook look;
    const dml::C_CT_TextParagraph* p = body && body->p_count() ? body->p_at(0) : nullptr;
    if (!p)
        return look;
    const dml::C_CT_TextParagraphProperties* pPr = p->get_pPr();
    const dml::C_CT_TextCharacterProperties* props[2] = {pPr ? pPr->get_defRPr() : nullptr, nullptr};
    for (std::uint32_t r = 0; r < p->count() && !props[1]; ++r)
        if (const dml::C_CT_RegularTextRun* run = p->r_at(r))
            props[1] = run->get_rPr();
    for (const dml::C_CT_TextCharacterProperties* rPr : props) {
        if (!rPr)
            continue;
        // Hundredths of a point, 1 to 4000 points.
        if (!look.size && rPr->get_sz().has() && rPr->get_sz().value >= 100)
            look.size = std::min(rPr->get_sz().value / 100, 4000);
        if (look.bold < 0 && rPr->get_b().has())
            look.bold = rPr->get_b().value ? 1 : 0;
        if (const auto* latin = rPr->get_latin();
            look.face.empty() && latin && latin->get_typeface().has() && !latin->get_typeface().value.empty())
            look.face = latin->get_typeface().value;
        if (!look.fill)
            look.fill = rPr->get_solidFill();
    }
    return look;
}

// A text fill's colour, resolved in the host's scheme; none without a fill, a colour or a
// host context.
std::optional<COLORREF> COOXMLChart::Context::TextColourOf(const dml::C_CT_SolidColorFillProperties* fill)
{
    AShapePropsContext* ctx = bridge.shape_props_context();
    if (!fill || !ctx)
        return std::nullopt;
    const color::ValueRef value = XML_color(color::create_manager()).load(colour_choice(fill));
    if (!value)
        return std::nullopt;
    const color::RGBA c = value->Resolve(ctx->scheme());
    auto byte = [](float v) { return COLORREF(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16;
}

void COOXMLChart::Context::TextIn(IUnknown* part, TextLook look)
{
    if (!look.size)
        look.size = base.size;
    if (look.bold < 0)
        look.bold = base.bold;
    if (!look.fill)
        look.fill = base.fill;
    FaceIn(part, look.face.empty() ? base.face : look.face);
    const std::optional<COLORREF> colour = TextColourOf(look.fill);
    if (!look.size && look.bold < 0 && !colour)
        return;
    Ref<IAttributeSet> set;
    set.p = AttributesOf(part);
    if (!set)
        return;
    // Office's chart styles give their texts a grey of the theme's text colour
    // (tx1 at 65 %): without it every text of such a chart printed black.
    if (colour)
        set->SetAttribute(kTextColour, LONG_PTR(*colour));
    // Texts fitted to their boxes start from the largest size.
    if (look.size) {
        set->SetAttribute(kFontSize, look.size);
        set->SetAttribute(kLargestFontSize, look.size);
    }
    if (look.bold >= 0)
        set->SetAttribute(kFontWeight, look.bold ? 700 : 400);
}

void COOXMLChart::Context::FaceIn(IUnknown* part, std::u16string face)
{
    if (face.empty() || face[0] == u'+')
        face = themeFace;
    if (face.empty() || !part)
        return;
    Ref<IQVFont> font;
    HRESULT hr = E_NOINTERFACE;
    if (Ref<IQVChartAxis> a; SUCCEEDED(part->QueryInterface(IID_IQVChartAxis, reinterpret_cast<void**>(a.put()))) && a)
        hr = a->get_Font(font.put());
    else if (Ref<IQVChartLegend> l; SUCCEEDED(part->QueryInterface(IID_IQVChartLegend, reinterpret_cast<void**>(l.put()))) && l)
        hr = l->get_Font(font.put());
    else if (Ref<IQVChartTitle> t; SUCCEEDED(part->QueryInterface(IID_IQVChartTitle, reinterpret_cast<void**>(t.put()))) && t)
        hr = t->get_Font(font.put());
    else if (Ref<IQVChartSeries> s; SUCCEEDED(part->QueryInterface(IID_IQVChartSeries, reinterpret_cast<void**>(s.put()))) && s)
        hr = s->get_Font(font.put());
    else if (Ref<IChartArea> c; SUCCEEDED(part->QueryInterface(IID_IChartArea, reinterpret_cast<void**>(c.put()))) && c)
        hr = c->get_Font(font.put());
    if (FAILED(hr) || !font)
        return;
    BSTR b = SysAllocStringLen(face.data(), UINT(face.size()));
    font->put_Name(b);
    SysFreeString(b);
}

// The series' texts (their data labels) and the chart area's take the chart's face.
void COOXMLChart::Context::SeriesFacesIn()
{
    if (Ref<IChartArea> area; SUCCEEDED(bridge.m_chart->get_ChartArea(area.put())) && area)
        FaceIn(area.p, base.face);
    Ref<IQVChartSeriesCollection> all;
    LONG count = 0;
    if (FAILED(bridge.m_chart->get_Series(all.put())) || !all || FAILED(all->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        if (Ref<IQVChartSeries> one; SUCCEEDED(all->get_Item(v, one.put())) && one)
            FaceIn(one.p, base.face);
    }
}

bool COOXMLChart::Context::GivesFill(const dml::C_CT_ShapeProperties* sp)
{
    return sp && (sp->get_noFill() || sp->get_solidFill() || sp->get_gradFill() || sp->get_pattFill() ||
                  sp->get_blipFill() || sp->get_grpFill());
}

template <class Type>
void COOXMLChart::Context::CollectSeries(const Type* type, bool lines, bool perPoint, std::vector<SeriesFacts>& out,
                          bool stroke)
{
    for (std::uint32_t i = 0; type && i < type->ser_count(); ++i)
        if (const auto* ser = type->ser_at(i)) {
            SeriesFacts f;
            f.idx = ser->get_idx() && ser->get_idx()->get_val().has() ? ser->get_idx()->get_val().value
                                                                      : std::uint32_t(out.size());
            f.order = ser->get_order() && ser->get_order()->get_val().has() ? ser->get_order()->get_val().value : f.idx;
            f.sp = ser->get_spPr();
            f.lines = lines;
            f.perPoint = perPoint;
            f.stroke = stroke;
            f.bars = std::is_same_v<Type, ch::C_CT_BarChart> || std::is_same_v<Type, ch::C_CT_Bar3DChart> ||
                     std::is_same_v<Type, ch::C_CT_AreaChart> || std::is_same_v<Type, ch::C_CT_Area3DChart>;
            out.push_back(f);
        }
}

// A series line whose part gives no width is the chart style's line for data points: the
// theme's thin line (three quarters of a point in Office's themes) three times over, as the
// format's style tables give it. The chart server's own is a point.
void COOXMLChart::Context::LineWidthIn(IQVChartSeriesCollection* all, const SeriesFacts& f)
{
    const dml::C_CT_LineProperties* ln = f.sp ? f.sp->get_ln() : nullptr;
    if (!f.stroke || (ln && (ln->get_w().has() || ln->get_noFill())))
        return;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = LONG(f.order);
    Ref<IQVChartSeries> one;
    Ref<IAttributeSet> set;
    if (FAILED(all->get_Item(index, one.put())) || !one || !(set.p = AttributesOf(one.p)))
        return;
    const float width = 2.25f;
    LONG bits = 0;
    static_assert(sizeof bits == sizeof width);
    std::memcpy(&bits, &width, sizeof bits);
    set->SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(bits));
}

// A part without series shows its plot area bare, as its program draws it: no axis lines,
// marks, labels or gridlines, which measure nothing.
void COOXMLChart::Context::HideAxes()
{
    for (auto get : {&IQVChart::get_ValueAxis, &IQVChart::get_CategoryAxis}) {
        Ref<IQVChartAxis> axis;
        if (FAILED((bridge.m_chart->*get)(axis.put())) || !axis)
            continue;
        axis->put_HasMajorGridlines(0);
        axis->put_HasMinorGridlines(0);
        axis->put_MajorTickMarks(QVTickMarkNone);
        axis->put_MinorTickMarks(QVTickMarkNone);
        if (Ref<IAttributeSet> set; (set.p = AttributesOf(axis.p)))
            set->SetAttribute(DRAWATTR_LINE_ON, 0);
    }
}

// The fill colour an spPr gives, resolved in the host's formatting context.
std::optional<COLORREF> COOXMLChart::Context::FillColourOf(const dml::C_CT_ShapeProperties* sp)
{
    AShapePropsContext* ctx = bridge.shape_props_context();
    Group* top = bridge.group();
    if (!sp || !sp->get_solidFill() || !ctx || !top)
        return std::nullopt;
    Shape* shape = top->add_shape();
    if (!shape)
        return std::nullopt;
    shape->read_shape_properties(sp);
    LocalAttributeSet read;
    shape->apply(*ctx, &read);
    auto it = read.values.find(DRAWATTR_FILL_COLOR);
    if (it == read.values.end())
        return std::nullopt;
    return COLORREF(it->second) & 0xFFFFFF;
}

// Slices take their data point's own fill, else, varying by point, the theme's accents by
// point (the chart server's palette where the host has no theme); columns and bars (own) take
// only their points' own fills.
template <class Type>
void COOXMLChart::Context::ColourPoints(const Type* type, IQVChartSeriesCollection* all, bool own)
{
    if (!type)
        return;
    const ch::C_CT_Boolean* vary = type->get_varyColors();
    const bool varies = !own && (!vary || (vary->get_val().has() ? vary->get_val().value
                                                                  : ch::C_CT_Boolean::val_default().value));
    for (std::uint32_t s = 0; s < type->ser_count(); ++s) {
        const auto* ser = type->ser_at(s);
        if (!ser)
            continue;
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = LONG(ser->get_order() && ser->get_order()->get_val().has() ? ser->get_order()->get_val().value : s);
        Ref<IQVChartSeries> one;
        if (FAILED(all->get_Item(index, one.put())) || !one)
            continue;
        Ref<IQVDataSource> values;
        LONG n = 0;
        if (FAILED(one->get_Data(1, values.put())) || !values || FAILED(values.p->ColumnCount(&n)))
            continue;
        n = std::min<LONG>(n, 4096);
        for (LONG i = 0; i < n; ++i) {
            const std::optional<COLORREF> accent = varies ? bridge.theme_slot(4 + int(i % 6)) : std::nullopt;
            bool given = accent.has_value();
            COLORREF colour = accent.value_or(0);
            for (std::uint32_t k = 0; k < ser->dPt_count(); ++k)
                if (const ch::C_CT_DPt* pt = ser->dPt_at(k);
                    pt && pt->get_idx() && pt->get_idx()->get_val().has() && pt->get_idx()->get_val().value == std::uint32_t(i))
                    if (const std::optional<COLORREF> own = FillColourOf(pt->get_spPr()); own.has_value()) {
                        colour = own.value();
                        given = true;
                    }
            if (given)
                one->put_PointColor(i, LONG(colour));
        }
    }
}

// The colour a chart style gives series i of n: the accents in turn in the styles of the
// second column (2, 10, ..., 42) and the grey first; those of the third to the eighth column
// give every series one accent (1 to 6), darker for the first series and lighter for the
// last, in even steps about the accent itself.
std::optional<COLORREF> COOXMLChart::Context::StyleColour(std::uint32_t style, std::uint32_t i, std::uint32_t n)
{
    const std::uint32_t column = style >= 1 && style <= 48 ? (style - 1) % 8 : 1;
    if (column < 2)
        return bridge.theme_slot(4 + int(i % 6));
    const std::optional<COLORREF> accent = bridge.theme_slot(4 + int(column - 2));
    if (!accent || n < 2)
        return accent;
    // -1 to 1 over the series: below 0 a shade (the channels scaled down), above it a tint
    // (mixed with white in linear light).
    const double v = 2.0 * double(std::min(i, n - 1) + 1) / double(n + 1) - 1.0;
    auto channel = [&](int shift) {
        const double c = double((*accent >> shift) & 0xFF) / 255.0;
        double out = c;
        if (v < 0) {
            out = c * (1.0 + 0.36 * v);
        } else {
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            const double mixed = linear + (1.0 - linear) * 0.7 * v;
            out = mixed <= 0.0031308 ? mixed * 12.92 : 1.055 * std::pow(mixed, 1.0 / 2.4) - 0.055;
        }
        return COLORREF(std::lround(std::clamp(out, 0.0, 1.0) * 255.0)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// DrawingML's defaults, not the chart server's: series without fill of their own (lines:
// without a line of their own) in the theme's accents by index, bars and areas without
// outline; a plot area without fill or line of its own with neither. Pies and doughnuts
// colour their points (ColourPoints).
void COOXMLChart::Context::ApplyDefaults(const ch::C_CT_PlotArea* plot)
{
    if (!plot)
        return;
    std::vector<SeriesFacts> series;
    for (std::uint32_t i = 0; i < plot->count(); ++i) {
        CollectSeries(plot->barChart_at(i), false, false, series);
        CollectSeries(plot->bar3DChart_at(i), false, false, series);
        CollectSeries(plot->lineChart_at(i), true, false, series, true);
        CollectSeries(plot->line3DChart_at(i), true, false, series, true);
        CollectSeries(plot->areaChart_at(i), false, false, series);
        CollectSeries(plot->area3DChart_at(i), false, false, series);
        if (const auto* scatter = plot->scatterChart_at(i))
            CollectSeries(scatter, true, false, series, ScatterSubtype(scatter) != 0);
        CollectSeries(plot->bubbleChart_at(i), false, false, series);
        CollectSeries(plot->pieChart_at(i), false, true, series);
        CollectSeries(plot->pie3DChart_at(i), false, true, series);
        CollectSeries(plot->doughnutChart_at(i), false, true, series);
    }
    if (series.empty())
        HideAxes();
    // The part's chart style (2 where it names none).
    const ch::C_CT_Style* given = bridge.chart_space() ? bridge.chart_space()->get_style() : nullptr;
    const std::uint32_t style = given && given->get_val().has() ? given->get_val().value : 2;
    Ref<IQVChartSeriesCollection> all;
    if (SUCCEEDED(bridge.m_chart->get_Series(all.put())) && all) {
        for (std::uint32_t i = 0; i < plot->count(); ++i) {
            ColourPoints(plot->pieChart_at(i), all.p);
            ColourPoints(plot->pie3DChart_at(i), all.p);
            ColourPoints(plot->doughnutChart_at(i), all.p);
            ColourPoints(plot->barChart_at(i), all.p, true);
            ColourPoints(plot->bar3DChart_at(i), all.p, true);
        }
        for (const SeriesFacts& f : series)
            LineWidthIn(all.p, f);
        for (const SeriesFacts& f : series) {
            // A line of no colour (noFill) still leaves its markers the accent.
            const dml::C_CT_LineProperties* ln = f.sp ? f.sp->get_ln() : nullptr;
            if (f.perPoint || (!f.lines && GivesFill(f.sp)) ||
                (f.lines && ln && (ln->get_solidFill() || ln->get_gradFill() || ln->get_pattFill())))
                continue;
            const std::optional<COLORREF> accent = StyleColour(style, f.idx, std::uint32_t(series.size()));
            VARIANT index;
            VariantInit(&index);
            index.vt = VT_I4;
            index.lVal = LONG(f.order);
            Ref<IQVChartSeries> one;
            Ref<IAttributeSet> set;
            if (!accent || FAILED(all->get_Item(index, one.put())) || !one || !(set.p = AttributesOf(one.p)))
                continue;
            set->SetAttribute(DRAWATTR_FILL_COLOR, LONG_PTR(*accent));
            set->SetAttribute(DRAWATTR_FILLED, 1);
            set->SetAttribute(DRAWATTR_LINE_COLOR, LONG_PTR(*accent));
            if (!f.lines)
                set->SetAttribute(DRAWATTR_LINE_ON, 0);
            // The chart styles of the third row (17 to 24) fill columns, bars and areas with
            // the theme's third fill style in the accent (a shade down to the foot in Office's
            // themes).
            if (f.bars && style >= 17 && style <= 24)
                bridge.theme_fill(set.p, 3, *accent);
        }
    }
    const dml::C_CT_ShapeProperties* sp = plot->get_spPr();
    const bool fill = GivesFill(sp), line = sp && sp->get_ln();
    Ref<IQVPlotArea> area;
    Ref<IAttributeSet> set;
    if ((fill && line) || FAILED(bridge.m_chart->get_PlotArea(area.put())) || !area || !(set.p = AttributesOf(area.p)))
        return;
    if (!fill)
        set->SetAttribute(DRAWATTR_FILLED, 0);
    if (!line) {
        set->SetAttribute(DRAWATTR_LINE_ON, 0);
        keep_axis_lines(bridge.m_chart, plot);
    }
}

} // namespace dgxio
