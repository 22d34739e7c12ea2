// The chart server's interfaces as the chart pages and the data sheet call them. The data
// source comes from the server's public header; the chart's own interfaces are not there yet,
// so these declare the members the dialogs use, with the server's interface ids, until the
// server's type library gives them their full slot order.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/ObjIdl.h"
#include "servers/qvchart/public/QVChart.h"

struct IQVChartSeries : IDispatch {
    // 0 the name, 1 the values, 2 the category labels, 3 the bubble sizes; null when none.
    STDMETHOD(Data)(LONG kind, IQVDataSource** source) PURE;
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Values)(BSTR* range) PURE;
    STDMETHOD(put_Values)(BSTR range) PURE;
    STDMETHOD(get_XValues)(BSTR* range) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartSeries, "C11A9E68-C5B7-4E47-9BDE-F2CB198C2497");

struct IQVChartSeriesCollection : IDispatch {
    STDMETHOD(get_Count)(LONG* count) PURE;
    // The series at the 0-based position the index gives.
    STDMETHOD(Item)(VARIANT index, IQVChartSeries** series) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartSeriesCollection, "E84275F6-5E45-44B3-871D-B57DBEF29B0D");

struct IQVChart : IDispatch {
    // 0 column, 1 bar, 2 line, 3 pie, 4 area, 5 XY scatter, 6 doughnut, 7 bubble.
    STDMETHOD(get_ChartType)(LONG* type) PURE;
    STDMETHOD(get_ChartSubType)(LONG* subType) PURE;
    // Zero after a change lays the chart out and redraws it at once.
    STDMETHOD(put_LockUpdates)(LONG lock) PURE;
    STDMETHOD(get_Series)(IQVChartSeriesCollection** series) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChart, "F6420A82-6144-4B2D-9D95-343773419099");

// QVTickMark values.
enum QVTickMark { QVTickMarkNone = -4142, QVTickMarkInside = 2, QVTickMarkOutside = 3, QVTickMarkCross = 4 };

// An axis; it also answers IQVAttrSupport (its line's attributes, Update to lay the chart out).
struct IQVChartAxis : IDispatch {
    STDMETHOD(get_HasMajorGridlines)(INT* has) PURE;
    STDMETHOD(put_HasMajorGridlines)(INT has) PURE;
    STDMETHOD(get_HasMinorGridlines)(INT* has) PURE;
    STDMETHOD(put_HasMinorGridlines)(INT has) PURE;
    STDMETHOD(get_MajorTickMarks)(QVTickMark* mark) PURE;
    STDMETHOD(put_MajorTickMarks)(QVTickMark mark) PURE;
    STDMETHOD(get_MinorTickMarks)(QVTickMark* mark) PURE;
    STDMETHOD(put_MinorTickMarks)(QVTickMark mark) PURE;
    STDMETHOD(get_MajorUnit)(float* unit) PURE;
    STDMETHOD(put_MajorUnit)(float unit) PURE;
    // The major unit divided by (the minor setting + 1) when read.
    STDMETHOD(get_MinorUnit)(float* unit) PURE;
    STDMETHOD(put_MinorUnit)(float unit) PURE;
    STDMETHOD(get_MinValue)(double* value) PURE;
    STDMETHOD(put_MinValue)(double value) PURE;
    STDMETHOD(get_MaxValue)(double* value) PURE;
    STDMETHOD(put_MaxValue)(double value) PURE;
    STDMETHOD(get_MinValueIsAuto)(LONG* is) PURE;
    STDMETHOD(put_MinValueIsAuto)(LONG is) PURE;
    STDMETHOD(get_MaxValueIsAuto)(LONG* is) PURE;
    STDMETHOD(put_MaxValueIsAuto)(LONG is) PURE;
    STDMETHOD(get_MajorUnitIsAuto)(LONG* is) PURE;
    STDMETHOD(put_MajorUnitIsAuto)(LONG is) PURE;
    STDMETHOD(get_MinorUnitIsAuto)(LONG* is) PURE;
    STDMETHOD(put_MinorUnitIsAuto)(LONG is) PURE;
    STDMETHOD(get_Title)(BSTR* title) PURE;
    STDMETHOD(put_Title)(BSTR title) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartAxis, "6A974B57-C7CC-4F08-940D-6F2FA381C0CC");

struct IQVChartTitle : IDispatch {
    STDMETHOD(get_Text)(BSTR* text) PURE;
    STDMETHOD(put_Text)(BSTR text) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVChartTitle, "688F8FFC-F668-44D8-952E-1F4C81E57E79");
