/*
 * Drives the browser control from the outside, as a host program would, and checks what comes
 * back. A typical test writes a small page into the fixture's folder, loads it with Go, which
 * pumps messages so that the load can finish, and then reads the events recorded by the host, the
 * page's elements or the pixels of its window. Events pile up in the host over a whole test, so
 * counts and indexes include earlier navigations. Interface pointers are raw: what a call hands
 * out is released by hand, often as soon as the next interface has been obtained from it.
 */
#include "BrowserTestSupport.h"

#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Gdi.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <sys/wait.h>

using namespace browsertest;

namespace {

// An automation object the host hands out as window.external.
class External final : public IDispatch {
public:
    // The first entry of each Record call's argument array as text; a call without arguments, or
    // with something other than a string there, adds an empty string.
    std::vector<std::u16string> calls;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The counts are constants because the object lives on the test's stack and is never deleted
    // through Release. The page must therefore have dropped its pointer before the test function
    // returns.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Looks only at names[0] and compares it case-sensitively. The id 1 given here is the one
    // Invoke accepts, so the two must change together.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        if (std::u16string(names[0]) == u"Record") {
            *ids = 1;
            return S_OK;
        }
        *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // flags is a bit mask, so a call that combines method and property-get still passes, while
        // a plain property read is refused.
        if (id != 1 || !(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        // Arguments arrive last first, so rgvarg[0] is the sole argument of Record('hi') but would
        // be the last one of a longer call.
        calls.push_back(dp->cArgs ? Text(dp->rgvarg[0]) : u"");
        // A caller that discards the return value may pass null here.
        if (result) {
            result->vt = VT_I4;
            result->lVal = 42;
        }
        return S_OK;
    }
};

using Browser = BrowserFixture;

TEST_F(Browser, LoadsALocalPageWithItsEventsInOrder)
{
    // The space in the name shows the two forms of the address: BeforeNavigate2 reports the path
    // as given to Navigate, while DocumentComplete reports a file URL with the space written as
    // %20.
    std::u16string page = Page("my page.htm", "<html><head><title>Hello</title></head><body>x</body></html>");
    Go(page);
    // Progress and command-state events are left out, so the comparison covers only the four
    // events whose relative order matters here.
    std::vector<DISPID> order;
    for (const Event& e : host.events)
        if (e.id != DISPID_PROGRESSCHANGE && e.id != DISPID_COMMANDSTATECHANGE)
            order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_TITLECHANGE,
                                          DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(host.Of(DISPID_BEFORENAVIGATE2)[0].text, page);
    std::u16string location = host.Of(DISPID_DOCUMENTCOMPLETE)[0].text;
    EXPECT_EQ(location.substr(0, 8), u"file:///");
    EXPECT_NE(location.find(u"my%20page.htm"), std::u16string::npos);
    EXPECT_EQ(host.Of(DISPID_TITLECHANGE)[0].text, u"Hello");
    BSTR url = nullptr;
    browser->get_LocationURL(&url);
    EXPECT_EQ(std::u16string(url), location);
    SysFreeString(url);
    // Progress starts with a maximum and ends at 0.
    auto progress = host.Of(DISPID_PROGRESSCHANGE);
    // Must stop the test when it fails, since front() and back() on an empty vector are undefined.
    // In these events a is the progress and b the maximum.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().a, 0);
    EXPECT_NE(progress.front().b, 0);
    EXPECT_EQ(progress.back().b, 0);
}

TEST_F(Browser, AboutBlankCompletesAndAMissingFileShowsAnErrorPage)
{
    Go(u"about:blank");
    ASSERT_EQ(host.Of(DISPID_DOCUMENTCOMPLETE).size(), 1u);
    EXPECT_EQ(host.Of(DISPID_DOCUMENTCOMPLETE)[0].text, u"about:blank");
    // Page writes x.htm, and the suffix then names x.htm.missing, which does not exist. The error
    // page completes like a normal one, so the count of completed documents goes from 1 to 2.
    Go(Page("x.htm", "") + u".missing");
    ASSERT_EQ(host.Of(DISPID_DOCUMENTCOMPLETE).size(), 2u);
    EXPECT_EQ(host.Of(DISPID_TITLECHANGE).back().text, u"Cannot display the webpage");
}

TEST_F(Browser, ACancelledNavigationLoadsNothing)
{
    host.cancel = [](const std::u16string& url) { return url.rfind(u"mcxcmd://", 0) == 0; };
    Go(u"mcxcmd://Continue");
    // The cancelled attempt is still counted, because the host records the event after it has
    // asked the callback.
    EXPECT_EQ(host.Of(DISPID_BEFORENAVIGATE2).size(), 1u);
    EXPECT_TRUE(host.Of(DISPID_NAVIGATECOMPLETE2).empty());
    IDispatch* d = nullptr;
    // No page was loaded before, so there is no document to hand out. S_FALSE is a success code,
    // which is why callers compare with S_OK instead of using FAILED.
    EXPECT_EQ(browser->get_Document(&d), S_FALSE);
}

TEST_F(Browser, PageNavigationsRaiseBeforeNavigate)
{
    host.cancel = [](const std::u16string& url) { return url.rfind(u"mcxcmd://", 0) == 0; };
    // The body's onload handler navigates while Go is still pumping, so two attempts exist on
    // return: the page itself at index 0 and the handler's command at index 1.
    Go(Page("p.htm", "<html><body onload=\"location.href='mcxcmd://StoreParam?a=1'\">"
                     "<a id=link href='mcxcmd://Continue'>go</a>"
                     "<form id=f action='mcxcmd://StoreParam'><input type=checkbox name=allmsgschbx value=true checked>"
                     "<input type=checkbox name=other value=true><input type=text name=t value='a b'>"
                     "<input type=submit id=s></form>"
                     "<script>function go(){ window.location.href = 'mcxcmd://Cancel?confirm=false'; }</script>"
                     "</body></html>"));
    auto before = host.Of(DISPID_BEFORENAVIGATE2);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1].text, u"mcxcmd://StoreParam?a=1");
    IHTMLElement* link = Element(u"link");
    ASSERT_TRUE(link);
    // No messages are pumped between the clicks and the next look at the events, so the test also
    // requires that click raises its navigation before it returns.
    link->click();
    link->Release();
    IHTMLElement* submit = Element(u"s");
    ASSERT_TRUE(submit);
    submit->click();
    submit->Release();
    // Of returns a copy, so the earlier vector does not grow and has to be fetched again.
    before = host.Of(DISPID_BEFORENAVIGATE2);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[2].text, u"mcxcmd://Continue");
    // Form encoding at work: the checked box sends its name and value, the unchecked "other" and
    // the nameless submit button send nothing, and the space in "a b" becomes a plus sign.
    EXPECT_EQ(before[3].text, u"mcxcmd://StoreParam?allmsgschbx=true&t=a+b");
    // The page stays: every command was cancelled.
    EXPECT_EQ(host.Of(DISPID_DOCUMENTCOMPLETE).size(), 1u);
}

