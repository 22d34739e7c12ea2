// The web-browser control: an in-place OLE control with a child window of its host. It loads
// pages (about:blank, local files, http and https through WinINet), keeps a history, runs the
// pages' scripts with JScript, lays them out and paints them, and raises DWebBrowserEvents2
// to its advised sinks; navigations from the page (links, forms, scripts) raise
// BeforeNavigate2 first, so the host can cancel them.
#include "platform/mshtml/internal/WebBrowser.h"

#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtmHst.h"
#include "platform/mshtml/internal/Browser.h"
#include "platform/mshtml/internal/Layout.h"
#include "platform/mshtml/internal/Objects.h"

#include "platform/com/OcIdl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/wininet/WinInet.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace qvhtml {

namespace {

// Schedule posts this to the control's own window, and WndProc answers it with RunPending. Numbers
// from WM_APP up are left to applications, so it cannot be taken for a system message.
constexpr UINT kLoadMessage = WM_APP + 0x51;
// 16 MiB, the limit for a page from disk as well as from the web. A page of exactly this size is
// still accepted.
constexpr size_t kMaxPageBytes = 16u << 20;

// The class name Internet Explorer gives its page window, so hosts that look for the browser's
// child window by class can find it.
const char16_t kClassName[] = u"Internet Explorer_Server";

std::u16string Lower(std::u16string_view s) { return ToLower(s); }

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix)
{
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// Decodes %XX escapes as UTF-8. Neighbouring escapes are gathered and converted together, as one
// character may need several: %C3%A9 becomes the two bytes C3 A9 and then a single é. A percent
// sign without two hex digits after it stays as it is.
std::u16string Unescape(std::u16string_view s)
{
    std::string bytes;
    std::u16string out;
    auto flush = [&] {
        if (!bytes.empty()) {
            out += qvwin::FromUtf8(bytes);
            bytes.clear();
        }
    };
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            bytes.push_back(char(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
            continue;
        }
        // Bytes gathered so far must go out before the plain character, or the text would change
        // its order.
        flush();
        out.push_back(s[i]);
    }
    flush();
    return out;
}

// A local name (a Windows path or a file: address) to its Windows form; empty for other kinds.
std::u16string LocalPath(const std::u16string& url)
{
    if (StartsWithNoCase(url, u"file:")) {
        std::u16string rest = url.substr(5);
        size_t slashes = 0;
        while (slashes < rest.size() && slashes < 3 && rest[slashes] == u'/')
            ++slashes;
        rest = rest.substr(slashes);
        // file:///C:/x or file:///home/x (a Linux absolute name) or file://C:/x
        if (!(rest.size() >= 2 && rest[1] == u':') && slashes == 3)
            rest = u"/" + rest;
        // The query and fragment are cut before decoding, so an escaped # in a file name survives:
        // a%23b.htm#top becomes a#b.htm.
        size_t cut = rest.find_first_of(u"?#");
        if (cut != std::u16string::npos)
            rest.erase(cut);
        return Unescape(rest);
    }
    // Any other address with a scheme is not a local name; the empty result sends Load to its
    // error page and makes LoadFrame return false.
    if (PathIsURLW(url.c_str()))
        return {};
    // A plain path is not decoded, so a percent sign in it stands for itself. FileUrl writes that
    // sign as %25, which makes the way back through LocalPath give the same name.
    std::u16string path = url;
    size_t cut = path.find_first_of(u"?#");
    if (cut != std::u16string::npos)
        path.erase(cut);
    return path;
}

// A local name as the address the browser reports: file:///C:/dir/page.htm.
std::u16string FileUrl(const std::u16string& url, const std::u16string& path)
{
    if (StartsWithNoCase(url, u"file:"))
        return url;
    std::u16string out = u"file:///";
    std::u16string p = path;
    if (!p.empty() && (p[0] == u'/' || p[0] == u'\\'))
        p.erase(0, 1);
    for (char16_t c : p) {
        if (c == u'\\')
            out.push_back(u'/');
        else if (c == u' ')
            out += u"%20";
        else if (c == u'%')
            out += u"%25";
        else
            out.push_back(c);
    }
    // LocalPath cut the query and fragment off the path, so they are taken from the address as it
    // was given.
    size_t q = url.find_first_of(u"?#");
    if (q != std::u16string::npos)
        out += url.substr(q);
    return out;
}

// Reads a whole file in one go. It returns false when the name has no Linux form, the file cannot
// be opened or sized, or it is over the page limit; callers then show ErrorPage.
bool ReadLocal(const std::u16string& path, std::string& bytes)
{
    std::string linux = qvwin::ToLinuxPath(path);
    if (linux.empty())
        return false;
    std::ifstream in(linux, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned size.
    if (size < 0 || size_t(size) > kMaxPageBytes)
        return false;
    in.seekg(0);
    bytes.assign(size_t(size), '\0');
    in.read(bytes.data(), size);
    return bool(in) || in.eof();
}

bool ReadWeb(const std::u16string& url, std::string& bytes)
{
    HINTERNET session = InternetOpenW(u"Mozilla/4.0 (compatible; MSIE 7.0)", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                      nullptr, 0);
    if (!session)
        return false;
    // The flags ask for a fresh copy from the server and keep the answer out of the cache.
    HINTERNET file = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    bool ok = file != nullptr;
    if (file) {
        char buffer[8192];
        DWORD read = 0;
        // WinINet reports the end of the data as a successful read of zero bytes.
        while (InternetReadFile(file, buffer, sizeof buffer, &read) && read > 0) {
            // Tested before appending, so bytes stays within the limit. What was read until then
            // remains in it, but the false result makes the callers overwrite it with the error
            // page.
            if (bytes.size() + read > kMaxPageBytes) {
                ok = false;
                break;
            }
            bytes.append(buffer, read);
        }
        InternetCloseHandle(file);
    }
    InternetCloseHandle(session);
    return ok;
}

// The address becomes part of the page's HTML, so < and & are escaped to appear as text and not
// start a tag or an entity.
std::string ErrorPage(const std::u16string& url)
{
    std::string u = qvwin::ToUtf8(url);
    std::string escaped;
    for (char c : u) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '&')
            escaped += "&amp;";
        else
            escaped.push_back(c);
    }
    return "<html><head><title>Cannot display the webpage</title></head><body><h3>Cannot display the webpage</h3>"
           "<p>" + escaped + "</p></body></html>";
}

