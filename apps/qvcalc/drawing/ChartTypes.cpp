#include "apps/qvcalc/drawing/ChartTypes.h"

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

} // namespace calcdraw