TEST_F(Browser, HostsCallPageScriptsAndScriptsReachTheExternalObject)
{
    External external;
    // The host keeps a bare pointer to a local object that is destroyed before the fixture is, so
    // the pointer is cleared again at the end of the test.
    host.external = &external;
    Go(Page("s.htm", "<html><body><div id=out></div><script>"
                     "function Twice(x) { return x * 2; }"
                     "function Report() { document.getElementById('out').innerText = String(window.external.Record('hi')); }"
                     "</script></body></html>"));
    IDispatch* d = nullptr;
    ASSERT_EQ(browser->get_Document(&d), S_OK);
    IHTMLDocument2* doc2 = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc2)), S_OK);
    d->Release();
    IDispatch* script = nullptr;
    ASSERT_EQ(doc2->get_Script(&script), S_OK);
    doc2->Release();
    // Calls a page function the way late-bound clients do: name to id, then Invoke. A failed
    // lookup returns its own HRESULT, which is what lets the "Missing" case check for
    // DISP_E_UNKNOWNNAME.
    auto call = [&](const char16_t* name, VARIANT* arg, VARIANT* result) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = script->GetIDsOfNames(IID_NULL, names, 1, 2048, &id);
        if (FAILED(hr))
            return hr;
        // A null arg gives an argument count of 0; otherwise the single variant serves as an array
        // of one, so the reversed argument order does not matter.
        DISPPARAMS dp{arg, nullptr, arg ? 1u : 0u, 0};
        return script->Invoke(id, IID_NULL, 2048, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
    };
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    arg.vt = VT_I4;
    arg.lVal = 21;
    ASSERT_EQ(call(u"Twice", &arg, &result), S_OK);
    // A script engine may return a number as an integer or as a double. Converting to VT_I4 first
    // makes the check of 21 * 2 = 42 independent of that choice.
    VARIANT n;
    VariantInit(&n);
    ASSERT_EQ(VariantChangeType(&n, &result, 0, VT_I4), S_OK);
    EXPECT_EQ(n.lVal, 42);
    VariantClear(&result);
    EXPECT_EQ(call(u"Missing", nullptr, nullptr), DISP_E_UNKNOWNNAME);
    // One call covers both directions: the host calls Report, Report calls Record with 'hi', and
    // the 42 that Record returns is written into the div as text.
    ASSERT_EQ(call(u"Report", nullptr, nullptr), S_OK);
    script->Release();
    EXPECT_EQ(external.calls, std::vector<std::u16string>{u"hi"});
    EXPECT_EQ(InnerText(u"out"), u"42");
    // Cleared before the navigation, so that if the next page asks for the external object it gets
    // none.
    host.external = nullptr;
    Go(u"about:blank"); // the page lets go of the external object before it goes
}

