// The chart control's automation interfaces of QVCHARTLib 5.0: IQVChart, the element and
// format interfaces with their enumerations, and the property pages the elements name.
// Header-only.
#pragma once

#include "servers/qvchart/public/QVChart.h"

// ---- the chart control ----

inline constexpr IID DIID__IQVChartEvents = qvcom::ParseGuidLiteral("D07233C5-F26E-4F83-A02E-123048B175E4");
// The control's property pages (not part of the server).
inline constexpr CLSID CLSID_QVChartPage1 = qvcom::ParseGuidLiteral("8AA21658-845C-429F-92A6-8583DB9053EC");
inline constexpr CLSID CLSID_QVChartPage2 = qvcom::ParseGuidLiteral("AEACF2AB-23FD-477F-B365-8D58D9DC3211");

typedef LONG qvChartType;
enum : LONG { qvDefaultChart = 0, qvColumn = 0, qvBar = 1, qvLine = 2, qvPie = 3, qvArea = 4, qvScatter = 5,
              qvDoughnut = 6, qvBubble = 7 };
typedef LONG qvChartSubType;
enum : LONG { qvDefault = 0, qvVerticalBar = 0, qvStacked = 1, qvTotalStacked = 2, qvScatterWithMarkers = 0,
              qvScatterWithLines = 1, qvScatterWithLinesAndMarkers = 2 };
enum : LONG { QVLegendRight = 0, QVLegendBottom = 1, QVLegendTop = 2, QVLegendLeft = 3, QVLegendCorner = 4 };
typedef LONG MAP_MODE;
enum : LONG { TWIPS = 0, PIXEL = 1, INCH = 2, CM = 3 };

// ---- format and element automation objects (the getters of IQVChart) ----

enum : LONG { qvContinuous = 1, qvDash = -4115, qvDashDot = 4, qvDashDotDot = 5, qvDot = -4118, qvDouble = -4119,
              qvSlantDashDot = 13, qvLineStyleNone = -4142 };
enum : LONG { QVHairline = 1, QVMedium = -4138, QVThick = 4, QVThin = 2 };
enum : LONG { QVAxisTypeUnknown = -1, QVAxisTypeCategory = 0, QVAxisTypeValue = 1 };
typedef LONG QVTickMark;
enum : LONG { QVTickMarkNone = -4142, QVTickMarkInside = 2, QVTickMarkOutside = 3, QVTickMarkCross = 4 };

struct IQVBorder : IDispatch {
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
    STDMETHOD(get_LineStyle)(LONG* pVal) PURE;
    STDMETHOD(put_LineStyle)(LONG newVal) PURE;
    STDMETHOD(get_Weight)(LONG* pVal) PURE;
    STDMETHOD(put_Weight)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVBorder, "5ED37011-5B5B-407D-94C7-A2A639FD7785");

struct IQVInterior : IDispatch {
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
    STDMETHOD(get_Pattern)(LONG* pVal) PURE;
    STDMETHOD(put_Pattern)(LONG newVal) PURE;
    STDMETHOD(get_PatternColor)(LONG* pVal) PURE;
    STDMETHOD(put_PatternColor)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVInterior, "8B66EC72-60D1-43C3-BD8B-4A1DF7191502");

struct IQVFont : IDispatch {
    STDMETHOD(get_Name)(BSTR* pVal) PURE;
    STDMETHOD(put_Name)(BSTR newVal) PURE;
    STDMETHOD(get_Bold)(LONG* pVal) PURE;
    STDMETHOD(put_Bold)(LONG newVal) PURE;
    STDMETHOD(get_Italic)(LONG* pVal) PURE;
    STDMETHOD(put_Italic)(LONG newVal) PURE;
    STDMETHOD(get_UnderlineStyle)(LONG* pVal) PURE;
    STDMETHOD(put_UnderlineStyle)(LONG newVal) PURE;
    STDMETHOD(get_Size)(LONG* pVal) PURE;
    STDMETHOD(put_Size)(LONG newVal) PURE;
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
    STDMETHOD(get_Effects)(LONG* pVal) PURE;
    STDMETHOD(put_Effects)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVFont, "32F2A8E1-D3EA-4DD5-8EF6-224D88EAB666");

// Declared for callers; no object implements it.
struct IQVFillFormat : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVFillFormat, "016C6448-D70F-455A-9D4A-D85D3845A8C4");

