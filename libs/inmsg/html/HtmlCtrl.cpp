/*
 * Hosts the web browser control in a dialog and turns its navigation events into calls on the
 * owning dialog. A network navigation begins in BeforeNavigate2, which raises the wait cursor and
 * starts a timer; DocumentComplete, a cancel or the timer ends it, and m_networkLoad is the flag
 * they share. The owner is reached through m_owner, which may be null and is tested before use.
 * The custom control site carries the browser's host questions back to the control, which it finds
 * through the container's window.
 */
#include "libs/inmsg/html/HtmlCtrl.h"

#include "libs/inmsg/html/MCXHTMLDialog.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/com/OleAuto.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtmHst.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"

namespace {

bool BeginsNoCase(const std::u16string& s, const char16_t* prefix)
{
    const size_t n = std::char_traits<char16_t>::length(prefix);
    return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

// Follows one by-reference level. Anything other than a non-null string gives an empty text, and
// the length is taken from the BSTR itself.
std::u16string VariantText(const VARIANT* v)
{
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v && v->vt == VT_BSTR && v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal))
                                               : std::u16string();
}

} // namespace

// ---- CHtmlCtrl ----

BEGIN_MESSAGE_MAP(CHtmlCtrl, CHtmlView)
    ON_WM_MOUSEACTIVATE()
    ON_WM_SIZE()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CHtmlCtrl::CHtmlCtrl() = default;

CHtmlCtrl::~CHtmlCtrl() = default;

BOOL CHtmlCtrl::Create(CMCXHTMLDialog* owner, const RECT& rect, UINT id)
{
    m_owner = owner;
    return CHtmlView::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, owner, id);
}

// The view base class deletes its object at this point, so the base version must not be called for
// a control that is a member.
void CHtmlCtrl::PostNcDestroy()
{
    // The dialog holds the control as a member.
    m_waitCursor.reset();
}

int CHtmlCtrl::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }

void CHtmlCtrl::OnSize(UINT nType, int cx, int cy)
{
    CHtmlView::OnSize(nType, cx, cy);
    if (m_hWnd && m_wndBrowser.m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ::SetWindowPos(m_wndBrowser.m_hWnd, nullptr, client.left, client.top, client.Width(), client.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER);
    }
}

void CHtmlCtrl::OnRButtonDown(UINT, CPoint) {}
void CHtmlCtrl::OnContextMenu(CWnd*, CPoint) {}

BOOL CHtmlCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Calls CWnd directly and so skips the versions of the view classes in between. What it leaves
    // is offered to the browser's active object, so that editing and navigation keys work in the
    // page.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (!m_pBrowserApp)
        return FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(m_pBrowserApp->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
        !active)
        return FALSE;
    // S_FALSE also counts as success in COM, so the test is for S_OK exactly: only then was the
    // key consumed.
    const bool handled = active->TranslateAccelerator(pMsg) == S_OK;
    active->Release();
    return handled;
}

void CHtmlCtrl::NewWaitCursor()
{
    // Resetting first destroys the old cursor object before the new one is built; assignment alone
    // would run the old destructor last.
    m_waitCursor.reset();
    m_waitCursor = std::make_unique<WMCXWaitCursor>();
}

// Ends a network load that was cancelled or timed out, and undoes what such a load set up: timer,
// cursor, flag and disabled browser.
void CHtmlCtrl::EndLoad()
{
    if (m_hWnd)
        KillTimer(kLoadTimer);
    m_waitCursor.reset();
    m_networkLoad = false;
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.EnableWindow(TRUE);
}