TEST_F(Browser, WithoutAnExternalObjectWindowExternalIsUndefined)
{
    // The host's external pointer is still null here, so GetExternal answers S_FALSE. The script
    // runs while the page loads and leaves the type name in the div, where it can be read
    // afterwards.
    Go(Page("e.htm", "<html><body><div id=out></div><script>"
                     "document.getElementById('out').innerText = typeof window.external;"
                     "</script></body></html>"));
    EXPECT_EQ(InnerText(u"out"), u"undefined");
}

TEST_F(Browser, HistoryEnablesBackAndForward)
{
    std::u16string a = Page("a.htm", "<title>A</title>");
    std::u16string b = Page("b.htm", "<title>B</title>");
    Go(a);
    // Folds the recorded command-state events into one pair, back first and forward second. Later
    // events overwrite earlier ones, so the pair holds the latest state, and -1 would mean that no
    // event came for that command.
    auto state = [&] {
        std::pair<int, int> s{-1, -1};
        for (const Event& e : host.Of(DISPID_COMMANDSTATECHANGE))
            (e.a == CSC_NAVIGATEBACK ? s.first : s.second) = e.b;
        return s;
    };
    EXPECT_EQ(state(), std::make_pair(0, 0));
    Go(b);
    // With two entries in the history and the second one showing, back is possible and forward is
    // not; after GoBack the pair is reversed.
    EXPECT_EQ(state(), std::make_pair(1, 0));
    ASSERT_EQ(browser->GoBack(), S_OK);
    // The return value of GoBack only says that the navigation was accepted. The title and state
    // events are read after the messages have been pumped.
    TestPumpMessages();
    EXPECT_EQ(host.Of(DISPID_TITLECHANGE).back().text, u"A");
    EXPECT_EQ(state(), std::make_pair(0, 1));
    ASSERT_EQ(browser->GoForward(), S_OK);
    TestPumpMessages();
    EXPECT_EQ(host.Of(DISPID_TITLECHANGE).back().text, u"B");
    EXPECT_EQ(state(), std::make_pair(1, 0));
    // The newest entry is showing, so there is nothing to go forward to and the call fails at
    // once, without needing a pump.
    EXPECT_EQ(browser->GoForward(), E_FAIL);
}

