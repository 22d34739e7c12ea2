/*
 * Hosts the browser control in a view window and carries calls both ways. CHtmlView::Create makes
 * the control, gives it a site, activates it in place and connects an event sink; each later step
 * needs the earlier ones. Events arrive at EventSink::Invoke, which unpacks the variants and calls
 * the view's virtual functions, while the browser's questions to its host go through CHtmlViewSite
 * to the view's hooks. Both helpers hold a plain pointer back to the view. ReleaseBrowser undoes
 * everything in a fixed order, and runs from OnDestroy and again from the destructor.
 */
#include "platform/mfcui/HtmlView.h"

#include "platform/mfc/Array.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtmHst.h"

#include "platform/com/OcIdl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

namespace {

// Text of a string variant, or an empty string for null and for other types; nothing is converted.
std::u16string VariantText(const VARIANT* v)
{
    // Event arguments may come as a reference to another variant, so one such level is followed
    // before the type is tested.
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    // The length comes from the BSTR itself, so a null character inside the text does not cut the
    // copy short.
    return v && v->vt == VT_BSTR && v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal))
                                               : std::u16string();
}

// Number in a variant, converted by OLE where the type differs; null or a value that cannot be
// converted gives 0. A VT_BOOL true becomes -1, so callers wanting a flag must compare with 0, not
// with 1.
LONG VariantLong(const VARIANT* v)
{
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (!v)
        return 0;
    VARIANT t;
    // VariantChangeType clears its destination first, so t must be a valid empty variant before
    // the call.
    VariantInit(&t);
    LONG out = SUCCEEDED(VariantChangeType(&t, v, 0, VT_I4)) ? t.lVal : 0;
    VariantClear(&t);
    return out;
}

// The view's own site: IDocHostUIHandler answered by the view's hooks.
class CHtmlViewSite final : public COleControlSite, public IDocHostUIHandler {
public:
    // The view is borrowed: no reference or ownership is taken, and the hooks are called on it
    // without a check.
    CHtmlViewSite(COleControlContainer* c, CHtmlView* view) : COleControlSite(c), m_view(view) {}
    // Both bases bring their own IUnknown methods. These three overrides answer for both, so a
    // pointer to either interface shares the one reference count in COleControlSite.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return COleControlSite::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return COleControlSite::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return COleControlSite::Release(); }
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* t, IDispatch* d) override
    {
        return m_view->OnShowContextMenu(id, pt, t, d);
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override { return m_view->OnGetHostInfo(info); }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        // S_FALSE tells the browser that the host has put up no menus or toolbars of its own.
        return S_FALSE;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(tagMSG* msg, const GUID* group, DWORD id) override
    {
        return m_view->OnTranslateAccelerator(msg, group, id);
    }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD dw) override { return m_view->OnGetOptionKeyPath(key, dw); }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExternal(IDispatch** pp) override { return m_view->OnGetExternal(pp); }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

protected:
    void* GetInterfaceHook(REFIID riid) override
    {
        // The cast matters: the handler is the second base and lies at another address than the
        // site, and a void pointer can no longer be adjusted by the receiver.
        return riid == IID_IDocHostUIHandler ? static_cast<IDocHostUIHandler*>(this) : nullptr;
    }

private:
    CHtmlView* m_view;
};

} // namespace

// ---- COleControlSite ----

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont) : m_pCtrlCont(pCtrlCont) {}

COleControlSite::~COleControlSite() = default;

void* COleControlSite::GetInterfaceHook(REFIID) { return nullptr; }

// Answers IUnknown and IOleClientSite itself and leaves the rest to GetInterfaceHook, so a derived
// site adds interfaces without repeating the counting.
STDMETHODIMP COleControlSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IUnknown gives the same pointer on each call, as COM requires for comparing object identity.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *ppv = static_cast<IOleClientSite*>(this);
    else
        *ppv = GetInterfaceHook(riid);
    if (!*ppv)
        return E_NOINTERFACE;
    // The hook returns its pointer uncounted, so this one AddRef serves both branches.
    AddRef();
    return S_OK;
}

