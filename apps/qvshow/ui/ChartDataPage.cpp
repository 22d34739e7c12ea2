#include "apps/qvshow/ui/ChartDataPage.h"

#include "libs/qvdialogs/chart/ChartGridDlg.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/Wnd.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace qvshow::ui {

namespace {

// The page's title when its data source names none.
constexpr const char16_t* kFallbackTitle = u"Data Sheet";

template <class I>
I* Query(IUnknown* object)
{
    I* out = nullptr;
    if (!object || FAILED(object->QueryInterface(qvcom::uuid_of<I>(), reinterpret_cast<void**>(&out))))
        return nullptr;
    return out;
}

// The caption the data source names for its page, from the language strings.
CString PageTitle(IUnknown* source)
{
    CString title;
    if (IQVAttrSupport* names = Query<IQVAttrSupport>(source)) {
        UINT id = 0;
        if (names->GetCategoryName(CLSID_QVDataSourcePage, &id) != S_OK || !id || !title.LoadString(id))
            title.Empty();
        names->Release();
    }
    if (title.IsEmpty())
        title = kFallbackTitle;
    return title;
}

LPOLESTR TaskString(const CString& text)
{
    const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(OLECHAR);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (out)
        std::memcpy(out, text.GetString(), bytes);
    return out;
}

class CPChartDataPage final : public IPropertyPage {
public:
    CPChartDataPage() = default;
    CPChartDataPage(const CPChartDataPage&) = delete;
    CPChartDataPage& operator=(const CPChartDataPage&) = delete;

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
    // The sheet is made for the data source and the chart it is given; without a data source
    // there is nothing to show.
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override
    {
        if (m_sheet)
            return E_UNEXPECTED;
        if (!parent || !rect)
            return E_INVALIDARG;
        IQVDataSource* source = Query<IQVDataSource>(Object(0));
        if (!source)
            return E_FAIL;
        IQVChart* chart = Query<IQVChart>(Object(1));
        auto sheet = std::make_unique<CChartGridDlg>();
        sheet->SetDataSource(source, chart);
        source->Release();
        if (chart)
            chart->Release();
        // The dialogs library's own module first while its template is made.
        const HINSTANCE previous = AfxGetResourceHandle();
        if (hComDlgResources)
            AfxSetResourceHandle(hComDlgResources);
        const BOOL created = sheet->Create(CChartGridDlg::IDD, CWnd::FromHandle(parent));
        AfxSetResourceHandle(previous);
        if (!created)
            return E_FAIL;
        sheet->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
        m_sheet = std::move(sheet);
        return S_OK;
    }
    STDMETHODIMP Deactivate() override
    {
        if (!m_sheet)
            return E_UNEXPECTED;
        m_sheet->DestroyWindow();
        m_sheet.reset();
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->pszTitle = TaskString(PageTitle(Object(0)));
        info->size = {0, 0};
        if (m_sheet && m_sheet->GetSafeHwnd()) {
            CRect r;
            m_sheet->GetWindowRect(&r);
            info->size = {r.Width(), r.Height()};
        }
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        info->dwHelpContext = 0;
        return info->pszTitle ? S_OK : E_OUTOFMEMORY;
    }
    // The sheet keeps the objects it was made for: new ones count from the next activation.
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override
    {
        if (count && !objects)
            return E_POINTER;
        DropObjects();
        for (ULONG i = 0; i < count; ++i)
            if (objects[i]) {
                objects[i]->AddRef();
                m_objects.push_back(objects[i]);
            }
        return S_OK;
    }
    STDMETHODIMP Show(UINT show) override
    {
        if (!m_sheet)
            return E_UNEXPECTED;
        m_sheet->ShowWindow(int(show));
        return S_OK;
    }
    STDMETHODIMP Move(LPCRECT rect) override
    {
        if (!m_sheet)
            return E_UNEXPECTED;
        if (!rect)
            return E_POINTER;
        m_sheet->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }

private:
    ~CPChartDataPage()
    {
        if (m_sheet && m_sheet->GetSafeHwnd())
            m_sheet->DestroyWindow();
        m_sheet.reset();
        DropObjects();
        if (m_site)
            m_site->Release();
    }
    IUnknown* Object(size_t i) const { return i < m_objects.size() ? m_objects[i] : nullptr; }
    void DropObjects()
    {
        for (IUnknown* o : m_objects)
            o->Release();
        m_objects.clear();
    }

    std::atomic<LONG> m_refs{1};
    IPropertyPageSite* m_site = nullptr;
    std::vector<IUnknown*> m_objects; // held: the data source, then the chart
    std::unique_ptr<CChartGridDlg> m_sheet;
};

class CPChartDataPageFactory final : public IClassFactory {
public:
    CPChartDataPageFactory() = default;
    CPChartDataPageFactory(const CPChartDataPageFactory&) = delete;
    CPChartDataPageFactory& operator=(const CPChartDataPageFactory&) = delete;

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
        auto* page = new (std::nothrow) CPChartDataPage;
        if (!page)
            return E_OUTOFMEMORY;
        const HRESULT hr = page->QueryInterface(riid, ppv);
        page->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    ~CPChartDataPageFactory() = default;
    std::atomic<LONG> m_refs{1};
};

} // namespace

IUnknown* NewChartDataPageFactory()
{
    return static_cast<IClassFactory*>(new (std::nothrow) CPChartDataPageFactory);
}

DWORD RegisterChartDataPage()
{
    IUnknown* factory = NewChartDataPageFactory();
    if (!factory)
        return 0;
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(CLSID_QVDataSourcePage, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
        cookie = 0;
    factory->Release();
    return cookie;
}

void RevokeChartDataPage(DWORD cookie)
{
    if (cookie)
        CoRevokeClassObject(cookie);
}

} // namespace qvshow::ui