TEST_F(Browser, SecurePagesShowTheLockAndPlainOnesClearIt)
{
    Go(u"https://127.0.0.1:1/secure.htm"); // nothing listens: the error page, but a secure address
    auto locks = host.Of(DISPID_SETSECURELOCKICON);
    // Also guards the index below. The list keeps growing over the test, so the plain page's event
    // is the second entry, not the first.
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].a, secureLockIconSecure128Bit);
    Go(Page("plain.htm", "<p>x</p>"));
    locks = host.Of(DISPID_SETSECURELOCKICON);
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[1].a, secureLockIconUnsecure);
}

TEST_F(Browser, DomEditsAndFormsThroughTheHostInterfaces)
{
    Go(Page("f.htm", "<html><body><div id=mcx_data>PageDimension:400,300</div>"
                     "<form id=Options><input type=checkbox id=allmsgschbx name=allmsgschbx></form>"
                     "<iframe name=Content src=about:blank></iframe></body></html>"));
    IDispatch* d = nullptr;
    ASSERT_EQ(browser->get_Document(&d), S_OK);
    IHTMLDocument2* doc2 = nullptr;
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc2));
    d->Release();
    IHTMLElementCollection* forms = nullptr;
    ASSERT_EQ(doc2->get_forms(&forms), S_OK);
    LONG count = 0;
    forms->get_length(&count);
    EXPECT_EQ(count, 1);
    // none stays VT_EMPTY and fills the second parameter of item, which matters only when several
    // elements match a name.
    VARIANT index, none;
    VariantInit(&index);
    VariantInit(&none);
    // A number selects by position, counting from 0, so this asks for the first form in the
    // document.
    index.vt = VT_I4;
    index.lVal = 0;
    IDispatch* formDisp = nullptr;
    forms->item(index, none, &formDisp);
    forms->Release();
    // item can succeed and still give null when nothing matches, so the pointer is checked before
    // it is used.
    ASSERT_TRUE(formDisp);
    IHTMLFormElement* form = nullptr;
    ASSERT_EQ(formDisp->QueryInterface(IID_IHTMLFormElement, reinterpret_cast<void**>(&form)), S_OK);
    formDisp->Release();
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"allmsgschbx");
    IDispatch* boxDisp = nullptr;
    form->item(name, none, &boxDisp);
    // Frees the string and resets the variant to VT_EMPTY, which is why name can be filled again
    // below for the frame lookup.
    VariantClear(&name);
    form->Release();
    ASSERT_TRUE(boxDisp);
    IHTMLInputElement* box = nullptr;
    ASSERT_EQ(boxDisp->QueryInterface(IID_IHTMLInputElement, reinterpret_cast<void**>(&box)), S_OK);
    boxDisp->Release();
    box->put_checked(VARIANT_TRUE);
    VARIANT_BOOL checked = VARIANT_FALSE;
    box->get_checked(&checked);
    // VARIANT_TRUE is -1, not 1, so the value is compared with the constant rather than with a C++
    // true.
    EXPECT_EQ(checked, VARIANT_TRUE);
    box->Release();
    // The frame by its name in the collection of all elements.
    IHTMLElementCollection* all = nullptr;
    doc2->get_all(&all);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"Content");
    IDispatch* frameDisp = nullptr;
    all->item(name, none, &frameDisp);
    VariantClear(&name);
    all->Release();
    ASSERT_TRUE(frameDisp);
    IHTMLFrameBase* frame = nullptr;
    // A failure here does not leave the test, so the releases below still run; the null check on
    // frame covers that case.
    EXPECT_EQ(frameDisp->QueryInterface(IID_IHTMLFrameBase, reinterpret_cast<void**>(&frame)), S_OK);
    if (frame)
        frame->Release();
    frameDisp->Release();
    doc2->Release();
    // innerHTML replaces the content; the same element object comes back each time.
    IHTMLElement* data = Element(u"mcx_data");
    // Both variables hold the same pointer but each lookup added a reference, so each is released
    // once.
    IHTMLElement* again = Element(u"mcx_data");
    EXPECT_EQ(data, again);
    BSTR html = SysAllocString(u"<b>Title:y</b>");
    data->put_innerHTML(html);
    SysFreeString(html);
    data->Release();
    again->Release();
    // The assigned string was parsed as markup: the b tags are gone from the text, and the earlier
    // PageDimension text has been replaced.
    EXPECT_EQ(InnerText(u"mcx_data"), u"Title:y");
    EXPECT_EQ(Element(u"nothing"), nullptr);
}