// A plain counter that starts at 1 for the creator; calls must not come from two threads at once.
STDMETHODIMP_(ULONG) COleControlSite::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) COleControlSite::Release()
{
    // The new count is kept in a local because m_refs is gone once the object has deleted itself.
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

STDMETHODIMP COleControlSite::SaveObject() { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::GetContainer(IOleContainer** pp)
{
    if (pp)
        *pp = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::ShowObject() { return S_OK; }
STDMETHODIMP COleControlSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- the event sink ----

class CHtmlView::EventSink final : public IDispatch {
public:
    explicit EventSink(CHtmlView* view) : m_view(view) {}
    // Cuts the link to the view. The connection point may hold the sink longer than the view
    // lives, and Invoke then answers S_OK without doing anything.
    void Detach() { m_view = nullptr; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // DWebBrowserEvents2 is a dispatch interface with no methods of its own beyond IDispatch,
        // so the same pointer serves all three ids.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_DWebBrowserEvents2) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (p)
            *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Turns one browser event into a call on the view. An event with an unknown id or an
    // unexpected argument count is ignored, and the result is S_OK either way.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (!m_view || !dp)
            return S_OK;
        VARIANTARG* a = dp->rgvarg; // last argument first
        UINT n = dp->cArgs;
        // Undoes the reversed order, so that arg(0) is the first declared argument. With 7
        // arguments arg(0) is a[6] and arg(6) is a[0]; an index past the end gives null.
        auto arg = [&](UINT i) -> VARIANT* { return i < n ? &a[n - 1 - i] : nullptr; };
        auto disp = [&](UINT i) -> LPDISPATCH { return arg(i) && arg(i)->vt == VT_DISPATCH ? arg(i)->pdispVal : nullptr; };
        // A handler may destroy the view, which releases the sink. This extra reference keeps the
        // object alive until the switch is done.
        AddRef();
        switch (id) {
        case DISPID_BEFORENAVIGATE2:
            // The last argument, Cancel, is written through its pointer, so its type is checked as
            // well as the count.
            if (n == 7 && a[0].vt == (VT_BYREF | VT_BOOL))
                m_view->BeforeNavigate2(disp(0), arg(1), arg(2), arg(3), arg(4), arg(5), a[0].pboolVal);
            break;
        case DISPID_NAVIGATECOMPLETE2:
            if (n == 2)
                m_view->NavigateComplete2(disp(0), arg(1));
            break;
        case DISPID_DOCUMENTCOMPLETE:
            if (n == 2)
                m_view->DocumentComplete(disp(0), arg(1));
            break;
        case DISPID_PROGRESSCHANGE:
            if (n == 2)
                m_view->OnProgressChange(VariantLong(arg(0)), VariantLong(arg(1)));
            break;
        case DISPID_COMMANDSTATECHANGE:
            // The comparison turns the -1 of a converted VT_BOOL into a plain 1 for the handler.
            if (n == 2)
                m_view->OnCommandStateChange(VariantLong(arg(0)), VariantLong(arg(1)) != 0);
            break;
        case DISPID_TITLECHANGE:
            // The text is a temporary that lasts for this call, so a handler that needs it later
            // must copy it.
            if (n == 1)
                m_view->OnTitleChange(VariantText(arg(0)).c_str());
            break;
        case DISPID_SETSECURELOCKICON:
            if (n == 1)
                m_view->OnSetSecureLockIcon(int(VariantLong(arg(0))));
            break;
        }
        Release();
        return S_OK;
    }

private:
    ULONG m_refs = 1;
    CHtmlView* m_view;
};

// ---- CHtmlView ----

IMPLEMENT_DYNAMIC(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m_container(this) {}

// Covers a view destroyed without OnDestroy having run; after OnDestroy the members are already
// null and this does nothing.
CHtmlView::~CHtmlView() { ReleaseBrowser(); }

// Builds the window first, then the control inside it. Failures after the window exists go through
// DestroyWindow, whose OnDestroy releases whatever was made so far. The view may be deleted with
// its window, so no member is touched after that call.
BOOL CHtmlView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&m_pObject))) ||
        !m_pObject) {
        m_pObject = nullptr;
        DestroyWindow();
        return FALSE;
    }
    COleControlSite* site = nullptr;
    // An override of CreateControlSite may supply the site; a FALSE result or a null site falls
    // back to the default one.
    if (!CreateControlSite(&m_container, &site, nID, CLSID_WebBrowser) || !site)
        site = new CHtmlViewSite(&m_container, this);
    // The view takes over the site's initial reference and gives it up in ReleaseBrowser.
    m_pSite = site;
    RECT client{};
    GetClientRect(&client);
    HWND hBrowser = nullptr;
    IOleWindow* window = nullptr;
    IConnectionPointContainer* points = nullptr;
    IConnectionPoint* point = nullptr;
    // The chain stops at its first failure, so window is non-null when GetWindow is called. The
    // site is set before activation because the control asks it for services while activating.
    bool ok = SUCCEEDED(m_pObject->SetClientSite(m_pSite)) &&
              SUCCEEDED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_pSite, 0, m_hWnd, &client)) &&
              SUCCEEDED(m_pObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowserApp))) &&
              SUCCEEDED(m_pObject->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window))) &&
              SUCCEEDED(window->GetWindow(&hBrowser));
    // Released whether or not the chain succeeded, since it may have failed after the interface
    // was obtained.
    if (window)
        window->Release();
    if (ok && SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
        SUCCEEDED(points->FindConnectionPoint(IID_DWebBrowserEvents2, &point))) {
        // Stored before Advise, so that ReleaseBrowser drops the view's reference even if Advise
        // fails.
        m_pSink = new EventSink(this);
        ok = SUCCEEDED(point->Advise(m_pSink, &m_dwCookie));
        point->Release();
    } else {
        ok = false;
    }
    if (points)
        points->Release();
    // The browser window is attached last. Until then OnSize finds m_wndBrowser empty and leaves
    // it alone, which matters for size messages sent while the view is being created.
    if (!ok || !m_wndBrowser.Attach(hBrowser)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Takes the control down. Each member is tested and cleared, so it may run twice or on a
// half-built view.
void CHtmlView::ReleaseBrowser()
{
    // Detaching leaves the window to the control that made it; the CWnd no longer refers to it
    // when the control closes.
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.Detach();
    // Done before Unadvise and Close, so events fired during shutdown no longer reach the view.
    if (m_pSink)
        m_pSink->Detach();
    // A zero cookie means that Advise never succeeded and there is nothing to disconnect.
    if (m_pObject && m_dwCookie) {
        IConnectionPointContainer* points = nullptr;
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
            if (SUCCEEDED(points->FindConnectionPoint(IID_DWebBrowserEvents2, &point))) {
                point->Unadvise(m_dwCookie);
                point->Release();
            }
            points->Release();
        }
        m_dwCookie = 0;
    }
    if (m_pSink) {
        // Gives up the view's own reference; the one held by the connection point is separate.
        m_pSink->Release();
        m_pSink = nullptr;
    }
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    if (m_pObject) {
        // The member is cleared before Close, so a call that comes back into ReleaseBrowser
        // meanwhile does not close the object again.
        IOleObject* object = m_pObject;
        m_pObject = nullptr;
        object->Close(0);
        object->Release();
    }
    // The site goes last because the control may still call it while closing.
    if (m_pSite) {
        m_pSite->Release();
        m_pSite = nullptr;
    }
}

