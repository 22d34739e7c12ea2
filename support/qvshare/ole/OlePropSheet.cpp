#include "support/qvshare/ole/OlePropSheet.h"

#include "platform/com/ObjBase.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COlePropPage, CXHelpPropertyPage)
IMPLEMENT_DYNAMIC(COlePropSheet, CXHelpPropertySheet)

// The site through which a COM page tells the sheet about its changes.
struct COlePropPage::Site final : IPropertyPageSite {
    explicit Site(COlePropPage* page) : m_page(page) {}
    COlePropPage* m_page;
    ULONG m_refs = 1;
    DWORD m_status = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = static_cast<IPropertyPageSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP OnStatusChange(DWORD dwFlags) override
    {
        m_status |= dwFlags;
        if (m_page != nullptr)
            m_page->MarkDirty(dwFlags);
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* pLocaleID) override
    {
        if (pLocaleID == nullptr)
            return E_POINTER;
        *pLocaleID = CurrentLocaleID;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** ppUnk) override
    {
        if (ppUnk != nullptr)
            *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

COlePropPage::COlePropPage(REFCLSID clsid, ULONG cObjects, IUnknown** ppObjects, UINT)
    : CXHelpPropertyPage(XS_IDD_OLEPAGE)
{
    for (ULONG i = 0; ppObjects != nullptr && i < cObjects; ++i)
        if (ppObjects[i] != nullptr) {
            ppObjects[i]->AddRef();
            m_objects.push_back(ppObjects[i]);
        }
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&m_pPage))))
        m_pPage = nullptr;
    if (m_pPage == nullptr)
        return;
    m_pSite = new Site(this);
    if (FAILED(m_pPage->SetPageSite(m_pSite)) ||
        FAILED(m_pPage->SetObjects(ULONG(m_objects.size()), m_objects.empty() ? nullptr : m_objects.data()))) {
        m_pPage->Release();
        m_pPage = nullptr;
        return;
    }
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    if (SUCCEEDED(m_pPage->GetPageInfo(&info))) {
        if (info.pszTitle != nullptr)
            m_strCaption = info.pszTitle;
        ::CoTaskMemFree(info.pszTitle);
        ::CoTaskMemFree(info.pszDocString);
        ::CoTaskMemFree(info.pszHelpFile);
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

COlePropPage::~COlePropPage()
{
    if (m_pPage != nullptr) {
        if (m_bActivated)
            m_pPage->Deactivate();
        m_pPage->SetObjects(0, nullptr);
        m_pPage->SetPageSite(nullptr);
        m_pPage->Release();
    }
    if (m_pSite != nullptr) {
        m_pSite->m_page = nullptr;
        m_pSite->Release();
    }
    for (IUnknown* o : m_objects)
        o->Release();
}

BOOL COlePropPage::IsDirty() const { return m_pPage != nullptr && m_pPage->IsPageDirty() == S_OK; }

void COlePropPage::MarkDirty(DWORD dwFlags)
{
    if ((dwFlags & PROPPAGESTATUS_DIRTY) && m_hWnd != nullptr)
        SetModified(TRUE);
}

BOOL COlePropPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (m_pPage != nullptr) {
        CRect rc;
        GetClientRect(&rc);
        m_bActivated = SUCCEEDED(m_pPage->Activate(m_hWnd, &rc, TRUE));
        if (m_bActivated)
            m_pPage->Show(SW_SHOW);
    }
    return TRUE;
}

BOOL COlePropPage::OnKillActive() { return TRUE; }

BOOL COlePropPage::OnApply()
{
    if (m_pPage != nullptr && m_pPage->IsPageDirty() == S_OK && FAILED(m_pPage->Apply()))
        return FALSE;
    return CXHelpPropertyPage::OnApply();
}

COlePropSheet::COlePropSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CXHelpPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

COlePropSheet::COlePropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CXHelpPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

COlePropSheet::~COlePropSheet()
{
    for (COlePropPage* page : m_olePages)
        delete page;
    for (IUnknown* o : m_objects)
        o->Release();
}

void COlePropSheet::SetObjects(ULONG cObjects, IUnknown** ppObjects)
{
    for (IUnknown* o : m_objects)
        o->Release();
    m_objects.clear();
    for (ULONG i = 0; ppObjects != nullptr && i < cObjects; ++i)
        if (ppObjects[i] != nullptr) {
            ppObjects[i]->AddRef();
            m_objects.push_back(ppObjects[i]);
        }
}

int COlePropSheet::CreatePages()
{
    std::vector<CLSID> classes;
    for (IUnknown* o : m_objects) {
        ISpecifyPropertyPages* specify = nullptr;
        if (FAILED(o->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) || specify == nullptr)
            continue;
        CAUUID pages{};
        if (SUCCEEDED(specify->GetPages(&pages))) {
            for (ULONG i = 0; i < pages.cElems && pages.pElems != nullptr; ++i)
                if (std::find(classes.begin(), classes.end(), pages.pElems[i]) == classes.end())
                    classes.push_back(pages.pElems[i]);
            ::CoTaskMemFree(pages.pElems);
        }
        specify->Release();
    }
    for (const CLSID& clsid : classes) {
        auto* page = new COlePropPage(clsid, ULONG(m_objects.size()), m_objects.empty() ? nullptr : m_objects.data());
        if (!page->IsValid()) {
            delete page;
            continue;
        }
        m_olePages.push_back(page);
        AddPage(page);
    }
    return int(m_olePages.size());
}

extern "C" int OlePropSheetSH(LPCWSTR pszCaption, int, LONG_PTR hWndOwner, int cObjects, IUnknown** ppObjects)
{
    if (cObjects < 0 || (cObjects > 0 && ppObjects == nullptr))
        return 0;
    CWnd* owner = hWndOwner != 0 ? CWnd::FromHandle(reinterpret_cast<HWND>(hWndOwner)) : nullptr;
    COlePropSheet sheet(pszCaption != nullptr ? pszCaption : u"", owner);
    sheet.SetObjects(ULONG(cObjects), ppObjects);
    if (sheet.CreatePages() == 0)
        return 0;
    return sheet.DoModal() == IDOK ? 1 : 0;
}