// The members every element interface begins with (positions in points).
#define QVCHART_ELEMENT_BOX_MEMBERS                          \
    STDMETHOD(get_Left)(float* pVal) PURE;                   \
    STDMETHOD(put_Left)(float newVal) PURE;                  \
    STDMETHOD(get_Width)(float* pVal) PURE;                  \
    STDMETHOD(put_Width)(float newVal) PURE;                 \
    STDMETHOD(get_Top)(float* pVal) PURE;                    \
    STDMETHOD(put_Top)(float newVal) PURE;                   \
    STDMETHOD(get_Height)(float* pVal) PURE;                 \
    STDMETHOD(put_Height)(float newVal) PURE;
#define QVCHART_ELEMENT_LOOK_MEMBERS                         \
    STDMETHOD(get_Border)(IQVBorder** pVal) PURE;            \
    STDMETHOD(put_Border)(IQVBorder* newVal) PURE;           \
    STDMETHOD(get_Interior)(IQVInterior** pVal) PURE;        \
    STDMETHOD(put_Interior)(IQVInterior* newVal) PURE;

struct IChartArea : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    QVCHART_ELEMENT_BOX_MEMBERS
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IChartArea, "F487AF15-3EE6-4652-BF90-0E1AD0D13E61");

struct IQVPlotArea : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    STDMETHOD(get_FillFormat)(IQVFillFormat** pVal) PURE;
    STDMETHOD(put_FillFormat)(IQVFillFormat* newVal) PURE;
    QVCHART_ELEMENT_BOX_MEMBERS
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPlotArea, "88B0321B-BD5F-45B2-BC95-0EECDA293904");

struct IQVChartTitle : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    STDMETHOD(get_Text)(BSTR* pVal) PURE;
    STDMETHOD(put_Text)(BSTR newVal) PURE;
    QVCHART_ELEMENT_BOX_MEMBERS
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartTitle, "688F8FFC-F668-44D8-952E-1F4C81E57E79");

struct IQVChartLegend : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    QVCHART_ELEMENT_BOX_MEMBERS
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartLegend, "AE3FEA3E-46C5-4AC7-A8C0-84E03E229832");

