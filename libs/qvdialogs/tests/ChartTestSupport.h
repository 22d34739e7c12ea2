// Recording doubles of the chart server's objects: a data source that keeps its cells as the
// chart server's does, and a chart with series. They implement the server's own interfaces;
// members a test does not give answer E_NOTIMPL.
#pragma once

#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/com/OleAuto.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dlgtest {

// Counts references without freeing: tests own the objects.
template <class I>
class Counted : public I {
public:
    // Starts at 1 for the test's own hold, so code that pairs its AddRef and Release calls brings
    // it back to 1. Nothing is freed at 0.
    ULONG refs = 1;
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
};

// For interfaces that derive from IDispatch: it reports no type information and refuses calls by
// name or DISPID, so callers have to go through the vtable. QueryInterface stays pure here and in
// Counted, which keeps both abstract until a double supplies it.
template <class I>
class Dispatched : public Counted<I> {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The parameters are given as types only, since the body uses none of them. Out parameters stay
// untouched, so a caller may read them only after checking the result. A double replaces one of
// these by overriding it again in its own class.
#define DLGTEST_NOTIMPL(name, ...)                      \
    STDMETHOD(name)(__VA_ARGS__) override { return E_NOTIMPL; }
// The border and interior accessors that the axis and the series have in common; ChartBase has no
// interior and lists its border calls itself.
#define DLGTEST_NOTIMPL_LOOK                            \
    DLGTEST_NOTIMPL(get_Border, IQVBorder**)            \
    DLGTEST_NOTIMPL(put_Border, IQVBorder*)             \
    DLGTEST_NOTIMPL(get_Interior, IQVInterior**)        \
    DLGTEST_NOTIMPL(put_Interior, IQVInterior*)
#define DLGTEST_NOTIMPL_BOX                             \
    DLGTEST_NOTIMPL(get_Left, float*)                   \
    DLGTEST_NOTIMPL(put_Left, float)                    \
    DLGTEST_NOTIMPL(get_Width, float*)                  \
    DLGTEST_NOTIMPL(put_Width, float)                   \
    DLGTEST_NOTIMPL(get_Top, float*)                    \
    DLGTEST_NOTIMPL(put_Top, float)                     \
    DLGTEST_NOTIMPL(get_Height, float*)                 \
    DLGTEST_NOTIMPL(put_Height, float)

// An axis answering nothing; tests override what their page calls.
class AxisBase : public Dispatched<IQVChartAxis> {
public:
    DLGTEST_NOTIMPL_LOOK
    DLGTEST_NOTIMPL(get_MajorUnit, float*)
    DLGTEST_NOTIMPL(put_MajorUnit, float)
    DLGTEST_NOTIMPL(get_MinorUnit, float*)
    DLGTEST_NOTIMPL(put_MinorUnit, float)
    DLGTEST_NOTIMPL(get_HasMajorGridlines, LONG*)
    DLGTEST_NOTIMPL(put_HasMajorGridlines, LONG)
    DLGTEST_NOTIMPL(get_HasMinorGridlines, LONG*)
    DLGTEST_NOTIMPL(put_HasMinorGridlines, LONG)
    DLGTEST_NOTIMPL(get_HasTitle, LONG*)
    DLGTEST_NOTIMPL(put_HasTitle, LONG)
    DLGTEST_NOTIMPL(get_MajorTickMarks, LONG*)
    DLGTEST_NOTIMPL(put_MajorTickMarks, LONG)
    DLGTEST_NOTIMPL(get_MinorTickMarks, LONG*)
    DLGTEST_NOTIMPL(put_MinorTickMarks, LONG)
    DLGTEST_NOTIMPL(get_Crosses, LONG*)
    DLGTEST_NOTIMPL(put_Crosses, LONG)
    DLGTEST_NOTIMPL(get_MinValue, double*)
    DLGTEST_NOTIMPL(put_MinValue, double)
    DLGTEST_NOTIMPL(get_MinValueIsAuto, LONG*)
    DLGTEST_NOTIMPL(put_MinValueIsAuto, LONG)
    DLGTEST_NOTIMPL(get_MaxValue, double*)
    DLGTEST_NOTIMPL(put_MaxValue, double)
    DLGTEST_NOTIMPL(get_MaxValueIsAuto, LONG*)
    DLGTEST_NOTIMPL(put_MaxValueIsAuto, LONG)
    DLGTEST_NOTIMPL(get_MajorUnitIsAuto, LONG*)
    DLGTEST_NOTIMPL(put_MajorUnitIsAuto, LONG)
    DLGTEST_NOTIMPL(get_MinorUnitIsAuto, LONG*)
    DLGTEST_NOTIMPL(put_MinorUnitIsAuto, LONG)
    DLGTEST_NOTIMPL(get_Type, LONG*)
    DLGTEST_NOTIMPL(get_Font, IQVFont**)
    DLGTEST_NOTIMPL(put_Title, BSTR)
    DLGTEST_NOTIMPL(get_Title, BSTR*)
    DLGTEST_NOTIMPL(GetGridlineAttributes, LONG, IUnknown**)
    DLGTEST_NOTIMPL(get_WorkbookScaling, LONG*)
    DLGTEST_NOTIMPL(put_WorkbookScaling, LONG)
    DLGTEST_NOTIMPL(get_Reversed, LONG*)
    DLGTEST_NOTIMPL(put_Reversed, LONG)
    DLGTEST_NOTIMPL(get_NumberFormat, BSTR*)
    DLGTEST_NOTIMPL(put_NumberFormat, BSTR)
    DLGTEST_NOTIMPL(put_CategoryGroup, LONG, LONG, BSTR)
    DLGTEST_NOTIMPL(put_CrossesAt, LONG, double)
    DLGTEST_NOTIMPL(get_CrossesAt, LONG*, double*)
    DLGTEST_NOTIMPL(put_DateAxis, LONG, LONG, double, LONG, double, LONG)
    DLGTEST_NOTIMPL(get_DateAxis, LONG*, LONG*, double*, LONG*, double*, LONG*)
    DLGTEST_NOTIMPL(get_CategoryGroup, LONG, LONG, LONG*, BSTR*)
};

// Abstract like the axis base, as QueryInterface is still to come; FakeSeries adds it and replaces
// the data, name and value calls.
class SeriesBase : public Dispatched<IQVChartSeries> {
public:
    DLGTEST_NOTIMPL_LOOK
    DLGTEST_NOTIMPL(get_Name, BSTR*)
    DLGTEST_NOTIMPL(put_Name, BSTR)
    DLGTEST_NOTIMPL(get_Values, BSTR*)
    DLGTEST_NOTIMPL(put_Values, BSTR)
    DLGTEST_NOTIMPL(get_XValues, BSTR*)
    DLGTEST_NOTIMPL(put_XValues, BSTR)
    DLGTEST_NOTIMPL(get_Data, int, IQVDataSource**)
    DLGTEST_NOTIMPL(put_Data, int, IQVDataSource*)
    DLGTEST_NOTIMPL(get_Font, IQVFont**)
    DLGTEST_NOTIMPL(get_ChartType, LONG*)
    DLGTEST_NOTIMPL(put_ChartType, LONG)
    DLGTEST_NOTIMPL(get_ChartSubType, LONG*)
    DLGTEST_NOTIMPL(put_ChartSubType, LONG)
    DLGTEST_NOTIMPL(get_BSizes, BSTR*)
    DLGTEST_NOTIMPL(put_BSizes, BSTR)
    DLGTEST_NOTIMPL(put_ValueLabels, LONG, LONG, BSTR)
    DLGTEST_NOTIMPL(put_LabelContents, LONG, BSTR)
    DLGTEST_NOTIMPL(put_PointLabel, LONG, LONG, BSTR)
    DLGTEST_NOTIMPL(put_PointLabelPlace, LONG, LONG, float, float)
    DLGTEST_NOTIMPL(put_PointLabelFont, LONG, LONG, LONG)
    DLGTEST_NOTIMPL(get_FirstSliceAngle, LONG*)
    DLGTEST_NOTIMPL(put_FirstSliceAngle, LONG)
    DLGTEST_NOTIMPL(put_PointColor, LONG, LONG)
    DLGTEST_NOTIMPL(get_PointColor, LONG, LONG*)
    DLGTEST_NOTIMPL(put_MarkerStyle, LONG, float)
    DLGTEST_NOTIMPL(get_ValueLabels, LONG*, LONG*, BSTR*)
    DLGTEST_NOTIMPL(get_LabelContents, LONG*, BSTR*)
    DLGTEST_NOTIMPL(GetPointLabel, LONG, LONG*, LONG*, BSTR*, LONG*, float*, float*, LONG*, LONG*)
    DLGTEST_NOTIMPL(get_AxisGroup, LONG*)
    DLGTEST_NOTIMPL(put_AxisGroup, LONG)
};

class SeriesCollectionBase : public Dispatched<IQVChartSeriesCollection> {
public:
    DLGTEST_NOTIMPL(get_Count, LONG*)
    DLGTEST_NOTIMPL(get__NewEnum, IUnknown**)
    DLGTEST_NOTIMPL(get_Item, VARIANT, IQVChartSeries**)
    DLGTEST_NOTIMPL(AppendSeries, IQVChartSeries**)
    DLGTEST_NOTIMPL(DoGetSeries, VARIANT, IQVChartSeries**)
};

class ChartBase : public Dispatched<IQVChart> {
public:
    DLGTEST_NOTIMPL(get_ValueAxis, IQVChartAxis**)
    DLGTEST_NOTIMPL(get_PlotArea, IQVPlotArea**)
    DLGTEST_NOTIMPL(get_Border, IQVBorder**)
    DLGTEST_NOTIMPL(put_Border, IQVBorder*)
    DLGTEST_NOTIMPL(get_ChartArea, IChartArea**)
    DLGTEST_NOTIMPL(put_ChartArea, IChartArea*)
    DLGTEST_NOTIMPL(get_Data, IQVDataSource**)
    DLGTEST_NOTIMPL(put_Data, IQVDataSource*)
    DLGTEST_NOTIMPL(get_ChartTitle, IQVChartTitle**)
    DLGTEST_NOTIMPL(get_ChartLegend, IQVChartLegend**)
    DLGTEST_NOTIMPL(get_CategoryAxis, IQVChartAxis**)
    DLGTEST_NOTIMPL(get_Series, IQVChartSeriesCollection**)
    DLGTEST_NOTIMPL(ShowWizard)
    DLGTEST_NOTIMPL(CreateBarChart)
    DLGTEST_NOTIMPL(CreateColumnChart)
    DLGTEST_NOTIMPL(GenerateRandomDataSet, LONG, LONG)
    DLGTEST_NOTIMPL(CreateLineChart)
    DLGTEST_NOTIMPL(CreateAreaChart)
    DLGTEST_NOTIMPL(CreateStackedColumnChart)
    DLGTEST_NOTIMPL(CreateTotalStackedColumnChart)
    DLGTEST_NOTIMPL(CreateStackedBarChart)
    DLGTEST_NOTIMPL(CreateTotalStackedBarChart)
    DLGTEST_NOTIMPL(CreateStackedLineChart)
    DLGTEST_NOTIMPL(CreateTotalStackedLineChart)
    DLGTEST_NOTIMPL(CreateStackedAreaChart)
    DLGTEST_NOTIMPL(CreateTotalStackedAreaChart)
    DLGTEST_NOTIMPL(CreatePieChart)
    DLGTEST_NOTIMPL(CreateDoughnutChart)
    DLGTEST_NOTIMPL(CreateScatterChart)
    DLGTEST_NOTIMPL(CreateBubbleChart)
    DLGTEST_NOTIMPL(Type, qvChartType, qvChartSubType)
    DLGTEST_NOTIMPL(GetWidth, MAP_MODE, float*)
    DLGTEST_NOTIMPL(GetHeight, MAP_MODE, float*)
    DLGTEST_NOTIMPL(SetWidth, MAP_MODE, float*)
    DLGTEST_NOTIMPL(SetHeight, MAP_MODE, float*)
    DLGTEST_NOTIMPL(get_ChartType, qvChartType*)
    DLGTEST_NOTIMPL(get_ChartSubType, qvChartSubType*)
    DLGTEST_NOTIMPL(ChangeType, qvChartType, qvChartSubType)
    DLGTEST_NOTIMPL(InternalChangeType, qvChartType, qvChartSubType)
    DLGTEST_NOTIMPL(get_LockUpdates, LONG*)
    DLGTEST_NOTIMPL(put_LockUpdates, LONG)
    DLGTEST_NOTIMPL(SetLocaleID, ULONG)
    DLGTEST_NOTIMPL(FreezeDataEvents, bool)
    DLGTEST_NOTIMPL(get_HasLegend, LONG*)
    DLGTEST_NOTIMPL(put_HasLegend, LONG)
    DLGTEST_NOTIMPL(get_LegendPosition, LONG*)
    DLGTEST_NOTIMPL(put_LegendPosition, LONG)
    DLGTEST_NOTIMPL(get_SecondaryValueAxis, IQVChartAxis**)
    DLGTEST_NOTIMPL(get_BarSpacing, LONG*, LONG*)
    DLGTEST_NOTIMPL(put_BarSpacing, LONG, LONG)
};

// A sparse grid: a cell never set has no entry and reads as empty. Keys count from the sheet's
// corner, label rows and columns included, while ColumnCount and RowCount leave the labels out.
// The map owns what its VARIANTs hold, and VARIANT has no destructor, so code that drops a cell
// must clear it first.
class FakeDataSource : public Counted<IQVDataSource> {
public:
    ~FakeDataSource()
    {
        for (auto& [k, v] : cells)
            VariantClear(&v);
    }
    std::map<std::pair<LONG, LONG>, VARIANT> cells; // (column, row)
    // Highest index in use, kept apart from the map; -1 stands for no cells, which makes the
    // counts 0.
    LONG maxRow = -1, maxCol = -1;
    INT labelRows = 0, labelCols = 0;
    // The arguments of FreezeEvents in call order, for tests that check freezing and thawing; the
    // source itself behaves the same either way.
    std::vector<LONG> freezes;
    // Counts each SetValue, also those that PutText and PutNumber make, so cells filled in
    // beforehand are part of the number.
    int setValues = 0;
    // Off, the data range and merge calls answer E_NOTIMPL; on, the range is stored and returned
    // as plain text, without parsing.
    bool acceptsRange = false;
    std::u16string range;

