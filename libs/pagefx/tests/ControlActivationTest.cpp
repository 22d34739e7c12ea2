// The effect control in a container: quick activation, in-place activation with a window of its
// own or windowless, and aggregation.
#include "libs/pagefx/control/QVPageFX.h"

#include "TestSupport.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <string>

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

namespace {

// The caller owns the returned reference and releases it once the control exists; the control
// lives on without the factory.
IClassFactory* Factory()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_QVPageFX, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
}

// Hands back a reference that the caller must release, or null when the object lacks the
// interface, since the result code is dropped.
template <class I>
I* Query(IUnknown* unk)
{
    I* out = nullptr;
    unk->QueryInterface(qvcom::uuid_of<I>(), reinterpret_cast<void**>(&out));
    return out;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// A container's site for one control: client site and in-place site, windowless only when it
// offers that. It records what the control tells it.
struct Site final : IOleClientSite, IOleInPlaceSiteWindowless, IAdviseSinkEx, IPropertyNotifySink {
    explicit Site(bool windowless) : offersWindowless(windowless)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"EffectContainer";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // A second site registers the same class name again; that call fails, and its result is
        // ignored because the first registration still serves.
        RegisterClassExW(&wc);
        // The parent has to be visible itself, because IsWindowVisible on the control's window
        // also looks at its parents.
        parent = CreateWindowExW(0, u"EffectContainer", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~Site() { DestroyWindow(parent); }

    bool offersWindowless;
    HWND parent = nullptr;
    // A rectangle of 200 by 100, from 220 - 20 and 130 - 30; the window size and pixel checks
    // below rest on it.
    RECT pos{20, 30, 220, 130};
    // The tests compare these counters with exact numbers, so a notification sent twice fails as
    // much as one left out.
    int activated = 0, activatedWindowless = 0, uiActivated = 0, uiDeactivated = 0, deactivated = 0;
    int invalidated = 0, viewChanges = 0, shown = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // The class has several IUnknown bases, so a request for IUnknown is answered through the
        // same one each time to keep one identity. The windowless interface is refused unless
        // offered, although the class implements it, which leaves a control with only the plain
        // in-place interfaces.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx ||
                 (riid == IID_IOleInPlaceSiteWindowless && offersWindowless))
            *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        else if (riid == IID_IAdviseSink || riid == IID_IAdviseSinkEx)
            *ppv = static_cast<IAdviseSinkEx*>(this);
        else if (riid == IID_IPropertyNotifySink)
            *ppv = static_cast<IPropertyNotifySink*>(this);
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The site lives on the test's stack, so the counts are constants and no Release can delete
    // it. A control must therefore let go of the site before the test ends.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override
    {
        ++shown;
        return S_OK;
    }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        *phwnd = parent;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override
    {
        ++activated;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override
    {
        ++uiActivated;
        return S_OK;
    }
    // No frame or document window is offered, so activation has to work without either. Position
    // and clip are the same rectangle, so nothing is cut off.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT posRect, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO) override
    {
        *frame = nullptr;
        *doc = nullptr;
        *posRect = pos;
        *clip = pos;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override
    {
        ++uiDeactivated;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivate() override
    {
        ++deactivated;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL*, DWORD flags) override
    {
        // Adds one only when the flags are exactly ACTIVATE_WINDOWLESS; an extended activation
        // with a window would leave both activation counters at 0.
        activatedWindowless += flags == ACTIVATE_WINDOWLESS;
        return S_OK;
    }
    // Counts in the same field as the plain call, so the tests need not know which of the two ways
    // the control takes.
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override
    {
        ++deactivated;
        return S_OK;
    }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }
    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
    STDMETHODIMP GetCapture() override { return S_FALSE; }
    STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override
    {
        ++invalidated;
        return S_OK;
    }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
    // IAdviseSinkEx
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++viewChanges; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
    STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}
    // IPropertyNotifySink
    STDMETHODIMP OnChanged(DISPID) override { return S_OK; }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

// One site object plays client site, view sink and property sink. The event sink stays null, which
// goes with the event cookie of 0 expected later. The structure only borrows these pointers, so
// the site has to outlive its use.
QACONTAINER ContainerOf(Site& site)
{
    QACONTAINER qa{};
    qa.cbSize = sizeof qa;
    qa.pClientSite = &site;
    qa.pAdviseSink = &site;
    qa.pPropertyNotifySink = &site;
    qa.dwAmbientFlags = QACONTAINER_USERMODE;
    return qa;
}

TEST(EffectControlActivation, QuickActivationHandsOverSiteAndSinksAndAnswersStatus)
{
    IClassFactory* factory = Factory();
    IQuickActivate* quick = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQuickActivate, reinterpret_cast<void**>(&quick)), S_OK);
    factory->Release();
    Site site(false);
    QACONTAINER qa = ContainerOf(site);
    QACONTROL control{};
    control.cbSize = sizeof control;
    EXPECT_EQ(quick->QuickActivate(nullptr, &control), E_POINTER);
    // A size of 4 bytes cannot hold the answer, so the call has to be turned down as an invalid
    // argument.
    QACONTROL small{};
    small.cbSize = 4;
    EXPECT_EQ(quick->QuickActivate(&qa, &small), E_INVALIDARG);
    ASSERT_EQ(quick->QuickActivate(&qa, &control), S_OK);
    EXPECT_EQ(control.dwMiscStatus, 131473u);
    EXPECT_NE(control.dwViewStatus & VIEWSTATUS_OPAQUE, 0u);
    EXPECT_NE(control.dwPropNotifyCookie, 0u);
    EXPECT_EQ(control.dwEventCookie, 0u);

    IOleObject* ole = Query<IOleObject>(quick);
    IOleClientSite* given = nullptr;
    ole->GetClientSite(&given);
    // The site's bases lie at different addresses, so each check compares the pointer of the very
    // interface that was asked for.
    EXPECT_EQ(given, static_cast<IOleClientSite*>(&site));
    IViewObject* view = Query<IViewObject>(quick);
    IAdviseSink* sink = nullptr;
    view->GetAdvise(nullptr, nullptr, &sink);
    EXPECT_EQ(sink, static_cast<IAdviseSink*>(&site));
    // Extents are in hundredths of a millimetre, so this is 30 by 15 mm; it has to come back
    // unchanged, with no rounding to whole pixels.
    SIZEL extent{3000, 1500};
    EXPECT_EQ(quick->SetContentExtent(&extent), S_OK);
    SIZEL back{};
    quick->GetContentExtent(&back);
    EXPECT_EQ(back.cx, 3000);
    EXPECT_EQ(back.cy, 1500);
    // Without in-place activation, a closed sheet tells the view sink.
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {}}});
    IQVPageFX* fx = Query<IQVPageFX>(quick);
    // S_FALSE reports the cancelled sheet, yet the view sink still gets its one change.
    EXPECT_EQ(fx->ShowProperties(), S_FALSE);
    fx->Release();
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(site.viewChanges, 1);
    // Sink and site are withdrawn before the last release, because both pointers lead to an object
    // on the stack.
    view->SetAdvise(0, 0, nullptr);
    ole->SetClientSite(nullptr);
    view->Release();
    ole->Release();
    quick->Release();
}