struct IQVChartAxis : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    STDMETHOD(get_MajorUnit)(float* pVal) PURE;
    STDMETHOD(put_MajorUnit)(float newVal) PURE;
    STDMETHOD(get_MinorUnit)(float* pVal) PURE;
    STDMETHOD(put_MinorUnit)(float newVal) PURE;
    STDMETHOD(get_HasMajorGridlines)(LONG* pVal) PURE;
    STDMETHOD(put_HasMajorGridlines)(LONG newVal) PURE;
    STDMETHOD(get_HasMinorGridlines)(LONG* pVal) PURE;
    STDMETHOD(put_HasMinorGridlines)(LONG newVal) PURE;
    STDMETHOD(get_HasTitle)(LONG* pVal) PURE;
    STDMETHOD(put_HasTitle)(LONG newVal) PURE;
    STDMETHOD(get_MajorTickMarks)(LONG* pVal) PURE;
    STDMETHOD(put_MajorTickMarks)(LONG newVal) PURE;
    STDMETHOD(get_MinorTickMarks)(LONG* pVal) PURE;
    STDMETHOD(put_MinorTickMarks)(LONG newVal) PURE;
    STDMETHOD(get_Crosses)(LONG* pVal) PURE;
    STDMETHOD(put_Crosses)(LONG newVal) PURE;
    STDMETHOD(get_MinValue)(double* pVal) PURE;
    STDMETHOD(put_MinValue)(double newVal) PURE;
    STDMETHOD(get_MinValueIsAuto)(LONG* pVal) PURE;
    STDMETHOD(put_MinValueIsAuto)(LONG newVal) PURE;
    STDMETHOD(get_MaxValue)(double* pVal) PURE;
    STDMETHOD(put_MaxValue)(double newVal) PURE;
    STDMETHOD(get_MaxValueIsAuto)(LONG* pVal) PURE;
    STDMETHOD(put_MaxValueIsAuto)(LONG newVal) PURE;
    STDMETHOD(get_MajorUnitIsAuto)(LONG* pVal) PURE;
    STDMETHOD(put_MajorUnitIsAuto)(LONG newVal) PURE;
    STDMETHOD(get_MinorUnitIsAuto)(LONG* pVal) PURE;
    STDMETHOD(put_MinorUnitIsAuto)(LONG newVal) PURE;
    STDMETHOD(get_Type)(LONG* pVal) PURE;
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
    STDMETHOD(put_Title)(BSTR newVal) PURE;
    STDMETHOD(get_Title)(BSTR* pVal) PURE;
    // Outside the type library: the attribute set (IAttributeSet) of the gridlines' own look,
    // kind 1 major, 2 minor, which they take over the axis's whenever they are built; the axis
    // keeps it. E_INVALIDARG for another kind.
    STDMETHOD(GetGridlineAttributes)(LONG kind, IUnknown** pVal) PURE;
    // Outside the type library: 1 when the automatic limits and major unit are chosen as the
    // workbooks' programs choose them (charts read from their files), 0 (the default) for the
    // chart's own rule. It holds from the next layout.
    STDMETHOD(get_WorkbookScaling)(LONG* pVal) PURE;
    STDMETHOD(put_WorkbookScaling)(LONG newVal) PURE;
    // Outside the type library: 1 when a value axis runs from its maximum (at the top, or at the
    // left under bars) to its minimum; it holds from the next layout.
    STDMETHOD(get_Reversed)(LONG* pVal) PURE;
    STDMETHOD(put_Reversed)(LONG newVal) PURE;
    // Outside the type library: a workbook number format code for a value axis's labels (empty
    // or General: the chart's own texts); it holds from the next layout.
    STDMETHOD(get_NumberFormat)(BSTR* pVal) PURE;
    STDMETHOD(put_NumberFormat)(BSTR newVal) PURE;
    // Outside the type library: a group of the categories of a horizontal category axis at an
    // outer level (1 the one beside the labels, up to 8), from the 0-based category `start` to
    // the next group of its level, labelled under them; a null text drops every group. It holds
    // from the next layout; other axes ignore it.
    STDMETHOD(put_CategoryGroup)(LONG level, LONG start, BSTR text) PURE;
    // Outside the type library: where the horizontal category (or X) axis of a chart read from
    // a file stands on the value axis, as the type library's QVAxisCrosses: automatic (-4105, at
    // 0), minimum (4), maximum (2), or custom (-4114) at value. It holds from the next layout;
    // other axes and charts made here ignore it.
    STDMETHOD(put_CrossesAt)(LONG kind, double value) PURE;
    // Outside the type library: what put_CrossesAt last gave the axis (automatic, 0, for other
    // axes and until then).
    STDMETHOD(get_CrossesAt)(LONG* kind, double* value) PURE;
    // Outside the type library: the category axis of a chart read from a file's date axis (on 1),
    // with that axis's base time unit and its major and minor steps and their time units (units
    // 0 days, 1 months, 2 years, -1 not given; steps 0 not given), which a save writes back; on 0
    // makes it an axis of categories again. Other axes ignore it and answer on 0.
    STDMETHOD(put_DateAxis)(LONG on, LONG base, double major, LONG majorUnit, double minor, LONG minorUnit) PURE;
    STDMETHOD(get_DateAxis)(LONG* on, LONG* base, double* major, LONG* majorUnit, double* minor, LONG* minorUnit) PURE;
    // Outside the type library: the `index`th group (0-based, in order of their starts) of an
    // outer level that put_CategoryGroup gave, its first category and its text; S_FALSE with
    // nothing set where the level holds no such group or the axis is of another kind.
    STDMETHOD(get_CategoryGroup)(LONG level, LONG index, LONG* start, BSTR* text) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartAxis, "6A974B57-C7CC-4F08-940D-6F2FA381C0CC");

