#include "apps/qvcalc/automation/ChartPages.h"

#include "libs/qvdialogs/chart/ChartDataRangePages.h"
#include "libs/qvdialogs/chart/ChartScalePages.h"
#include "libs/qvdialogs/chart/ChartTextPages.h"
#include "libs/qvdialogs/chart/ChartTypePages.h"
#include "libs/qvdialogs/format/BordersDlg.h"
#include "libs/qvdialogs/format/ColorsDlg.h"
#include "libs/qvdialogs/format/FontDlg.h"
#include "libs/qvdialogs/format/LineStyleDlg.h"
#include "libs/qvdialogs/format/ShadowDlg.h"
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

template <class I>
I* Query(IUnknown* object, REFIID iid)
{
    I* out = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&out))))
        return nullptr;
    return out;
}

// A page's dialog, made for the page's first object, and the template it is made from.
struct MadePage {
    std::unique_ptr<CDialog> dialog;
    UINT templateId = 0;
};

template <class D, class... Args>
MadePage Make(Args... args)
{
    return {std::unique_ptr<CDialog>(new D(args...)), UINT(D::IDD)};
}

// A format dialog, its set given later.
template <class D>
MadePage MakeFormat()
{
    return Make<D>(static_cast<IAttributeSet*>(nullptr), static_cast<CWnd*>(nullptr));
}

// Object pages show the first object and write it at once; the dialog is bound before its
// window exists and again once it does (the dialogs fill their controls at one of the two).
// Format pages edit a copy of the first object's attribute set, which Apply writes back: the
// dialogs take what they load out of the set they are given, which the element's own set must
// not lose. Their dialog gets the copy before its window exists and shows it as it is made.
struct PageKind {
    const CLSID* clsid;
    // The title when the page's object names no caption for it.
    const char16_t* title;
    MadePage (*make)(IUnknown* object);
    void (*bind)(CDialog& dialog, IUnknown* object) = nullptr;
    void (*edit)(CDialog& dialog, IAttributeSet* copy, bool created) = nullptr;
};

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

// A value axis gets the value scale page, any other object the category axis' page.
bool IsValueAxis(IUnknown* object)
{
    IQVChartAxis* axis = Query<IQVChartAxis>(object, IID_IQVChartAxis);
    LONG type = QVAxisTypeUnknown;
    if (axis && FAILED(axis->get_Type(&type)))
        type = QVAxisTypeUnknown;
    if (axis)
        axis->Release();
    return type == QVAxisTypeValue;
}

MadePage MakeScale(IUnknown* object)
{
    return IsValueAxis(object) ? Make<CChartScaleY>() : Make<CChartScaleXPage>();
}

void BindScale(CDialog& dialog, IUnknown* object)
{
    IQVChartAxis* axis = Query<IQVChartAxis>(object, IID_IQVChartAxis);
    if (auto* value = dynamic_cast<CChartScaleY*>(&dialog)) {
        value->SetAxis(axis);
        if (value->GetSafeHwnd())
            value->ReinitDialog();
    } else if (auto* category = dynamic_cast<CChartScaleXPage*>(&dialog)) {
        category->SetAxis(axis);
    }
    if (axis)
        axis->Release();
}

template <class D>
void EditFormat(CDialog& dialog, IAttributeSet* copy, bool created)
{
    auto& page = static_cast<D&>(dialog);
    page.SetAttributeSet(copy);
    if (created)
        page.ReinitDialog();
}

// The colours page loads the fill's colour.
void EditFill(CDialog& dialog, IAttributeSet* copy, bool created)
{
    auto& page = static_cast<QVComDlg::CColorsDlg&>(dialog);
    page.SetAttributeSet(copy);
    if (created)
        page.ReinitDialog(false);
}

void BindNothing(CDialog&, IUnknown*) {}

void BindTitle(CDialog& dialog, IUnknown* object)
{
    IQVChartTitle* title = Query<IQVChartTitle>(object, IID_IQVChartTitle);
    auto& page = static_cast<QVComDlg::CChartTitlePage&>(dialog);
    page.SetTitle(title);
    page.ReinitDialog();
    if (title)
        title->Release();
}

