// A host for the browser control in tests: a top-level window, a client site that answers
// IDocHostUIHandler, and an event sink that records DWebBrowserEvents2 and may cancel
// navigations. Each fixture registers the control and the script engines in a registry of
// its own.
#pragma once

#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtmHst.h"
#include "platform/mshtml/public/MsHtml.h"

#include "platform/com/OcIdl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace browsertest {

namespace fs = std::filesystem;

// One recorded browser event. What text, a and b hold depends on the id and is decided in
// Host::Invoke; fields an event does not use keep their defaults.
struct Event {
    DISPID id;
    std::u16string text; // the URL or title
    // The progress value, the command whose state changed, or the lock icon.
    LONG a = 0;
    // The progress maximum, or 1 and 0 for a command that became enabled or disabled.
    LONG b = 0;
};

// Follows one level of reference, since event arguments may wrap the string in a variant passed by
// reference. Anything that is not a string gives an empty result instead of a conversion.
inline std::u16string Text(const VARIANT& v)
{
    const VARIANT* p = &v;
    if (p->vt == (VT_BYREF | VT_VARIANT))
        p = p->pvarVal;
    // A null BSTR counts as an empty string. The stored length is used, so embedded null
    // characters survive.
    return p->vt == VT_BSTR && p->bstrVal ? std::u16string(p->bstrVal, SysStringLen(p->bstrVal)) : std::u16string();
}

// Plays three roles for the control in one object: client site, user-interface handler and event
// sink. Tests steer it by setting its public fields and read the results from them.
class Host final : public IOleClientSite, public IDocHostUIHandler, public IDispatch {
public:
    // Never cleared here, so it covers the navigations of a whole test in order of arrival.
    std::vector<Event> events;
    // Return true to cancel the navigation to this URL.
    std::function<bool(const std::u16string&)> cancel;
    // Not owned: whoever sets it keeps the object alive and resets it before the object goes.
    IDispatch* external = nullptr;
    // S_OK keeps the browser's own menu away; S_FALSE lets it appear.
    HRESULT contextMenuAnswer = S_OK;
    int contextMenus = 0;
    std::u16string contextTag;

    // IUnknown (the host lives on the test's stack)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Each base brings its own IUnknown, so one of them has to be chosen, and always the same
        // one, for COM identity to hold. The event interface is answered with IDispatch because
        // its events arrive through Invoke.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IDocHostUIHandler)
            *ppv = static_cast<IDocHostUIHandler*>(this);
        else if (riid == IID_IDispatch || riid == IID_DWebBrowserEvents2)
            *ppv = static_cast<IDispatch*>(this);
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch* element) override
    {
        ++contextMenus;
        // Cleared first, so a menu without a usable element does not keep the tag of the previous
        // one.
        contextTag.clear();
        IHTMLElement* e = nullptr;
        if (element && SUCCEEDED(element->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&e)))) {
            BSTR tag = nullptr;
            e->get_tagName(&tag);
            contextTag = tag ? tag : u"";
            SysFreeString(tag);
            e->Release();
        }
        return contextMenuAnswer;
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override
    {
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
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
    STDMETHODIMP TranslateAccelerator(tagMSG*, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    // The out pointer is written in both cases, null together with S_FALSE. A real object gets an
    // extra reference, which the caller has to release.
    STDMETHODIMP GetExternal(IDispatch** pp) override
    {
        *pp = external;
        if (!external)
            return S_FALSE;
        external->AddRef();
        return S_OK;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

    // IDispatch: the event sink
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Turns an event's arguments into an Event. They are stored in reverse, so the last declared
    // parameter is a[0].
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Event e{id, {}};
        const VARIANTARG* a = dp->rgvarg; // last argument first
        UINT n = dp->cArgs;
        switch (id) {
        case DISPID_BEFORENAVIGATE2:
            // The address is the second parameter. With the event's seven arguments that is a[5],
            // which is n - 2, and the by-reference cancel flag, the last one, is a[0].
            e.text = Text(a[n - 2]);
            // The flag is written only to cancel; otherwise it keeps the value the browser put
            // there.
            if (cancel && cancel(e.text))
                *a[0].pboolVal = VARIANT_TRUE;
            break;
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_DOCUMENTCOMPLETE: e.text = Text(a[0]); break;
        case DISPID_TITLECHANGE: e.text = Text(a[0]); break;
        case DISPID_PROGRESSCHANGE: e.a = a[1].lVal, e.b = a[0].lVal; break;
        // VARIANT_TRUE is -1, so the state is reduced to 1 or 0 for simple comparison in tests.
        case DISPID_COMMANDSTATECHANGE: e.a = a[1].lVal, e.b = a[0].boolVal ? 1 : 0; break;
        case DISPID_SETSECURELOCKICON: e.a = a[0].lVal; break;
        }
        // Reached for cancelled navigations and for ids without a case above too, so those are
        // recorded as well.
        events.push_back(e);
        return S_OK;
    }

    // Returns copies in order of arrival. A result taken earlier does not see later events.
    std::vector<Event> Of(DISPID id) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.id == id)
                out.push_back(e);
        return out;
    }
};