TEST_F(Browser, PaintsThePageAndClicksFollowLinks)
{
    host.cancel = [](const std::u16string& url) { return url.rfind(u"mcxcmd://", 0) == 0; };
    Go(Page("draw.htm", "<html><body style='margin:0'><div style='background-color:#ff0000;width:100px;height:50px'>"
                        "</div><a href='mcxcmd://Next' style='display:block;width:200px;height:40px'>next</a>"
                        "</body></html>"));
    // Saved inside the fixture's folder, so TearDown removes the picture along with the pages.
    const std::string png = (m_dir / "page.png").string();
    ASSERT_TRUE(UserSaveWindowPng(BrowserWindow(), png.c_str()));
    HBITMAP bm = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
    // With no body margin the red box covers x 0 to 99 and y 0 to 49, so (10, 10) lies inside it.
    // The point (300, 200) is beyond both the box and the link and shows the page background.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 300, 200), RGB(255, 255, 255));
    // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(bm);
    // The link starts below the 50-pixel box and is 40 pixels high, so (20, 60) falls on it. Press
    // and release at the same point make up the click.
    TestInputMouseAt(BrowserWindow(), WM_LBUTTONDOWN, 20, 60);
    TestInputMouseAt(BrowserWindow(), WM_LBUTTONUP, 20, 60);
    TestPumpMessages();
    EXPECT_EQ(host.Of(DISPID_BEFORENAVIGATE2).back().text, u"mcxcmd://Next");
}

TEST_F(Browser, TheBodyDrawsThePageIntoADc)
{
    Go(Page("render.htm", "<html><body id='b' style='margin:0'><div id='d' style='background-color:#0000ff;"
                          "width:100px;height:50px'></div></body></html>"));
    IHTMLElement* body = Element(u"b");
    ASSERT_NE(body, nullptr);
    IHTMLBodyElement* bodyElement = nullptr;
    ASSERT_EQ(body->QueryInterface(IID_IHTMLBodyElement, reinterpret_cast<void**>(&bodyElement)), S_OK);
    BSTR scroll = SysAllocString(u"auto");
    EXPECT_EQ(bodyElement->put_scroll(scroll), S_OK);
    SysFreeString(scroll);
    // Reset so that, if get_scroll wrote nothing, the string freed above would not be read or
    // freed a second time. SysFreeString accepts null.
    scroll = nullptr;
    bodyElement->get_scroll(&scroll);
    EXPECT_EQ(std::u16string(scroll ? scroll : u""), u"auto");
    SysFreeString(scroll);
    bodyElement->Release();

    IHTMLElementRender* render = nullptr;
    ASSERT_EQ(body->QueryInterface(IID_IHTMLElementRender, reinterpret_cast<void**>(&render)), S_OK);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC rather than from dc: a fresh memory DC holds a one-bit bitmap, and a
    // bitmap compatible with it would lose the colours checked below.
    HBITMAP bm = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(render->DrawToDC(dc), S_OK);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 300, 200), RGB(255, 255, 255));
    EXPECT_EQ(render->DrawToDC(nullptr), E_INVALIDARG);
    // Puts the original bitmap back so that bm is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    render->Release();
    body->Release();

    IHTMLElement* div = Element(u"d");
    ASSERT_NE(div, nullptr);
    // Only the body offers drawing and the scroll attribute; an ordinary div has to refuse both
    // interfaces.
    EXPECT_EQ(div->QueryInterface(IID_IHTMLElementRender, reinterpret_cast<void**>(&render)), E_NOINTERFACE);
    EXPECT_EQ(div->QueryInterface(IID_IHTMLBodyElement, reinterpret_cast<void**>(&bodyElement)), E_NOINTERFACE);
    div->Release();
}