struct IQVChartSeries : IDispatch {
    QVCHART_ELEMENT_LOOK_MEMBERS
    STDMETHOD(get_Name)(BSTR* pVal) PURE;
    STDMETHOD(put_Name)(BSTR newVal) PURE;
    STDMETHOD(get_Values)(BSTR* pVal) PURE;
    STDMETHOD(put_Values)(BSTR newVal) PURE;
    STDMETHOD(get_XValues)(BSTR* pVal) PURE;
    STDMETHOD(put_XValues)(BSTR newVal) PURE;
    // Source 0 name, 1 values, 2 X values, 3 bubble sizes.
    STDMETHOD(get_Data)(int nWhich, IQVDataSource** pVal) PURE;
    STDMETHOD(put_Data)(int nWhich, IQVDataSource* newVal) PURE;
    STDMETHOD(get_Font)(IQVFont** pVal) PURE;
    STDMETHOD(get_ChartType)(LONG* pVal) PURE;
    // S_FALSE when the series refuses the type.
    STDMETHOD(put_ChartType)(LONG newVal) PURE;
    STDMETHOD(get_ChartSubType)(LONG* pVal) PURE;
    STDMETHOD(put_ChartSubType)(LONG newVal) PURE;
    STDMETHOD(get_BSizes)(BSTR* pVal) PURE;
    STDMETHOD(put_BSizes)(BSTR newVal) PURE;
    // Outside the type library: labels of the points' values over columns, bars and lines (on:
    // 0 or 1), at a position of the model's ValueLabelPosition (0 the kind's usual place), in a
    // workbook number format code (null or empty: the chart's own texts); they hold from the
    // next drawing.
    STDMETHOD(put_ValueLabels)(LONG on, LONG position, BSTR numberFormat) PURE;
    // Outside the type library: what those labels show (bits: 1 the value, 2 the category name
    // or X value, 4 the series name, 8 the point's share of the series' total in percent; the
    // value alone until set) and between the parts (null or empty: ", ").
    STDMETHOD(put_LabelContents)(LONG parts, BSTR separator) PURE;
    // Outside the type library: one point's own label (0-based index): its parts (the bits
    // above, 0 for none, -1 for the series'), or its own text when text is not empty.
    STDMETHOD(put_PointLabel)(LONG index, LONG parts, BSTR text) PURE;
    // Outside the type library: one point's own colour (0x00BBGGRR) where the series colours by
    // point (pie and doughnut slices and their legend entries), and a column's or bar's own flat
    // fill; it holds from the next drawing.
    STDMETHOD(put_PointColor)(LONG index, LONG color) PURE;
    // Outside the type library: the axis group the series is measured on, 1 the primary, 2 the
    // secondary value axis (see IQVChart::get_SecondaryValueAxis); it holds from the next layout.
    STDMETHOD(get_AxisGroup)(LONG* pVal) PURE;
    STDMETHOD(put_AxisGroup)(LONG newVal) PURE;
    // Outside the type library: where one point's own label stands (0-based index): at a
    // position of the model's ValueLabelPosition (-1: the series' labels' position), moved by dx
    // and dy shares of the chart's width and height (limited to -1 to 1); it holds from the next
    // drawing.
    STDMETHOD(put_PointLabelPlace)(LONG index, LONG position, float dx, float dy) PURE;
    // Outside the type library: one point's own label text size in points (0: the series'
    // labels'; at most 400) and weight (1 bold, 0 regular, -1 the series' labels'); it holds
    // from the next drawing.
    STDMETHOD(put_PointLabelFont)(LONG index, LONG size, LONG bold) PURE;
    // Outside the type library: where a pie's or doughnut's first slice starts, in degrees
    // clockwise from the top (0 by default; others wrap into 0 to 359); it holds from the next
    // drawing.
    STDMETHOD(get_FirstSliceAngle)(LONG* pVal) PURE;
    STDMETHOD(put_FirstSliceAngle)(LONG newVal) PURE;
    // Outside the type library: the colour put_PointColor gave one point (0-based index); S_FALSE
    // and -1 for a point given none.
    STDMETHOD(get_PointColor)(LONG index, LONG* color) PURE;
    // Outside the type library: the series' own marker, a style of the chart's markers (0 none,
    // 1 square, 2 diamond, 3 triangle, 4 X, 5 star, 6 long bar, 7 short bar, 8 circle, 9 plus;
    // -1 the chart's style by series) and its size in points (0: the chart's; at most 72); it
    // holds from the next layout. E_INVALIDARG for another style or a negative size.
    STDMETHOD(put_MarkerStyle)(LONG style, float size) PURE;
    // Outside the type library: what put_ValueLabels and put_LabelContents last gave (off, the
    // usual place, no format, the value alone and no separator until then); the strings become
    // the caller's (null for empty).
    STDMETHOD(get_ValueLabels)(LONG* on, LONG* position, BSTR* numberFormat) PURE;
    STDMETHOD(get_LabelContents)(LONG* parts, BSTR* separator) PURE;
    // Outside the type library: the first point after `after` (-1: from the first) that has a
    // label of its own, as put_PointLabel, put_PointLabelPlace and put_PointLabelFont gave it;
    // S_FALSE, index -1, when there is none. The text becomes the caller's (null for none).
    STDMETHOD(GetPointLabel)(LONG after, LONG* index, LONG* parts, BSTR* text, LONG* position, float* dx, float* dy,
                             LONG* size, LONG* bold) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartSeries, "C11A9E68-C5B7-4E47-9BDE-F2CB198C2497");

