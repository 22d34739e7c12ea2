// The bridge's working state between a chart part and the chart server: the steps that read a
// part into the chart, format it and write it back, in the files named after what they do.
#pragma once

#include "shared/dgxio/chart/ChartBridge.h"

#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WString.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/color/Scheme.h"
#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/PropsBase.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;
namespace dml = msox::ooxml::dml::_2006::main;
using xmlbind::impl::A_CT_base;

namespace dgxio {

namespace chartbridge {

// The generated enumerations hold the position of the schema's literal, counted from 1.
namespace lit {
constexpr std::uint32_t barDirBar = 1, barDirCol = 2;
constexpr std::uint32_t barPercent = 1, barClustered = 2, barStacked = 4;
constexpr std::uint32_t groupPercent = 1, groupStandard = 2, groupStacked = 3;
constexpr std::uint32_t scatterLine = 2, scatterLineMarker = 3, scatterMarker = 4, scatterSmoothMarker = 6;
constexpr std::uint32_t shapeCone = 1, shapeConeToMax = 2, shapeBox = 3, shapeCylinder = 4, shapePyramid = 5,
                        shapePyramidToMax = 6;
constexpr std::uint32_t axPosB = 1, axPosL = 2, axPosR = 3, axPosT = 4;
constexpr std::uint32_t crossesAutoZero = 1, crossesMax = 2, crossesMin = 3;
constexpr std::uint32_t crossBetweenBetween = 1, crossBetweenMidCat = 2;
constexpr std::uint32_t tickCross = 1, tickIn = 2, tickNone = 3, tickOut = 4;
constexpr std::uint32_t labelsNextTo = 3, labelsNone = 4;
constexpr std::uint32_t legendBottom = 1, legendRight = 4, legendTop = 5;
constexpr std::uint32_t orientationMaxMin = 1, orientationMinMax = 2;
constexpr std::uint32_t blanksAsSpan = 1, blanksAsGap = 2, blanksAsZero = 3;
} // namespace lit

// The chart's crossing rules (the type library's QVAxisCrosses).
enum : LONG { kCrossesAutomatic = -4105, kCrossesCustom = -4114, kCrossesMaximum = 2, kCrossesMinimum = 4 };

template <class I>
struct Ref {
    I* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    I** put() { return &p; }
    I* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

inline void SetU32(ch::C_CT_UnsignedInt* e, std::uint32_t v)
{
    e->set_val(xmlbind::opt_u32(v));
}

inline void SetBool(ch::C_CT_Boolean* e, bool v)
{
    e->set_val(xmlbind::opt_bool(v));
}

} // namespace chartbridge

struct COOXMLChart::Context {
    COOXMLChart& bridge;

    // ---- data sources from elements ----

    IQVDataSource* FromNumData(const ch::C_CT_NumData* data, bool dates = false);
    // The category axis's own number format (one not linked to the source), which its labels take
    // over the cache's.
    std::u16string categoryCode;
    template <class Axis>
    void ReadCategoryFormat(const Axis* e);
    bool Date1904() const;
    IQVDataSource* FromStrData(const ch::C_CT_StrData* data);
    static std::uint32_t PointCount(const ch::C_CT_UnsignedInt* count);
    IQVDataSource* Hand(std::vector<VARIANT>& values);
    IQVDataSource* FromFormula(const xmlbind::impl::A_string_element* f);
    IQVDataSource* FromNumRef(const ch::C_CT_NumRef* ref, bool dates = false);
    IQVDataSource* FromStrRef(const ch::C_CT_StrRef* ref);
    IQVDataSource* From(const ch::C_CT_SerTx* tx);
    IQVDataSource* From(const ch::C_CT_AxDataSource* ax);
    IQVDataSource* FromLevels(const ch::C_CT_MultiLvlStrRef* ref);
    IQVDataSource* XValuesFrom(const ch::C_CT_AxDataSource* ax);
    IQVDataSource* From(const ch::C_CT_NumDataSource* num);
    template <class Source>
    std::u16string SourceFormat(const Source* num);
    // The format of the first XY series' X values that has one; the X axis shows its labels in
    // it where it links them to the source.
    std::u16string xValuesCode;
    void LinkSourceFormat(IQVChartAxis* axis, const ch::C_CT_NumFmt* f, const std::u16string& source);

    // ---- formatting ----

    static IAttributeSet* AttributesOf(IUnknown* part);

    dml::C_CT_ShapeProperties* FormatOut(IUnknown* part);
    template <class Element>
    void FormatOut(Element* element, IUnknown* part)
    {
        if (dml::C_CT_ShapeProperties* sp = FormatOut(part))
            element->put_spPr(sp);
    }

    void FormatIn(IUnknown* part, const dml::C_CT_ShapeProperties* sp);
    void FormatInto(IAttributeSet* set, const dml::C_CT_ShapeProperties* sp);

