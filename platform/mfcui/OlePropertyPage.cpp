#include "platform/mfcui/OlePropertyPage.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleControl.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <string>

// The interface's own method name, not the window function the macro stands for.
#undef TranslateAccelerator

class COlePropertyPage::PagePart final : public IPropertyPage {
public:
    explicit PagePart(COlePropertyPage* p) : m_p(p) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return HRESULT(m_p->ExternalQueryInterface(&iid, ppv)); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_p->ExternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_p->ExternalRelease(); }

    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override
    {
        if (pPageSite)
            pPageSite->AddRef();
        if (m_p->m_pSite)
            m_p->m_pSite->Release();
        m_p->m_pSite = pPageSite;
        return S_OK;
    }
    STDMETHODIMP Activate(HWND hWndParent, LPCRECT pRect, BOOL) override
    {
        if (m_p->m_hWnd)
            return S_OK;
        COleControlModule::ResourceScope scope(m_p->m_hModule);
        m_p->m_hResourceModule = m_p->m_hModule;
        m_p->m_bLoading = TRUE;
        // The frame's window need not have an object of its own: one is lent for the creation.
        CWnd lent;
        CWnd* parent = CWnd::FromHandle(hWndParent);
        if (!parent && hWndParent && lent.Attach(hWndParent))
            parent = &lent;
        BOOL made = m_p->Create(m_p->m_idDlg, parent);
        if (parent == &lent) {
            lent.Detach();
            m_p->m_pParentWnd = nullptr;
        }
        m_p->m_bLoading = FALSE;
        if (!made)
            return E_OUTOFMEMORY;
        if (pRect)
            m_p->MoveWindow(pRect);
        m_p->m_bDirty = FALSE;
        return S_OK;
    }
    STDMETHODIMP Deactivate() override
    {
        if (m_p->m_hWnd)
            m_p->DestroyWindow();
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override
    {
        if (!pPageInfo)
            return E_POINTER;
        CString caption = m_p->GetCaption();
        const size_t n = size_t(caption.GetLength()) + 1;
        auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(n * sizeof(OLECHAR)));
        if (!title)
            return E_OUTOFMEMORY;
        std::char_traits<char16_t>::copy(title, caption.GetString(), n);
        pPageInfo->cb = sizeof(PROPPAGEINFO);
        pPageInfo->pszTitle = title;
        pPageInfo->size = SIZE{0, 0};
        if (m_p->m_hWnd) {
            CRect r;
            m_p->GetWindowRect(&r);
            pPageInfo->size = SIZE{r.Width(), r.Height()};
        }
        pPageInfo->pszDocString = nullptr;
        pPageInfo->pszHelpFile = nullptr;
        pPageInfo->dwHelpContext = 0;
        return S_OK;
    }
    STDMETHODIMP SetObjects(ULONG cObjects, IUnknown** ppUnk) override
    {
        for (LPDISPATCH d : m_p->m_objects)
            d->Release();
        m_p->m_objects.clear();
        for (ULONG i = 0; ppUnk && i < cObjects; ++i) {
            LPDISPATCH d = nullptr;
            if (ppUnk[i] && SUCCEEDED(ppUnk[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
                m_p->m_objects.push_back(d);
        }
        COleControlModule::ResourceScope scope(m_p->m_hModule);
        m_p->OnObjectsChanged();
        return S_OK;
    }
    STDMETHODIMP Show(UINT nCmdShow) override
    {
        if (m_p->m_hWnd)
            m_p->ShowWindow(int(nCmdShow));
        return S_OK;
    }
    STDMETHODIMP Move(LPCRECT pRect) override
    {
        if (!pRect)
            return E_POINTER;
        if (m_p->m_hWnd)
            m_p->MoveWindow(pRect);
        return S_OK;
    }
    STDMETHODIMP IsPageDirty() override { return m_p->m_bDirty ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override
    {
        if (!m_p->m_hWnd)
            return S_OK;
        COleControlModule::ResourceScope scope(m_p->m_hModule);
        if (!m_p->UpdateData(TRUE))
            return E_FAIL;
        m_p->m_bDirty = FALSE;
        return S_OK;
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }

private:
    COlePropertyPage* m_p;
};

IMPLEMENT_DYNAMIC(COlePropertyPage, CDialog)

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption)
    : CDialog(idDlg), m_idDlg(idDlg), m_idCaption(idCaption), m_hModule(qvmfc::CreatingModule())
{
    m_pPart = std::make_unique<PagePart>(this);
    qvmfc::CountControlObject(+1);
}

COlePropertyPage::~COlePropertyPage()
{
    for (LPDISPATCH d : m_objects)
        d->Release();
    if (m_pSite)
        m_pSite->Release();
    qvmfc::CountControlObject(-1);
}

IUnknown* COlePropertyPage::GetInterfaceHook(const void* iid)
{
    if (*static_cast<const IID*>(iid) == IID_IPropertyPage)
        return m_pPart.get();
    return CDialog::GetInterfaceHook(iid);
}

void COlePropertyPage::OnFinalRelease()
{
    if (m_hWnd)
        DestroyWindow();
    delete this;
}

void COlePropertyPage::PostNcDestroy() {} // the page lives by its COM references

LPDISPATCH* COlePropertyPage::GetObjectArray(ULONG* pnObjects)
{
    if (pnObjects)
        *pnObjects = ULONG(m_objects.size());
    return m_objects.empty() ? nullptr : m_objects.data();
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified)
{
    m_bDirty = bModified;
    if (bModified && m_pSite)
        m_pSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

void COlePropertyPage::OnObjectsChanged() {}

CString COlePropertyPage::GetCaption()
{
    COleControlModule::ResourceScope scope(m_hModule);
    CString caption;
    caption.LoadString(m_idCaption);
    return caption;
}

BOOL COlePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    BOOL handled = CDialog::OnCommand(wParam, lParam);
    // A change the user makes in an item dirties the page.
    switch (HIWORD(wParam)) {
    case EN_CHANGE:
    case BN_CLICKED:
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE: // LBN_SELCHANGE has CBN_SELCHANGE's value
        if (!m_bLoading && lParam)
            SetModifiedFlag(TRUE);
        break;
    default:
        break;
    }
    return handled;
}

BOOL COlePropertyPage::GetPropertyByName(LPCTSTR name, VARTYPE vt, void* value)
{
    BOOL found = FALSE;
    for (LPDISPATCH d : m_objects) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
            continue;
        VARIANT r, c;
        VariantInit(&r);
        VariantInit(&c);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (SUCCEEDED(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr)) &&
            SUCCEEDED(VariantChangeType(&c, &r, 0, vt == VT_BSTR ? VARTYPE(VT_BSTR) : VARTYPE(VT_I4)))) {
            if (vt == VT_BSTR)
                *static_cast<CString*>(value) = c.bstrVal ? c.bstrVal : u"";
            else
                *static_cast<int*>(value) = int(c.lVal);
            found = TRUE;
        }
        VariantClear(&r);
        VariantClear(&c);
    }
    return found;
}