void CHtmlCtrl::BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel)
{
    const std::u16string url = VariantText(URL);
    m_networkLoad = PathIsURLW(url.c_str()) != FALSE;
    // Command addresses (cancelled by the page), local files and blank pages load at once: only
    // pages from the network show the wait cursor.
    if (m_networkLoad &&
        (BeginsNoCase(url, u"mcxcmd:") || BeginsNoCase(url, u"file:") || BeginsNoCase(url, u"about:") ||
         BeginsNoCase(url, u"javascript:")))
        m_networkLoad = false;
    // SetTimer with the same id replaces the running timer, so a new network navigation gets the
    // full 30 seconds.
    if (m_networkLoad) {
        NewWaitCursor();
        // A page whose completion never comes must not leave the window waiting for ever.
        if (m_hWnd)
            SetTimer(kLoadTimer, kLoadTimeoutMs);
    }
    // The owner is called with the wait state already set and may write to Cancel; the test below
    // then takes the load back.
    if (m_owner)
        m_owner->OnBeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel);
    // A cancelled navigation never completes.
    if (Cancel && *Cancel != VARIANT_FALSE && m_networkLoad)
        EndLoad();
}

void CHtmlCtrl::NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL)
{
    if (m_networkLoad)
        NewWaitCursor();
    if (m_owner)
        m_owner->OnNavigateComplete2(pDisp, URL);
}

void CHtmlCtrl::OnProgressChange(LONG nProgress, LONG nProgressMax)
{
    if (m_networkLoad)
        NewWaitCursor();
    // Remembered before the browser may be disabled, since a disabled window cannot hold the
    // keyboard focus; DocumentComplete gives it back.
    m_focusWindow = ::GetFocus();
    // Only a page from the network keeps the browser disabled while it loads.
    if (m_networkLoad && nProgressMax != 0 && nProgress == 0 && m_wndBrowser.m_hWnd)
        m_wndBrowser.EnableWindow(FALSE);
    if (m_owner)
        m_owner->OnProgressChange(nProgress, nProgressMax);
    CHtmlView::OnProgressChange(nProgress, nProgressMax);
}

void CHtmlCtrl::DocumentComplete(LPDISPATCH pDisp, VARIANT* URL)
{
    if (m_networkLoad) {
        m_waitCursor.reset();
        if (m_hWnd)
            KillTimer(kLoadTimer);
    }
    m_networkLoad = false;
    if (m_owner && pDisp) {
        IWebBrowser2* browser = nullptr;
        // The interface is not used for a call: the query checks that the sender is a browser.
        if (SUCCEEDED(pDisp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) && browser) {
            m_owner->OnDocumentComplete(pDisp, URL);
            browser->Release();
        }
    }
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.EnableWindow(TRUE);
    // Runs after the owner's handler, which may move the focus to the browser, so the saved window
    // wins if it still exists.
    if (m_focusWindow && ::IsWindow(m_focusWindow))
        ::SetFocus(m_focusWindow);
}

void CHtmlCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kLoadTimer) {
        if (m_owner)
            m_owner->Log(u"HTML control - the page did not complete in time");
        EndLoad();
        return;
    }
    CHtmlView::OnTimer(nIDEvent);
}

void CHtmlCtrl::OnCommandStateChange(LONG nCommand, BOOL bEnable)
{
    if (m_owner)
        m_owner->OnCommandStateChange(nCommand, bEnable);
    CHtmlView::OnCommandStateChange(nCommand, bEnable);
}

void CHtmlCtrl::OnTitleChange(LPCTSTR lpszText)
{
    if (m_owner)
        m_owner->OnTitleChange(lpszText);
    CHtmlView::OnTitleChange(lpszText);
}

void CHtmlCtrl::OnSetSecureLockIcon(int nSecureLockIcon)
{
    if (m_owner)
        m_owner->OnSetSecureLockIcon(nSecureLockIcon);
}

BOOL CHtmlCtrl::CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT, REFCLSID)
{
    if (!ppSite)
        return FALSE;
    *ppSite = new CCustomControlSite(pContainer);
    return TRUE;
}