    // ---- text properties ----

    // Size in whole points (0: not given) and weight (-1: not given) that a text body's first
    // paragraph gives its text: its default run properties, else its first run's.
    // face: the run properties' latin typeface, "+mn-lt" and "+mj-lt" naming the theme's (empty:
    // not given); fill: their solid fill, the text's colour (null: not given).
    struct TextLook {
        int size = 0, bold = -1;
        std::u16string face;
        const dml::C_CT_SolidColorFillProperties* fill = nullptr;
    };
    static TextLook LookOf(const dml::C_CT_TextBody* body);
    // The chart's text size; a text of its own element's properties overrides it.
    TextLook base;
    static constexpr LONG kFontSize = 1100, kFontWeight = 1104, kTextColour = 1114, kLargestFontSize = 20003;
    std::optional<COLORREF> TextColourOf(const dml::C_CT_SolidColorFillProperties* fill);
    void TextIn(IUnknown* part, TextLook look);

    // The face a text takes: its own, else the theme's body font (a theme reference names the
    // theme's faces, both taken as its body font); none given leaves the chart's.
    std::u16string themeFace;
    void FaceIn(IUnknown* part, std::u16string face);

    void SeriesFacesIn();

    // ---- reading ----

    // The series read, waiting for the chart type (counted), with the type and subtype of their
    // chart-type element and their formatting.
    struct Member {
        IQVChartSeries* series;
        LONG type, subtype;
        const dml::C_CT_ShapeProperties* sp;
        bool secondary;
        const ch::C_CT_Marker* marker = nullptr;
    };
    std::vector<Member> members;
    LONG elementType = 0, elementSubtype = 0; // of the element whose series are being read
    // That element's axes are not the primary group's (a line on its own axis at the right).
    bool elementSecondary = false;
    void Later(IQVChartSeries* series, const dml::C_CT_ShapeProperties* sp, const ch::C_CT_Marker* marker = nullptr);
    ~Context();

    static void PutData(IQVChartSeries* series, int which, IQVDataSource* source);

    IQVChartSeries* SeriesAt(const ch::C_CT_UnsignedInt* order);

    template <class Labels, class Get>
    static auto FirstOf(const Labels* labels, Get get) -> decltype((labels->*get)(0));
    static bool Flag(const ch::C_CT_Boolean* b);
    template <class Labels>
    static LONG LabelParts(const Labels* labels);

    static LONG LabelPosition(const ch::C_CT_DLblPos* pos);

    static void ReadValueLabels(IQVChartSeries* series, const ch::C_CT_DLbls* own, const ch::C_CT_DLbls* shared,
                                const std::u16string& linked);
    template <class Ser>
    void ReadCategorySeries(const Ser* ser, const ch::C_CT_DLbls* shared = nullptr);
    template <class Ser>
    void ReadXySeries(const Ser* ser, bool sizes, const ch::C_CT_DLbls* shared);
    template <class Chart>
    void ReadCategoryChart(const Chart* c);
    bool ReadCategoryGroups(const ch::C_CT_AxDataSource* ax);
    bool groupsToRead = true; // the first chart-type element's categories give the groups
    LONG ScatterSubtype(const ch::C_CT_ScatterChart* c);
    template <class Chart>
    static bool NoMarkers(const Chart* c);
    template <class Chart>
    LONG PieSubtype(const Chart* c);

    bool ReadChartElement(const ch::C_CT_PlotArea* plot, std::uint32_t i);

    template <class Chart>
    void ReadBarSpacing(const Chart* c);

    // Columns, bars, lines and areas share one category axis, so a plot area may hold several of
    // them, each series drawn as its own kind.
    static bool OnCategories(LONG type) { return type == qvColumn || type == qvBar || type == qvLine || type == qvArea; }

    void ApplyTypes(LONG type, LONG subtype);

    static void MarkerIn(IQVChartSeries* series, const ch::C_CT_Marker* m);

    template <class Axis>
    void ReadAxis(IQVChartAxis* axis, const Axis* e);
    bool GridlinesIn(IQVChartAxis* axis, LONG kind, const ch::C_CT_ChartLines* lines);
    bool GridlinesByDefault(IQVChartAxis* axis, LONG kind, const ch::C_CT_ChartLines* lines);
    bool StyleLineInto(IAttributeSet* set);
    template <class Axis>
    static void ReadScale(IQVChartAxis* axis, const Axis* e);

    template <class E>
    static void AddAxisIds(const E* e, std::vector<std::uint32_t>& ids);
    static std::vector<std::uint32_t> AxisIdsOf(const ch::C_CT_PlotArea* plot, std::uint32_t i);
    template <class Axis>
    static bool Primary(const Axis* e, const std::vector<std::uint32_t>& ids);

    bool ReadPlotArea(const ch::C_CT_PlotArea* plot);