TEST_F(Browser, TheHostDecidesOnContextMenus)
{
    Go(Page("menu.htm", "<html><body style='margin:0'><input id=pw type=password style='width:100px;height:20px'>"
                        "<p>text</p></body></html>"));
    // Empties the log, so that what is taken later comes only from the clicks in this test.
    HeadlessLogTakeForTesting();
    host.contextMenuAnswer = S_OK;
    TestInputMouseAt(BrowserWindow(), WM_RBUTTONDOWN, 5, 5);
    TestInputMouseAt(BrowserWindow(), WM_RBUTTONUP, 5, 5);
    TestPumpMessages();
    EXPECT_EQ(host.contextMenus, 1);
    EXPECT_EQ(host.contextTag, u"INPUT");
    // An S_OK answer means the host dealt with the menu, so the browser must show none and nothing
    // is logged. The S_FALSE answer further down leaves exactly one entry.
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
    host.contextMenuAnswer = S_FALSE;
    TestInputMouseAt(BrowserWindow(), WM_RBUTTONDOWN, 5, 5);
    TestInputMouseAt(BrowserWindow(), WM_RBUTTONUP, 5, 5);
    TestPumpMessages();
    EXPECT_EQ(HeadlessLogTakeForTesting().size(), 1u);
}

} // namespace

namespace {

// Calls a function of the page's script object (as hosts do); the HRESULT, the result in out.
HRESULT CallPageScript(IWebBrowser2* browser, const char16_t* name, VARIANT* out)
{
    IDispatch* d = nullptr;
    // Having no document is reported as S_FALSE, which FAILED would let through, so the result is
    // compared with S_OK and the pointer is checked as well.
    if (browser->get_Document(&d) != S_OK || !d)
        return E_FAIL;
    IHTMLDocument2* doc2 = nullptr;
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc2));
    d->Release();
    IDispatch* script = nullptr;
    // If the interface was refused, doc2 is still null and the call is reported as E_FAIL.
    HRESULT hr = doc2 ? doc2->get_Script(&script) : E_FAIL;
    if (doc2)
        doc2->Release();
    if (FAILED(hr))
        return hr;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // An unknown name leaves its HRESULT in hr and skips Invoke, so callers can tell a missing
    // function from one that failed.
    hr = script->GetIDsOfNames(IID_NULL, names, 1, 2048, &id);
    if (SUCCEEDED(hr)) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        hr = script->Invoke(id, IID_NULL, 2048, DISPATCH_METHOD, &none, out, nullptr, nullptr);
    }
    script->Release();
    return hr;
}

// Unlike Text, this converts: a number 42 becomes "42". The source variant is left unchanged, and
// a value that cannot be converted gives an empty string.
std::u16string TextOf(const VARIANT& v)
{
    VARIANT s;
    VariantInit(&s);
    std::u16string out;
    if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && s.bstrVal)
        out = s.bstrVal;
    VariantClear(&s);
    return out;
}

} // namespace

