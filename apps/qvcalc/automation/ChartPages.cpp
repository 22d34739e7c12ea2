#include "apps/qvcalc/automation/ChartPages.h"

#include "libs/qvdialogs/chart/ChartDataRangePages.h"
#include "libs/qvdialogs/chart/ChartTypePages.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/Wnd.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace calcauto {

namespace {

// The data source's page (the source as a whole) and the chart's two pages (its series one by
// one, its type).
constexpr CLSID kDataRangePage = qvcom::ParseGuidLiteral("F2D22FF6-0259-4FA5-A41C-181902CF07D0");

// Binds the dialog to the page's object before its window exists and again once it does (the
// dialogs fill their controls from what they hold at one of the two).
struct PageKind {
    const CLSID* clsid;
    // The page's own title (the language library has no strings for these pages).
    const char16_t* title;
    std::unique_ptr<CDialog> (*make)();
    UINT (*templateId)();
    void (*bind)(CDialog& dialog, IUnknown* object);
};

template <class I>
I* Query(IUnknown* object, REFIID iid)
{
    I* out = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&out))))
        return nullptr;
    return out;
}

void BindDataRange(CDialog& dialog, IUnknown* object)
{
    IQVDataSource* source = Query<IQVDataSource>(object, IID_IQVDataSource);
    static_cast<CChartDataRangePage&>(dialog).SetDataSource(source);
    if (source)
        source->Release();
}

void BindSeries(CDialog& dialog, IUnknown* object)
{
    IQVChart* chart = Query<IQVChart>(object, IID_IQVChart);
    IQVChartSeriesCollection* series = nullptr;
    if (chart && FAILED(chart->get_Series(&series)))
        series = nullptr;
    static_cast<CChartDataRangeAdvPage&>(dialog).SetSeries(series);
    if (series)
        series->Release();
    if (chart)
        chart->Release();
}

void BindChartType(CDialog& dialog, IUnknown* object)
{
    IQVChart* chart = Query<IQVChart>(object, IID_IQVChart);
    auto& page = static_cast<CChartStandardTypesPage&>(dialog);
    page.SetChart(chart);
    if (chart) {
        if (page.GetSafeHwnd())
            page.ReinitDialog();
        chart->Release();
    }
}

const PageKind kKinds[] = {
    {&kDataRangePage, u"Data Range", [] { return std::unique_ptr<CDialog>(new CChartDataRangePage); },
     [] { return UINT(CChartDataRangePage::IDD); }, BindDataRange},
    {&CLSID_QVChartPage2, u"Series", [] { return std::unique_ptr<CDialog>(new CChartDataRangeAdvPage); },
     [] { return UINT(CChartDataRangeAdvPage::IDD); }, BindSeries},
    {&CLSID_QVChartPage1, u"Chart Type", [] { return std::unique_ptr<CDialog>(new CChartStandardTypesPage); },
     [] { return UINT(CChartStandardTypesPage::IDD); }, BindChartType},
};

const PageKind* KindOf(REFCLSID clsid)
{
    for (const PageKind& k : kKinds)
        if (*k.clsid == clsid)
            return &k;
    return nullptr;
}

LPOLESTR TaskString(const CString& text)
{
    const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(OLECHAR);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (out)
        std::memcpy(out, text.GetString(), bytes);
    return out;
}

class CSChartPage final : public IPropertyPage {
public:
    explicit CSChartPage(const PageKind& kind) : m_kind(kind) {}
    CSChartPage(const CSChartPage&) = delete;
    CSChartPage& operator=(const CSChartPage&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPropertyPage)
            return E_NOINTERFACE;
        *ppv = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override
    {
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override
    {
        if (m_dialog)
            return E_UNEXPECTED;
        if (!parent || !rect)
            return E_INVALIDARG;
        std::unique_ptr<CDialog> dialog = m_kind.make();
        m_kind.bind(*dialog, First());
        {
            // The dialogs library's own module first while its template is made; the library
            // is not put into the process's resource chain for good.
            const HINSTANCE previous = AfxGetResourceHandle();
            if (hComDlgResources)
                AfxSetResourceHandle(hComDlgResources);
            const BOOL created = dialog->Create(m_kind.templateId(), CWnd::FromHandle(parent));
            AfxSetResourceHandle(previous);
            if (!created)
                return E_FAIL;
        }
        m_kind.bind(*dialog, First());
        dialog->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
        m_dialog = std::move(dialog);
        return S_OK;
    }
    STDMETHODIMP Deactivate() override
    {
        if (!m_dialog)
            return E_UNEXPECTED;
        m_dialog->DestroyWindow();
        m_dialog.reset();
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->pszTitle = TaskString(CString(m_kind.title));
        info->size = {0, 0};
        if (m_dialog && m_dialog->GetSafeHwnd()) {
            CRect r;
            m_dialog->GetWindowRect(&r);
            info->size = {r.Width(), r.Height()};
        }
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        info->dwHelpContext = 0;
        return info->pszTitle ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override
    {
        if (count && !objects)
            return E_POINTER;
        for (IUnknown* o : m_objects)
            o->Release();
        m_objects.clear();
        for (ULONG i = 0; i < count; ++i)
            if (objects[i]) {
                objects[i]->AddRef();
                m_objects.push_back(objects[i]);
            }
        if (m_dialog)
            m_kind.bind(*m_dialog, First());
        return S_OK;
    }
    STDMETHODIMP Show(UINT show) override
    {
        if (!m_dialog)
            return E_UNEXPECTED;
        m_dialog->ShowWindow(int(show));
        return S_OK;
    }
    STDMETHODIMP Move(LPCRECT rect) override
    {
        if (!m_dialog)
            return E_UNEXPECTED;
        if (!rect)
            return E_POINTER;
        m_dialog->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
        return S_OK;
    }
    // The dialogs write each change as it is made.
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }

private:
    ~CSChartPage()
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
        for (IUnknown* o : m_objects)
            o->Release();
        if (m_site)
            m_site->Release();
    }
    IUnknown* First() const { return m_objects.empty() ? nullptr : m_objects.front(); }

    std::atomic<LONG> m_refs{1};
    const PageKind& m_kind;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IUnknown*> m_objects; // held
    std::unique_ptr<CDialog> m_dialog;
};

class CSChartPageFactory final : public IClassFactory {
public:
    explicit CSChartPageFactory(const PageKind& kind) : m_kind(kind) {}
    CSChartPageFactory(const CSChartPageFactory&) = delete;
    CSChartPageFactory& operator=(const CSChartPageFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* page = new (std::nothrow) CSChartPage(m_kind);
        if (!page)
            return E_OUTOFMEMORY;
        const HRESULT hr = page->QueryInterface(riid, ppv);
        page->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    ~CSChartPageFactory() = default;
    std::atomic<LONG> m_refs{1};
    const PageKind& m_kind;
};

} // namespace

std::vector<CLSID> ChartPageClasses()
{
    std::vector<CLSID> out;
    for (const PageKind& k : kKinds)
        out.push_back(*k.clsid);
    return out;
}

IUnknown* NewChartPage(REFCLSID clsid)
{
    const PageKind* kind = KindOf(clsid);
    return kind ? static_cast<IPropertyPage*>(new (std::nothrow) CSChartPage(*kind)) : nullptr;
}

IUnknown* NewChartPageFactory(REFCLSID clsid)
{
    const PageKind* kind = KindOf(clsid);
    return kind ? static_cast<IClassFactory*>(new (std::nothrow) CSChartPageFactory(*kind)) : nullptr;
}

} // namespace calcauto