struct IQVChartSeriesCollection : IDispatch {
    STDMETHOD(get_Count)(LONG* pVal) PURE;
    STDMETHOD(get__NewEnum)(IUnknown** pVal) PURE;
    // A 0-based index; a series object bound to nothing outside the series.
    STDMETHOD(get_Item)(VARIANT Index, IQVChartSeries** pVal) PURE;
    STDMETHOD(AppendSeries)(IQVChartSeries** pVal) PURE;
    // As Item, but a missing series is made.
    STDMETHOD(DoGetSeries)(VARIANT Index, IQVChartSeries** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartSeriesCollection, "E84275F6-5E45-44B3-871D-B57DBEF29B0D");

// The property pages the elements name (outside this server).
inline constexpr CLSID CLSID_QVPage93AC49FE = qvcom::ParseGuidLiteral("93AC49FE-71C3-467D-A654-64A95F7D8337");
inline constexpr CLSID CLSID_QVPage4BE2278F = qvcom::ParseGuidLiteral("4BE2278F-C41D-42BA-966E-711026326FE1");
inline constexpr CLSID CLSID_QVPage8AA9810E = qvcom::ParseGuidLiteral("8AA9810E-65F5-4AAC-87D9-353E527C3E93");
inline constexpr CLSID CLSID_QVPage9F933F30 = qvcom::ParseGuidLiteral("9F933F30-3310-455D-B3AA-36D9344EA29E");
inline constexpr CLSID CLSID_QVPage1D6BC7C0 = qvcom::ParseGuidLiteral("1D6BC7C0-0972-44F7-A6F3-8BDC389A18CD");
inline constexpr CLSID CLSID_QVPage0464289A = qvcom::ParseGuidLiteral("0464289A-6DAF-434B-B5C3-56193BB48450");
inline constexpr CLSID CLSID_QVPage5CC3A53F = qvcom::ParseGuidLiteral("5CC3A53F-7C9C-4D4A-8F38-F3131BA65B15");
inline constexpr CLSID CLSID_QVPage957934B8 = qvcom::ParseGuidLiteral("957934B8-956A-4595-9C79-8D13E1C8FAE5");
inline constexpr CLSID CLSID_QVPage55829A67 = qvcom::ParseGuidLiteral("55829A67-69A0-4B91-84D1-9CE84D2DB541");
inline constexpr CLSID CLSID_QVPageF69476A4 = qvcom::ParseGuidLiteral("F69476A4-1E84-4162-8C0B-D6F24AD443C5");
inline constexpr CLSID CLSID_QVPage4EA4B5CE = qvcom::ParseGuidLiteral("4EA4B5CE-5CAE-4E3B-ADD5-2EC803CB88FF");
inline constexpr CLSID CLSID_QVPage884BC4B5 = qvcom::ParseGuidLiteral("884BC4B5-D914-49AE-8503-A3D8A5D617F7");
inline constexpr CLSID CLSID_QVPageE118D40B = qvcom::ParseGuidLiteral("E118D40B-4E02-4C09-8F78-42795E7A36DC");

// The chart's dual automation interface; sizes are in points whatever the map mode.
struct IQVChart : IDispatch {
    STDMETHOD(get_ValueAxis)(IQVChartAxis** pVal) PURE;
    STDMETHOD(get_PlotArea)(IQVPlotArea** pVal) PURE;
    STDMETHOD(get_Border)(IQVBorder** pVal) PURE;
    STDMETHOD(put_Border)(IQVBorder* newVal) PURE;
    STDMETHOD(get_ChartArea)(IChartArea** pVal) PURE;
    STDMETHOD(put_ChartArea)(IChartArea* newVal) PURE;
    STDMETHOD(get_Data)(IQVDataSource** pVal) PURE;
    // Null: the old source is released and E_FAIL answered.
    STDMETHOD(put_Data)(IQVDataSource* newVal) PURE;
    STDMETHOD(get_ChartTitle)(IQVChartTitle** pVal) PURE;
    STDMETHOD(get_ChartLegend)(IQVChartLegend** pVal) PURE;
    STDMETHOD(get_CategoryAxis)(IQVChartAxis** pVal) PURE;
    STDMETHOD(get_Series)(IQVChartSeriesCollection** pVal) PURE;
    STDMETHOD(ShowWizard)() PURE;
    // The Create… members build without storing the type (pie and doughnut apply it).
    STDMETHOD(CreateBarChart)() PURE;
    STDMETHOD(CreateColumnChart)() PURE;
    STDMETHOD(GenerateRandomDataSet)(LONG nCols, LONG nRows) PURE;
    STDMETHOD(CreateLineChart)() PURE;
    STDMETHOD(CreateAreaChart)() PURE;
    STDMETHOD(CreateStackedColumnChart)() PURE;
    STDMETHOD(CreateTotalStackedColumnChart)() PURE;
    STDMETHOD(CreateStackedBarChart)() PURE;
    STDMETHOD(CreateTotalStackedBarChart)() PURE;
    STDMETHOD(CreateStackedLineChart)() PURE;
    STDMETHOD(CreateTotalStackedLineChart)() PURE;
    STDMETHOD(CreateStackedAreaChart)() PURE;
    STDMETHOD(CreateTotalStackedAreaChart)() PURE;
    STDMETHOD(CreatePieChart)() PURE;
    STDMETHOD(CreateDoughnutChart)() PURE;
    STDMETHOD(CreateScatterChart)() PURE;
    STDMETHOD(CreateBubbleChart)() PURE;
    STDMETHOD(Type)(qvChartType Type, qvChartSubType SubType) PURE;
    STDMETHOD(GetWidth)(MAP_MODE mm, float* pVal) PURE;
    STDMETHOD(GetHeight)(MAP_MODE mm, float* pVal) PURE;
    STDMETHOD(SetWidth)(MAP_MODE mm, float* pVal) PURE;
    STDMETHOD(SetHeight)(MAP_MODE mm, float* pVal) PURE;
    STDMETHOD(get_ChartType)(qvChartType* pVal) PURE;
    STDMETHOD(get_ChartSubType)(qvChartSubType* pVal) PURE;
    STDMETHOD(ChangeType)(qvChartType Type, qvChartSubType SubType) PURE;
    STDMETHOD(InternalChangeType)(qvChartType Type, qvChartSubType SubType) PURE;
    STDMETHOD(get_LockUpdates)(LONG* pVal) PURE;
    STDMETHOD(put_LockUpdates)(LONG newVal) PURE;
    STDMETHOD(SetLocaleID)(ULONG LocaleID) PURE;
    // Outside the type library: detaches (true) or re-attaches the data-event sink.
    STDMETHOD(FreezeDataEvents)(bool freeze) PURE;
    // Outside the type library: whether the legend is shown; a hidden legend leaves its room to
    // the plot area.
    STDMETHOD(get_HasLegend)(LONG* pVal) PURE;
    STDMETHOD(put_HasLegend)(LONG newVal) PURE;
    // Outside the type library: where the legend stands, QVLegendRight or QVLegendLeft (its rows
    // one under another beside the plot), QVLegendCorner (so, in the chart's top right corner),
    // QVLegendBottom or QVLegendTop (its entries side by side in a band across the chart); other
    // values stand for the right.
    STDMETHOD(get_LegendPosition)(LONG* pVal) PURE;
    STDMETHOD(put_LegendPosition)(LONG newVal) PURE;
    // Outside the type library: the secondary value axis, at the plot's right and scaled to the
    // series of axis group 2 alone; it is drawn where an upright chart (not a bar, pie, doughnut
    // or bubble chart, nor stacked) holds series of both groups.
    STDMETHOD(get_SecondaryValueAxis)(IQVChartAxis** pVal) PURE;
    // Outside the type library: the spacing of column and bar series as a file's bar group
    // gives it, in percent of a bar's width: the gap between categories (0 to 500) and the
    // overlap of the bars side by side in a category (-100 to 100; stacked bars overlap whole).
    // A gap below 0 (the default) keeps the chart's own spacing; values beyond the ranges are
    // limited to them. It holds from the next layout.
    STDMETHOD(get_BarSpacing)(LONG* gap, LONG* overlap) PURE;
    STDMETHOD(put_BarSpacing)(LONG gap, LONG overlap) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChart, "F6420A82-6144-4B2D-9D95-343773419099");