    void PutText(LONG c, LONG r, const char16_t* text)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        // Going through SetValue keeps maxRow and maxCol right. It stores a copy, so the string
        // allocated here is still this method's to free.
        SetValue(c, r, v);
        VariantClear(&v);
    }
    void PutNumber(LONG c, LONG r, double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        // No VariantClear afterwards: a VT_R8 owns no memory.
        SetValue(c, r, v);
    }
    // The cell's text as the test reads it: "" empty, numbers with %g.
    std::u16string At(LONG c, LONG r) const
    {
        // find instead of the index operator, which would add an empty cell just by reading and
        // isn't allowed in a const method.
        auto it = cells.find({c, r});
        if (it == cells.end())
            return u"";
        // A null BSTR is a valid empty string, but building a u16string from a null pointer is not
        // allowed.
        if (it->second.vt == VT_BSTR)
            return it->second.bstrVal ? it->second.bstrVal : u"";
        if (it->second.vt == VT_R8) {
            char b[64];
            // %g keeps six significant digits: 2.5 gives "2.5", 12345678 gives "1.23457e+07".
            std::snprintf(b, sizeof b, "%g", it->second.dblVal);
            return std::u16string(b, b + std::char_traits<char>::length(b));
        }
        // Marks a type the tests don't spell out, such as VT_I4, so that it can't pass for an
        // empty cell.
        return u"?";
    }

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IQVDataSource) {
            *out = static_cast<IQVDataSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // With maxCol 3 and one label column this gives 3 + 1 - 1 = 3. An empty source with one label
    // column would come to -1, hence the floor at 0. RowCount works the same way.
    STDMETHOD(ColumnCount)(LONG* n) override
    {
        *n = maxCol + 1 - labelCols > 0 ? maxCol + 1 - labelCols : 0;
        return S_OK;
    }
    STDMETHOD(RowCount)(LONG* n) override
    {
        *n = maxRow + 1 - labelRows > 0 ? maxRow + 1 - labelRows : 0;
        return S_OK;
    }
    STDMETHOD(ValueOf)(LONG c, LONG r, VARIANT* v) override
    {
        auto it = cells.find({c, r});
        if (it == cells.end()) {
            // A missing cell is an empty value and no error, so callers can walk the whole grid
            // without knowing which cells exist.
            v->vt = VT_EMPTY;
            return S_OK;
        }
        // The caller gets its own copy and has to clear it. VariantCopy first frees what the
        // target holds, so v must come in initialized.
        return VariantCopy(v, &it->second);
    }
    STDMETHOD(IntValueOf)(LONG c, LONG r, VARIANT* v) override { return ValueOf(c, r, v); }
    STDMETHOD(SubRange)(LONG, LONG, LONG, LONG, IQVDataSource** out) override
    {
        *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(get_CLSID)(CLSID*) override { return E_NOTIMPL; }
    STDMETHOD(ToExcelFormula)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(FromExcelFormula)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(SetValue)(LONG c, LONG r, VARIANT v) override
    {
        ++setValues;
        // A new entry is value-initialized, which makes its type VT_EMPTY, so the VariantClear
        // below is harmless on it and frees the old content of an existing one.
        VARIANT& cell = cells[{c, r}];
        VariantClear(&cell);
        VariantInit(&cell);
        // The extent only grows here; writing an empty value at the edge doesn't shrink it.
        maxRow = std::max(maxRow, r);
        maxCol = std::max(maxCol, c);
        return VariantCopy(&cell, &v);
    }
    // Shifts the cells from index at onward by one row or column. Deleting row 1 of rows 0 to 2
    // leaves row 0, clears row 1, turns row 2 into row 1 and takes maxRow from 2 to 1. Inserting
    // at 1 moves rows 1 and 2 to 2 and 3; the new row 1 has no entries and so reads as empty.
    void Move(bool rows, LONG at, int by)
    {
        // Map keys can't be changed in place, and a shifted cell could land on one not yet moved,
        // so the result is built in a second map.
        std::map<std::pair<LONG, LONG>, VARIANT> moved;
        for (auto& [k, v] : cells) {
            LONG c = k.first, r = k.second;
            // Refers to whichever coordinate is being shifted, so that changing i changes the r or
            // c used for the new key.
            LONG& i = rows ? r : c;
            if (i == at && by < 0) {
                // The deleted cell isn't carried over, so this is the last chance to free its
                // content.
                VariantClear(&v);
                continue;
            }
            if (i >= at)
                i += by;
            // A plain struct copy: the string pointer, and with it the duty to free it, passes to
            // the new map. The old entries must therefore not be cleared when they are replaced
            // below.
            moved[{c, r}] = v;
        }
        cells = std::move(moved);
        (rows ? maxRow : maxCol) += by;
    }
    STDMETHOD(InsertRow)(LONG r) override
    {
        Move(true, r, 1);
        return S_OK;
    }
    STDMETHOD(InsertColumn)(LONG c) override
    {
        Move(false, c, 1);
        return S_OK;
    }
    STDMETHOD(DeleteRow)(LONG r) override
    {
        // Past the last row there is nothing to delete, and Move would still lower maxRow. On an
        // empty source this keeps it at -1.
        if (r <= maxRow)
            Move(true, r, -1);
        return S_OK;
    }
    STDMETHOD(DeleteColumn)(LONG c) override
    {
        if (c <= maxCol)
            Move(false, c, -1);
        return S_OK;
    }
    STDMETHOD(get_LabelRows)(INT* n) override
    {
        *n = labelRows;
        return S_OK;
    }
    STDMETHOD(put_LabelRows)(INT n) override
    {
        // Cells stay where they are; only the number RowCount reports changes.
        labelRows = n;
        return S_OK;
    }
    STDMETHOD(get_LabelColumns)(INT* n) override
    {
        *n = labelCols;
        return S_OK;
    }
    STDMETHOD(put_LabelColumns)(INT n) override
    {
        labelCols = n;
        return S_OK;
    }
    STDMETHOD(Reset)() override
    {
        // Clearing the map alone would leak the strings. Reset empties the data and label counts,
        // but leaves the recorded freezes, setValues and the range as they were.
        for (auto& [k, v] : cells)
            VariantClear(&v);
        cells.clear();
        maxRow = maxCol = -1;
        labelRows = labelCols = 0;
        return S_OK;
    }
    STDMETHOD(FreezeEvents)(LONG f) override
    {
        freezes.push_back(f);
        return S_OK;
    }
    STDMETHOD(get_DataRange)(BSTR* out) override
    {
        // The out pointer is nulled on failure too. On success even an empty range gives an
        // allocated string, which the caller frees.
        if (!acceptsRange) {
            *out = nullptr;
            return E_NOTIMPL;
        }
        *out = SysAllocString(range.c_str());
        return S_OK;
    }
    STDMETHOD(put_DataRange)(BSTR in) override
    {
        if (!acceptsRange)
            return E_NOTIMPL;
        // A null BSTR counts as an empty range; assigning a null pointer to the string would be
        // undefined.
        range = in ? in : u"";
        return S_OK;
    }
    STDMETHOD(get_MergeVertical)(LONG* m) override
    {
        *m = 0;
        return acceptsRange ? S_OK : E_NOTIMPL;
    }
    STDMETHOD(put_MergeVertical)(LONG) override { return acceptsRange ? S_OK : E_NOTIMPL; }
    // The answer is 0 whatever was put: the setter accepts a value and doesn't keep it.
    STDMETHOD(get_Transpose)(LONG* t) override
    {
        *t = 0;
        return S_OK;
    }
    STDMETHOD(put_Transpose)(LONG) override { return S_OK; }
};

class FakeSeries : public SeriesBase {
public:
    // Indexed by the kind passed to get_Data: 0 also backs the name, 1 the values and 2 the X
    // values. The series doesn't own them, so the test must keep them alive; a null slot means no
    // such data.
    FakeDataSource* sources[4] = {};
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQVChartSeries) {
            *out = static_cast<IQVChartSeries*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A kind outside 0 to 3 or an empty slot gives S_OK with a null pointer, so callers have to
    // test the pointer as well as the result. A source that is returned carries a reference for
    // the caller.
    STDMETHOD(get_Data)(int kind, IQVDataSource** out) override
    {
        *out = kind >= 0 && kind < 4 ? sources[kind] : nullptr;
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }
    // Without a source the name is a null string and S_OK. With one, its acceptsRange decides, so
    // E_NOTIMPL can come back from here.
    STDMETHOD(get_Name)(BSTR* out) override { return sources[0] ? sources[0]->get_DataRange(out) : (*out = nullptr, S_OK); }
    STDMETHOD(put_Name)(BSTR in) override { return sources[0] ? sources[0]->put_DataRange(in) : S_OK; }
    STDMETHOD(get_Values)(BSTR* out) override { return sources[1] ? sources[1]->get_DataRange(out) : (*out = nullptr, S_OK); }
    STDMETHOD(put_Values)(BSTR in) override { return sources[1] ? sources[1]->put_DataRange(in) : S_OK; }
    STDMETHOD(get_XValues)(BSTR* out) override { return sources[2] ? sources[2]->get_DataRange(out) : (*out = nullptr, S_OK); }
};

class FakeChart : public ChartBase {
public:
    LONG type = 0, subType = 0;
    // Each value passed to put_LockUpdates, in order, so a test can see that locks and unlocks
    // pair up; nothing is held back meanwhile.
    std::vector<LONG> locks;
    // Not owned. A null entry still counts in get_Count, but get_Item refuses it, which lets a
    // test act out a series that can't be fetched.
    std::vector<FakeSeries*> series;

    // Reads the chart's vector at each call, so series added after the collection was handed out
    // show up too. It has its own reference count, apart from the chart's.
    class Collection : public SeriesCollectionBase {
    public:
        // Set by FakeChart's constructor and used unchecked. A copied FakeChart would still point
        // at the original's series, so charts are not to be copied.
        FakeChart* chart = nullptr;
        STDMETHOD(QueryInterface)(REFIID iid, void** out) override
        {
            *out = iid == IID_IUnknown || iid == IID_IQVChartSeriesCollection ? this : nullptr;
            if (*out)
                AddRef();
            return *out ? S_OK : E_NOINTERFACE;
        }
        STDMETHOD(get_Count)(LONG* n) override
        {
            *n = LONG(chart->series.size());
            return S_OK;
        }
        STDMETHOD(get_Item)(VARIANT index, IQVChartSeries** out) override
        {
            *out = nullptr;
            // Indexes are zero-based and must come as VT_I4; names or other number types are
            // refused.
            if (index.vt != VT_I4)
                return E_NOTIMPL;
            // The sign is tested before the cast, which would turn -1 into a huge size. With two
            // series, 0 and 1 pass while 2 gives E_INVALIDARG.
            if (index.lVal < 0 || size_t(index.lVal) >= chart->series.size() || !chart->series[size_t(index.lVal)])
                return E_INVALIDARG;
            *out = chart->series[size_t(index.lVal)];
            (*out)->AddRef();
            return S_OK;
        }
    } collection;

    FakeChart() { collection.chart = this; }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQVChart ? this : nullptr;
        if (*out)
            AddRef();
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHOD(get_ChartType)(LONG* t) override
    {
        *t = type;
        return S_OK;
    }
    STDMETHOD(get_ChartSubType)(LONG* t) override
    {
        *t = subType;
        return S_OK;
    }
    STDMETHOD(put_LockUpdates)(LONG l) override
    {
        locks.push_back(l);
        return S_OK;
    }
    STDMETHOD(get_Series)(IQVChartSeriesCollection** out) override
    {
        *out = &collection;
        // The collection is a member and lives as long as the chart; the reference only balances
        // the caller's Release.
        collection.AddRef();
        return S_OK;
    }
};

} // namespace dlgtest