// Registers the control and the script engines for the life of the fixture.
class BrowserFixture : public ::testing::Test {
protected:
    // The order matters: the registry folder is chosen before anything registers, the modules
    // register before the control is created by its class id, and the control has its site before
    // it is activated.
    void SetUp() override
    {
        static int counter = 0;
        // The process id separates test programs running at once, and the counter separates the
        // tests within one program.
        m_dir = fs::temp_directory_path() / ("qvmshtml-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(m_dir / "config");
        ::setenv("QV_CONFIG_DIR", (m_dir / "config").c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        for (const char16_t* module : {u"ieframe", u"platform_activescript"}) {
            HMODULE h = LoadLibraryW(module);
            ASSERT_NE(h, nullptr);
            using Register = HRESULT (*)();
            auto reg = reinterpret_cast<Register>(GetProcAddress(h, "DllRegisterServer"));
            ASSERT_NE(reg, nullptr);
            ASSERT_EQ(reg(), S_OK);
        }
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"BrowserTestHost";
        // The result is not checked, because the class may already be registered by an earlier
        // test in the same process.
        RegisterClassExW(&wc);
        m_window = CreateWindowExW(0, u"BrowserTestHost", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&m_object)),
                  S_OK);
        ASSERT_EQ(m_object->SetClientSite(&host), S_OK);
        RECT r{0, 0, 400, 300};
        ASSERT_EQ(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &host, 0, m_window, &r), S_OK);
        ASSERT_EQ(m_object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
        IConnectionPointContainer* cpc = nullptr;
        ASSERT_EQ(m_object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
        ASSERT_EQ(cpc->FindConnectionPoint(IID_DWebBrowserEvents2, &m_point), S_OK);
        cpc->Release();
        // Recording starts here, so events raised during activation are not in the list. The
        // cookie is needed to disconnect again.
        ASSERT_EQ(m_point->Advise(static_cast<IDispatch*>(&host), &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped halfway, hence the null checks. The sink
        // is disconnected first, so closing the control adds no events.
        if (m_point) {
            m_point->Unadvise(m_cookie);
            m_point->Release();
        }
        if (browser)
            browser->Release();
        if (m_object) {
            m_object->Close(0);
            m_object->Release();
        }
        if (m_window)
            DestroyWindow(m_window);
        // Comes after the interface pointers above have been released, since they must not be used
        // once COM is shut down.
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code, a failed removal does not throw and so cannot fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // A page in the fixture's folder; its Windows-style name.
    std::u16string Page(const std::string& name, const std::string& html)
    {
        fs::path p = m_dir / "pages" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << html;
        return qvwin::FromLinuxPath(p.string());
    }
    // Loads an address and pumps messages so that the load can proceed before the caller looks at
    // the result. A failed assertion leaves only this function, so the calling test carries on.
    void Go(const std::u16string& url)
    {
        BSTR b = SysAllocString(url.c_str());
        ASSERT_EQ(browser->Navigate(b, nullptr, nullptr, nullptr, nullptr), S_OK);
        SysFreeString(b);
        TestPumpMessages();
    }
    // The caller owns the returned reference. Null means that no document is loaded or that it
    // lacks the interface.
    IHTMLDocument3* Document3()
    {
        IDispatch* d = nullptr;
        if (browser->get_Document(&d) != S_OK || !d)
            return nullptr;
        IHTMLDocument3* doc = nullptr;
        d->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&doc));
        d->Release();
        return doc;
    }
    // Null when there is no document or no element has the id; otherwise the caller must release
    // the element.
    IHTMLElement* Element(const std::u16string& id)
    {
        IHTMLDocument3* doc = Document3();
        if (!doc)
            return nullptr;
        BSTR b = SysAllocString(id.c_str());
        IHTMLElement* e = nullptr;
        doc->getElementById(b, &e);
        SysFreeString(b);
        doc->Release();
        return e;
    }
    std::u16string InnerText(const std::u16string& id)
    {
        // The marker text lets a failed comparison tell a missing element from one that is merely
        // empty.
        IHTMLElement* e = Element(id);
        if (!e)
            return u"<none>";
        BSTR t = nullptr;
        e->get_innerText(&t);
        std::u16string out = t ? t : u"";
        SysFreeString(t);
        e->Release();
        return out;
    }
    HWND BrowserWindow()
    {
        SHANDLE_PTR h = 0;
        browser->get_HWND(&h);
        return reinterpret_cast<HWND>(h);
    }

    // As a member it outlives TearDown, where the control lets go of its site and sink; its fixed
    // reference counts rely on that.
    Host host;
    IWebBrowser2* browser = nullptr;
    fs::path m_dir;
    HWND m_window = nullptr;

private:
    // The reference from creation, kept apart from browser, which is a second interface on the
    // same control with a reference of its own.
    IOleObject* m_object = nullptr;
    IConnectionPoint* m_point = nullptr;
    DWORD m_cookie = 0;
};

} // namespace browsertest