const PageKind kKinds[] = {
    {&kDataRangePage, u"Data Range", [](IUnknown*) { return Make<CChartDataRangePage>(); }, BindDataRange},
    {&CLSID_QVChartPage2, u"Series", [](IUnknown*) { return Make<CChartDataRangeAdvPage>(); }, BindSeries},
    {&CLSID_QVChartPage1, u"Chart Type", [](IUnknown*) { return Make<CChartStandardTypesPage>(); }, BindChartType},
    {&CLSID_QVPage93AC49FE, u"Fill", [](IUnknown*) { return MakeFormat<QVComDlg::CColorsDlg>(); }, nullptr, EditFill},
    {&CLSID_QVPage4BE2278F, u"Border", [](IUnknown*) { return MakeFormat<QVComDlg::CBordersDlg>(); }, nullptr,
     EditFormat<QVComDlg::CBordersDlg>},
    {&CLSID_QVPage8AA9810E, u"Shadow", [](IUnknown*) { return MakeFormat<QVComDlg::CShadowDlg>(); }, nullptr,
     EditFormat<QVComDlg::CShadowDlg>},
    {&CLSID_QVPage5CC3A53F, u"Alignment", [](IUnknown*) { return Make<CChartTextAlignPage>(); }, nullptr,
     EditFormat<CChartTextAlignPage>},
    {&CLSID_QVPage957934B8, u"Font", [](IUnknown*) { return MakeFormat<QVComDlg::CFontDlg>(); }, nullptr,
     EditFormat<QVComDlg::CFontDlg>},
    {&CLSID_QVPage55829A67, u"Scale", MakeScale, BindScale},
    {&CLSID_QVPageF69476A4, u"Number", [](IUnknown*) { return Make<QVComDlg::CNumberFormatDlg>(static_cast<CWnd*>(nullptr)); }, BindNothing},
    {&CLSID_QVPage4EA4B5CE, u"Title",
     [](IUnknown*) { return Make<QVComDlg::CChartTitlePage>(static_cast<IQVChartTitle*>(nullptr), static_cast<CWnd*>(nullptr)); },
     BindTitle},
};

const PageKind* KindOf(REFCLSID clsid)
{
    for (const PageKind& k : kKinds)
        if (*k.clsid == clsid)
            return &k;
    return nullptr;
}

// The attribute set of a chart element (or the object itself when it is one), with a reference;
// null when the object has none.
IAttributeSet* AttributesOf(IUnknown* object)
{
    if (IAttributeSet* set = Query<IAttributeSet>(object, IID_IAttributeSet))
        return set;
    IQVAttrSupport* support = Query<IQVAttrSupport>(object, IID_IQVAttrSupport);
    if (!support)
        return nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (SUCCEEDED(support->GetAttributtes(&unknown)) && unknown) {
        set = Query<IAttributeSet>(unknown, IID_IAttributeSet);
        unknown->Release();
    }
    support->Release();
    return set;
}

// True when the copy holds a value the element's own set does not.
bool DiffersFrom(IAttributeSet* copy, IAttributeSet* own)
{
    IUnknown* unknown = nullptr;
    if (FAILED(copy->_NewEnum(&unknown)) || !unknown)
        return false;
    IEnumAttributes* ids = Query<IEnumAttributes>(unknown, IID_IEnumAttributes);
    unknown->Release();
    if (!ids)
        return false;
    bool differs = false;
    LONG id = 0;
    ULONG got = 0;
    while (!differs && ids->Next(1, &id, &got) == S_OK && got == 1) {
        LONG_PTR mine = -1, theirs = -1;
        copy->GetAttribute1(id, &mine);
        differs = own->GetAttribute1(id, &theirs) != S_OK || mine != theirs;
    }
    ids->Release();
    return differs;
}