void COlePropertyPage::SetPropertyByName(LPCTSTR name, VARTYPE vt, const void* value)
{
    for (LPDISPATCH d : m_objects) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
            continue;
        VARIANT v;
        VariantInit(&v);
        if (vt == VT_BSTR) {
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(*static_cast<const CString*>(value));
        } else if (vt == VT_BOOL) {
            v.vt = VT_BOOL;
            v.boolVal = *static_cast<const int*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            v.vt = VT_I4;
            v.lVal = *static_cast<const int*>(value);
        }
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&v, &put, 1, 1};
        d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
        VariantClear(&v);
    }
}

void COlePropertyPage::FlushBindings()
{
    for (const Binding& b : m_bindings)
        SetPropertyByName(b.name, b.vt, b.member);
    m_bindings.clear();
}

namespace {

COlePropertyPage* PageOf(CDataExchange* pDX) { return dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd); }

void Bind(CDataExchange* pDX, VARTYPE vt, void* member, LPCTSTR name)
{
    COlePropertyPage* page = PageOf(pDX);
    if (!page || !name)
        return;
    if (pDX->m_bSaveAndValidate)
        page->AddBinding(name, vt, member);
    else
        page->GetPropertyByName(name, vt, member);
}

} // namespace

void AFXAPI DDP_Text(CDataExchange* pDX, int, CString& member, LPCTSTR pszPropName)
{
    Bind(pDX, VT_BSTR, &member, pszPropName);
}

void AFXAPI DDP_Check(CDataExchange* pDX, int, int& member, LPCTSTR pszPropName)
{
    Bind(pDX, VT_BOOL, &member, pszPropName);
    // A property read as TRUE (-1) checks the box.
    if (!pDX->m_bSaveAndValidate && member != 0 && member != 2)
        member = 1;
}

void AFXAPI DDP_Radio(CDataExchange* pDX, int, int& member, LPCTSTR pszPropName)
{
    Bind(pDX, VT_I4, &member, pszPropName);
}

void AFXAPI DDP_CBIndex(CDataExchange* pDX, int, int& member, LPCTSTR pszPropName)
{
    Bind(pDX, VT_I4, &member, pszPropName);
}

void AFXAPI DDP_PostProcessing(CDataExchange* pDX)
{
    COlePropertyPage* page = PageOf(pDX);
    if (page && pDX->m_bSaveAndValidate)
        page->FlushBindings();
}
