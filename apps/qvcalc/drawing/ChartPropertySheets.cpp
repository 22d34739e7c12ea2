#include "apps/qvcalc/drawing/ChartPropertySheets.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/Wnd.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvshare/ole/OlePropSheet.h"

#include <algorithm>

namespace calcdraw {

namespace {

constexpr UINT kChartSheetTitle = 10503, kChartAreaPrefix = 10504, kPlotAreaPrefix = 10505,
               kChartTitlePrefix = 10506, kLegendPrefix = 10507;
constexpr UINT kSeriesSheetTitle = 10498, kSeriesName = 12027;

INT_PTR RunModal(COlePropSheet& sheet)
{
    return sheet.DoModal();
}

PropertySheetRunner s_runner = &RunModal;

// A COM page whose title the sheet sets.
class CSTitledOlePage : public COlePropPage {
public:
    using COlePropPage::COlePropPage;
    const CString& OwnTitle() const { return m_strCaption; }
    void SetTitle(const CString& title)
    {
        m_strCaption = title;
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption.GetString();
    }
};

// Releases what it holds at scope end.
template <class T>
struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
};

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Tree mode with the page captions, run, then the pages go (after the sheet's window).
HRESULT Run(COlePropSheet& sheet)
{
    if (sheet.GetPageCount() == 0)
        return S_FALSE;
    sheet.SetTreeViewMode(true, true, false);
    s_runner(sheet);
    return S_OK;
}

} // namespace

HRESULT AddObjectPropertyPages(IUnknown* object, const CString& prefix, CPropertySheet& sheet,
                               PropertyPageList& pages, int last, int first)
{
    if (!object)
        return E_POINTER;
    Held<ISpecifyPropertyPages> specify;
    HRESULT hr = object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
    if (FAILED(hr) || !specify.p)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    CAUUID classes{};
    hr = specify.p->GetPages(&classes);
    if (FAILED(hr))
        return hr;
    Held<IQVAttrSupport> attributes;
    if (FAILED(object->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&attributes))))
        attributes.p = nullptr;
    const int count = classes.pElems ? int(classes.cElems) : 0;
    first = std::max(first, 0);
    if (last < 0 || last > count)
        last = count;
    for (int i = first; i < last; ++i) {
        IUnknown* one = object;
        auto page = std::make_unique<CSTitledOlePage>(classes.pElems[i], 1, &one);
        if (!page->IsValid())
            continue;
        if (attributes.p) {
            UINT id = 0;
            CString name;
            if (SUCCEEDED(attributes.p->GetCategoryName(classes.pElems[i], &id)) && id)
                name = LoadText(id);
            // A page without a category keeps its own title after the prefix.
            if (name.IsEmpty())
                name = page->OwnTitle();
            page->SetTitle(prefix.IsEmpty() ? name : name.IsEmpty() ? prefix : prefix + u": " + name);
        }
        sheet.AddPage(page.get());
        pages.push_back(std::move(page));
    }
    ::CoTaskMemFree(classes.pElems);
    return S_OK;
}

HRESULT ShowChartPropertySheet(IQVChart* chart, HWND parent, int page)
{
    if (!chart)
        return E_POINTER;
    PropertyPageList pages;
    const CString caption = LoadText(kChartSheetTitle);
    COlePropSheet sheet(caption.GetString(), CWnd::FromHandle(parent), UINT(std::max(page, 0)));
    HRESULT hr = AddObjectPropertyPages(chart, CString(), sheet, pages);
    if (FAILED(hr))
        return hr;
    // A part the chart does not give is left out; one that names no pages ends the command.
    auto add = [&](IUnknown* part, UINT prefix) {
        if (!part || FAILED(hr))
            return;
        hr = AddObjectPropertyPages(part, prefix ? LoadText(prefix) : CString(), sheet, pages);
    };
    Held<IChartArea> area;
    chart->get_ChartArea(&area);
    add(area.p, kChartAreaPrefix);
    Held<IQVPlotArea> plot;
    chart->get_PlotArea(&plot);
    add(plot.p, kPlotAreaPrefix);
    Held<IQVChartTitle> title;
    chart->get_ChartTitle(&title);
    add(title.p, kChartTitlePrefix);
    Held<IQVChartLegend> legend;
    chart->get_ChartLegend(&legend);
    add(legend.p, kLegendPrefix);
    Held<IQVChartAxis> values;
    chart->get_ValueAxis(&values);
    add(values.p, 0);
    Held<IQVChartAxis> categories;
    chart->get_CategoryAxis(&categories);
    add(categories.p, 0);
    Held<IQVDataSource> data;
    chart->get_Data(&data);
    Held<ISpecifyPropertyPages> dataPages;
    if (data.p && SUCCEEDED(data.p->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&dataPages))) &&
        dataPages.p)
        add(data.p, 0);
    if (FAILED(hr))
        return hr;
    return Run(sheet);
}

HRESULT ShowChartSeriesPropertySheet(IQVChart* chart, HWND parent)
{
    if (!chart)
        return E_POINTER;
    Held<IQVChartSeriesCollection> all;
    if (FAILED(chart->get_Series(&all)) || !all.p)
        return S_FALSE;
    LONG count = 0;
    all.p->get_Count(&count);
    PropertyPageList pages;
    const CString caption = LoadText(kSeriesSheetTitle);
    COlePropSheet sheet(caption.GetString(), CWnd::FromHandle(parent), 0);
    for (LONG i = 0; i < count; ++i) {
        VARIANT index{};
        index.vt = VT_I4;
        index.lVal = i;
        Held<IQVChartSeries> series;
        if (FAILED(all.p->get_Item(index, &series)) || !series.p)
            continue;
        CString name;
        Held<IQVDataSource> data;
        VARIANT first{};
        if (SUCCEEDED(series.p->get_Data(0, &data)) && data.p && SUCCEEDED(data.p->ValueOf(0, 0, &first))) {
            VARIANT text{};
            if (SUCCEEDED(VariantChangeType(&text, &first, 0, VT_BSTR)) && text.vt == VT_BSTR && text.bstrVal)
                name = text.bstrVal;
            VariantClear(&text);
        }
        VariantClear(&first);
        // No first value (or an empty one): the series' number.
        if (name.IsEmpty())
            name.Format(LoadText(kSeriesName).GetString(), int(i + 1));
        const HRESULT hr = AddObjectPropertyPages(series.p, name, sheet, pages);
        if (FAILED(hr))
            return hr;
    }
    return Run(sheet);
}

HRESULT ShowObjectsPropertySheet(HWND parent, int count, LPCTSTR title, IUnknown** objects, int first, int last)
{
    if (count < 0 || (count > 0 && !objects))
        return E_INVALIDARG;
    PropertyPageList pages;
    COlePropSheet sheet(title ? title : u"", CWnd::FromHandle(parent), 0);
    for (int i = 0; i < count; ++i) {
        if (!objects[i])
            continue;
        const HRESULT hr = AddObjectPropertyPages(objects[i], CString(), sheet, pages, last, first);
        if (FAILED(hr))
            return hr;
    }
    return Run(sheet);
}

HRESULT ShowObjectsPropertySheetById(HWND parent, int count, UINT title, IUnknown** objects, int first, int last)
{
    const CString caption = LoadText(title);
    return ShowObjectsPropertySheet(parent, count, caption.GetString(), objects, first, last);
}

void SetPropertySheetRunnerForTesting(PropertySheetRunner runner)
{
    s_runner = runner ? runner : &RunModal;
}

} // namespace calcdraw