TEST(EffectControlActivation, InPlaceInAWindowOfItsOwnThatDrawsTheEffect)
{
    IClassFactory* factory = Factory();
    IOleObject* ole = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    factory->Release();
    Site site(false);
    ole->SetClientSite(&site);
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(ole);
    // The handle starts out non-null, so the check after the call shows that a failed GetWindow
    // also clears it.
    HWND none = reinterpret_cast<HWND>(1);
    EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
    EXPECT_EQ(none, nullptr);

    // One verb covers the whole way: in-place activation, UI activation and the request to show
    // the object, each reported once.
    ASSERT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &site, 0, site.parent, &site.pos), S_OK);
    EXPECT_EQ(site.activated, 1);
    EXPECT_EQ(site.uiActivated, 1);
    EXPECT_EQ(site.shown, 1);
    HWND own = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&own), S_OK);
    ASSERT_TRUE(IsWindow(own));
    EXPECT_EQ(GetParent(own), site.parent);
    EXPECT_TRUE(IsWindowVisible(own));
    RECT r{};
    GetWindowRect(own, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);

    // The window shows what the view draws into the same rectangle.
    pagefx_test::Surface expected(200, 100);
    IViewObject* view = Query<IViewObject>(ole);
    // The bounds start at 0,0 like the window's own client area, not at the window's place 20,30
    // in the parent, so pixels can be compared at equal coordinates.
    const RECTL bounds{0, 0, 200, 100};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, expected.hdc, &bounds, nullptr, nullptr, 0),
              S_OK);
    // No message loop runs here, so both windows are made to paint at once; otherwise the pixels
    // read below could predate the effect.
    UpdateWindow(site.parent);
    UpdateWindow(own);
    HDC dc = GetDC(own);
    int same = 0, coloured = 0;
    // Rows 5 to 95 and columns 5 to 195 in steps of 10 give 10 * 20 = 200 samples, of which ten
    // may differ. The count of coloured pixels rules out two blank pictures that merely agree.
    for (int y = 5; y < 100; y += 10)
        for (int x = 5; x < 200; x += 10) {
            const COLORREF c = GetPixel(dc, x, y);
            same += c == expected.at(x, y);
            coloured += c != RGB(255, 255, 255);
        }
    ReleaseDC(own, dc);
    EXPECT_GE(same, 190) << "of 200 sampled pixels";
    EXPECT_GT(coloured, 0);

    // A cancelled sheet repaints the window, not the view sink; moving follows the site.
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {}}});
    IQVPageFX* fx = Query<IQVPageFX>(ole);
    EXPECT_EQ(fx->ShowProperties(), S_FALSE);
    fx->Release();
    HeadlessScriptSetForTesting({});
    RECT dirty{};
    // UpdateWindow emptied the update region earlier, so the area pending now stems from the
    // sheet.
    EXPECT_TRUE(GetUpdateRect(own, &dirty, FALSE));
    const RECT moved{0, 0, 50, 40};
    inPlace->SetObjectRects(&moved, &moved);
    GetWindowRect(own, &r);
    EXPECT_EQ(r.right - r.left, 50);

    EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, &site, 0, site.parent, nullptr), S_OK);
    EXPECT_EQ(site.uiDeactivated, 1);
    EXPECT_FALSE(IsWindowVisible(own));
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(site.deactivated, 1);
    EXPECT_FALSE(IsWindow(own));
    // Deactivating again succeeds but must not tell the site a second time.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(site.deactivated, 1);
    // Verb 7 is none that the control knows, and the answer is an error instead of a fallback to
    // another verb.
    EXPECT_EQ(ole->DoVerb(7, nullptr, &site, 0, site.parent, nullptr), E_NOTIMPL);

    // Closing an active control ends the activation and its window.
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.parent, nullptr), S_OK);
    // Plain in-place activation does not activate the user interface, so the count from the first
    // round stays at 1.
    EXPECT_EQ(site.uiActivated, 1);
    inPlace->GetWindow(&own);
    ole->Close(OLECLOSE_NOSAVE);
    EXPECT_FALSE(IsWindow(own));
    // This is the second activation's own notice; the first one ended in InPlaceDeactivate above.
    EXPECT_EQ(site.deactivated, 2);
    ole->SetClientSite(nullptr);
    view->Release();
    inPlace->Release();
    ole->Release();
}