TEST_F(Browser, FramesLoadWithTheirScriptsAndTheirFunctionsAreReachedThroughThePage)
{
    Page("inner.htm", "<html><body><script>function OnlyInFrame() { return 'frame'; }"
                      "function Both() { return 'inner'; }</script></body></html>");
    // A page that frames itself stops after a few levels.
    Page("self.htm", "<html><body><iframe src=\"self.htm\"></iframe><script>function Deep() { return 1; }</script>"
                     "</body></html>");
    // Written after the pages it frames. Both is defined in the outer page and in inner.htm, to
    // show which one wins, while OnlyInFrame and Deep exist only in framed pages.
    Go(Page("outer.htm", "<html><body><iframe name=Content src=\"inner.htm\"></iframe>"
                         "<iframe src=\"self.htm\"></iframe>"
                         "<script>function Both() { return 'outer'; }</script></body></html>"));
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(CallPageScript(browser, u"OnlyInFrame", &r), S_OK);
    EXPECT_EQ(TextOf(r), u"frame");
    // The result is cleared before r is used again, since a string left in it would leak when
    // overwritten.
    VariantClear(&r);
    ASSERT_EQ(CallPageScript(browser, u"Both", &r), S_OK);
    EXPECT_EQ(TextOf(r), u"outer"); // the page's own function comes first
    VariantClear(&r);
    // Success here shows that the self-framing page was loaded, ran its script, and did not keep
    // Go from returning.
    EXPECT_EQ(CallPageScript(browser, u"Deep", &r), S_OK);
    VariantClear(&r);
    EXPECT_EQ(CallPageScript(browser, u"Nowhere", &r), DISP_E_UNKNOWNNAME);

    // The frame element, found by name among all elements as hosts look for it, is a frame.
    IDispatch* d = nullptr;
    ASSERT_EQ(browser->get_Document(&d), S_OK);
    IHTMLDocument2* doc2 = nullptr;
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc2));
    d->Release();
    ASSERT_NE(doc2, nullptr);
    IHTMLElementCollection* all = nullptr;
    ASSERT_EQ(doc2->get_all(&all), S_OK);
    VARIANT name, index;
    VariantInit(&name);
    VariantInit(&index);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"Content");
    IDispatch* item = nullptr;
    all->item(name, index, &item);
    VariantClear(&name);
    ASSERT_NE(item, nullptr);
    IHTMLFrameBase* frame = nullptr;
    EXPECT_EQ(item->QueryInterface(IID_IHTMLFrameBase, reinterpret_cast<void**>(&frame)), S_OK);
    if (frame)
        frame->Release();
    item->Release();
    all->Release();
    doc2->Release();
}

