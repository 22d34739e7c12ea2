// The chart written back into its part: the title, the axes and each chart type's element with
// its series.
#include "shared/dgxio/chart/ChartBridgeInternal.h"
#include "shared/dgxio/chart/ChartData.h"

namespace dgxio {

using namespace chartbridge;

// A title's text as one run of rich text.
void COOXMLChart::Context::TitleText(ch::C_CT_Title* title, const std::u16string& text)
{
    dml::C_CT_TextBody* rich = title->new_tx()->new_rich();
    rich->new_bodyPr();
    rich->new_lstStyle();
    dml::C_CT_TextParagraph* p = rich->append_p();
    // The run defaults stay empty here but have to exist: WriteTitle fetches this defRPr with
    // plain getters to put the font look in it. Axis titles leave it empty.
    p->new_pPr()->new_defRPr();
    p->append_r()->new_t()->set_value(xmlbind::opt_string(text));
}

// Writes the part's own font size, weight and colour into rPr and returns whether it wrote at
// least one of them. What the part doesn't hold, or holds out of range, is left out, so the file's
// inherited look applies.
bool COOXMLChart::Context::TextLookOut(IUnknown* part, dml::C_CT_TextCharacterProperties* rPr)
{
    Ref<IAttributeSet> set;
    set.p = AttributesOf(part);
    LONG_PTR size = 0, weight = 0, colour = 0;
    // The test is for S_OK exactly, so another success code such as S_FALSE counts as not set. The
    // upper limit keeps the size in the file at 400000 or less.
    const bool sized = set && set->GetAttribute1(kFontSize, &size) == S_OK && size >= 1 && size <= 4000;
    const bool weighed = set && set->GetAttribute1(kFontWeight, &weight) == S_OK;
    const bool coloured = set && set->GetAttribute1(kTextColour, &colour) == S_OK && colour >= 0 && colour <= 0xFFFFFF;
    if (!rPr || (!sized && !weighed && !coloured))
        return false;
    // The file counts font sizes in hundredths of a point: 12 is written as 1200.
    if (sized)
        rPr->set_sz(xmlbind::opt_i32(std::int32_t(size * 100)));
    // Bold is a yes or no in the file, so weights from 600 up become bold. A lighter weight is
    // written as an explicit false, which also overrides an inherited bold.
    if (weighed)
        rPr->set_b(xmlbind::opt_bool(weight >= 600));
    if (coloured) {
        // The attribute keeps red in the low byte and the file wants it in the high one, so the
        // outer bytes change places: 0x112233 goes out as 0x332211.
        const std::uint32_t c = std::uint32_t(colour);
        rPr->new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    }
    return true;
}

// Gives an element a text body that holds nothing but default run properties, for elements whose
// text look is set apart from their text.
template <class Element>
void COOXMLChart::Context::TextOut(Element* e, IUnknown* part)
{
    Ref<IAttributeSet> set;
    set.p = AttributesOf(part);
    LONG_PTR v = 0;
    // A probe for any of the three attributes before anything is created, so that a part without a
    // text look of its own gets no txPr element. The value in v isn't used; TextLookOut reads the
    // attributes again and checks their ranges.
    if (!set || (set->GetAttribute1(kFontSize, &v) != S_OK && set->GetAttribute1(kFontWeight, &v) != S_OK &&
                 set->GetAttribute1(kTextColour, &v) != S_OK))
        return;
    dml::C_CT_TextBody* body = e->new_txPr();
    body->new_bodyPr();
    body->new_lstStyle();
    TextLookOut(part, body->append_p()->new_pPr()->new_defRPr());
}

// The template's body is in this source file, so a legend written from another one needs this
// instance to link against.
template void COOXMLChart::Context::TextOut<ch::C_CT_Legend>(ch::C_CT_Legend*, IUnknown*);

// Writes the chart's title with its text, text look and format. A chart without a title, or with
// an empty one, gets no title element.
void COOXMLChart::Context::WriteTitle(ch::C_CT_Chart* c)
{
    Ref<IQVChartTitle> t;
    BSTR b = nullptr;
    if (FAILED(bridge.m_chart->get_ChartTitle(t.put())) || !t || FAILED(t->get_Text(&b)) || !b)
        return;
    // The length comes from the BSTR itself, so a null character inside the text doesn't cut it
    // short. With the copy made, the BSTR is freed at once and the returns below have nothing to
    // release.
    const std::u16string text(b, SysStringLen(b));
    SysFreeString(b);
    if (text.empty())
        return;
    ch::C_CT_Title* title = c->new_title();
    TitleText(title, text);
    // This chain of getters relies on TitleText having built the rich text, its first paragraph
    // and the run defaults just before; it can't move above that call.
    TextLookOut(t.p, title->get_tx()->get_rich()->p_at(0)->get_pPr()->get_defRPr());
    FormatOut(title, t.p);
    TextOut(title, t.p);
    SetBool(title->new_overlay(), false);
}

// The axis's major and minor gridlines, where it draws them: they were read and not written
// back, and a saved chart lost its grid.
template <class Axis>
void COOXMLChart::Context::WriteGridlines(Axis* ax, IQVChartAxis* axis)
{
    // The element's presence is what turns the gridlines on, so an axis that draws none, or can't
    // tell, gets no element. A null axis is accepted.
    LONG major = 0, minor = 0;
    if (axis && SUCCEEDED(axis->get_HasMajorGridlines(&major)) && major)
        ax->new_majorGridlines();
    if (axis && SUCCEEDED(axis->get_HasMinorGridlines(&minor)) && minor)
        ax->new_minorGridlines();
}

// Writes the minimum, maximum and major unit, each one just where the axis has it fixed; a missing
// element leaves that value automatic for the reader. The callers have already set the orientation
// through new_scaling, so the calls here count on getting that same scaling element back.
void COOXMLChart::Context::WriteScale(ch::C_CT_ValAx* ax, IQVChartAxis* axis)
{
    LONG automatic = 1;
    double v = 0;
    if (SUCCEEDED(axis->get_MinValueIsAuto(&automatic)) && !automatic && SUCCEEDED(axis->get_MinValue(&v)) &&
        std::isfinite(v))
        ax->new_scaling()->new_min()->set_val(xmlbind::opt_double(v));
    // Set back to automatic before each question, so an earlier "fixed" answer can't carry over to
    // the next value.
    automatic = 1;
    if (SUCCEEDED(axis->get_MaxValueIsAuto(&automatic)) && !automatic && SUCCEEDED(axis->get_MaxValue(&v)) &&
        std::isfinite(v))
        ax->new_scaling()->new_max()->set_val(xmlbind::opt_double(v));
    automatic = 1;
    // The unit is read as a float, unlike the limits, and has to be above zero: a step of zero or
    // less can't divide an axis.
    float unit = 0;
    if (SUCCEEDED(axis->get_MajorUnitIsAuto(&automatic)) && !automatic && SUCCEEDED(axis->get_MajorUnit(&unit)) &&
        std::isfinite(unit) && unit > 0)
        ax->new_majorUnit()->set_val(xmlbind::opt_double(double(unit)));
}

// Marks inside the plot are the reading's form of labels shown without marks (Office's usual
// form), and go back as that; an axis without major marks shows no labels.
template <class Axis>
void COOXMLChart::Context::WriteTicks(Axis* ax, IQVChartAxis* axis)
{
    // A mark that is none of the three named ones is written as a cross.
    auto literal = [](LONG mark) {
        return mark == QVTickMarkNone ? lit::tickNone : mark == QVTickMarkInside ? lit::tickIn
                                                     : mark == QVTickMarkOutside ? lit::tickOut
                                                                                 : lit::tickCross;
    };
    // If either kind of mark can't be read, none of the three elements is written and the reader's
    // defaults apply.
    LONG major = QVTickMarkOutside, minor = QVTickMarkNone;
    if (FAILED(axis->get_MajorTickMarks(&major)) || FAILED(axis->get_MinorTickMarks(&minor)))
        return;
    // Major marks of None and Inside both go out as no mark, and the label position below tells
    // them apart: Inside gives no mark with labels next to the axis, None gives no mark and no
    // labels. Outside gives outer marks with labels.
    ax->new_majorTickMark()->set_val(xmlbind::opt_u32(major == QVTickMarkInside ? lit::tickNone : literal(major)));
    // Minor marks have no such double meaning, so an inside minor mark is written as it is.
    ax->new_minorTickMark()->set_val(xmlbind::opt_u32(literal(minor)));
    ax->new_tickLblPos()->set_val(xmlbind::opt_u32(major == QVTickMarkNone ? lit::labelsNone : lit::labelsNextTo));
}

// An axis's title, where it has one, as a title element of its text.
template <class Axis>
void COOXMLChart::Context::WriteAxisTitle(Axis* ax, IQVChartAxis* axis)
{
    // Follows the same steps as WriteTitle, but the text look and format of the part aren't
    // applied to the title element.
    BSTR b = nullptr;
    if (!axis || FAILED(axis->get_Title(&b)) || !b)
        return;
    const std::u16string text(b, SysStringLen(b));
    SysFreeString(b);
    if (text.empty())
        return;
    ch::C_CT_Title* title = ax->new_title();
    TitleText(title, text);
    SetBool(title->new_overlay(), false);
}

// Ties a chart element to its pair of axes by number: 1 and 2 for the primary group, 3 and 4 for
// the secondary, the horizontal axis first. The numbers have to match those that WriteAxes and
// WriteSecondaryAxes give their axes. With writingGroup at 0, all series go to the primary pair.
template <class Chart>
void COOXMLChart::Context::WriteAxisIds(Chart* c)
{
    const std::uint32_t first = writingGroup == 2 ? 3 : 1;
    SetU32(c->append_axId(), first);
    SetU32(c->append_axId(), first + 1);
}

// The secondary group's axes: its horizontal axis, deleted (it shares the primary's categories
// or X values), and the secondary value axis at the right, crossing at the maximum.
void COOXMLChart::Context::WriteSecondaryAxes(ch::C_CT_PlotArea* plot, bool xValues)
{
    // Generic because the same settings go on a value axis or a category axis, which are different
    // element types.
    auto horizontal = [](auto* x) {
        SetU32(x->new_axId(), 3);
        x->new_scaling()->new_orientation()->set_val(xmlbind::opt_u32(lit::orientationMinMax));
        // Deleted means not drawn. The element still has to be there, since the secondary value
        // axis and the secondary chart's axis ids refer to number 3.
        SetBool(x->new_delete_(), true);
        x->new_axPos()->set_val(xmlbind::opt_u32(lit::axPosB));
        SetU32(x->new_crossAx(), 4);
        x->new_crosses()->set_val(xmlbind::opt_u32(lit::crossesAutoZero));
    };
    if (xValues)
        horizontal(plot->append_valAx());
    else
        horizontal(plot->append_catAx());
    ch::C_CT_ValAx* val = plot->append_valAx();
    SetU32(val->new_axId(), 4);
    val->new_scaling()->new_orientation()->set_val(xmlbind::opt_u32(lit::orientationMinMax));
    val->new_axPos()->set_val(xmlbind::opt_u32(lit::axPosR));
    SetU32(val->new_crossAx(), 3);
    // Crossing at the horizontal axis's maximum is what puts this axis on the far side of the
    // plot, away from the primary one.
    val->new_crosses()->set_val(xmlbind::opt_u32(lit::crossesMax));
    Ref<IQVChartAxis> value;
    // The axis above is complete without the chart's own settings; when the chart hands out no
    // secondary axis, just this styling is left out.
    if (SUCCEEDED(bridge.m_chart->get_SecondaryValueAxis(value.put())) && value) {
        FormatOut(val, value.p);
        WriteAxisTitle(val, value.p);
        TextOut(val, value.p);
        WriteTicks(val, value.p);
    }
}

// These are the types whose series carry X values of their own, so their horizontal axis has to be
// a value axis.
bool COOXMLChart::Context::PlotsXValues(LONG type) { return type == qvScatter || type == qvBubble; }

// The series' axis group (1 without one).
LONG COOXMLChart::Context::AxisGroupOf(IQVChartSeries* series)
{
    LONG group = 1;
    // A failed read, a null series or a group number other than 2 all count as the primary group,
    // so each series belongs to exactly one of the two.
    return series && SUCCEEDED(series->get_AxisGroup(&group)) && group == 2 ? 2 : 1;
}

// Tells whether the horizontal axis goes out as a date axis. The units and steps are fetched just
// because the call returns them together; WriteDateScale reads them again.
bool COOXMLChart::Context::WritesDateAxis(IQVChartAxis* axis)
{
    LONG on = 0, base = -1, majorUnit = -1, minorUnit = -1;
    double major = 0, minor = 0;
    return SUCCEEDED(axis->get_DateAxis(&on, &base, &major, &majorUnit, &minor, &minorUnit)) && on;
}

// A date axis's own number format and its time units, as the axis was read.
void COOXMLChart::Context::WriteDateScale(ch::C_CT_DateAx* x, IQVChartAxis* axis)
{
    BSTR code = nullptr;
    if (SUCCEEDED(axis->get_NumberFormat(&code)) && code && SysStringLen(code)) {
        ch::C_CT_NumFmt* f = x->new_numFmt();
        f->set_formatCode(xmlbind::opt_string(std::u16string(code, SysStringLen(code))));
        // Not linked to the source, so readers use this code and not the format of the cells.
        f->set_sourceLinked(xmlbind::opt_bool(false));
    }
    // Freed outside the condition because the string may be allocated but empty; SysFreeString
    // accepts null.
    SysFreeString(code);
    // A unit of -1 and a step of 0 stand for "not given", and the tests below then leave out the
    // element.
    LONG on = 0, base = -1, majorUnit = -1, minorUnit = -1;
    double major = 0, minor = 0;
    if (FAILED(axis->get_DateAxis(&on, &base, &major, &majorUnit, &minor, &minorUnit)))
        return;
    SetBool(x->new_auto_(), true);
    // The time units' literals count from 1: days, months, years.
    auto unit = [](auto* e, LONG u) { e->set_val(xmlbind::opt_u32(std::uint32_t(u + 1))); };
    // Days, read as 0, are a real unit, so the test lets 0 through; it is written as 1.
    if (base >= 0)
        unit(x->new_baseTimeUnit(), base);
    if (major > 0)
        x->new_majorUnit()->set_val(xmlbind::opt_double(major));
    if (majorUnit >= 0)
        unit(x->new_majorTimeUnit(), majorUnit);
    if (minor > 0)
        x->new_minorUnit()->set_val(xmlbind::opt_double(minor));
    if (minorUnit >= 0)
        unit(x->new_minorTimeUnit(), minorUnit);
}

// The horizontal axis is the chart's category axis; for a chart that plots each point at its X
// value (scatter, bubble) it is a value axis, the only kind their element takes: readers refuse a
// category axis there or take the chart for a line chart.
void COOXMLChart::Context::WriteAxes(ch::C_CT_PlotArea* plot, bool xValues)
{
    Ref<IQVChartAxis> axis;
    // Without a category axis from the chart the element is still written with its id, position
    // and crossing, because the charts refer to it by number.
    const bool have = SUCCEEDED(bridge.m_chart->get_CategoryAxis(axis.put())) && axis;
    // Where it stands on the value axis, as it was read.
    LONG crossing = kCrossesAutomatic;
    double crossingValue = 0;
    // The failed call may have stored something in crossing, so it is put back to automatic.
    if (have && FAILED(axis->get_CrossesAt(&crossing, &crossingValue)))
        crossing = kCrossesAutomatic;
    auto horizontal = [&](auto* x) {
        SetU32(x->new_axId(), 1);
        x->new_scaling()->new_orientation()->set_val(xmlbind::opt_u32(lit::orientationMinMax));
        x->new_axPos()->set_val(xmlbind::opt_u32(lit::axPosB));
        SetU32(x->new_crossAx(), 2);
        // The position is given either as a value or as a named place, never both. A custom
        // crossing whose value isn't finite matches neither maximum nor minimum below and ends as
        // automatic.
        if (crossing == kCrossesCustom && std::isfinite(crossingValue))
            x->new_crossesAt()->set_val(xmlbind::opt_double(crossingValue));
        else
            x->new_crosses()->set_val(xmlbind::opt_u32(crossing == kCrossesMaximum   ? lit::crossesMax
                                                       : crossing == kCrossesMinimum ? lit::crossesMin
                                                                                     : lit::crossesAutoZero));
        if (have) {
            FormatOut(x, axis.p);
            WriteAxisTitle(x, axis.p);
            WriteGridlines(x, axis.p);
            TextOut(x, axis.p);
            WriteTicks(x, axis.p);
        }
    };
    if (xValues) {
        ch::C_CT_ValAx* x = plot->append_valAx();
        // The shared settings come first, then what belongs to this kind of axis; WriteScale takes
        // a value axis, so it can't be called from the generic lambda.
        horizontal(x);
        if (have)
            WriteScale(x, axis.p);
        // The X values' own number format (dates, say) goes back as it came.
        BSTR code = nullptr;
        if (have && SUCCEEDED(axis->get_NumberFormat(&code)) && code && SysStringLen(code)) {
            ch::C_CT_NumFmt* f = x->new_numFmt();
            f->set_formatCode(xmlbind::opt_string(std::u16string(code, SysStringLen(code))));
            f->set_sourceLinked(xmlbind::opt_bool(false));
        }
        SysFreeString(code);
        x->new_crossBetween()->set_val(xmlbind::opt_u32(lit::crossBetweenMidCat));
    } else if (have && WritesDateAxis(axis.p)) {
        // A date axis read goes back as one, with its time units as read.
        ch::C_CT_DateAx* x = plot->append_dateAx();
        horizontal(x);
        WriteDateScale(x, axis.p);
    } else {
        horizontal(plot->append_catAx());
    }
    ch::C_CT_ValAx* val = plot->append_valAx();
    SetU32(val->new_axId(), 2);
    // The usual direction is set first, so that an axis that can't be read still has one; a
    // reversed axis replaces it further down.
    val->new_scaling()->new_orientation()->set_val(xmlbind::opt_u32(lit::orientationMinMax));
    val->new_axPos()->set_val(xmlbind::opt_u32(lit::axPosL));
    SetU32(val->new_crossAx(), 1);
    val->new_crosses()->set_val(xmlbind::opt_u32(lit::crossesAutoZero));
    Ref<IQVChartAxis> value;
    if (SUCCEEDED(bridge.m_chart->get_ValueAxis(value.put()))) {
        FormatOut(val, value.p);
        WriteAxisTitle(val, value.p);
        WriteGridlines(val, value.p);
        TextOut(val, value.p);
        WriteScale(val, value.p);
        WriteTicks(val, value.p);
        // Comes after WriteScale, so the limits are already in the scaling element when its
        // direction is turned round.
        if (LONG reversed = 0; SUCCEEDED(value->get_Reversed(&reversed)) && reversed)
            val->new_scaling()->new_orientation()->set_val(xmlbind::opt_u32(lit::orientationMaxMin));
        // The labels' own number format goes back as it came.
        BSTR code = nullptr;
        if (SUCCEEDED(value->get_NumberFormat(&code)) && code && SysStringLen(code)) {
            ch::C_CT_NumFmt* f = val->new_numFmt();
            f->set_formatCode(xmlbind::opt_string(std::u16string(code, SysStringLen(code))));
            f->set_sourceLinked(xmlbind::opt_bool(false));
        }
        SysFreeString(code);
    }
}

// Writes the series of the group being written into a chart element of any type. What the element
// can hold (X values or categories, bubble sizes, markers, data points, labels) is settled at
// compile time by asking whether it has the method, so a new chart type needs no branch here if
// its element has the same methods.
template <class Chart>
void COOXMLChart::Context::WriteSeries(Chart* c, LONG type)
{
    Ref<IQVChartSeriesCollection> all;
    LONG count = 0;
    if (FAILED(bridge.m_chart->get_Series(all.put())) || !all || FAILED(all->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        Ref<IQVChartSeries> series;
        if (FAILED(all->get_Item(v, series.put())) || !series)
            continue;
        // A writingGroup of 0 means the chart isn't split, and all series go into the one element.
        if (writingGroup && AxisGroupOf(series.p) != writingGroup)
            continue;
        auto* ser = c->append_ser();
        // The number is the series' place in the whole chart, not in its group, so numbers stay
        // unique when two elements share the series. With three series and the middle one
        // secondary, the primary element gets 0 and 2 and the secondary one gets 1.
        SetU32(ser->new_idx(), std::uint32_t(i));
        SetU32(ser->new_order(), std::uint32_t(i));
        ser->put_tx(bridge.series_text(series.p));
        if constexpr (requires { ser->put_xVal(nullptr); }) {
            // X values go through XValues and not straight from the categories, so that numbers
            // held as text don't end up as a string cache.
            ser->put_xVal(XValues(series.p));
            ser->put_yVal(bridge.series_values(series.p));
            if constexpr (requires { ser->put_bubbleSize(nullptr); })
                ser->put_bubbleSize(bridge.series_sizes(series.p));
        } else {
            ser->put_cat(bridge.series_categories(series.p));
            ser->put_val(bridge.series_values(series.p));
        }
        // Slices take their colours by point (their own, else the chart's palette), not
        // from the series; the points' own colours go out as their data points.
        if (type != qvPie && type != qvDoughnut)
            FormatOut(ser, series.p);
        // Markers alone: the series' look is its markers', and its line is none (readers draw a
        // line of the series' outline, whatever the scatter style says, where it gives one).
        if constexpr (requires { ser->put_xVal(nullptr); ser->new_marker(); })
            if (type == qvScatter && writingSubtype == 0) {
                // This form of FormatOut returns the look without attaching it, or null when there
                // is none to give.
                if (dml::C_CT_ShapeProperties* look = FormatOut(series.p))
                    ser->new_marker()->put_spPr(look);
                // The series may already have shape properties from the FormatOut above. They are
                // reused, so that just the line is changed and the rest of the look stays.
                auto* sp = ser->template get_spPr<dml::C_CT_ShapeProperties>();
                if (!sp)
                    sp = ser->template new_spPr<dml::C_CT_ShapeProperties>();
                sp->new_ln()->new_noFill();
            }
        // Single points are coloured for these four types alone, even where another type's element
        // could take data points.
        if constexpr (requires { ser->append_dPt(); })
            if (type == qvColumn || type == qvBar || type == qvPie || type == qvDoughnut)
                WritePointFills(ser, series.p);
        if constexpr (requires { ser->new_dLbls(); })
            WriteValueLabels(ser, series.p);
    }
}

// The X values of a series that plots its points at them: the host's categories, as numbers
// when every one is a number. As text (a string cache), readers plot the points at 1, 2, 3 and
// label them with the numbers' texts.
ch::C_CT_AxDataSource* COOXMLChart::Context::XValues(IQVChartSeries* series)
{
    // May be null for a series without categories; it is then returned as null.
    ch::C_CT_AxDataSource* given = bridge.series_categories(series);
    std::vector<VARIANT> values = chart_series_values(series, 2);
    bool numbers = given && !values.empty();
    for (const VARIANT& v : values) {
        double d = 0;
        // Empty cells don't spoil the series: 1, empty, 3 still counts as numbers, while 1, "a", 3
        // stays text.
        numbers = numbers && (v.vt == VT_EMPTY || chart_number_of(v, d));
    }
    ch::C_CT_AxDataSource* out = given;
    // A source that already holds numbers is returned untouched; just a text reference or text
    // literal is rebuilt.
    if (numbers && (given->get_strRef() || given->get_strLit()) && bridge.chart_space()) {
        out = ch::C_CT_AxDataSource::create(bridge.chart_space()->scope());
        // The formula is carried over, so the chart stays linked to its cells. Text without a
        // formula becomes a plain list of numbers.
        if (const auto* text = given->get_strRef(); text && text->get_f()) {
            auto* numRef = out->new_numRef();
            numRef->new_f()->set_value(text->get_f()->get_value());
            fill_number_cache(numRef->new_numCache(), values);
        } else {
            fill_number_cache(out->new_numLit(), values);
        }
    }
    // The values are the caller's to release, and both fills above read them, so this has to stay
    // last.
    clear_values(values);
    return out;
}

// The points' own flat fills, each as its data point.
template <class Series>
void COOXMLChart::Context::WritePointFills(Series* ser, IQVChartSeries* series)
{
    Ref<IQVDataSource> values;
    LONG n = 0;
    AShapePropsContext* ctx = bridge.shape_props_context();
    Group* top = bridge.group();
    if (!ctx || !top || FAILED(series->get_Data(1, values.put())) || !values || FAILED(values.p->ColumnCount(&n)))
        return;
    // At most the first 4096 points are looked at; colours on later points aren't written.
    n = std::min<LONG>(n, 4096);
    for (LONG i = 0; i < n; ++i) {
        LONG colour = -1;
        // A negative colour means the point has none of its own and follows the series or the
        // palette.
        if (series->get_PointColor(i, &colour) != S_OK || colour < 0)
            continue;
        LocalAttributeSet fill;
        // The colour goes through a shape's attribute import, so a point's fill is written by the
        // same code as other shape properties.
        fill.values = {{DRAWATTR_FILLED, 1}, {DRAWATTR_FILL_TYPE, 0}, {DRAWATTR_FILL_COLOR, LONG_PTR(colour)}};
        Shape* shape = top->add_shape();
        if (!shape)
            return;
        shape->import_attributes(*ctx, &fill);
        ch::C_CT_DPt* pt = ser->append_dPt();
        // The index is the point's place in the series. If just points 0 and 2 have colours, the
        // elements carry 0 and 2, and point 1 needs none.
        SetU32(pt->new_idx(), std::uint32_t(i));
        pt->put_spPr(shape->write_shape_properties());
    }
}

// The inverse of the reading's table: the chart's ValueLabelPosition to the file's literal.
std::uint32_t COOXMLChart::Context::FileLabelPosition(LONG position)
{
    // centre, inside end, inside base, outside end, above, below, left, right
    static constexpr std::uint32_t kLiterals[] = {0, 3, 5, 4, 7, 9, 2, 6, 8};
    // Zero means "write no position", and is also the answer for a number outside the table: 4,
    // outside end, gives 7, while 9 gives 0.
    return position > 0 && position < LONG(std::size(kLiterals)) ? kLiterals[position] : 0;
}

// Writes the labels of single points and then those of the series as a whole. A series whose
// labels are off gets no element at all.
template <class Series>
void COOXMLChart::Context::WriteValueLabels(Series* ser, IQVChartSeries* series)
{
    LONG on = 0, position = 0, parts = 1;
    BSTR code = nullptr, separator = nullptr;
    // The code may have been allocated even when labels are off, so it is freed on this way out
    // too; the separator hasn't been read yet.
    if (series->get_ValueLabels(&on, &position, &code) != S_OK || !on) {
        SysFreeString(code);
        return;
    }
    // Without a readable choice of contents the label shows the value alone.
    if (series->get_LabelContents(&parts, &separator) != S_OK)
        parts = 1;
    ch::C_CT_DLbls* labels = ser->new_dLbls();
    // The contents are a sum of bits: 1 value, 2 category name, 4 series name, 8 percentage, so 3
    // shows value and category. All flags are written, the unset ones as false, so nothing is left
    // to a reader's default. The same lambda serves a point's label and the series' labels.
    auto flags = [](auto* e, LONG bits) {
        SetBool(e->append_showLegendKey(), false);
        SetBool(e->append_showVal(), (bits & 1) != 0);
        SetBool(e->append_showCatName(), (bits & 2) != 0);
        SetBool(e->append_showSerName(), (bits & 4) != 0);
        SetBool(e->append_showPercent(), (bits & 8) != 0);
        SetBool(e->append_showBubbleSize(), false);
    };
    // Each point's own label first, as the element lists them.
    LONG index = -1;
    // The series is walked by handing the last index back to get the next one, starting from -1.
    // The guard ends the loop even if a series never reports its end.
    for (int guard = 0; guard < 100000; ++guard) {
        LONG own = 0, ownPosition = -1, size = 0, bold = -1;
        float dx = 0, dy = 0;
        BSTR text = nullptr;
        if (series->GetPointLabel(index, &index, &own, &text, &ownPosition, &dx, &dy, &size, &bold) != S_OK || index < 0) {
            SysFreeString(text);
            break;
        }
        ch::C_CT_DLbl* one = labels->append_dLbl();
        SetU32(one->new_idx(), std::uint32_t(index));
        // A negative value means the point has no choice of its own and shows what the series
        // shows.
        const LONG shows = own < 0 ? parts : own;
        // Showing nothing and having no text means the label was removed from this point. It has
        // to be written as deleted, or the point would take the series' label again. The text is
        // null here, so skipping the rest of the loop leaves nothing to free.
        if (shows == 0 && !text) {
            SetBool(one->append_delete_(), true);
            continue;
        }
        // An offset of zero both ways is the automatic place and needs no layout.
        if (dx != 0 || dy != 0) {
            ch::C_CT_ManualLayout* manual = one->append_layout()->new_manualLayout();
            manual->new_x()->set_val(xmlbind::opt_double(dx));
            manual->new_y()->set_val(xmlbind::opt_double(dy));
        }
        if (text) {
            ch::C_CT_Tx* tx = one->append_tx();
            dml::C_CT_TextBody* rich = tx->new_rich();
            rich->new_bodyPr();
            rich->append_p()->append_r()->new_t()->set_value(
                xmlbind::opt_string(std::u16string(text, SysStringLen(text))));
            SysFreeString(text);
        }
        // A point without a position (-1) takes the series' one. A point with position 0 gets no
        // element, even if the series has a position.
        if (const std::uint32_t at = FileLabelPosition(ownPosition >= 0 ? ownPosition : position))
            one->append_dLblPos()->set_val(xmlbind::opt_u32(at));
        flags(one, shows);
        if (separator && SysStringLen(separator))
            one->append_separator()->set_value(xmlbind::opt_string(std::u16string(separator, SysStringLen(separator))));
    }
    // From here on the settings are those of the series, for points without a label element of
    // their own.
    if (code && SysStringLen(code)) {
        ch::C_CT_NumFmt* f = labels->append_numFmt();
        f->set_formatCode(xmlbind::opt_string(std::u16string(code, SysStringLen(code))));
        f->set_sourceLinked(xmlbind::opt_bool(false));
    }
    if (const std::uint32_t at = FileLabelPosition(position))
        labels->append_dLblPos()->set_val(xmlbind::opt_u32(at));
    flags(labels, parts);
    if (separator && SysStringLen(separator))
        labels->append_separator()->set_value(xmlbind::opt_string(std::u16string(separator, SysStringLen(separator))));
    SysFreeString(code);
    // Each point's label reads the separator as well, so it can't be freed before the loop has
    // ended.
    SysFreeString(separator);
}

// The spacing the chart holds from a file; a chart spaced by its own rule writes none.
template <class Chart>
void COOXMLChart::Context::WriteBarSpacing(Chart* c)
{
    // A negative gap is the chart's sign that it uses its own spacing rule.
    LONG gap = -1, overlap = 0;
    if (FAILED(bridge.m_chart->get_BarSpacing(&gap, &overlap)) || gap < 0)
        return;
    c->new_gapWidth()->set_val(xmlbind::opt_u32(std::uint32_t(gap)));
    // The 3-D bar element has no overlap, so this part drops out for it at compile time. An
    // overlap of 0 is the file's default and isn't written.
    if constexpr (requires { c->new_overlap(); })
        if (overlap != 0)
            c->new_overlap()->set_val(xmlbind::opt_i32(std::int32_t(overlap)));
}

// The first series' slice start (0 without series).
LONG COOXMLChart::Context::FirstSliceAngle()
{
    Ref<IQVChartSeriesCollection> all;
    Ref<IQVChartSeries> first;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    LONG angle = 0;
    if (SUCCEEDED(bridge.m_chart->get_Series(all.put())) && all && SUCCEEDED(all->get_Item(index, first.put())) && first &&
        FAILED(first->get_FirstSliceAngle(&angle)))
        angle = 0;
    // The file takes the angle as an unsigned number, so a negative one must not get through: -10
    // becomes 0, and 400 becomes 359.
    return std::clamp<LONG>(angle, 0, 359);
}

// Adds the chart element for one type and subtype to the plot, with its series and, except for pie
// and doughnut, its axis ids. Returns false for a type it has no element for and then leaves the
// plot unchanged.
bool COOXMLChart::Context::WriteType(ch::C_CT_PlotArea* plot, LONG type, LONG subtype)
{
    switch (type) {
    case qvColumn:
    case qvBar: {
        const std::uint32_t dir = type == qvColumn ? lit::barDirCol : lit::barDirBar;
        // A bar subtype holds two choices: the remainder by 3 is the grouping and the quotient is
        // the bar's shape, with 0 for flat bars. Subtype 7 has remainder 1 and quotient 2, a
        // stacked chart of cylinders.
        const LONG group = subtype % 3;
        const std::uint32_t grouping = group == 1 ? lit::barStacked : group == 2 ? lit::barPercent : lit::barClustered;
        if (subtype < 3) {
            ch::C_CT_BarChart* c = plot->append_barChart();
            c->new_barDir()->set_val(xmlbind::opt_u32(dir));
            c->new_grouping()->set_val(xmlbind::opt_u32(grouping));
            WriteSeries(c, type);
            WriteBarSpacing(c);
            WriteAxisIds(c);
        } else {
            ch::C_CT_Bar3DChart* c = plot->append_bar3DChart();
            c->new_barDir()->set_val(xmlbind::opt_u32(dir));
            c->new_grouping()->set_val(xmlbind::opt_u32(grouping));
            WriteSeries(c, type);
            WriteBarSpacing(c);
            static constexpr std::uint32_t shapes[] = {lit::shapeBox, lit::shapeCylinder, lit::shapeCone,
                                                       lit::shapePyramid};
            // The quotient is at least 1 here for flat bars were handled above; one past the
            // table's end leaves the shape to the reader's default.
            if (const LONG s = subtype / 3; s >= 1 && s <= 4)
                c->new_shape()->set_val(xmlbind::opt_u32(shapes[s - 1]));
            WriteAxisIds(c);
        }
        return true;
    }
    case qvLine: {
        ch::C_CT_LineChart* c = plot->append_lineChart();
        const LONG group = subtype % 3;
        c->new_grouping()->set_val(
            xmlbind::opt_u32(group == 1 ? lit::groupStacked : group == 2 ? lit::groupPercent : lit::groupStandard));
        WriteSeries(c, type);
        // Subtypes 3 and up are the same groupings with markers: 4 is stacked, like 1, but with
        // markers.
        if (subtype > 2)
            SetBool(c->new_marker(), true);
        WriteAxisIds(c);
        return true;
    }
    case qvPie:
    case qvDoughnut: {
        // Pie and doughnut share everything but the hole. The element is returned so that the
        // doughnut can add its hole size, and no axis ids are written because these charts have no
        // axes.
        auto write = [&](auto* c) {
            SetBool(c->new_varyColors(), true);
            WriteSeries(c, type);
            c->new_firstSliceAng()->set_val(xmlbind::opt_u32(std::uint32_t(FirstSliceAngle())));
            // Runs after WriteSeries because it goes through the series elements that call has
            // added.
            if (subtype == 1)
                for (std::uint32_t i = 0; i < c->ser_count(); ++i)
                    SetU32(c->ser_at(i)->new_explosion(), 25);
            return c;
        };
        if (type == qvPie)
            write(plot->append_pieChart());
        else
            write(plot->append_doughnutChart())->new_holeSize()->set_val(xmlbind::opt_u32(50));
        return true;
    }
    case qvArea: {
        ch::C_CT_AreaChart* c = plot->append_areaChart();
        const LONG group = subtype % 3;
        c->new_grouping()->set_val(
            xmlbind::opt_u32(group == 1 ? lit::groupStacked : group == 2 ? lit::groupPercent : lit::groupStandard));
        WriteSeries(c, type);
        WriteAxisIds(c);
        return true;
    }
    case qvScatter: {
        // Has to be set before WriteSeries, which reads it to tell a chart of markers alone from
        // one with lines.
        writingSubtype = subtype;
        ch::C_CT_ScatterChart* c = plot->append_scatterChart();
        static constexpr std::uint32_t styles[] = {lit::scatterMarker, lit::scatterLine, lit::scatterLineMarker};
        // A subtype outside the table gets no style element, and the series are still written.
        if (subtype >= 0 && subtype <= 2)
            c->new_scatterStyle()->set_val(xmlbind::opt_u32(styles[subtype]));
        SetBool(c->new_varyColors(), false);
        WriteSeries(c, type);
        WriteAxisIds(c);
        return true;
    }
    case qvBubble: {
        ch::C_CT_BubbleChart* c = plot->append_bubbleChart();
        // The bubble sizes are written in here too, since this series element is the one that
        // accepts them.
        WriteSeries(c, type);
        WriteAxisIds(c);
        return true;
    }
    default: return false;
    }
}

} // namespace dgxio
