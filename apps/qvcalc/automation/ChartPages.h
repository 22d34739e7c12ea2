// The chart property pages this program serves: COM property-page classes over the dialogs
// library's chart pages, so that a property frame creates them by class id. Each page shows
// the first object it is given (a data source, a chart, an axis, a chart title or an element's
// look). Object pages write every change at once, as the dialogs do; format pages edit a copy
// that Apply writes. A page's title is the caption its object names (the language strings),
// else its own ("Data Range", "Series", "Chart Type", …).
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

struct IUnknown;

namespace calcauto {

// The page classes served, in registration order.
std::vector<CLSID> ChartPageClasses();

// A new page object of that class (one reference), or null for a class not served.
IUnknown* NewChartPage(REFCLSID clsid);

// The class object of one page class (one reference), or null for a class not served;
// aggregation is refused (CLASS_E_NOAGGREGATION).
IUnknown* NewChartPageFactory(REFCLSID clsid);

} // namespace calcauto