TEST(EffectControlActivation, WindowlessThroughASiteThatAllowsIt)
{
    IClassFactory* factory = Factory();
    IOleObject* ole = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    factory->Release();
    Site site(true);
    ole->SetClientSite(&site);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.parent, nullptr), S_OK);
    // A windowless start is reported through the extended call with its flag, so the plain
    // activation counter stays at 0.
    EXPECT_EQ(site.activatedWindowless, 1);
    EXPECT_EQ(site.activated, 0);
    IOleInPlaceObjectWindowless* inPlace = Query<IOleInPlaceObjectWindowless>(ole);
    HWND own = nullptr;
    // There is no window to name, so GetWindow fails even though the control is active.
    EXPECT_EQ(inPlace->GetWindow(&own), E_FAIL);
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {}}});
    IQVPageFX* fx = Query<IQVPageFX>(ole);
    fx->ShowProperties();
    fx->Release();
    HeadlessScriptSetForTesting({});
    // With no window to invalidate, the control asks the site for the repaint, once.
    EXPECT_EQ(site.invalidated, 1);
    EXPECT_EQ(site.viewChanges, 0);
    // Dropping the site deactivates.
    ole->SetClientSite(nullptr);
    // The control has to send this notice while it still holds the old site; once the pointer was
    // dropped, nobody could be told.
    EXPECT_EQ(site.deactivated, 1);
    inPlace->Release();
    ole->Release();
}

// An outer object that hands every other interface on to the control inside it.
struct Outer final : IUnknown {
    // Filled in only by the creation call; until then every interface except IUnknown is refused.
    IUnknown* inner = nullptr;
    // The object is on the stack and never deletes itself, so the count serves purely for checking
    // that references balance.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown must come from the outer object, since COM takes that pointer as the identity
        // of the whole aggregate.
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

TEST(EffectControlActivation, AggregatesUnderAnOuterObject)
{
    IClassFactory* factory = Factory();
    Outer outer;
    IQVPageFX* wrong = nullptr;
    // With an outer object only IUnknown may be asked for at creation, because the outer object
    // needs the inner one's own IUnknown to hold and to forward to.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IQVPageFX, reinterpret_cast<void**>(&wrong)), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(wrong, nullptr);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    factory->Release();
    // Were the two the same, forwarding a request to inner would lead back to the outer object and
    // never end.
    ASSERT_NE(outer.inner, static_cast<IUnknown*>(&outer));

    // Interfaces of the control count on the outer object and answer for it.
    IQVPageFX* fx = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IQVPageFX, reinterpret_cast<void**>(&fx)), S_OK);
    // One reference from the start plus one for fx: the control's interface counts on the outer
    // object, not on the control.
    EXPECT_EQ(outer.refs, 2u);
    IUnknown* identity = nullptr;
    fx->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    IPersistStreamInit* persist = nullptr;
    // The request travels from the control to the outer object and back to the inner unknown, so
    // one interface of the control still reaches another.
    EXPECT_EQ(fx->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_QVPageFX);
    persist->Release();
    fx->Release();
    // Back at the starting count, so every reference taken through the aggregate was given back.
    EXPECT_EQ(outer.refs, 1u);
    // The inner unknown alone keeps the control alive; releasing it ends the control.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

} // namespace
