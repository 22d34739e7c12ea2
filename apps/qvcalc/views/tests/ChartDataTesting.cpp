// The chart side of the chart-data paste tests, apart from the framework's item headers (the
// chart server's public header declares some of the same interfaces).
#include "apps/qvcalc/views/tests/ChartDataTesting.h"

#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/OleDataSource.h"
#include "servers/qvchart/public/QVChartAutomation.h"

namespace viewtest {

namespace {

// Makes a chart from the sheet's selection and puts its image into a data source, and reads the
// data range of a chart as plain text. Both public functions use RangeOf, so a drawn chart and a
// pasted one give strings that can be compared. RangeOf gives an empty text when there is no data
// source or no range.
std::u16string RangeOf(IQVChart* chart)
{
    IQVDataSource* ds = nullptr;
    chart->get_Data(&ds);
    BSTR b = nullptr;
    if (ds)
        ds->get_DataRange(&b);
    std::u16string text = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
    SysFreeString(b);
    if (ds)
        ds->Release();
    return text;
}

} // namespace

COleDataSource* DrawChartImage(CSGridView& view, CSDoc& sheet, std::u16string& range)
{
    if (!calcdraw::InsertChartFromSelection(view, 0, 0, 0, 2, 2, 0))
        return nullptr;
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    // Exactly one object may be on the sheet; with a second one the result is null, because object
    // 0 need not be the new chart.
    IQVChart* chart = stub && stub->count() == 1 ? calcdraw::GetDrawingChart(stub->Objects().at(0), stub->Context())
                                                  : nullptr;
    if (!chart)
        return nullptr;
    range = RangeOf(chart);
    auto* source = new COleDataSource;
    const bool cached = calcdraw::CacheChartImage(chart, *source);
    chart->Release();
    if (!cached) {
        // A source that got no image is deleted here; a filled one passes to the caller.
        delete source;
        return nullptr;
    }
    return source;
}

std::u16string ObjectChartRange(IUnknown* object)
{
    IQVChart* chart = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart)
        return u"(no chart)";
    std::u16string range = RangeOf(chart);
    chart->Release();
    return range;
}

} // namespace viewtest
