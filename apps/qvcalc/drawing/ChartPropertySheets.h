// Tree property sheets over chart objects: each object's pages are made for that object alone,
// titled with the object's prefix and the page's category, so a chart and its parts (or a
// chart's series) share one sheet without one page editing several objects at once.
#pragma once

#include "platform/com/OcIdl.h"
#include "platform/mfc/CString.h"
#include "platform/user/UserTypes.h"

#include <memory>
#include <vector>

class COlePropPage;
class COlePropSheet;
class CPropertySheet;
struct IQVChart;

namespace calcdraw {

// The pages of a sheet, owned; they go after the sheet's window.
using PropertyPageList = std::vector<std::unique_ptr<COlePropPage>>;

// Adds the pages [first, last) the object names (a negative first is 0; a negative last, or one
// beyond the count, is the count). With the chart server's attribute interface a page's title
// is the prefix and the page's category name (the page's own title when it names none). An
// object that names no pages answers its error and adds nothing; a page class that cannot be
// made is left out.
HRESULT AddObjectPropertyPages(IUnknown* object, const CString& prefix, CPropertySheet& sheet,
                               PropertyPageList& pages, int last = -1, int first = 0);

// The chart, its chart area, plot area, title, legend, value and category axes and its data
// source (when that names pages) in one sheet opened at the page. S_FALSE when nothing showed.
HRESULT ShowChartPropertySheet(IQVChart* chart, HWND parent, int page);
// Each series under its name: the text of its data's first value, else "Series n" (1-based).
HRESULT ShowChartSeriesPropertySheet(IQVChart* chart, HWND parent);
// The pages [first, last) of every object, without prefixes.
HRESULT ShowObjectsPropertySheet(HWND parent, int count, LPCTSTR title, IUnknown** objects, int first = 0,
                                 int last = -1);
HRESULT ShowObjectsPropertySheetById(HWND parent, int count, UINT title, IUnknown** objects, int first = 0,
                                     int last = -1);

// Runs a finished sheet (modal by default); tests look at the sheet instead. Null restores.
using PropertySheetRunner = INT_PTR (*)(COlePropSheet& sheet);
void SetPropertySheetRunnerForTesting(PropertySheetRunner runner);

} // namespace calcdraw