// Holds a VARIANT and clears it at the end of its scope, which also frees the string it was made
// with. It cannot be copied, as two owners would free the same string.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    explicit Var(std::u16string_view s)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    }
    ~Var() { VariantClear(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// Reads a text argument passed either as a string or, as script hosts often do, as a reference to
// a variant holding one. A null pointer, a null string or another type gives empty text.
std::u16string VariantText(const VARIANT* v)
{
    if (!v)
        return {};
    if (v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (v && v->vt == VT_BSTR && v->bstrVal)
        return std::u16string(v->bstrVal, SysStringLen(v->bstrVal));
    return {};
}

class ControlImpl;

// The place where hosts subscribe to the browser's events. It is a member of the control and
// forwards its reference counting there, so a host holding just this interface keeps the whole
// control alive.
class ConnectionPoint final : public IConnectionPoint {
public:
    explicit ConnectionPoint(ControlImpl* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = IID_DWebBrowserEvents2;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** pp) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        IDispatch* d = nullptr;
        // Sinks that do not answer to the event interface itself are asked for plain IDispatch,
        // which is enough for Fire. The reference QueryInterface gives is kept in m_sinks until
        // Unadvise or ReleaseAll.
        if (FAILED(sink->QueryInterface(IID_DWebBrowserEvents2, reinterpret_cast<void**>(&d))) || !d)
            if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
                return CONNECT_E_CANNOTCONNECT;
        // Cookies count up from 1, so a host's cookie variable left at 0 does not match the first
        // subscription.
        m_sinks.emplace_back(++m_next, d);
        *cookie = m_next;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->first == cookie) {
                IDispatch* d = it->second;
                // The entry leaves the list before the release, because releasing can run the
                // sink's own code, which may call back and change the list.
                m_sinks.erase(it);
                d->Release();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    void ReleaseAll()
    {
        // The sinks are moved out first, so one that calls Unadvise while being released does not
        // disturb the list being walked.
        auto sinks = std::move(m_sinks);
        for (auto& [c, d] : sinks)
            d->Release();
    }
    // Calls every sink (a copy of the list: a sink may unadvise meanwhile).
    void Fire(DISPID id, std::vector<VARIANTARG>& natural)
    {
        // IDispatch expects arguments last first, so callers list them in natural order and they
        // are turned round here: {browser, url} is sent as {url, browser}. The copies are shallow,
        // and the caller still owns what they point to.
        std::vector<VARIANTARG> reversed(natural.rbegin(), natural.rend());
        DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
        std::vector<IDispatch*> sinks;
        // The extra reference keeps a sink alive until its turn, even when an earlier one
        // unsubscribes it.
        for (auto& [c, d] : m_sinks) {
            d->AddRef();
            sinks.push_back(d);
        }
        for (IDispatch* d : sinks) {
            // The call's result is ignored; a sink answers through by-reference arguments, such as
            // the cancel flag of FireBeforeNavigate.
            d->Invoke(id, IID_NULL, 0x0409, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
            d->Release();
        }
    }

private:
    ControlImpl* m_owner;
    std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
    DWORD m_next = 0;
};

// The browser control itself. A navigation runs from NavigateTo, which asks the host, through
// Schedule and RunPending to Load, which replaces the document and raises the events. Host and
// page code can run inside any event and may close the control or start another navigation, so
// methods hold a reference across such calls and look at m_closed and m_document again afterwards.
class ControlImpl final : public IWebBrowser2,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public IOleInPlaceActiveObject,
                          public IConnectionPointContainer,
                          public Browser {
public:
    ControlImpl() : m_point(this) {}

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Each interface needs the pointer of its own base class. IUnknown is answered with the
        // same one each time, because COM compares objects by that pointer.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2)
            *ppv = static_cast<IWebBrowser2*>(this);
        else if (riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IOleInPlaceActiveObject)
            *ppv = static_cast<IOleInPlaceActiveObject*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local, as the member is gone once the object is deleted.
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }

    // ---- IDispatch (hosts reach the browser through its interfaces) ----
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
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override
    {
        if (ids)
            *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // ---- IWebBrowser2 ----
    STDMETHODIMP GoBack() override
    {
        if (m_index <= 0)
            return E_FAIL;
        // The position is passed along and m_index left alone: Load moves it once the page is
        // really loaded, so a host that cancels leaves the history as it was.
        Go(m_history[size_t(m_index - 1)], m_index - 1);
        return S_OK;
    }
    STDMETHODIMP GoForward() override
    {
        // Tests for an empty history first, then for a current page that is already the last.
        if (m_index < 0 || size_t(m_index + 1) >= m_history.size())
            return E_FAIL;
        Go(m_history[size_t(m_index + 1)], m_index + 1);
        return S_OK;
    }
    STDMETHODIMP Refresh() override
    {
        // Goes straight to Schedule, so the host is not asked through BeforeNavigate2. The current
        // index makes Load keep its place in the history and not add an entry.
        if (m_document)
            Schedule(m_document->Url(), m_index);
        return S_OK;
    }
    STDMETHODIMP Stop() override
    {
        // Drops a navigation that has not started. Its message may still arrive, but RunPending
        // does nothing when the address is empty.
        m_pending.clear();
        return S_OK;
    }
    STDMETHODIMP Navigate(BSTR URL, VARIANT* Flags, VARIANT* Target, VARIANT*, VARIANT* Headers) override
    {
        if (!URL)
            return E_INVALIDARG;
        LONG flags = 0;
        // Flags count only as a 32-bit integer; with any other type the navigation runs without
        // them.
        if (Flags && Flags->vt == VT_I4)
            flags = Flags->lVal;
        // The -1 marks a new navigation, as against a move to an existing place in the history.
        NavigateTo(std::u16string(URL, SysStringLen(URL)), flags, VariantText(Target), VariantText(Headers), -1);
        return S_OK;
    }
    STDMETHODIMP Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* Target, VARIANT* PostData, VARIANT* Headers) override
    {
        std::u16string url = VariantText(URL);
        if (url.empty())
            return E_INVALIDARG;
        BSTR b = SysAllocStringLen(url.data(), UINT(url.size()));
        HRESULT hr = Navigate(b, Flags, Target, PostData, Headers);
        SysFreeString(b);
        return hr;
    }
    STDMETHODIMP get_Document(IDispatch** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!m_document)
            return S_FALSE;
        *pp = static_cast<IHTMLDocument2*>(m_document);
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP get_LocationURL(BSTR* p) override
    {
        if (!p)
            return E_POINTER;
        *p = SysAllocString(m_location.c_str());
        return S_OK;
    }
    STDMETHODIMP get_LocationName(BSTR* p) override
    {
        if (!p)
            return E_POINTER;
        // Until a page is loaded, or when it has no title, the address stands in for the name.
        std::u16string title = m_document ? m_document->Title() : std::u16string();
        *p = SysAllocString((title.empty() ? m_location : title).c_str());
        return S_OK;
    }
    // Busy from the moment an address is waiting until Load is about to raise DocumentComplete.
    STDMETHODIMP get_Busy(VARIANT_BOOL* p) override
    {
        if (!p)
            return E_POINTER;
        *p = m_pending.empty() && !m_loading ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP get_HWND(SHANDLE_PTR* p) override
    {
        if (!p)
            return E_POINTER;
        *p = reinterpret_cast<SHANDLE_PTR>(m_hwnd);
        return S_OK;
    }

    // ---- IOleObject ----
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot destroy it in between.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        // The handler came from the previous site, so it is dropped even when the new site is null
        // or offers none.
        if (m_handler) {
            m_handler->Release();
            m_handler = nullptr;
        }
        if (m_site) {
            m_site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&m_handler));
            if (m_handler) {
                DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, 0, nullptr, nullptr};
                m_handler->GetHostInfo(&info);
                m_hostFlags = info.dwFlags;
                LPOLESTR key = nullptr;
                if (SUCCEEDED(m_handler->GetOptionKeyPath(&key, 0)) && key) {
                    m_optionKey = key;
                    // The host allocates the key with the COM task allocator and hands it over, so
                    // it is freed here once copied.
                    CoTaskMemFree(key);
                }
            }
        }
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override
    {
        Shutdown();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT rect) override
    {
        // These four verbs all mean the same here: create the window and show the page. Others are
        // refused.
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE &&
            verb != OLEIVERB_PRIMARY)
            return E_NOTIMPL;
        // Activating again succeeds without a second window, and the rectangle of the later call
        // is not used.
        if (m_hwnd)
            return S_OK;
        if (!parent)
            return E_INVALIDARG;
        RECT r = rect ? *rect : RECT{0, 0, 0, 0};
        // The last argument reaches WndProc in WM_NCCREATE, which stores it as the window's link
        // to this object. A missing rectangle gives a window of no size until SetObjectRects sets
        // one.
        m_hwnd = CreateWindowExW(0, WindowClass(), u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, this);
        return m_hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* p) override
    {
        if (!p)
            return E_POINTER;
        *p = CLSID_WebBrowser;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* p) override
    {
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD* c) override
    {
        if (c)
            *c = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* p) override
    {
        if (!p)
            return E_POINTER;
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

    // ---- IOleWindow, IOleInPlaceObject ----
    STDMETHODIMP GetWindow(HWND* p) override
    {
        if (!p)
            return E_POINTER;
        *p = m_hwnd;
        return m_hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override
    {
        if (m_hwnd && pos)
            MoveWindow(m_hwnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // ---- IOleInPlaceActiveObject ----
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override
    {
        if (!msg || !m_hwnd)
            return S_FALSE;
        // The host sees the key first; S_OK from it means the key is used up, and the page does
        // not get it.
        if (m_handler && m_handler->TranslateAccelerator(msg, nullptr, 0) == S_OK)
            return S_OK;
        // Tab moves between the page's fields.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && (msg->hwnd == m_hwnd || IsChild(m_hwnd, msg->hwnd))) {
            // GetKeyState is negative while the key is held, so Shift+Tab goes backwards.
            MoveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            return S_OK;
        }
        return S_FALSE;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // ---- IConnectionPointContainer ----
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (riid != IID_DWebBrowserEvents2)
            return CONNECT_E_NOCONNECTION;
        *pp = &m_point;
        // The point shares the control's count, so referencing the control is what keeps the
        // returned pointer valid.
        AddRef();
        return S_OK;
    }

    // ---- Browser ----
    void NavigateFromPage(const std::u16string& url) override
    {
        // Script addresses run in the current document without asking the host or loading
        // anything. The prefix is 11 characters long, and the rest is decoded first:
        // javascript:f(%22a%22) runs f("a").
        if (StartsWithNoCase(url, u"javascript:")) {
            if (m_document)
                m_document->RunCode(Unescape(url.substr(11)));
            return;
        }
        NavigateTo(url, 0, {}, {}, -1);
    }
    void ContentChanged() override
    {
        if (m_hwnd)
            InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    // Fetches a frame's page for its parent document. False means the frame gets no page; a fetch
    // that fails still returns true, with ErrorPage as the content.
    bool LoadFrame(const DocumentObject& parent, const std::u16string& url, std::string& bytes,
                   std::u16string& location) override
    {
        const std::u16string& base = parent.Url();
        const bool webParent = StartsWithNoCase(base, u"http://") || StartsWithNoCase(base, u"https://");
        location = url;
        if (StartsWithNoCase(url, u"http://") || StartsWithNoCase(url, u"https://")) {
            if (!ReadWeb(url, bytes))
                bytes = ErrorPage(url);
            return true;
        }
        // A page from the web gets frames from the web alone: for it any other address,
        // about:blank included, gives false. Under a local page about:blank succeeds with no
        // content.
        if (webParent || Lower(url) == u"about:blank") {
            bytes.clear();
            return !webParent;
        }
        std::u16string path = LocalPath(url);
        if (path.empty())
            return false;
        if (!ReadLocal(path, bytes))
            bytes = ErrorPage(url);
        location = FileUrl(url, path);
        return true;
    }
    // Starts a window timer for a document and returns its id, or 0 when there is no window, the
    // control is closed or SetTimer fails.
    UINT StartTimer(DocumentObject* document, UINT ms) override
    {
        if (!m_hwnd || m_closed || !document)
            return 0;
        UINT id = m_nextTimer++;
        // After the largest id the counter wraps to 0, which means failure to callers, so it
        // starts over at the first page id.
        if (m_nextTimer == 0)
            m_nextTimer = kFirstPageTimer;
        if (!SetTimer(m_hwnd, id, ms, nullptr))
            return 0;
        m_timers[id] = document;
        return id;
    }
    void StopTimer(UINT id) override
    {
        // An id that is not in the map is ignored, so stopping a timer twice, or after Shutdown
        // has cleared the map, does nothing.
        if (m_timers.erase(id) && m_hwnd)
            KillTimer(m_hwnd, id);
    }
    void PageTimer(UINT id)
    {
        auto it = m_timers.find(id);
        // KillTimer does not take back a WM_TIMER already in the queue, so a message may come for
        // a timer that has been stopped.
        if (it == m_timers.end())
            return;
        DocumentObject* doc = it->second;
        // The timer's script may navigate away or close the control; both objects are held so they
        // outlive the call. The iterator is not used after it, since the script may also change
        // the map.
        doc->AddRef();
        AddRef();
        doc->OnTimer(id);
        Release();
        doc->Release();
    }

    HWND Window() const { return m_hwnd; }
    // The window is going: no more events, the page lets go.
    void Shutdown()
    {
        // Set before anything is released, so that code run by the releases below finds the
        // control closed and starts no navigation or timer. Close and the destructor both come
        // here; a second run finds the pointers null and the lists empty.
        m_closed = true;
        m_pending.clear();
        for (const auto& [id, doc] : m_timers)
            if (m_hwnd)
                KillTimer(m_hwnd, id);
        m_timers.clear();
        if (m_document) {
            // Detaching stops the scripts and breaks the cycles between the document and its
            // engine, which a release alone would leave standing.
            m_document->Detach();
            m_document->Release();
            m_document = nullptr;
        }
        m_point.ReleaseAll();
        if (m_handler) {
            m_handler->Release();
            m_handler = nullptr;
        }
        if (m_site) {
            m_site->Release();
            m_site = nullptr;
        }
        if (m_hwnd) {
            HWND h = m_hwnd;
            // The member and the window's link are cleared before DestroyWindow, so the messages
            // sent while it is destroyed go to DefWindowProcW and not back into a control that is
            // closing.
            m_hwnd = nullptr;
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            DestroyWindow(h);
        }
    }

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            // Windows sends some messages before this one, such as WM_GETMINMAXINFO; for them the
            // link is still null and the default handling below applies.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<ControlImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, msg, wp, lp);
        switch (msg) {
        case kLoadMessage: self->RunPending(); return 0;
        case WM_PAINT: self->Paint(); return 0;
        // Claims the background is erased: DrawPage covers the whole client area, and erasing
        // first would only flicker.
        case WM_ERASEBKGND: return 1;
        // The generation that cannot match makes the next paint lay the page out again for the new
        // size.
        case WM_SIZE: self->m_layoutGeneration = ~0u; InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // The casts to short keep the sign, as mouse coordinates can be negative.
        case WM_LBUTTONUP: self->Click(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
        case WM_RBUTTONUP: self->ContextMenu(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
        case WM_CONTEXTMENU: return 0;
        case WM_TIMER: self->PageTimer(UINT(wp)); return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            // The window can also go without Close, for example together with its parent.
            // Forgetting the handle here keeps later calls from using a destroyed window.
            if (self->m_hwnd == hwnd)
                self->m_hwnd = nullptr;
            break;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

private:
    // Private, so the object ends through Release and not by a delete from outside the class.
    virtual ~ControlImpl() { Shutdown(); }

    static LPCWSTR WindowClass()
    {
        // The static initialiser registers the class once for the process; later calls just return
        // the name.
        static bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &ControlImpl::WndProc;
            wc.lpszClassName = kClassName;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        return kClassName;
    }

    // ---- events ----
    static VARIANTARG ByRefVariant(VARIANT* v)
    {
        VARIANTARG a;
        VariantInit(&a);
        // The event receives a pointer to the caller's variant, which therefore has to live until
        // Fire returns.
        a.vt = VT_BYREF | VT_VARIANT;
        a.pvarVal = v;
        return a;
    }
    static VARIANTARG Long(LONG n)
    {
        VARIANTARG a;
        VariantInit(&a);
        a.vt = VT_I4;
        a.lVal = n;
        return a;
    }
    VARIANTARG Self()
    {
        VARIANTARG a;
        VariantInit(&a);
        a.vt = VT_DISPATCH;
        // Lent without a reference: the argument is not cleared after the event, so there is
        // nothing to balance.
        a.pdispVal = static_cast<IWebBrowser2*>(this);
        return a;
    }
    // True when the host cancelled.
    bool FireBeforeNavigate(const std::u16string& url, LONG flags, const std::u16string& target,
                            const std::u16string& headers)
    {
        Var vUrl(url), vTarget(target), vHeaders(headers), vPost, vFlags;
        vFlags.v.vt = VT_I4;
        vFlags.v.lVal = flags;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANTARG cancelArg;
        VariantInit(&cancelArg);
        // Sinks write their answer through this pointer into the local variable. All of them share
        // it, so the value left by the last one to write decides.
        cancelArg.vt = VT_BYREF | VT_BOOL;
        cancelArg.pboolVal = &cancel;
        // The order is that of the event's parameters: browser, address, flags, target frame, post
        // data, headers, cancel. vPost stays an empty variant.
        std::vector<VARIANTARG> args{Self(),
                                     ByRefVariant(&vUrl.v),
                                     ByRefVariant(&vFlags.v),
                                     ByRefVariant(&vTarget.v),
                                     ByRefVariant(&vPost.v),
                                     ByRefVariant(&vHeaders.v),
                                     cancelArg};
        m_point.Fire(DISPID_BEFORENAVIGATE2, args);
        return cancel != VARIANT_FALSE;
    }
    void FireUrlEvent(DISPID id, const std::u16string& url)
    {
        Var vUrl(url);
        std::vector<VARIANTARG> args{Self(), ByRefVariant(&vUrl.v)};
        m_point.Fire(id, args);
    }
    void FireLongs(DISPID id, LONG a, LONG b)
    {
        std::vector<VARIANTARG> args{Long(a), Long(b)};
        m_point.Fire(id, args);
    }
    void FireCommandState(LONG command, bool enable)
    {
        VARIANTARG b;
        VariantInit(&b);
        b.vt = VT_BOOL;
        b.boolVal = enable ? VARIANT_TRUE : VARIANT_FALSE;
        std::vector<VARIANTARG> args{Long(command), b};
        m_point.Fire(DISPID_COMMANDSTATECHANGE, args);
    }
    void FireTitle(const std::u16string& title)
    {
        Var t(title);
        std::vector<VARIANTARG> args{t.v};
        m_point.Fire(DISPID_TITLECHANGE, args); // args holds a shallow copy: t frees the text
    }

    // ---- navigation ----
    void NavigateTo(const std::u16string& url, LONG flags, const std::u16string& target, const std::u16string& headers,
                    int historyIndex)
    {
        if (m_closed)
            return;
        // A sink may drop the host's last reference during the event; this one keeps the object
        // alive for the tests that follow.
        AddRef();
        bool cancelled = FireBeforeNavigate(url, flags, target, headers);
        if (!cancelled && !m_closed)
            Schedule(url, historyIndex, (flags & navNoHistory) != 0);
        Release();
    }
    void Go(const std::u16string& url, int index) { NavigateTo(url, 0, {}, {}, index); }
    // Remembers one navigation and has it run later by message, so the script or host call that
    // asked for it can return before its page is replaced. A second request before then takes the
    // place of the first, and the extra message finds nothing waiting. Without a window there is
    // nowhere to post to, and the page loads at once.
    void Schedule(const std::u16string& url, int historyIndex, bool noHistory = false)
    {
        m_pending = url;
        m_pendingIndex = historyIndex;
        m_pendingNoHistory = noHistory;
        if (m_hwnd)
            PostMessageW(m_hwnd, kLoadMessage, 0, 0);
        else
            RunPending();
    }
    void RunPending()
    {
        if (m_pending.empty() || m_closed)
            return;
        std::u16string url = std::move(m_pending);
        // Emptied before loading, because Load raises events in which a new address may be
        // scheduled; clearing later would lose it.
        m_pending.clear();
        AddRef();
        Load(url, m_pendingIndex, m_pendingNoHistory);
        Release();
    }
    // Fetches and parses the page, puts its document in place of the old one, then raises the
    // events in order: progress, NavigateComplete2, title, scripts, lock icon, back and forward
    // states, onload and DocumentComplete. The document is replaced before NavigateComplete2, so a
    // host asking for it there gets the new page.
    void Load(const std::u16string& url, int historyIndex, bool noHistory)
    {
        m_loading = true;
        const bool web = StartsWithNoCase(url, u"http://") || StartsWithNoCase(url, u"https://");
        FireLongs(DISPID_PROGRESSCHANGE, 0, 10000);
        if (m_closed)
            return;
        std::string bytes;
        std::u16string location = url;
        std::string baseFolder;
        bool blank = Lower(url) == u"about:blank";
        // A blank page skips fetching, so the parser gets no bytes and the location stays as asked
        // for.
        if (!blank) {
            if (web) {
                if (!ReadWeb(url, bytes))
                    bytes = ErrorPage(url);
            } else if (std::u16string path = LocalPath(url); !path.empty()) {
                if (!ReadLocal(path, bytes))
                    bytes = ErrorPage(url);
                location = FileUrl(url, path);
                std::string linux = qvwin::ToLinuxPath(path);
                size_t slash = linux.rfind('/');
                baseFolder = slash == std::string::npos ? std::string() : linux.substr(0, slash);
            } else {
                bytes = ErrorPage(url);
            }
        }
        NodePtr tree = ParseHtml({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (m_document) {
            m_document->Detach();
            m_document->Release();
        }
        // The new document starts with a count of one, which is the control's own reference.
        m_document = new DocumentObject(this, tree, location);
        m_location = location;
        m_baseFolder = baseFolder;
        // A new document counts its generations from 0 again and could match the old number; this
        // value makes sure the old layout is not reused.
        m_layoutGeneration = ~0u;
        m_focus = -1;
        if (!noHistory) {
            // Back, Forward and Refresh bring the index of an existing entry, so just the position
            // moves. A new page drops the entries after the current one: with A, B, C and the
            // position on A, loading D leaves A, D and the position on D. A blank page adds no
            // entry.
            if (historyIndex >= 0 && size_t(historyIndex) < m_history.size()) {
                m_index = historyIndex;
            } else if (!blank) {
                if (m_index >= 0)
                    m_history.resize(size_t(m_index + 1));
                m_history.push_back(url);
                m_index = int(m_history.size()) - 1;
            }
        }
        // Held for the rest of the load, since a sink or script may close the control or replace
        // the document. The test repeated before each step compares with this pointer and skips
        // the remaining events for a page no longer shown.
        DocumentObject* doc = m_document;
        doc->AddRef();
        FireUrlEvent(DISPID_NAVIGATECOMPLETE2, location);
        if (!m_closed && m_document == doc) {
            std::u16string title = doc->Title();
            FireTitle(title.empty() ? location : title);
        }
        if (!m_closed && m_document == doc) {
            IDispatch* external = nullptr;
            // A host that does not answer S_OK has no external object to offer, and the scripts
            // run without one. A reference it gave is released once they have run.
            if (m_handler && m_handler->GetExternal(&external) != S_OK)
                external = nullptr;
            doc->RunScripts(external);
            if (external)
                external->Release();
        }
        if (!m_closed && m_document == doc) {
            LONG lock = StartsWithNoCase(url, u"https://") ? secureLockIconSecure128Bit : secureLockIconUnsecure;
            // Raised when the state changes and again for each https page, but not from one page
            // without a lock to the next: http to http is silent, https to https is not.
            if (lock != m_lock || lock != secureLockIconUnsecure) {
                m_lock = lock;
                std::vector<VARIANTARG> args{Long(lock)};
                m_point.Fire(DISPID_SETSECURELOCKICON, args);
            }
        }
        if (!m_closed && m_document == doc) {
            // With three entries and the position on the second, both are enabled; on the first,
            // only forward is.
            FireCommandState(CSC_NAVIGATEBACK, m_index > 0);
            FireCommandState(CSC_NAVIGATEFORWARD, m_index >= 0 && size_t(m_index + 1) < m_history.size());
        }
        if (!m_closed && m_document == doc) {
            FireLongs(DISPID_PROGRESSCHANGE, 10000, 10000);
            if (NodePtr body = FindTag(doc->Root(), u"body"))
                if (const std::u16string* onload = body->Attribute(u"onload"))
                    doc->RunHandler(*onload);
        }
        // Cleared before DocumentComplete, so a host that asks for Busy in that event is told
        // false unless another navigation is already waiting.
        m_loading = false;
        if (!m_closed && m_document == doc)
            FireUrlEvent(DISPID_DOCUMENTCOMPLETE, location);
        if (!m_closed && m_document == doc)
            FireLongs(DISPID_PROGRESSCHANGE, 0, 0);
        (void)web;
        doc->Release();
        ContentChanged();
    }

    // ---- painting and input ----
    void EnsureLayout(int w, int h)
    {
        if (!m_document)
            return;
        if (m_layoutGeneration == m_document->Generation() && w == m_layoutW && h == m_layoutH)
            return;
        m_layout.Build(m_document->Root(), w, h, m_baseFolder);
        m_layoutGeneration = m_document->Generation();
        m_layoutW = w;
        m_layoutH = h;
    }
    void Paint()
    {
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted; without it Windows would go on sending
        // WM_PAINT. EndPaint has to follow even when there is no device context.
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            DrawPage(dc);
        EndPaint(m_hwnd, &ps);
    }
    void DrawPage(HDC dc) override
    {
        RECT rc{};
        GetClientRect(m_hwnd, &rc);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        if (w > 0 && h > 0) {
            EnsureLayout(w, h);
            // Starts out white, which is what the window shows while there is no document.
            std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFFFFFFFFu);
            if (m_document)
                m_layout.Paint(pixels.data(), w, h);
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = w;
            // A negative height says that the first row is the top one, which is how
            // PageLayout::Paint writes them.
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels.data(), &bi, DIB_RGB_COLORS);
        }
    }
    NodePtr HitTest(int x, int y)
    {
        RECT rc{};
        GetClientRect(m_hwnd, &rc);
        // Scripts may have changed the page since it was last painted, so the layout is brought up
        // to date before the point is looked up.
        EnsureLayout(rc.right - rc.left, rc.bottom - rc.top);
        return m_document ? m_layout.ElementAt(x, y) : nullptr;
    }
    void Click(int x, int y)
    {
        if (!m_document)
            return;
        NodePtr hit = HitTest(x, y);
        // The innermost element is often not the one that reacts, so the search climbs: a click on
        // bold text inside a link reaches the link. The first match takes the click, and with no
        // match nothing happens.
        for (NodePtr n = hit; n; n = n->parent.lock()) {
            if (n->tag == u"a" || n->tag == u"input" || n->tag == u"button" || n->Attribute(u"onclick")) {
                DocumentObject* doc = m_document;
                // The click can run scripts that navigate or close the control, so the document is
                // held until the element has been released.
                doc->AddRef();
                IHTMLElement* e = doc->Wrap(n);
                e->click();
                e->Release();
                doc->Release();
                return;
            }
        }
    }
    void ContextMenu(int x, int y)
    {
        if (!m_document)
            return;
        NodePtr hit = HitTest(x, y);
        IHTMLElement* e = hit ? m_document->Wrap(hit) : nullptr;
        POINT pt{x, y};
        // The host expects screen coordinates, while mouse messages carry those of the window.
        ClientToScreen(m_hwnd, &pt);
        DWORD id = hit && (hit->tag == u"input" || hit->tag == u"textarea") ? CONTEXT_MENU_CONTROL
                 : hit && hit->tag == u"a"                                   ? CONTEXT_MENU_ANCHOR
                                                                              : CONTEXT_MENU_DEFAULT;
        // S_OK means the host showed its own menu or wants none. Any other answer, or no handler
        // at all, leaves the menu to the browser, which only logs it.
        HRESULT hr = m_handler ? m_handler->ShowContextMenu(id, &pt, nullptr, e) : S_FALSE;
        if (e)
            e->Release();
        if (hr != S_OK)
            HeadlessLog(u"Browser context menu shown");
    }
    void MoveFocus(int step)
    {
        if (!m_document)
            return;
        // The list is gathered anew each time, in the order the tree is walked, because scripts
        // may have added or removed fields since the last step.
        std::vector<NodePtr> fields;
        ForEachElement(m_document->Root(), [&](const NodePtr& n) {
            if ((n->tag == u"input" && Lower(n->AttributeOr(u"type")) != u"hidden") || n->tag == u"a" ||
                n->tag == u"textarea" || n->tag == u"button" || n->tag == u"select")
                fields.push_back(n);
            return true;
        });
        if (fields.empty())
            return;
        int count = int(fields.size());
        // With no field chosen yet, forward starts at the first and backward at the last.
        // Otherwise it wraps at both ends: with 3 fields, 2 + 1 gives 0, and 0 - 1 gives 2. Adding
        // count is needed because the remainder of a negative number is negative in C++.
        m_focus = m_focus < 0 ? (step > 0 ? 0 : count - 1) : ((m_focus + step) % count + count) % count;
    }

    std::atomic<ULONG> m_refs{1};
    ConnectionPoint m_point;
    IOleClientSite* m_site = nullptr;
    IDocHostUIHandler* m_handler = nullptr;
    DWORD m_hostFlags = 0;
    std::u16string m_optionKey;
    HWND m_hwnd = nullptr;
    bool m_closed = false;
    bool m_loading = false;
    DocumentObject* m_document = nullptr;
    std::u16string m_location;
    std::string m_baseFolder;
    std::vector<std::u16string> m_history;
    // The place of the current page in m_history, or -1 while it has no entry.
    int m_index = -1;
    // The address waiting to be loaded; empty means that none is.
    std::u16string m_pending;
    int m_pendingIndex = -1;
    bool m_pendingNoHistory = false;
    LONG m_lock = secureLockIconUnsecure;
    PageLayout m_layout;
    unsigned m_layoutGeneration = ~0u;
    int m_layoutW = 0;
    int m_layoutH = 0;
    int m_focus = -1;
    // Page timers by id, with the document each belongs to (documents stop theirs when they go).
    static constexpr UINT kFirstPageTimer = 0x1000;
    UINT m_nextTimer = kFirstPageTimer;
    // The pointers hold no reference: a document has to stop its timers before it goes, and
    // PageTimer adds a reference for the length of a call.
    std::map<UINT, DocumentObject*> m_timers;

    friend class ConnectionPoint;
};

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
// The point has no count of its own, as it lives and dies inside the control.
STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return static_cast<IWebBrowser2*>(m_owner)->AddRef(); }
STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return static_cast<IWebBrowser2*>(m_owner)->Release(); }
STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = m_owner;
    m_owner->AddRef();
    return S_OK;
}

} // namespace

IUnknown* CreateWebBrowser()
{
    // The count starts at one, and that reference belongs to the caller. The cast picks one of the
    // control's several IUnknown bases, the same one QueryInterface answers with.
    return static_cast<IWebBrowser2*>(new ControlImpl());
}

} // namespace qvhtml
