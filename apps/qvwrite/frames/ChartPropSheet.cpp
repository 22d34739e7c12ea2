/*
 * Collects the OLE property pages of a chart and its parts into one modal sheet.
 * ShowChartPropertiesSheet adds the chart's own pages first, then those of the parts in a fixed
 * order, all through AddObjectPages. Pages and title strings are owned by ChartSheetPages, since
 * the sheet is given plain pointers. A COleException from any object leaves before the sheet is
 * shown.
 */
#include "apps/qvwrite/frames/ChartPropSheet.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/mfc/Exceptions.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvshare/ole/OlePropSheet.h"

namespace {

constexpr UINT IdsChartProperties = 17340;

// The member pointer selects the chart's getter, so one body serves all part types. A getter that
// fails or returns null adds no pages and raises nothing.
template <class Part>
void AddPartPages(IQVChart* chart, HRESULT (STDMETHODCALLTYPE IQVChart::*get)(Part**), COlePropSheet& sheet,
                  ChartSheetPages& pages)
{
    Part* part = nullptr;
    if (FAILED((chart->*get)(&part)) || part == nullptr)
        return;
    try {
        AddObjectPages(part, sheet, pages);
    } catch (...) {
        // The reference from the getter must be released on the exception path too, before the
        // exception goes on to the caller.
        part->Release();
        throw;
    }
    part->Release();
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// COlePropPage, and unique_ptr needs the full type to delete it.
ChartSheetPages::ChartSheetPages() = default;
ChartSheetPages::~ChartSheetPages() = default;

void AddObjectPages(IUnknown* pObject, COlePropSheet& sheet, ChartSheetPages& pages, int nFirst, int nLast)
{
    ISpecifyPropertyPages* specify = nullptr;
    HRESULT hr = pObject ? pObject->QueryInterface(IID_PPV_ARGS(&specify)) : E_POINTER;
    if (FAILED(hr))
        AfxThrowOleException(hr);
    CAUUID ids{};
    hr = specify->GetPages(&ids);
    // Released before the result is tested, so the throw below leaves no reference behind.
    specify->Release();
    if (FAILED(hr))
        AfxThrowOleException(hr);
    // Category names are optional: if the interface is absent the pointer is null and the pages
    // keep their own titles.
    IQVAttrSupport* attributes = nullptr;
    pObject->QueryInterface(IID_PPV_ARGS(&attributes));
    const int count = int(ids.cElems);
    const int first = nFirst < 0 ? 0 : nFirst;
    // With 4 pages, first 1 and last 9 give pages 1 to 3. With no pages last becomes -1 and the
    // loop does not run.
    const int last = nLast < 0 || nLast >= count ? count - 1 : nLast;
    for (int i = first; i <= last; ++i) {
        IUnknown* objects[1] = {pObject};
        auto page = std::make_unique<COlePropPage>(ids.pElems[i], 1, objects);
        UINT nameId = 0;
        if (attributes && SUCCEEDED(attributes->GetCategoryName(ids.pElems[i], &nameId)) && nameId != 0) {
            // pszTitle points into this string's buffer. Holding the string by unique_ptr keeps
            // the CString object in place when the vector grows.
            auto title = std::make_unique<CString>();
            if (title->LoadString(nameId)) {
                page->GetPSP().pszTitle = title->GetString();
                page->GetPSP().dwFlags |= PSP_USETITLE;
                pages.titles.push_back(std::move(title));
            }
        }
        sheet.AddPage(page.get());
        pages.pages.push_back(std::move(page));
    }
    if (attributes)
        attributes->Release();
    // GetPages leaves the id array to its caller, who frees it with the COM task allocator.
    CoTaskMemFree(ids.pElems);
}

void ShowChartPropertiesSheet(IQVChart* pChart, CWnd* pParent)
{
    if (pChart == nullptr)
        return;
    // The pages outlive the sheet that shows them.
    ChartSheetPages pages;
    COlePropSheet sheet(IdsChartProperties, pParent);
    AddObjectPages(pChart, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_ChartArea, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_PlotArea, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_ChartTitle, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_ChartLegend, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_ValueAxis, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_CategoryAxis, sheet, pages);
    AddPartPages(pChart, &IQVChart::get_Data, sheet, pages);
    sheet.SetTreeViewMode(true, true, false);
    sheet.DoModal();
}
