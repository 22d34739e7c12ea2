#include "apps/qvcalc/drawing/ChartTypes.h"

#include "apps/qvcalc/drawing/ChartImage.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "servers/qvchart/public/QVChartAutomation.h"

namespace calcdraw {

bool ReapplyChartType(IUnknown* object)
{
    IQVChart* chart = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart)
        return false;
    qvChartType type{};
    qvChartSubType subType{};
    const bool ok = SUCCEEDED(chart->get_ChartType(&type)) && SUCCEEDED(chart->get_ChartSubType(&subType)) &&
                    SUCCEEDED(chart->InternalChangeType(type, subType));
    chart->Release();
    return ok;
}

namespace {

IQVChart* ChartOf(IUnknown* object)
{
    IQVChart* chart = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))))
        return nullptr;
    return chart;
}

} // namespace

bool IsChartObject(IUnknown* object)
{
    IQVChart* chart = ChartOf(object);
    if (chart)
        chart->Release();
    return chart != nullptr;
}

bool CacheItemChartImage(IUnknown* object, COleDataSource& source)
{
    IQVChart* chart = ChartOf(object);
    if (!chart)
        return false;
    const bool cached = CacheChartImage(chart, source);
    chart->Release();
    return cached;
}

void SerializeItemChart(IUnknown* object, CSWorkbook* workbook, CArchive& ar)
{
    IQVChart* chart = ChartOf(object);
    if (!chart)
        return;
    try {
        // The marker carries nothing; readers skip it.
        if (ar.IsStoring()) {
            ar << CString(u"asdasd");
        } else {
            CString marker;
            ar >> marker;
        }
        SerializeChartData(chart, workbook, ar);
    } catch (...) {
        chart->Release();
        throw;
    }
    chart->Release();
}

} // namespace calcdraw
