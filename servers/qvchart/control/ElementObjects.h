// The automation objects that IQVChart's getters hand out: the format objects (border, interior,
// font) over one attribute set, and one thin view per kind of chart element (chart area, plot
// area, title, legend, axis, series, the series collection). They are made anew on every call
// and never cached; an object whose element or chart is gone answers as unbound.
#pragma once

#include "servers/qvchart/public/QVChartAutomation.h"

struct ITypeLib;

namespace qvchart {

class CChartAxis;
class CChartBuild;
class CChartGroup;

// The server's type library QVCHARTLib 5.0 (registered, else the module's own), read once per
// module; borrowed, null when it cannot be read.
ITypeLib* ChartTypeLib();

// The element's attribute set by number (1 chart area, 2 plot area, 3 title, 4 value axis,
// 5 category axis, 6 major gridlines of the category axis, 7 legend, 100 + n series n), counted;
// null for a missing element.
IAttributeSet* GetElementAttributes(CChartBuild& chart, int index);

// `chart` may be null (nothing is announced); `set` may be null (a private set is made).
HRESULT NewBorder(CChartBuild* chart, IAttributeSet* set, IQVBorder** out);
HRESULT NewInterior(CChartBuild* chart, IAttributeSet* set, IQVInterior** out);
HRESULT NewFont(IAttributeSet* set, IQVFont** out);

// Each answers the QueryInterface of the new object for riid.
HRESULT NewChartAreaObject(CChartBuild& chart, REFIID riid, void** out);
HRESULT NewPlotAreaObject(CChartBuild& chart, REFIID riid, void** out);
HRESULT NewTitleObject(CChartBuild& chart, REFIID riid, void** out);
HRESULT NewLegendObject(CChartBuild& chart, REFIID riid, void** out);
// axis null: unbound.
HRESULT NewAxisObject(CChartBuild& chart, CChartAxis* axis, REFIID riid, void** out);
// `owner` is the chart's identity, held while the object lives; series null: unbound.
HRESULT NewSeriesObject(IUnknown* owner, CChartBuild& chart, CChartGroup* series, REFIID riid, void** out);
HRESULT NewSeriesCollection(IUnknown* owner, CChartBuild& chart, REFIID riid, void** out);

} // namespace qvchart
