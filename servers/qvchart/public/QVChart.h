// The chart server's type library QVCHARTLib 5.0 for its callers: class ids, the data-source
// interface with its event dispinterface. Header-only.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"
// The drawing server's interfaces, IQVAttrSupport among them; the property-page list comes
// from the COM stand-in above, not from the drawing server's own copy.
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
#endif
#include "servers/qvdraw/public/Drawings.h"

inline constexpr GUID LIBID_QVCHARTLib = qvcom::ParseGuidLiteral("69A791EB-077A-43BF-8BB0-CAEF79B23E73");
inline constexpr CLSID CLSID_QVDataSource = qvcom::ParseGuidLiteral("7A3B3C43-18E4-46B2-A083-D0ABC97A75C6");
inline constexpr CLSID CLSID_QVChart = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
// The data source's property page (not part of the server).
inline constexpr CLSID CLSID_QVDataSourcePage = qvcom::ParseGuidLiteral("D863AE5C-FEBB-4695-A4CF-CDC69666EB74");

// The table every chart reads its values through. Coordinates are (column, row).
struct IQVDataSource : IUnknown {
    STDMETHOD(ColumnCount)(LONG* pVal) PURE;
    STDMETHOD(RowCount)(LONG* pVal) PURE;
    // E_FAIL and an empty value for a cell never set.
    STDMETHOD(ValueOf)(LONG nCol, LONG nRow, VARIANT* pVal) PURE;
    STDMETHOD(SetValue)(LONG nCol, LONG nRow, VARIANT val) PURE;
    STDMETHOD(InsertRow)(LONG nRow) PURE;
    STDMETHOD(InsertColumn)(LONG nCol) PURE;
    STDMETHOD(DeleteColumn)(LONG nCol) PURE;
    STDMETHOD(DeleteRow)(LONG nRow) PURE;
    // Stored coordinates, never transposed.
    STDMETHOD(IntValueOf)(LONG nCol, LONG nRow, VARIANT* pVal) PURE;
    STDMETHOD(get_DataRange)(BSTR* pVal) PURE;
    STDMETHOD(put_DataRange)(BSTR newVal) PURE;
    STDMETHOD(get_Transpose)(LONG* pVal) PURE;
    STDMETHOD(put_Transpose)(LONG newVal) PURE;
    STDMETHOD(get_LabelRows)(int* pVal) PURE;
    STDMETHOD(put_LabelRows)(int newVal) PURE;
    STDMETHOD(get_LabelColumns)(int* pVal) PURE;
    STDMETHOD(put_LabelColumns)(int newVal) PURE;
    STDMETHOD(get_MergeVertical)(LONG* pVal) PURE;
    STDMETHOD(put_MergeVertical)(LONG newVal) PURE;
    // A new source holding the range transposed: column c, row r lands at (r - BeginRow,
    // c - BeginCol).
    STDMETHOD(SubRange)(LONG BeginCol, LONG BeginRow, LONG nWidth, LONG nHeight, IQVDataSource** pVal) PURE;
    STDMETHOD(get_CLSID)(CLSID* pVal) PURE;
    STDMETHOD(ToExcelFormula)(BSTR* pVal) PURE;
    STDMETHOD(FromExcelFormula)(BSTR formula) PURE;
    STDMETHOD(Reset)() PURE;
    // Unfreezing fires one CellChanged (0, 0, empty, empty).
    STDMETHOD(FreezeEvents)(LONG bFreeze) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVDataSource, "06289113-CC9D-44F8-BCE6-3513E1F113C0");

// The data source's event dispinterface: dispids of its three methods.
inline constexpr IID DIID__IQVDataSourceEvents = qvcom::ParseGuidLiteral("3FB4836E-8A96-434B-A93C-A7A4EBCD5F79");
enum : DISPID {
    DISPID_DSDIMCHANGED = 1, // (nNewCols, nNewRows, nOldCols, nOldRows): last indices, not counts
    DISPID_CELLCHANGED = 2,  // (nCol, nRow, newVal, oldVal) in stored coordinates
    DISPID_DSCREATED = 3,
};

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
typedef LONG MAP_MODE;
enum : LONG { TWIPS = 0, PIXEL = 1, INCH = 2, CM = 3 };

// The element automation objects' interfaces, reached through IQVChart's getters.
struct IQVChartAxis : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVChartAxis, "6A974B57-C7CC-4F08-940D-6F2FA381C0CC");
struct IQVPlotArea : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVPlotArea, "88B0321B-BD5F-45B2-BC95-0EECDA293904");
struct IQVChartTitle : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVChartTitle, "688F8FFC-F668-44D8-952E-1F4C81E57E79");
struct IQVChartLegend : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVChartLegend, "AE3FEA3E-46C5-4AC7-A8C0-84E03E229832");
struct IChartArea : IDispatch {};
QV_DECLARE_INTERFACE_IID(IChartArea, "F487AF15-3EE6-4652-BF90-0E1AD0D13E61");
struct IQVChartSeriesCollection : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVChartSeriesCollection, "E84275F6-5E45-44B3-871D-B57DBEF29B0D");
struct IQVBorder : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVBorder, "5ED37011-5B5B-407D-94C7-A2A639FD7785");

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
};
QV_DECLARE_INTERFACE_IID(IQVChart, "F6420A82-6144-4B2D-9D95-343773419099");