// The caption the object names for the page, from the language strings; the page's own title
// when the object names none or the string is missing.
CString PageTitle(const PageKind& kind, IUnknown* object)
{
    CString title;
    if (IQVAttrSupport* support = Query<IQVAttrSupport>(object, IID_IQVAttrSupport)) {
        UINT id = 0;
        if (support->GetCategoryName(*kind.clsid, &id) == S_OK && id && !title.LoadString(id))
            title.Empty();
        support->Release();
    }
    if (title.IsEmpty())
        title = kind.title;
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

// An object with one interface besides IUnknown, made with one reference and deleted with
// its last.
template <class Interface>
class CSComObject : public Interface {
public:
    CSComObject(const CSComObject&) = delete;
    CSComObject& operator=(const CSComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != qvcom::uuid_of<Interface>())
            return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        this->AddRef();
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

protected:
    CSComObject() = default;
    virtual ~CSComObject() = default;

private:
    std::atomic<LONG> m_refs{1};
};

class CSChartPage final : public CSComObject<IPropertyPage> {
public:
    explicit CSChartPage(const PageKind& kind) : m_kind(kind) {}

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
        if (m_kind.edit)
            RefreshCopy();
        MadePage made = m_kind.make(First());
        std::unique_ptr<CDialog>& dialog = made.dialog;
        Bind(*dialog, false);
        {
            // The dialogs library's own module first while its template is made; the library
            // is not put into the process's resource chain for good.
            const HINSTANCE previous = AfxGetResourceHandle();
            if (hComDlgResources)
                AfxSetResourceHandle(hComDlgResources);
            const BOOL created = dialog->Create(made.templateId, CWnd::FromHandle(parent));
            AfxSetResourceHandle(previous);
            if (!created)
                return E_FAIL;
        }
        if (m_kind.bind)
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
        info->pszTitle = TaskString(PageTitle(m_kind, First()));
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
        if (m_kind.edit)
            CopyAttributes();
        if (m_dialog)
            Bind(*m_dialog, true);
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
    // Object pages write each change as it is made; a format page is dirty while its copy
    // holds what the element's set does not.
    STDMETHODIMP IsPageDirty() override
    {
        return m_copy && m_own && DiffersFrom(m_copy, m_own) ? S_OK : S_FALSE;
    }
    STDMETHODIMP Apply() override
    {
        if (!m_copy || !m_own || !DiffersFrom(m_copy, m_own))
            return S_OK;
        const HRESULT hr = m_own->Combine(m_copy, 0);
        if (FAILED(hr))
            return hr;
        // The chart draws an element's attributes once it is told.
        if (IQVAttrSupport* support = Query<IQVAttrSupport>(First(), IID_IQVAttrSupport)) {
            support->Update();
            support->Release();
        }
        return S_OK;
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }

private:
    ~CSChartPage() override
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        DropAttributes();
        for (IUnknown* o : m_objects)
            o->Release();
        if (m_site)
            m_site->Release();
    }
    IUnknown* First() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    void Bind(CDialog& dialog, bool created)
    {
        if (m_kind.bind)
            m_kind.bind(dialog, First());
        else if (m_kind.edit)
            m_kind.edit(dialog, m_copy, created);
    }
    // A fresh copy of the first object's set; none when it has no set or cannot be copied.
    void CopyAttributes()
    {
        DropAttributes();
        m_own = AttributesOf(First());
        if (m_own && (FAILED(m_own->Clone(&m_copy)) || !m_copy)) {
            m_copy = nullptr;
            m_own->Release();
            m_own = nullptr;
        }
    }
    // The element's set as it is now with the changes still pending: a dialog takes out of
    // its copy what it loads.
    void RefreshCopy()
    {
        IAttributeSet* fresh = nullptr;
        if (!m_own || FAILED(m_own->Clone(&fresh)) || !fresh)
            return;
        if (m_copy) {
            fresh->Combine(m_copy, 0);
            m_copy->Release();
        }
        m_copy = fresh;
    }
    void DropAttributes()
    {
        if (m_dialog && m_kind.edit)
            m_kind.edit(*m_dialog, nullptr, false);
        if (m_copy)
            m_copy->Release();
        if (m_own)
            m_own->Release();
        m_copy = m_own = nullptr;
    }

    const PageKind& m_kind;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IUnknown*> m_objects; // held
    // Format pages: the first object's set and the copy the dialog edits, both held.
    IAttributeSet* m_own = nullptr;
    IAttributeSet* m_copy = nullptr;
    std::unique_ptr<CDialog> m_dialog;
};

class CSChartPageFactory final : public CSComObject<IClassFactory> {
public:
    explicit CSChartPageFactory(const PageKind& kind) : m_kind(kind) {}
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
    ~CSChartPageFactory() override = default;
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