// S_FALSE tells the browser to show its own menu, S_OK that the host has dealt with it, so no menu
// appears. An INPUT of type "password" gives S_FALSE at once; one of type "button" is left to the
// owner, and without an owner there is no menu.
HRESULT CHtmlCtrl::OnShowContextMenu(DWORD, LPPOINT, LPUNKNOWN, LPDISPATCH pdispReserved)
{
    IHTMLElement* element = nullptr;
    if (pdispReserved &&
        SUCCEEDED(pdispReserved->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element))) && element) {
        bool textField = false;
        BSTR typeName = SysAllocString(u"type");
        VARIANT type;
        VariantInit(&type);
        BSTR tag = nullptr;
        if (SUCCEEDED(element->getAttribute(typeName, 0, &type)) && SUCCEEDED(element->get_tagName(&tag)) && tag) {
            const std::u16string tagText(tag);
            const std::u16string typeText = type.vt == VT_BSTR ? VariantText(&type) : std::u16string();
            if (type.vt == VT_BSTR && BeginsNoCase(tagText, u"INPUT") &&
                (BeginsNoCase(typeText, u"text") || BeginsNoCase(typeText, u"file") ||
                 BeginsNoCase(typeText, u"password")))
                textField = true;
            // A text area always has its edit menu.
            if (BeginsNoCase(tagText, u"TEXTAREA"))
                textField = true;
        }
        SysFreeString(tag);
        VariantClear(&type);
        SysFreeString(typeName);
        element->Release();
        if (textField)
            return S_FALSE;
    }
    if (m_owner)
        return m_owner->IsContextMenuEnabled() ? S_FALSE : S_OK;
    return S_OK;
}

HRESULT CHtmlCtrl::OnGetOptionKeyPath(LPOLESTR* pchKey, DWORD)
{
    return m_owner ? m_owner->GetOptionKeyPath(pchKey) : E_NOTIMPL;
}

HRESULT CHtmlCtrl::OnGetExternal(LPDISPATCH* lppDispatch)
{
    // On success the caller gets a reference of its own, which it must release.
    if (!lppDispatch)
        return E_POINTER;
    *lppDispatch = m_externalDispatch;
    if (!m_externalDispatch)
        return S_FALSE;
    m_externalDispatch->AddRef();
    return S_OK;
}

// ---- CCustomControlSite ----

class CCustomControlSite::XDocHostUIHandler final : public IDocHostUIHandler {
public:
    // A plain back pointer is enough, because the site owns this object.
    explicit XDocHostUIHandler(CCustomControlSite* site) : m_site(site) {}
    // Identity and lifetime are the site's: both share one reference count, so a client holding
    // this interface keeps the site alive.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_site->QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_site->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_site->Release(); }
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* object) override
    {
        CHtmlCtrl* control = Control();
        return control ? control->OnShowContextMenu(id, pt, target, object) : S_OK;
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    // S_FALSE means the key was not handled here, so the browser goes on with its own processing.
    STDMETHODIMP TranslateAccelerator(tagMSG*, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override
    {
        CHtmlCtrl* control = Control();
        return control ? control->OnGetOptionKeyPath(key, reserved) : E_NOTIMPL;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExternal(IDispatch** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        CHtmlCtrl* control = Control();
        IDispatch* d = control ? control->GetExternalDispatch() : nullptr;
        if (!d)
            return S_FALSE;
        d->AddRef();
        *pp = d;
        return S_OK;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

private:
    // Walks from the site to its container and on to the window that owns it. The result is null
    // when there is no container or the window is of another class, and the callers each have an
    // answer for that.
    CHtmlCtrl* Control() const
    {
        return m_site->m_pCtrlCont ? dynamic_cast<CHtmlCtrl*>(m_site->m_pCtrlCont->m_pWnd) : nullptr;
    }
    CCustomControlSite* m_site;
};

CCustomControlSite::CCustomControlSite(COleControlContainer* pCtrlCont)
    : COleControlSite(pCtrlCont), m_xDocHostUIHandler(std::make_unique<XDocHostUIHandler>(this))
{
}

CCustomControlSite::~CCustomControlSite() = default;

// A null answer leaves the request to the base class's own interface lookup. The cast gives the
// address of the interface itself, which the void pointer must hold, and no reference is added
// here.
void* CCustomControlSite::GetInterfaceHook(REFIID riid)
{
    return riid == IID_IDocHostUIHandler ? static_cast<IDocHostUIHandler*>(m_xDocHostUIHandler.get()) : nullptr;
}