void CHtmlView::OnDestroy()
{
    // Runs before the base class, while the view's window still exists around the browser.
    ReleaseBrowser();
    CView::OnDestroy();
}

void CHtmlView::PostNcDestroy() { CView::PostNcDestroy(); }

// Nothing to paint, as the browser's own window fills the client area.
void CHtmlView::OnDraw(CDC*) {}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // SWP_NOMOVE makes the two zero coordinates irrelevant: only the size follows the view.
    if (m_wndBrowser.m_hWnd)
        ::SetWindowPos(m_wndBrowser.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// Does nothing without a browser or a URL. The browser takes its arguments as variants, and one
// left empty stands for an argument not given.
void CHtmlView::Navigate2(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                          LPVOID, DWORD)
{
    if (!m_pBrowserApp || !lpszURL)
        return;
    VARIANT url, flags, target, headers, post;
    for (VARIANT* v : {&url, &flags, &target, &headers, &post})
        VariantInit(v);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(lpszURL);
    flags.vt = VT_I4;
    flags.lVal = LONG(dwFlags);
    if (lpszTargetFrameName) {
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(lpszTargetFrameName);
    }
    if (lpszHeaders) {
        headers.vt = VT_BSTR;
        headers.bstrVal = SysAllocString(lpszHeaders);
    }
    // The interface wants the post data before the headers, unlike the order of the parameters
    // here.
    m_pBrowserApp->Navigate2(&url, &flags, &target, &post, &headers);
    // Frees the strings allocated above; clearing an empty variant is harmless.
    for (VARIANT* v : {&url, &flags, &target, &headers, &post})
        VariantClear(v);
}

void CHtmlView::GoBack()
{
    if (m_pBrowserApp)
        m_pBrowserApp->GoBack();
}

void CHtmlView::GoForward()
{
    if (m_pBrowserApp)
        m_pBrowserApp->GoForward();
}

// Success codes other than S_OK also count as no document. The caller must release the result.
LPDISPATCH CHtmlView::GetHtmlDocument() const
{
    IDispatch* d = nullptr;
    if (m_pBrowserApp && m_pBrowserApp->get_Document(&d) != S_OK)
        d = nullptr;
    return d;
}

CString CHtmlView::GetLocationURL() const
{
    CString out;
    BSTR b = nullptr;
    if (m_pBrowserApp && SUCCEEDED(m_pBrowserApp->get_LocationURL(&b)) && b)
        out = b;
    // The CString has its own copy by now, and SysFreeString accepts null, so this one call covers
    // all paths.
    SysFreeString(b);
    return out;
}

// Unpacks the variants, calls the simple form and passes its decision back.
void CHtmlView::BeforeNavigate2(LPDISPATCH, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT*,
                                VARIANT* Headers, VARIANT_BOOL* Cancel)
{
    CByteArray posted;
    BOOL cancel = FALSE;
    OnBeforeNavigate2(VariantText(URL).c_str(), DWORD(VariantLong(Flags)), VariantText(TargetFrameName).c_str(),
                      posted, VariantText(Headers).c_str(), &cancel);
    // COM's true is -1, so the BOOL is translated, not copied.
    if (Cancel)
        *Cancel = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

void CHtmlView::NavigateComplete2(LPDISPATCH, VARIANT* URL) { OnNavigateComplete2(VariantText(URL).c_str()); }
void CHtmlView::DocumentComplete(LPDISPATCH, VARIANT* URL) { OnDocumentComplete(VariantText(URL).c_str()); }

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCTSTR) {}
void CHtmlView::OnDocumentComplete(LPCTSTR) {}
void CHtmlView::OnProgressChange(LONG, LONG) {}
void CHtmlView::OnCommandStateChange(LONG, BOOL) {}
void CHtmlView::OnTitleChange(LPCTSTR) {}
void CHtmlView::OnSetSecureLockIcon(int) {}

// S_FALSE leaves the menu to the browser; an override that shows its own returns S_OK.
HRESULT CHtmlView::OnShowContextMenu(DWORD, LPPOINT, LPUNKNOWN, LPDISPATCH) { return S_FALSE; }
HRESULT CHtmlView::OnGetHostInfo(DOCHOSTUIINFO*) { return S_OK; }
// S_FALSE means the key was not handled here, so the browser processes it.
HRESULT CHtmlView::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT CHtmlView::OnGetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
HRESULT CHtmlView::OnGetExternal(LPDISPATCH* lppDispatch)
{
    if (lppDispatch)
        *lppDispatch = nullptr;
    return S_FALSE;
}

// An override that returns TRUE hands over one reference to the site, which the view later
// releases.
BOOL CHtmlView::CreateControlSite(COleControlContainer*, COleControlSite** ppSite, UINT, REFCLSID)
{
    if (ppSite)
        *ppSite = nullptr;
    return FALSE;
}