    template <class Axis>
    static void ReadCrossing(IQVChartAxis* axis, const Axis* e);
    void HideDeleted(IQVChartAxis* axis, const ch::C_CT_Boolean* gone);
    template <class Axis>
    void NoteReversed(const Axis* e);
    // Notes points a series' values leave without a value where the chart part shows them as
    // gaps (the chart draws them as zero).
    void NoteGaps(const ch::C_CT_NumDataSource* values);

    static bool Horizontal(const ch::C_CT_AxPos* pos);

    static std::u16string TitleText(const ch::C_CT_Title* title);

    void ReadTitle(const ch::C_CT_Title* title);
    void ReadAutomaticTitle(const ch::C_CT_Chart* e);
    BSTR SingleSeriesName();
    void ReadTitleText(const ch::C_CT_Title* title);

    void ReadLegend(const ch::C_CT_Legend* legend);

    // ---- writing ----

    static void TitleText(ch::C_CT_Title* title, const std::u16string& text);

    void WriteTitle(ch::C_CT_Chart* c);
    // The text size, weight and colour a part of the chart holds of its own (read from its part's text
    // properties or the chart's), put on run properties; false (nothing put) where it holds neither.
    static bool TextLookOut(IUnknown* part, dml::C_CT_TextCharacterProperties* rPr);
    // The same as an element's text properties.
    template <class Element>
    static void TextOut(Element* e, IUnknown* part);

    template <class Axis>
    static void WriteAxisTitle(Axis* ax, IQVChartAxis* axis);
    template <class Axis>
    static void WriteGridlines(Axis* ax, IQVChartAxis* axis);
    // A value axis's fixed limits and major unit, where it holds them (the automatic ones are
    // the reader's to choose again).
    static void WriteScale(ch::C_CT_ValAx* ax, IQVChartAxis* axis);
    // The axis's tick marks and whether it shows labels (it labels its major tick marks only).
    template <class Axis>
    static void WriteTicks(Axis* ax, IQVChartAxis* axis);
    ch::C_CT_AxDataSource* XValues(IQVChartSeries* series);

    // The axis group being written: 0 every series on the primary axes, 1 the series of the
    // primary group, 2 those of the secondary group (on axes 3 and 4).
    LONG writingGroup = 0;
    LONG writingSubtype = -1; // the subtype of the chart-type element being written
    template <class Chart>
    void WriteAxisIds(Chart* c);
    // xValues: the chart plots its points at their X values (its horizontal axis is a value axis).
    void WriteSecondaryAxes(ch::C_CT_PlotArea* plot, bool xValues);
    static LONG AxisGroupOf(IQVChartSeries* series);
    static bool PlotsXValues(LONG type);

    void WriteAxes(ch::C_CT_PlotArea* plot, bool xValues);
    // Whether the category axis was read from a date axis, and that axis's format and time units.
    static bool WritesDateAxis(IQVChartAxis* axis);
    static void WriteDateScale(ch::C_CT_DateAx* x, IQVChartAxis* axis);

    template <class Chart>
    void WriteSeries(Chart* c, LONG type);

    template <class Series>
    void WritePointFills(Series* ser, IQVChartSeries* series);
    // The series' data labels as the chart holds them (what they show, where, in which format,
    // each point's own), in the order the label elements take.
    template <class Series>
    void WriteValueLabels(Series* ser, IQVChartSeries* series);
    // The file's label position of one of the chart's (0 when the chart's usual place).
    static std::uint32_t FileLabelPosition(LONG position);

    template <class Chart>
    void WriteBarSpacing(Chart* c);

    LONG FirstSliceAngle();

    bool WriteType(ch::C_CT_PlotArea* plot, LONG type, LONG subtype);

    // ---- what a part leaves unsaid ----

    static bool GivesFill(const dml::C_CT_ShapeProperties* sp);
    // A series element's index, order and formatting, and whether its type draws it as a line or
    // colours it by point.
    struct SeriesFacts {
        std::uint32_t idx = 0, order = 0;
        const dml::C_CT_ShapeProperties* sp = nullptr;
        bool lines = false, perPoint = false, stroke = false; // stroke: its type draws its line
        bool bars = false;                                     // columns, bars or areas
    };
    template <class Type>
    static void CollectSeries(const Type* type, bool lines, bool perPoint, std::vector<SeriesFacts>& out,
                              bool stroke = false);
    void LineWidthIn(IQVChartSeriesCollection* all, const SeriesFacts& f);
    void HideAxes();
    std::optional<COLORREF> FillColourOf(const dml::C_CT_ShapeProperties* sp);
    template <class Type>
    void ColourPoints(const Type* type, IQVChartSeriesCollection* all, bool own = false);

    std::optional<COLORREF> StyleColour(std::uint32_t style, std::uint32_t i, std::uint32_t n);

    void ApplyDefaults(const ch::C_CT_PlotArea* plot);

    bool ClearModified();
};

} // namespace dgxio
