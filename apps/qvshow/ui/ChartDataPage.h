// The data sheet page of a chart's data source: the property-page class the data source names
// (CLSID_QVDataSourcePage), which the chart server leaves to its host. This program serves it
// over the dialogs library's data sheet (CChartGridDlg): the page's first object is the data
// source, its second the chart. Every edit goes into the data source at once, so the page is
// never dirty.
#pragma once

#include "platform/win/WinDef.h"

struct IUnknown;

namespace qvshow::ui {

// The page's class object (one reference); aggregation is refused.
IUnknown* NewChartDataPageFactory();

// Serves the page class in this process while the returned cookie is registered (0: not
// served); RevokeChartDataPage(cookie) ends it.
DWORD RegisterChartDataPage();
void RevokeChartDataPage(DWORD cookie);

} // namespace qvshow::ui