// Python's web server on a loopback port, serving a folder, for one test.
class WebServer {
public:
    // Starts the server as a child process and waits for it to announce its port; asking for port
    // 0 lets the system choose a free one. When Python is absent, the pipe fails or the
    // announcement is not understood, the port stays 0 and the test skips itself.
    explicit WebServer(const fs::path& folder)
    {
        if (!fs::exists("/usr/bin/python3"))
            return;
        int out[2];
        if (::pipe(out) != 0)
            return;
        // If fork fails, m_pid is -1: the parent then reads end of file, leaves the port at 0, and
        // the destructor has nothing to stop.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1); // the port line; the request log would hit the closed pipe
            if (int null = ::open("/dev/null", O_WRONLY); null >= 0)
                ::dup2(null, 2);
            ::close(out[0]);
            ::execl("/usr/bin/python3", "python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                    folder.c_str(), "0", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // "Serving HTTP on 127.0.0.1 port N (...)"
        std::string line;
        // Reading byte by byte stops right at the first newline and blocks until the server has
        // printed it. The parent closed its own write end first, so a child that dies early gives
        // end of file instead of an endless wait.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        // The text " port " is 6 characters long, so at + 6 is the first digit. For "... port 8123
        // (...", atoi reads 8123 and stops at the space.
        size_t at = line.find(" port ");
        if (at != std::string::npos)
            m_port = std::atoi(line.c_str() + at + 6);
    }
    ~WebServer()
    {
        // The test for a positive id matters: kill with -1 would signal each process the user may
        // signal. Waiting afterwards reaps the child so that it does not remain as a zombie.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

TEST_F(Browser, AWebPageFramesOnlyWebPages)
{
    const std::u16string local = Page("secret.htm", "<html><body><script>function Secret() { return 1; }</script></body></html>");
    // Page returns a Windows-style name, so it is converted back before the folder is taken. The
    // served folder lies beneath the pages folder, which keeps secret.htm itself outside what the
    // server offers.
    const fs::path web = fs::path(qvwin::ToLinuxPath(local)).parent_path() / "web";
    fs::create_directories(web);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server starts.
    std::ofstream(web / "framed.htm") << "<html><body><script>function Served() { return 2; }</script></body></html>";
    std::ofstream(web / "page.htm") << "<html><body><iframe src=\"file:///" << qvwin::ToUtf8(local)
                                    << "\"></iframe><iframe src=\"framed.htm\"></iframe></body></html>";
    WebServer server(web);
    if (server.Port() == 0)
        GTEST_SKIP() << "no python3 web server";
    Go(qvwin::FromUtf8("http://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm"));
    VARIANT r;
    VariantInit(&r);
    // Shows that frames of this page do load and run, so the missing Secret below comes from the
    // refused local frame and not from a page that failed to load.
    EXPECT_EQ(CallPageScript(browser, u"Served", &r), S_OK);
    VariantClear(&r);
    EXPECT_EQ(CallPageScript(browser, u"Secret", &r), DISP_E_UNKNOWNNAME);
}

TEST_F(Browser, PageTimersRunOnceOrRepeatUntilCleared)
{
    // Switched on before the page loads, because the script sets its timers during the load and
    // they must run on the clock that the test advances.
    UserTestClockEnableForTesting(TRUE);
    Go(Page("t.htm", "<html><body><div id=once>0</div><div id=ticks>0</div><div id=text>0</div><script>"
                     "var ticks = 0;"
                     "setTimeout(function() { document.getElementById('once').innerText = 'done'; }, 300);"
                     "var every = setInterval(function() {"
                     "  ticks++; document.getElementById('ticks').innerText = String(ticks);"
                     "  if (ticks == 3) clearInterval(every); }, 100);"
                     "var dropped = setTimeout(\"document.getElementById('text').innerText = 'ran'\", 50);"
                     "clearTimeout(dropped);"
                     "setTimeout(\"document.getElementById('text').innerText = 'text'\", 50);"
                     "</script></body></html>"));
    EXPECT_EQ(InnerText(u"once"), u"0");
    // Six steps of 100 make 600, past the 300 of the single timer and enough for six ticks of the
    // interval. The counter still ends at 3, because the third tick clears it.
    for (int i = 0; i < 6; ++i) {
        UserTestClockAdvanceForTesting(100);
        TestPumpMessages();
    }
    EXPECT_EQ(InnerText(u"once"), u"done");
    EXPECT_EQ(InnerText(u"ticks"), u"3"); // cleared from inside its own tick
    EXPECT_EQ(InnerText(u"text"), u"text");

    // Timers of a page end with it: the next page sees none of them.
    Go(Page("u.htm", "<html><body><div id=once>0</div><script>"
                     "setInterval(function() { document.getElementById('once').innerText = 'tick'; }, 100);"
                     "</script></body></html>"));
    // Reuses the id "once", so a tick surviving from the previous page would overwrite "quiet".
    // The 500 that follow would be time for five such ticks.
    Go(Page("v.htm", "<html><body><div id=once>quiet</div></body></html>"));
    UserTestClockAdvanceForTesting(500);
    TestPumpMessages();
    EXPECT_EQ(InnerText(u"once"), u"quiet");
    // The checks above do not leave the test when they fail, so the clock is switched back in that
    // case too.
    UserTestClockEnableForTesting(FALSE);
}
