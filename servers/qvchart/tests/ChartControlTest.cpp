// The chart control created by ProgID from the registered server, embedded in a small headless
// container (windowless and windowed), drawn, driven through IDispatch and saved.
#include "servers/qvchart/control/ChartControl.h"
#include "servers/qvchart/control/ChartPersist.h"
#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartGridlines.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/com/TypeLib.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <random>
#include <vector>

#include <unistd.h>

using namespace qvchart;

namespace {

// A container's site: client site, windowless in-place site (windowless on request), control
// site and ambient properties.
class TestSite final : public IOleClientSite,
                       public IOleInPlaceSiteWindowless,
                       public IOleControlSite,
                       public IDispatch {
public:
    bool windowless = true;
    bool userMode = true;
    HWND parent = nullptr;
    RECT pos{10, 20, 388, 322};
    int invalidations = 0, uiActivations = 0, propertyFrames = 0, shows = 0;
    bool active = false;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx || riid == IID_IOleWindow ||
                 riid == IID_IOleInPlaceSiteWindowless)
            *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        else if (riid == IID_IOleControlSite)
            *ppv = static_cast<IOleControlSite*>(this);
        else if (riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override
    {
        ++shows;
        return S_OK;
    }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow, IOleInPlaceSite(Ex, Windowless)
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        *phwnd = parent;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override
    {
        active = true;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override
    {
        ++uiActivations;
        return S_OK;
    }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO) override
    {
        *ppFrame = nullptr;
        *ppDoc = nullptr;
        *lprcPosRect = pos;
        *lprcClipRect = pos;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override
    {
        active = false;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    STDMETHODIMP OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD) override
    {
        *pfNoRedraw = FALSE;
        active = true;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override
    {
        active = false;
        return S_OK;
    }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }
    STDMETHODIMP CanWindowlessActivate() override { return windowless ? S_OK : S_FALSE; }
    STDMETHODIMP GetCapture() override { return S_FALSE; }
    STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override
    {
        ++invalidations;
        return S_OK;
    }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
#pragma push_macro("TranslateAccelerator")
#undef TranslateAccelerator
    STDMETHODIMP TranslateAccelerator(LPMSG, DWORD) override { return S_FALSE; }
#pragma pop_macro("TranslateAccelerator")
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override
    {
        ++propertyFrames;
        return S_OK;
    }
    // IDispatch: the ambient user mode
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (id != -709 || !result)
            return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BOOL;
        result->boolVal = userMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

struct ViewSink final : IAdviseSink {
    int changes = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IAdviseSink ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG) override { changes += aspect == DVASPECT_CONTENT; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
};

template <class I>
I* As(IUnknown* unk)
{
    I* p = nullptr;
    EXPECT_EQ(unk->QueryInterface(qvcom::uuid_of<I>(), reinterpret_cast<void**>(&p)), S_OK);
    if (p)
        p->Release(); // the test holds the chart itself
    return p;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A white 32-bit bitmap selected into a memory DC.
struct Bitmap {
    Bitmap(int w, int h) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Bitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2)
                n += Near(At(x, y), c, 8);
        return n;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

class ChartControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("qvchart_ctl_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            if (!m)
                GTEST_SKIP() << "the drawing server or graphics component is not built";
            modules.push_back(m);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
        }
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Qvchart.QVChart", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&chart)),
                  S_OK);
        ASSERT_TRUE(chart);
    }
    void TearDown() override
    {
        if (chart)
            chart->Release();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            FreeLibrary(*it);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    CChart& Object() { return *static_cast<CChart*>(chart); }
    void Fill(std::vector<std::vector<double>> columns)
    {
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        ASSERT_TRUE(ds);
        ds->FreezeEvents(1);
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_R8;
                v.dblVal = columns[c][r];
                ds->SetValue(LONG(c), LONG(r), v);
            }
        ds->FreezeEvents(0);
        ds->Release();
    }
    void DrawInto(Bitmap& b)
    {
        RECTL bounds{0, 0, b.width, b.height};
        ASSERT_EQ(As<IViewObject>(chart)->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, b.dc, &bounds, nullptr,
                                               nullptr, 0),
                  S_OK);
    }
    std::vector<uint8_t> Saved()
    {
        IStream* s = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &s);
        EXPECT_EQ(As<IPersistStreamInit>(chart)->Save(s, TRUE), S_OK);
        std::vector<uint8_t> out = Contents(s);
        s->Release();
        return out;
    }
    static std::vector<uint8_t> Contents(IStream* s)
    {
        STATSTG st{};
        s->Stat(&st, STATFLAG_NONAME);
        std::vector<uint8_t> out(size_t(st.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        s->Read(out.data(), ULONG(out.size()), &got);
        return out;
    }
    static IStream* StreamOf(const std::vector<uint8_t>& bytes)
    {
        IStream* s = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &s);
        ULONG done = 0;
        s->Write(bytes.data(), ULONG(bytes.size()), &done);
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        return s;
    }
    IQVChart* NewChart()
    {
        IQVChart* c = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&c)),
                  S_OK);
        return c;
    }

    std::filesystem::path dir;
    std::vector<HMODULE> modules;
    IQVChart* chart = nullptr;
};

TEST_F(ChartControl, ANewChartByProgIdAnswersWithItsClassDefaults)
{
    SIZEL extent{};
    EXPECT_EQ(As<IOleObject>(chart)->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 10000);
    EXPECT_EQ(extent.cy, 8000);
    EXPECT_EQ(As<IOleObject>(chart)->GetExtent(DVASPECT_ICON, &extent), E_FAIL);
    DVEXTENTINFO info{sizeof info, DVEXTENT_CONTENT, {0, 0}};
    EXPECT_EQ(As<IViewObjectEx>(chart)->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &info, &extent), S_OK);
    EXPECT_EQ(extent.cx, 5080);
    info.dwExtentMode = DVEXTENT_INTEGRAL;
    EXPECT_EQ(As<IViewObjectEx>(chart)->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &info, &extent), E_FAIL);
    float w = 0, h = 0;
    chart->GetWidth(PIXEL, &w);
    chart->GetHeight(CM, &h);
    EXPECT_FLOAT_EQ(w, 283.46457f);
    EXPECT_FLOAT_EQ(h, 226.77165f);

    IQVDataSource* ds = nullptr;
    ASSERT_EQ(chart->get_Data(&ds), S_OK);
    ASSERT_TRUE(ds);
    CLSID dsClass{};
    ds->get_CLSID(&dsClass);
    EXPECT_EQ(dsClass, CLSID_QVDataSource);
    LONG cols = -1;
    ds->ColumnCount(&cols);
    EXPECT_EQ(cols, 0);
    ds->Release();

    IOleObject* ole = As<IOleObject>(chart);
    LPOLESTR type = nullptr;
    ASSERT_EQ(ole->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(std::u16string(type), u"Orvanta Chart");
    CoTaskMemFree(type);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, 131473u);
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_ICON, &misc), S_OK);
    EXPECT_EQ(misc, 0u);
    IEnumOLEVERB* verbs = nullptr;
    EXPECT_EQ(ole->EnumVerbs(&verbs), OLEOBJ_E_NOVERBS);

    for (const IID* iid : {&IID_IDispatch, &IID_IViewObjectEx, &IID_IViewObject2, &IID_IOleInPlaceObjectWindowless,
                           &IID_IOleWindow, &IID_IOleInPlaceActiveObject, &IID_IOleControl, &IID_IPersistStreamInit,
                           &IID_IPersist, &IID_ISupportErrorInfo, &IID_IQuickActivate, &IID_IPersistStorage,
                           &IID_IDataObject, &IID_IProvideClassInfo2}) {
        IUnknown* p = nullptr;
        EXPECT_EQ(chart->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        if (p)
            p->Release();
    }
    IConnectionPointContainer* points = As<IConnectionPointContainer>(chart);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(points->FindConnectionPoint(DIID__IQVChartEvents, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    point->Release();
    CAUUID pages{};
    ASSERT_EQ(As<ISpecifyPropertyPages>(chart)->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[1], CLSID_QVChartPage2);
    CoTaskMemFree(pages.pElems);
    GUID source{};
    EXPECT_EQ(As<IProvideClassInfo2>(chart)->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IQVChartEvents);
    EXPECT_EQ(As<IProvideClassInfo2>(chart)->GetGUID(2, &source), E_INVALIDARG);
    EXPECT_EQ(As<ISupportErrorInfo>(chart)->InterfaceSupportsErrorInfo(IID_IQVChart), S_OK);
    EXPECT_EQ(As<ISupportErrorInfo>(chart)->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);

    // The server stays loaded while a chart lives.
    auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(modules.back(), "DllCanUnloadNow"));
    EXPECT_EQ(canUnload(), S_FALSE);
}

TEST_F(ChartControl, AnAggregatedChartAnswersThroughItsOuterObject)
{
    struct Outer final : IUnknown {
        IUnknown* inner = nullptr;
        ULONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown) {
                *ppv = this;
                ++refs;
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
    } outer;
    IUnknown* inner = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_QVChart, &outer, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CoCreateInstance(CLSID_QVChart, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              S_OK);
    outer.inner = inner;
    IOleObject* ole = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    IUnknown* identity = nullptr;
    ole->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, &outer);
    identity->Release();
    ole->Release();
    inner->Release();
}

TEST_F(ChartControl, WindowlessInASiteItActivatesRelaysOutAndDraws)
{
    TestSite site;
    IOleObject* ole = As<IOleObject>(chart);
    ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    TestSite other;
    EXPECT_EQ(ole->DoVerb(OLEIVERB_SHOW, nullptr, &other, 0, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(Object().IsInPlaceActive());
    EXPECT_TRUE(Object().IsWindowless());
    EXPECT_FALSE(Object().IsUIActive());
    HWND hwnd = nullptr;
    EXPECT_EQ(As<IOleInPlaceObjectWindowless>(chart)->GetWindow(&hwnd), E_FAIL);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(Object().IsUIActive());
    EXPECT_EQ(site.uiActivations, 1);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_OPEN, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_DISCARDUNDOSTATE, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(ole->DoVerb(-8, nullptr, &site, 0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ole->DoVerb(3, nullptr, &site, 0, nullptr, nullptr), OLEOBJ_S_INVALIDVERB);
    EXPECT_EQ(ole->DoVerb(-7, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(site.propertyFrames, 1);
    site.userMode = false;
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(site.propertyFrames, 2);

    // The extent relays the chart out in points; a change asks the site to repaint.
    chart->CreateColumnChart();
    const int before = site.invalidations;
    SIZEL size{14112, 10584}; // 400 × 300 points
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_GT(site.invalidations, before);
    CChartPlotArea* plot = Object().PlotAreaObject();
    ASSERT_TRUE(plot);
    // (40, 30, 320, 270) less the axis labels' bands on the left and bottom.
    EXPECT_NEAR(plot->top, 30, 0.05);
    EXPECT_NEAR(plot->right, 320, 0.05);
    EXPECT_NEAR(Object().GapUnit(), 12, 0.01);
    EXPECT_NEAR(Object().MarkerSize(), 4.8, 0.01);
    // The content extent of quick activation is stored without a relayout.
    SIZEL content{20000, 20000};
    EXPECT_EQ(As<IQuickActivate>(chart)->SetContentExtent(&content), S_OK);
    EXPECT_NEAR(plot->right, 320, 0.05);
    EXPECT_EQ(As<IQuickActivate>(chart)->GetContentExtent(&size), S_OK);
    EXPECT_EQ(size.cx, 20000);

    LRESULT result = -1;
    EXPECT_EQ(As<IOleInPlaceObjectWindowless>(chart)->OnWindowMessage(WM_ERASEBKGND, 0, 0, &result), S_OK);
    EXPECT_EQ(As<IOleInPlaceObjectWindowless>(chart)->OnWindowMessage(WM_CHAR, 'a', 0, &result), S_FALSE);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_FALSE(Object().IsUIActive());
    EXPECT_EQ(As<IOleInPlaceObject>(chart)->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(site.active);
    // Inactive, the view sink hears of changes instead.
    ViewSink sink;
    As<IViewObject>(chart)->SetAdvise(DVASPECT_CONTENT, 0, &sink);
    chart->CreateColumnChart();
    EXPECT_GT(sink.changes, 0);
    As<IViewObject>(chart)->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    ole->SetClientSite(nullptr);
}

TEST_F(ChartControl, WindowedInASiteItMakesAChildWindowThatNeverErases)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QVChartTestParent";
    RegisterClassW(&wc);
    TestSite site;
    site.windowless = false;
    site.parent = CreateWindowExW(0, u"QVChartTestParent", u"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(site.parent);
    ShowWindow(site.parent, SW_SHOW);
    IOleObject* ole = As<IOleObject>(chart);
    ole->SetClientSite(&site);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, nullptr, nullptr), S_OK);
    HWND hwnd = nullptr;
    ASSERT_EQ(As<IOleInPlaceObjectWindowless>(chart)->GetWindow(&hwnd), S_OK);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(GetParent(hwnd), site.parent);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT r{};
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 378);
    RECT moved{30, 40, 130, 140};
    As<IOleInPlaceObject>(chart)->SetObjectRects(&moved, &moved);
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(hwnd));
    ole->SetClientSite(nullptr);
    DestroyWindow(site.parent);
}

TEST_F(ChartControl, DrawsAColumnChartAndRendersTheSameAsAMetafile)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    Bitmap direct(378, 302);
    DrawInto(direct);
    if (const char* keep = std::getenv("QVCHART_KEEP_PNG"))
        GdiSaveDCPng(direct.dc, keep);
    // White chart area, the grey plot background, both series' colours.
    EXPECT_TRUE(Near(direct.At(3, 3), RGB(255, 255, 255))) << std::hex << direct.At(3, 3);
    EXPECT_TRUE(Near(direct.At(378 / 2, 302 / 10 + 4), 0xC0C0C0)) << std::hex << direct.At(189, 34);
    EXPECT_GT(direct.Count(PaletteColor(0)), 100);
    EXPECT_GT(direct.Count(PaletteColor(1)), 100);

    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM m{};
    IDataObject* data = As<IDataObject>(chart);
    ASSERT_EQ(data->GetData(&f, &m), S_OK);
    ASSERT_EQ(m.tymed, DWORD(TYMED_ENHMF));
    Bitmap played(378, 302);
    RECT all{0, 0, 378, 302};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, m.hEnhMetaFile, &all));
    if (const char* keep = std::getenv("QVCHART_KEEP_EMF")) {
        std::vector<BYTE> bits(GetEnhMetaFileBits(m.hEnhMetaFile, 0, nullptr));
        GetEnhMetaFileBits(m.hEnhMetaFile, UINT(bits.size()), bits.data());
        FILE* f = std::fopen(keep, "wb");
        std::fwrite(bits.data(), 1, bits.size(), f);
        std::fclose(f);
    }
    DeleteEnhMetaFile(m.hEnhMetaFile);
    if (const char* keep = std::getenv("QVCHART_KEEP_PLAYED_PNG"))
        GdiSaveDCPng(played.dc, keep);
    const int a = direct.Count(PaletteColor(0)), b = played.Count(PaletteColor(0));
    EXPECT_NEAR(b, a, a / 10 + 4);
    EXPECT_TRUE(Near(played.At(189, 34), 0xC0C0C0)) << std::hex << played.At(189, 34);

    f.tymed = TYMED_MFPICT;
    EXPECT_EQ(data->GetData(&f, &m), DV_E_TYMED);
    f.tymed = TYMED_MFPICT | TYMED_ENHMF;
    EXPECT_EQ(data->GetData(&f, &m), DV_E_TYMED);
    f.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(data->GetData(&f, &m), DV_E_FORMATETC);
    DWORD hit = 9;
    RECT bounds{0, 0, 100, 100}, away{200, 200, 300, 300};
    EXPECT_EQ(As<IViewObjectEx>(chart)->QueryHitRect(DVASPECT_CONTENT, &bounds, &away, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_OUTSIDE));
    EXPECT_EQ(As<IViewObjectEx>(chart)->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{50, 50}, 0, &hit), S_OK);
    EXPECT_EQ(hit, DWORD(HITRESULT_HIT));
}

// Calls a member by name through IDispatch.
HRESULT CallByName(IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr)
{
    DISPID id = 0;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, UINT(reversed.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return d->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

VARIANT I4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST_F(ChartControl, IQVChartIsDrivenByNameThroughItsTypeLibrary)
{
    IDispatch* d = As<IDispatch>(chart);
    DISPID id = 0;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"CreatePieChart")};
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 24);
    names[0] = const_cast<LPOLESTR>(u"LockUpdates");
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 37);

    Fill({{2, 8, 2}});
    VARIANT r;
    VariantInit(&r);
    // CreateBarChart builds without storing the type; CreatePieChart stores 3.
    ASSERT_EQ(CallByName(d, u"CreateBarChart", DISPATCH_METHOD, {}), S_OK);
    ASSERT_EQ(CallByName(d, u"ChartType", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 0);
    ASSERT_EQ(CallByName(d, u"CreatePieChart", DISPATCH_METHOD, {}), S_OK);
    CallByName(d, u"ChartType", DISPATCH_PROPERTYGET, {}, &r);
    EXPECT_EQ(r.lVal, 3);
    // Locked: the type is stored when the lock goes.
    ASSERT_EQ(CallByName(d, u"LockUpdates", DISPATCH_PROPERTYPUT, {I4(1)}), S_OK);
    ASSERT_EQ(CallByName(d, u"CreateDoughnutChart", DISPATCH_METHOD, {}), S_OK);
    CallByName(d, u"ChartType", DISPATCH_PROPERTYGET, {}, &r);
    EXPECT_EQ(r.lVal, 3);
    ASSERT_EQ(CallByName(d, u"Type", DISPATCH_METHOD, {I4(qvLine), I4(qvDefault)}), S_OK);
    EXPECT_EQ(Object().PlotAreaObject()->Series(0)->Layout().type, kPie);
    ASSERT_EQ(CallByName(d, u"LockUpdates", DISPATCH_PROPERTYPUT, {I4(0)}), S_OK);
    EXPECT_EQ(Object().PlotAreaObject()->Series(0)->Layout().type, kLine);
    CallByName(d, u"LockUpdates", DISPATCH_PROPERTYGET, {}, &r);
    EXPECT_EQ(r.lVal, 0);

    // Sizes in points whatever the map mode; SetWidth takes a pointer.
    float width = 123.5f;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_R4 | VT_BYREF;
    byRef.pfltVal = &width;
    ASSERT_EQ(CallByName(d, u"SetWidth", DISPATCH_METHOD, {I4(TWIPS), byRef}), S_OK);
    float got = 0;
    EXPECT_EQ(chart->GetWidth(INCH, &got), S_OK);
    EXPECT_EQ(got, 123.5f);
    EXPECT_EQ(chart->SetHeight(CM, nullptr), E_POINTER);

    ITypeInfo* info = nullptr;
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    ASSERT_EQ(As<IProvideClassInfo>(chart)->GetClassInfo(&info), S_OK);
#pragma pop_macro("GetClassInfo")
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_EQ(attr->guid, CLSID_QVChart);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    info->ReleaseTypeAttr(attr);
    info->Release();
}

TEST_F(ChartControl, DataSourcesAreBoundReplacedAndReleased)
{
    IQVDataSource* own = nullptr;
    chart->get_Data(&own);
    EXPECT_EQ(Object().SinkCookie() != 0xFEFEFEFE, true);
    EXPECT_EQ(chart->put_Data(nullptr), E_FAIL);
    IQVDataSource* none = reinterpret_cast<IQVDataSource*>(1);
    EXPECT_EQ(chart->get_Data(&none), S_OK);
    EXPECT_EQ(none, nullptr);
    // A new source rebuilds the stored type and its events reach the chart.
    chart->Type(qvColumn, qvDefault);
    VARIANT v = I4(4);
    own->SetValue(0, 0, v);
    ASSERT_EQ(chart->put_Data(own), S_OK);
    ASSERT_TRUE(Object().PlotAreaObject());
    EXPECT_EQ(Object().PlotAreaObject()->SeriesCount(), 1);
    own->SetValue(1, 0, v);
    EXPECT_EQ(Object().PlotAreaObject()->SeriesCount(), 2);
    // Random data: a new source without a sink; the old one keeps none either.
    ASSERT_EQ(chart->GenerateRandomDataSet(3, 5), S_OK);
    IQVDataSource* random = nullptr;
    chart->get_Data(&random);
    ASSERT_TRUE(random);
    EXPECT_NE(random, own);
    EXPECT_EQ(Object().SinkCookie(), 0xFEFEFEFEu);
    LONG cols = 0, rows = 0;
    random->ColumnCount(&cols);
    random->RowCount(&rows);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(rows, 3);
    for (LONG c = 0; c < 5; ++c)
        for (LONG r = 0; r < 3; ++r) {
            VARIANT x;
            VariantInit(&x);
            ASSERT_EQ(random->ValueOf(c, r, &x), S_OK);
            EXPECT_EQ(x.vt, VT_I4);
            EXPECT_GE(x.lVal, -99);
            EXPECT_LE(x.lVal, 99);
        }
    const int series = Object().PlotAreaObject()->SeriesCount();
    own->SetValue(2, 0, v); // nothing listens on the old source
    EXPECT_EQ(Object().PlotAreaObject()->SeriesCount(), series);
    EXPECT_EQ(chart->FreezeDataEvents(false), S_OK);
    EXPECT_NE(Object().SinkCookie(), 0xFEFEFEFEu);
    EXPECT_EQ(chart->FreezeDataEvents(true), S_OK);
    EXPECT_EQ(Object().SinkCookie(), 0xFEFEFEFEu);
    random->Release();
    own->Release();
}

} // namespace

namespace {

// Records as the chart writes them, for streams the chart itself would not write.
struct Records {
    std::vector<uint8_t> b;
    std::vector<size_t> open;
    Records& I32(int32_t v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    Records& F32(float v)
    {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return I32(bits);
    }
    Records& Raw(const char* s, size_t n)
    {
        b.insert(b.end(), s, s + n);
        return *this;
    }
    Records& Open(uint16_t type, uint16_t instance = 0)
    {
        I32(int32_t(uint32_t(4 | (instance << 4)) | (uint32_t(type) << 16)));
        open.push_back(b.size());
        return I32(0);
    }
    Records& Close()
    {
        const size_t at = open.back();
        open.pop_back();
        const int32_t n = int32_t(b.size() - at - 4);
        std::memcpy(&b[at], &n, 4);
        return *this;
    }
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

class ChartContents : public ChartControl {
protected:
    // A chart of the test's own code (its write-failure hook is the test's).
    IQVChart* OwnChart()
    {
        IQVChart* c = nullptr;
        EXPECT_EQ(CChart::Create(nullptr, IID_IQVChart, reinterpret_cast<void**>(&c)), S_OK);
        return c;
    }
    static std::vector<uint8_t> SaveOf(IQVChart* c, BOOL clear = TRUE, HRESULT* result = nullptr)
    {
        IStream* s = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &s);
        IPersistStreamInit* p = nullptr;
        c->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
        HRESULT hr = p->Save(s, clear);
        if (result)
            *result = hr;
        else
            EXPECT_EQ(hr, S_OK);
        p->Release();
        std::vector<uint8_t> out = Contents(s);
        s->Release();
        return out;
    }
    static HRESULT LoadInto(IQVChart* c, const std::vector<uint8_t>& bytes)
    {
        IStream* s = StreamOf(bytes);
        IPersistStreamInit* p = nullptr;
        c->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
        HRESULT hr = p->Load(s);
        p->Release();
        s->Release();
        return hr;
    }
    static IAttributeSet* ChartAreaSet(IQVChart* c)
    {
        IDrawing* root = static_cast<CChart*>(c)->RootDrawing();
        IAttributeSet* set = nullptr;
        if (root)
            root->GetAttributes(&set);
        if (set)
            set->Release();
        return set;
    }
    // A chart of three series over a labelled table with a text cell, a title and changed axes.
    void MakeFullChart(IQVChart* c)
    {
        IQVDataSource* ds = nullptr;
        c->get_Data(&ds);
        ds->FreezeEvents(1);
        for (LONG col = 0; col < 4; ++col)
            for (LONG row = 0; row < 3; ++row) {
                VARIANT v;
                VariantInit(&v);
                if (col == 0 || row == 0) {
                    v.vt = VT_BSTR;
                    v.bstrVal = SysAllocString(col == 0 && row == 1 ? u"North" : u"Süd");
                } else {
                    v.vt = VT_R8;
                    v.dblVal = col * 10 + row;
                }
                ds->SetValue(col, row, v);
                VariantClear(&v);
            }
        ds->put_LabelRows(1);
        ds->put_LabelColumns(1);
        ds->FreezeEvents(0);
        ds->Release();
        // The size is stored in whole points: a chart of whole points lays out alike when loaded.
        float w = 400, h = 300;
        c->SetWidth(PIXEL, &w);
        c->SetHeight(PIXEL, &h);
        c->Type(qvColumn, qvDefault);
        CChart& chart = *static_cast<CChart*>(c);
        chart.Title(0)->SetTitleText(u"Sales 2026");
        CChartAxis& axis = *chart.PlotAreaObject()->ValueAxis();
        axis.SetMajorTickMark(qvchart::QVTickMarkCross);
        axis.SetHasMajorGridlines(true);
        axis.SetPersistFlag(true);
        c->Type(qvColumn, qvDefault); // placed again with the title and tick marks
    }
};

TEST_F(ChartContents, ANewChartSavesItsSeventyTwoBytesAndIsCleanAfterwards)
{
    IQVChart* c = OwnChart();
    IPersistStreamInit* p = As<IPersistStreamInit>(c);
    EXPECT_EQ(p->IsDirty(), S_OK);
    const std::vector<uint8_t> bytes = SaveOf(c);
    EXPECT_EQ(Hex(bytes), "0400e80340000000"
                          "0400e903080000001b010000e2000000"
                          "0400ea030800000000000000" "00000000"
                          "04000b041000000000000000000000000000000000000000"
                          "0400eb0300000000");
    EXPECT_EQ(p->IsDirty(), S_FALSE);
    c->CreateColumnChart();
    EXPECT_EQ(p->IsDirty(), S_OK);
    SaveOf(c, FALSE);
    EXPECT_EQ(p->IsDirty(), S_OK);
    c->Release();
}

TEST_F(ChartContents, AFullChartComesBackAndSavesTheSameBytes)
{
    IQVChart* first = OwnChart();
    MakeFullChart(first);
    const std::vector<uint8_t> saved = SaveOf(first);
    first->Release();
    if (const char* seeds = std::getenv("QVCHART_SEED_DIR")) {
        FILE* f = std::fopen((std::string(seeds) + "/full-chart").c_str(), "wb");
        if (f) {
            std::fwrite(saved.data(), 1, saved.size(), f);
            std::fclose(f);
        }
    }

    IQVChart* second = OwnChart();
    ASSERT_EQ(LoadInto(second, saved), S_OK);
    EXPECT_EQ(As<IPersistStreamInit>(second)->IsDirty(), S_FALSE);
    CChart& chart = *static_cast<CChart*>(second);
    ASSERT_TRUE(chart.PlotAreaObject());
    EXPECT_EQ(chart.PlotAreaObject()->SeriesCount(), 3);
    EXPECT_EQ(std::u16string(chart.Title(0)->Text()), u"Sales 2026");
    EXPECT_EQ(chart.PlotAreaObject()->ValueAxis()->Scale().majorTickMark, int(qvchart::QVTickMarkCross));
    EXPECT_TRUE(chart.PlotAreaObject()->ValueAxis()->HasMajorGridlines());
    IQVDataSource* ds = nullptr;
    second->get_Data(&ds);
    VARIANT v;
    VariantInit(&v);
    ds->ValueOf(2, 0, &v);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"Süd");
    VariantClear(&v);
    ds->Release();
    const std::vector<uint8_t> again = SaveOf(second);
    EXPECT_EQ(Hex(again), Hex(saved));

    // Through a storage: one stream "Contents" with the same bytes, as olefile reads it.
    const std::string path = (dir / "chart.stg").string();
    const std::u16string wpath(path.begin(), path.end());
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(wpath.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    ASSERT_EQ(As<IPersistStorage>(second)->Save(stg, TRUE), S_OK);
    stg->Commit(0);
    stg->Release();
    second->Release();
    if (!std::filesystem::exists("/usr/bin/python3") ||
        std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with olefile is not installed";
    const std::string out = (dir / "olefile.txt").string();
    const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                            "print(o.listdir()); print(o.openstream('Contents').read().hex())\" '" +
                            path + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string streams, hex;
    std::getline(in, streams);
    std::getline(in, hex);
    EXPECT_EQ(streams, "[['Contents']]");
    EXPECT_EQ(hex, Hex(again));
}

// A stored chart whose stream's directory entry claims 900 MB of a small file loads without
// taking the claim's memory (it was allocated first, and ran out of memory).
TEST_F(ChartContents, AStreamClaimingMoreThanTheFileHoldsLoadsWithoutItsClaim)
{
    IQVChart* first = OwnChart();
    MakeFullChart(first);
    // A long title puts the stream in regular sectors.
    static_cast<CChart*>(first)->Title(0)->SetTitleText(std::u16string(3000, u'x').c_str());
    ASSERT_GT(SaveOf(first).size(), 4096u);
    const std::string path = (dir / "claims.stg").string();
    const std::u16string wpath(path.begin(), path.end());
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(wpath.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    ASSERT_EQ(As<IPersistStorage>(first)->Save(stg, TRUE), S_OK);
    stg->Commit(0);
    stg->Release();
    first->Release();
    // The "Contents" entry (its name starts a 128-byte entry) gets the size 900 MB, at byte 120.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::u16string name = u"Contents";
    const std::string key(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    size_t entry = bytes.find(key);
    while (entry != std::string::npos && entry % 128)
        entry = bytes.find(key, entry + 1);
    ASSERT_NE(entry, std::string::npos);
    const std::uint32_t claimed = 900u << 20;
    std::memcpy(&bytes[entry + 120], &claimed, sizeof claimed);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    ASSERT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    IQVChart* second = OwnChart();
    {
        qvtest::MemoryCeiling ceiling(size_t(320) << 20);
        try {
            As<IPersistStorage>(second)->Load(stg);
        } catch (...) {
            ADD_FAILURE() << "the load ran out of memory";
        }
    }
    stg->Release();
    second->Release();
}

TEST_F(ChartContents, StoredFormsOfOlderWritersAndDamagedStreamsLoadLeniently)
{
    IQVChart* c = OwnChart();
    // A tag-2 cell of ANSI bytes, and a table promising 2^31 - 1 columns that is not read.
    Records ansi;
    ansi.Open(1000).Open(1035).I32(1).I32(0).I32(1).I32(0).I32(2).I32(3).Raw("ab\xe9", 3).Close().Close();
    ASSERT_EQ(LoadInto(c, ansi.b), S_OK);
    IQVDataSource* ds = nullptr;
    c->get_Data(&ds);
    VARIANT v;
    VariantInit(&v);
    ds->ValueOf(0, 0, &v);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"ab\u00e9");
    VariantClear(&v);
    Records huge;
    huge.Open(1000).Open(1035).I32(0x7FFFFFFF).I32(0).I32(1).I32(0).I32(1).Close().Close();
    ASSERT_EQ(LoadInto(c, huge.b), S_OK);
    LONG cols = 0;
    ds->ColumnCount(&cols);
    EXPECT_EQ(cols, 1);
    ds->Release();

    // Attribute sets: no end marker reads the line width as a whole number; a plain font entry
    // is "Arial"; no address (a text, a block) is taken from the stream.
    Records attrs;
    attrs.Open(1000).Open(1003).Open(1004).I32(459).I32(2).I32(1113).I32(5).I32(128).I32(0x41414141).I32(325).I32(0x41414141).Close();
    attrs.F32(0).F32(0).F32(200).F32(100).Close().Close();
    ASSERT_EQ(LoadInto(c, attrs.b), S_OK);
    IAttributeSet* set = ChartAreaSet(c);
    ASSERT_TRUE(set);
    LONG_PTR value = 0;
    ASSERT_EQ(set->GetAttribute1(459, &value), S_OK);
    float width = 0;
    int32_t bits = int32_t(value);
    std::memcpy(&width, &bits, 4);
    EXPECT_EQ(width, 2.0f);
    ASSERT_EQ(set->GetAttribute1(1113, &value), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value)), u"Arial");
    value = 0;
    for (LONG id : {128, 325}) {
        value = 0;
        set->GetAttribute1(id, &value);
        EXPECT_NE(value, LONG_PTR(0x41414141)) << id;
    }

    // Two columns make two series; a stored third series is added with its attributes.
    Records three;
    three.Open(1000).Open(1035).I32(2).I32(0).I32(1).I32(0);
    three.I32(1).I32(0).I32(0x3FF00000).I32(1).I32(0).I32(0x40000000).Close();
    three.Open(1040, 3);
    for (uint16_t i = 0; i < 3; ++i) {
        three.Open(1041, i).Open(1011).I32(0).I32(0).I32(10).I32(10).Close();
        three.Open(1004).I32(385).I32(0x00FF00 + i).I32(10000).I32(1).Close().Close();
    }
    three.Close().Close();
    ASSERT_EQ(LoadInto(c, three.b), S_OK);
    CChartPlotArea* plot = static_cast<CChart*>(c)->PlotAreaObject();
    ASSERT_EQ(plot->SeriesCount(), 3);
    ASSERT_EQ(plot->Series(2)->Attributes()->GetAttribute1(385, &value), S_OK);
    EXPECT_EQ(value, 0x00FF02);

    // Not a chart: nothing is read, and the answer is still S_OK.
    Records other;
    other.Open(1001).I32(5).I32(5).Close();
    float before = 0, after = 0;
    c->GetWidth(PIXEL, &before);
    EXPECT_EQ(LoadInto(c, other.b), S_OK);
    c->GetWidth(PIXEL, &after);
    EXPECT_EQ(before, after);

    // Every prefix of a full chart, and every byte flipped, loads without harm.
    IQVChart* full = OwnChart();
    MakeFullChart(full);
    const std::vector<uint8_t> saved = SaveOf(full);
    full->Release();
    for (size_t n = 0; n < saved.size(); n += 7)
        EXPECT_EQ(LoadInto(c, std::vector<uint8_t>(saved.begin(), saved.begin() + n)), S_OK) << n;
    for (size_t i = 0; i < saved.size(); i += 13) {
        std::vector<uint8_t> damaged = saved;
        damaged[i] ^= 0xFF;
        EXPECT_EQ(LoadInto(c, damaged), S_OK) << i;
    }
    c->Release();
}

TEST_F(ChartContents, AFailedWriteFailsTheSaveAndKeepsTheChartDirty)
{
    IQVChart* c = OwnChart();
    MakeFullChart(c);
    const size_t total = SaveOf(c, FALSE).size();
    for (size_t n = 0; n < total; n += 11) {
        SetWriteFailureForTesting(int64_t(n));
        HRESULT hr = S_OK;
        SaveOf(c, TRUE, &hr);
        EXPECT_EQ(hr, STG_E_WRITEFAULT) << n;
        EXPECT_EQ(As<IPersistStreamInit>(c)->IsDirty(), S_OK) << n;
    }
    SetWriteFailureForTesting(-1);
    c->Release();
}

namespace {

// The records of a stream as "type[children]" down to the legend's, e.g. "1030[1011,1004,1033]".
std::string LegendRecords(const std::vector<uint8_t>& b)
{
    auto header = [&](size_t at, uint16_t& type, uint32_t& length) {
        std::memcpy(&type, &b[at + 2], 2);
        std::memcpy(&length, &b[at + 4], 4);
    };
    uint16_t type = 0;
    uint32_t length = 0;
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + length) {
        header(at, type, length);
        if (type != 1030)
            continue;
        std::string out = "1030[";
        const size_t end = at + 8 + length;
        uint32_t inner = 0;
        for (size_t in = at + 8; in + 8 <= end; in += 8 + inner) {
            header(in, type, inner);
            out += (out.back() == '[' ? "" : ",") + std::to_string(type);
        }
        return out + "]";
    }
    return "no legend";
}

} // namespace

// A hidden legend, and one below or above the plot area, is kept by the stream (a native save and
// reopen showed a hidden one again), after the legend's entries, where a reader that knows only the entries leaves the record without reading
// it; a shown legend writes the stream it always wrote, and such a stream shows the legend
// whatever the chart showed before.
TEST_F(ChartContents, AHiddenOrMovedLegendStaysSoThroughTheStream)
{
    IQVChart* first = OwnChart();
    MakeFullChart(first);
    const std::vector<uint8_t> shown = SaveOf(first);
    EXPECT_EQ(LegendRecords(shown), "1030[1011,1004,1033]");
    ASSERT_EQ(first->put_HasLegend(0), S_OK);
    const std::vector<uint8_t> hidden = SaveOf(first);
    EXPECT_EQ(LegendRecords(hidden), "1030[1011,1004,1033,1036]");
    EXPECT_EQ(hidden.size(), shown.size() + 16);
    ASSERT_EQ(first->put_HasLegend(1), S_OK);
    ASSERT_EQ(first->put_LegendPosition(QVLegendBottom), S_OK);
    const std::vector<uint8_t> below = SaveOf(first);
    EXPECT_EQ(LegendRecords(below), "1030[1011,1004,1033,1036]");
    first->Release();

    IQVChart* second = OwnChart();
    ASSERT_EQ(LoadInto(second, hidden), S_OK);
    LONG has = 1;
    second->get_HasLegend(&has);
    EXPECT_EQ(has, 0);
    const float W = static_cast<CChart*>(second)->Width();
    EXPECT_FLOAT_EQ(static_cast<CChart*>(second)->PlotAreaObject()->right, 0.95f * W);
    EXPECT_EQ(As<IPersistStreamInit>(second)->IsDirty(), S_FALSE);
    EXPECT_EQ(Hex(SaveOf(second)), Hex(hidden));

    LONG at = QVLegendRight;
    ASSERT_EQ(LoadInto(second, below), S_OK);
    second->get_HasLegend(&has);
    second->get_LegendPosition(&at);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(at, QVLegendBottom);
    EXPECT_TRUE(static_cast<CChart*>(second)->Legend()->Horizontal());

    ASSERT_EQ(LoadInto(second, shown), S_OK);
    second->get_HasLegend(&has);
    second->get_LegendPosition(&at);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(at, QVLegendRight);
    EXPECT_FLOAT_EQ(static_cast<CChart*>(second)->PlotAreaObject()->right, 0.8f * W);
    second->Release();
}

// Each series of a combined chart keeps its own kind and axis group through the stream (a line
// over columns or horizontal bars, a series on the secondary axis): a loaded chart gave every
// series the chart's type, so a copied or reloaded chart drew its line as bars. A chart of one
// kind writes what it always wrote.
TEST_F(ChartContents, EachSeriesKeepsItsOwnKindThroughTheStream)
{
    auto kinds = [](IQVChart* c) {
        std::string out;
        CChartPlotArea* plot = static_cast<CChart*>(c)->PlotAreaObject();
        for (int i = 0; plot && i < plot->SeriesCount(); ++i) {
            const CChartGroup& s = *plot->Series(i);
            out += std::to_string(s.Layout().type) + "/" + std::to_string(s.Layout().subtype) +
                   (s.Secondary() ? "/2" : "") + " ";
        }
        return out;
    };
    const struct {
        qvChartType chart;
        LONG secondType, secondSubtype;
        bool secondary;
        const char* want;
    } cases[] = {
        {qvColumn, qvLine, 3, false, "0/0 0/0 2/3 "},
        {qvBar, qvLine, 0, false, "1/0 1/0 2/0 "},
        {qvColumn, qvColumn, 0, true, "0/0 0/0/2 0/0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        IQVChart* first = OwnChart();
        MakeFullChart(first);
        first->Type(c.chart, qvDefault);
        CChartPlotArea* plot = static_cast<CChart*>(first)->PlotAreaObject();
        ASSERT_TRUE(plot && plot->SeriesCount() == 3);
        IQVChartSeriesCollection* all = nullptr;
        ASSERT_EQ(first->get_Series(&all), S_OK);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = c.secondary ? 1 : 2;
        IQVChartSeries* one = nullptr;
        ASSERT_EQ(all->get_Item(v, &one), S_OK);
        one->put_ChartSubType(c.secondSubtype);
        one->put_ChartType(c.secondType);
        if (c.secondary)
            one->put_AxisGroup(2);
        one->Release();
        all->Release();
        ASSERT_EQ(kinds(first), c.want);
        const std::vector<uint8_t> saved = SaveOf(first);
        first->Release();

        IQVChart* second = OwnChart();
        ASSERT_EQ(LoadInto(second, saved), S_OK);
        EXPECT_EQ(kinds(second), c.want);
        EXPECT_EQ(Hex(SaveOf(second)), Hex(saved));
        second->Release();
    }
    // One kind: the series entries hold their box and attributes alone, as before.
    IQVChart* plain = OwnChart();
    MakeFullChart(plain);
    const std::vector<uint8_t> bytes = SaveOf(plain);
    plain->Release();
    EXPECT_EQ(Hex(bytes).find("04001204"), std::string::npos);
}

// New values in the chart's own sheet keep each series' own kind and axis group (a line over
// horizontal bars, a series on the secondary axis), as the slides fill the sheet of a chart read
// from a file: the series all took the chart's type and the line printed as bars.
TEST_F(ChartContents, NewValuesInTheChartsOwnSheetKeepEachSeriesKind)
{
    IQVChart* c = OwnChart();
    MakeFullChart(c);
    c->Type(qvBar, qvDefault);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(c->get_Series(&all), S_OK);
    for (LONG i : {1L, 2L}) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        IQVChartSeries* one = nullptr;
        ASSERT_EQ(all->get_Item(v, &one), S_OK);
        if (i == 2)
            one->put_ChartType(qvLine);
        else
            one->put_AxisGroup(2);
        one->Release();
    }
    all->Release();
    IQVDataSource* ds = nullptr;
    c->get_Data(&ds);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = 99;
    ds->FreezeEvents(1);
    ds->SetValue(3, 1, value);
    ds->FreezeEvents(0);
    ds->Release();
    CChartPlotArea* plot = static_cast<CChart*>(c)->PlotAreaObject();
    ASSERT_TRUE(plot && plot->SeriesCount() == 3);
    EXPECT_EQ(plot->Series(0)->Layout().type, int(qvBar));
    EXPECT_TRUE(plot->Series(1)->Secondary());
    EXPECT_EQ(plot->Series(2)->Layout().type, int(qvLine));
    c->Release();
}

namespace {

template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    I* operator->() const { return p; }
    I** operator&() { return &p; }
};

VARIANT R8(double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}

} // namespace

TEST_F(ChartControl, ElementObjectsViewTheirElementsAndAnswerUnboundWhenGone)
{
    // Before any build the axes are unbound.
    Held<IQVChartAxis> none;
    ASSERT_EQ(chart->get_ValueAxis(&none), S_OK);
    LONG type = 9;
    EXPECT_EQ(none->get_Type(&type), S_OK);
    EXPECT_EQ(type, QVAxisTypeUnknown);
    Held<IQVBorder> noBorder;
    EXPECT_EQ(none->get_Border(&noBorder), E_NOTIMPL);

    Fill({{3, 6}, {5, 2}});
    chart->Type(qvColumn, qvDefault);
    // Boxes in points: Left moves the left edge only, Width the right edge.
    Held<IQVPlotArea> plot;
    ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
    Object().SetElementBox(*Object().PlotAreaObject(), 10, 20, 110, 220);
    float v = 0;
    plot->get_Width(&v);
    EXPECT_EQ(v, 100);
    ASSERT_EQ(plot->put_Left(30), S_OK);
    plot->get_Width(&v);
    EXPECT_EQ(v, 80);
    plot->put_Width(50);
    EXPECT_EQ(Object().PlotAreaObject()->right, 80);
    EXPECT_EQ(plot->get_FillFormat(nullptr), E_NOTIMPL);

    Held<IQVChartAxis> values, categories;
    chart->get_ValueAxis(&values);
    chart->get_CategoryAxis(&categories);
    values->put_MajorUnit(10);
    values->put_MinorUnit(4);
    values->get_MinorUnit(&v);
    EXPECT_FLOAT_EQ(v, 2.0f);
    values->put_MinorUnit(2);
    values->get_MinorUnit(&v);
    EXPECT_FLOAT_EQ(v, 10.0f / 3);
    // Value-axis members do nothing on the category axis; the tick marks work on both.
    LONG crosses = 1234;
    EXPECT_EQ(categories->put_Crosses(QVAxisCrossesMaximum), S_OK);
    EXPECT_EQ(categories->get_Crosses(&crosses), S_OK);
    EXPECT_EQ(crosses, 1234);
    double minimum = 5;
    EXPECT_EQ(categories->get_MinValue(&minimum), S_OK);
    EXPECT_EQ(minimum, 0.0);
    categories->get_Type(&type);
    EXPECT_EQ(type, QVAxisTypeCategory);
    LONG mark = 0;
    EXPECT_EQ(categories->get_MajorTickMarks(&mark), S_OK);
    EXPECT_EQ(categories->get_MajorTickMarks(nullptr), E_POINTER);
    EXPECT_EQ(categories->put_HasMajorGridlines(1), S_OK);
    EXPECT_TRUE(Object().PlotAreaObject()->CategoryAxis()->MajorGridlines());
    BSTR title = SysAllocString(u"Euro");
    EXPECT_EQ(values->put_Title(title), S_OK);
    SysFreeString(title);
    ASSERT_EQ(values->get_Title(&title), S_OK);
    EXPECT_EQ(std::u16string(title), u"Euro");
    SysFreeString(title);
    ASSERT_TRUE(Object().Title(2));
    EXPECT_EQ(values->get_HasTitle(&mark), E_NOTIMPL);

    // The collection: Item truncates a number, refuses text, and past the end gives an unbound series.
    Held<IQVChartSeriesCollection> all;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    LONG count = 0;
    all->get_Count(&count);
    ASSERT_EQ(count, 2);
    Held<IQVChartSeries> second, past;
    ASSERT_EQ(all->get_Item(R8(1.9), &second), S_OK);
    EXPECT_EQ(second->put_Data(3, nullptr), S_OK);
    IQVDataSource* values1 = nullptr;
    second->get_Data(1, &values1);
    EXPECT_EQ(values1, Object().PlotAreaObject()->Series(1)->Source(kSeriesValues));
    if (values1)
        values1->Release();
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"1");
    Held<IQVChartSeries> refused;
    EXPECT_EQ(all->get_Item(text, &refused), E_NOTIMPL);
    VariantClear(&text);
    ASSERT_EQ(all->get_Item(I4(count), &past), S_OK);
    Held<IQVBorder> pastBorder;
    EXPECT_EQ(past->get_Border(&pastBorder), E_NOTIMPL);
    // A name source is made for a series without one; the legend shows it.
    BSTR name = SysAllocString(u"Revenue");
    EXPECT_EQ(second->put_Name(name), S_OK);
    SysFreeString(name);
    ASSERT_TRUE(Object().PlotAreaObject()->Series(1)->Source(kSeriesName));
    ASSERT_GE(Object().Legend()->Entries().size(), 2u);
    EXPECT_EQ(std::u16string(Object().Legend()->Entries()[1]->Text()), u"Revenue");
    EXPECT_EQ(second->put_ChartType(qvBubble), S_FALSE);
    LONG seriesType = -1;
    second->get_ChartType(&seriesType);
    EXPECT_EQ(seriesType, qvColumn);

    // The data shrinks to one series: the kept object of the second answers as unbound.
    IQVDataSource* ds = nullptr;
    chart->get_Data(&ds);
    ds->DeleteColumn(1);
    ds->Release();
    ASSERT_EQ(Object().PlotAreaObject()->SeriesCount(), 1);
    Held<IQVBorder> goneBorder;
    EXPECT_EQ(second->get_Border(&goneBorder), E_NOTIMPL);
    EXPECT_EQ(second->get_ChartType(&seriesType), E_POINTER);

    // An axis object outlives its chart.
    IQVChart* other = NewChart();
    other->CreateColumnChart();
    Held<IQVChartAxis> orphan;
    other->get_ValueAxis(&orphan);
    other->Release();
    EXPECT_EQ(orphan->get_Type(&type), S_OK);
    EXPECT_EQ(type, QVAxisTypeUnknown);
    EXPECT_EQ(orphan->put_MajorTickMarks(::QVTickMarkCross), S_OK);
}

TEST_F(ChartControl, FormatObjectsReadAndWriteSingleAttributes)
{
    // A chart never built: the chart area's border keeps its colour in a private set.
    Held<IQVBorder> border;
    ASSERT_EQ(chart->get_Border(&border), S_OK);
    EXPECT_EQ(border->put_Color(0x123456), S_OK);
    LONG value = 0;
    border->get_Color(&value);
    EXPECT_EQ(value, 0x123456);

    chart->CreateColumnChart();
    Held<IQVChartTitle> title;
    chart->get_ChartTitle(&title);
    Held<IQVBorder> line;
    ASSERT_EQ(title->get_Border(&line), S_OK);
    line->put_Weight(QVThin);
    IAttributeSet* set = Object().Title(0)->Attributes();
    LONG_PTR raw = 0;
    set->GetAttribute1(kAttrLineWeight, &raw);
    EXPECT_EQ(raw, 2);
    Held<IQVFont> font;
    ASSERT_EQ(title->get_Font(&font), S_OK);
    font->put_Bold(0);
    set->GetAttribute1(1104, &raw);
    EXPECT_EQ(raw, 300);
    value = 1;
    font->get_Bold(&value);
    EXPECT_EQ(value, 0);
    BSTR face = SysAllocString(u"DejaVu Sans");
    EXPECT_EQ(font->put_Name(face), S_OK);
    SysFreeString(face);
    BSTR back = nullptr;
    font->get_Name(&back);
    EXPECT_EQ(std::u16string(back), u"DejaVu Sans");
    SysFreeString(back);
    EXPECT_EQ(font->put_Effects(1), E_NOTIMPL);
    Held<IQVInterior> interior;
    ASSERT_EQ(title->get_Interior(&interior), S_OK);
    EXPECT_EQ(interior->put_Pattern(3), E_NOTIMPL);
    EXPECT_EQ(interior->put_PatternColor(0xFF), S_OK);
    interior->get_PatternColor(&value);
    EXPECT_EQ(value, 0xFF);
    // The title's text through automation; a null string is refused.
    BSTR text = SysAllocString(u"Quarterly");
    EXPECT_EQ(title->put_Text(text), S_OK);
    SysFreeString(text);
    EXPECT_EQ(std::u16string(Object().Title(0)->Text()), u"Quarterly");
    EXPECT_EQ(title->put_Text(nullptr), E_FAIL);
    // Through IDispatch by the type library.
    VARIANT size;
    VariantInit(&size);
    ASSERT_EQ(CallByName(font.p, u"Size", DISPATCH_PROPERTYPUT, {I4(14)}), S_OK);
    ASSERT_EQ(CallByName(font.p, u"Size", DISPATCH_PROPERTYGET, {}, &size), S_OK);
    EXPECT_EQ(size.lVal, 14);
}

TEST_F(ChartControl, ElementsNameTheirPropertyPagesAndRefreshAfterTheSheet)
{
    Fill({{3, 6}});
    chart->Type(qvColumn, qvDefault);
    Held<IQVChartAxis> values, categories;
    chart->get_ValueAxis(&values);
    chart->get_CategoryAxis(&categories);
    auto pagesOf = [](IUnknown* element) {
        ISpecifyPropertyPages* sp = nullptr;
        element->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&sp));
        CAUUID pages{};
        EXPECT_EQ(sp->GetPages(&pages), S_OK);
        std::vector<GUID> out(pages.pElems, pages.pElems + pages.cElems);
        CoTaskMemFree(pages.pElems);
        sp->Release();
        return out;
    };
    EXPECT_EQ(pagesOf(values.p).size(), 4u);
    EXPECT_EQ(pagesOf(categories.p),
              (std::vector<GUID>{CLSID_QVPage55829A67, CLSID_QVPage957934B8, CLSID_QVPage5CC3A53F}));
    auto attrSupport = [](IUnknown* element) {
        IQVAttrSupport* a = nullptr;
        element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&a));
        a->Release();
        return a;
    };
    Held<IQVPlotArea> plot;
    chart->get_PlotArea(&plot);
    UINT caption = 0;
    EXPECT_EQ(attrSupport(plot.p)->GetCategoryName(CLSID_QVPageE118D40B, &caption), S_OK);
    EXPECT_EQ(caption, 12049u);
    Held<IQVChartSeriesCollection> all;
    chart->get_Series(&all);
    Held<IQVChartSeries> series;
    all->get_Item(I4(0), &series);
    EXPECT_EQ(attrSupport(series.p)->GetCategoryName(CLSID_QVPage884BC4B5, &caption), E_NOTIMPL);
    EXPECT_EQ(caption, 0u);
    IUnknown* set = nullptr;
    ASSERT_EQ(attrSupport(series.p)->GetAttributtes(&set), S_OK);
    set->Release();

    // A title's update rebuilds the chart unless it is locked; the plot area's only redraws. A
    // rebuild places the plot area afresh.
    Held<IQVChartTitle> title;
    chart->get_ChartTitle(&title);
    CChartPlotArea& area = *Object().PlotAreaObject();
    Object().SetElementBox(area, 1, 2, 3, 4);
    EXPECT_EQ(attrSupport(plot.p)->Update(), S_OK);
    EXPECT_EQ(area.left, 1);
    chart->put_LockUpdates(1);
    attrSupport(title.p)->Update();
    EXPECT_EQ(area.left, 1);
    chart->put_LockUpdates(0);
    EXPECT_NE(area.left, 1);
    Object().SetElementBox(area, 1, 2, 3, 4);
    attrSupport(title.p)->Update();
    EXPECT_NE(area.left, 1);
}

TEST_F(ChartControl, TheTypeLibraryDescribesTheChartItsEnumsAndClasses)
{
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_QVCHARTLib, 5, 0, 1033, &lib), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IQVChart, &info), S_OK);
    BSTR doc = nullptr;
    info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(std::u16string(doc), u"IQVChart Interface");
    SysFreeString(doc);
    info->Release();
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IQVChartSeriesCollection, &info), S_OK);
    info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(std::u16string(doc), u"Series Collection");
    SysFreeString(doc);
    info->Release();
    // QVTickMark's constants.
    bool found = false;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        BSTR name = nullptr;
        lib->GetDocumentation(INT(i), &name, nullptr, nullptr, nullptr);
        const bool tick = name && std::u16string(name) == u"QVTickMark";
        SysFreeString(name);
        if (!tick)
            continue;
        found = true;
        lib->GetTypeInfo(i, &info);
        VARDESC* var = nullptr;
        ASSERT_EQ(info->GetVarDesc(2, &var), S_OK);
        EXPECT_EQ(var->lpvarValue->lVal, -4142);
        info->ReleaseVarDesc(var);
        info->Release();
    }
    EXPECT_TRUE(found);
    ASSERT_EQ(lib->GetTypeInfoOfGuid(qvcom::ParseGuidLiteral("3F81949F-30F9-4E9E-BA29-5AE23A2B0140"), &info), S_OK);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    info->ReleaseTypeAttr(attr);
    info->Release();
    lib->Release();
}

// LibreOffice, as an outside reader of enhanced metafiles, draws the chart's metafile as we play
// it back: the same share of each series' colour and of the plot background.
TEST_F(ChartControl, LibreOfficeDrawsTheChartsMetafileAsWePlayItBack)
{
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice is not installed";
    Fill({{3, 6, 4}, {5, 2, 7}});
    chart->CreateColumnChart();
    FORMATETC f{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM m{};
    ASSERT_EQ(As<IDataObject>(chart)->GetData(&f, &m), S_OK);
    const UINT size = GetEnhMetaFileBits(m.hEnhMetaFile, 0, nullptr);
    std::vector<BYTE> bytes(size);
    GetEnhMetaFileBits(m.hEnhMetaFile, size, bytes.data());
    {
        std::ofstream out(dir / "chart.emf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                            (dir / "lo").string() + " --headless --convert-to png chart.emf >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    HBITMAP theirs = GdiLoadBitmapPng((dir / "chart.png").string().c_str());
    ASSERT_TRUE(theirs) << "LibreOffice wrote no PNG";
    BITMAP info{};
    GetObjectW(theirs, sizeof info, &info);
    ASSERT_GT(info.bmWidth, 50);
    Bitmap lo(info.bmWidth, info.bmHeight);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, theirs);
    BitBlt(lo.dc, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(theirs);
    Bitmap ours(info.bmWidth, info.bmHeight);
    RECT all{0, 0, info.bmWidth, info.bmHeight};
    ASSERT_TRUE(PlayEnhMetaFile(ours.dc, m.hEnhMetaFile, &all));
    DeleteEnhMetaFile(m.hEnhMetaFile);
    if (const char* keep = std::getenv("QVCHART_KEEP_PNG")) {
        GdiSaveDCPng(lo.dc, (std::string(keep) + ".lo.png").c_str());
        GdiSaveDCPng(ours.dc, (std::string(keep) + ".ours.png").c_str());
    }
    // LibreOffice places the picture on a page of its own size: the colours' shares of the plot
    // background compare, not their pixel counts.
    const double oursGrey = ours.Count(0xC0C0C0), loGrey = lo.Count(0xC0C0C0);
    ASSERT_GT(oursGrey, 100);
    ASSERT_GT(loGrey, 100) << "LibreOffice drew no plot area";
    for (COLORREF c : {PaletteColor(0), PaletteColor(1)}) {
        const double a = ours.Count(c) / oursGrey, b = lo.Count(c) / loGrey;
        EXPECT_GT(a, 0.05) << std::hex << c;
        EXPECT_NEAR(b, a, a * 0.15) << std::hex << c;
    }
}
// No sink follows the random source, yet the next Type shows its columns as series.
// A chart can hide its legend: the plot area then takes the legend's room, at every relayout and
// rebuild (the legend always showed, and a chart part without one printed a legend of "Series"
// entries beside a narrowed plot).
TEST_F(ChartControl, AHiddenLegendLeavesItsRoomToThePlotArea)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->Type(qvColumn, qvDefault), S_OK);
    const float W = Object().Width();
    LONG shown = 0;
    ASSERT_EQ(chart->get_HasLegend(&shown), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.8f * W);
    ASSERT_EQ(chart->put_HasLegend(0), S_OK);
    chart->get_HasLegend(&shown);
    EXPECT_EQ(shown, 0);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.95f * W);
    ASSERT_EQ(chart->Type(qvLine, qvDefault), S_OK);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.95f * W);
    ASSERT_EQ(chart->put_HasLegend(1), S_OK);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.8f * W);
    EXPECT_EQ(chart->get_HasLegend(nullptr), E_POINTER);
}

// A legend below or above the plot area lists its entries side by side in a band across the
// chart, and the plot area takes the right-hand room (the server laid the legend out at the
// right only, so parts whose legend stands below printed a narrowed plot beside a column of
// entries).
TEST_F(ChartControl, ALegendBelowOrAboveListsItsEntriesSideBySide)
{
    Fill({{3, 6}, {5, 2}, {4, 4}});
    ASSERT_EQ(chart->Type(qvColumn, qvDefault), S_OK);
    const float W = Object().Width(), H = Object().Height();
    ASSERT_EQ(chart->put_LegendPosition(QVLegendBottom), S_OK);
    LONG at = 0;
    ASSERT_EQ(chart->get_LegendPosition(&at), S_OK);
    EXPECT_EQ(at, QVLegendBottom);
    const CChartPlotArea& plot = *Object().PlotAreaObject();
    EXPECT_FLOAT_EQ(plot.right, 0.95f * W);
    EXPECT_LE(plot.bottom, 0.9f * H);
    const CChartLegend& legend = *Object().Legend();
    auto entries = [&] {
        std::string out;
        for (const auto& e : legend.Entries())
            out += "[" + std::to_string(int(e->left)) + "," + std::to_string(int(e->top)) + "-" +
                   std::to_string(int(e->right)) + "," + std::to_string(int(e->bottom)) + "]";
        return out;
    };
    ASSERT_EQ(legend.Entries().size(), 3u) << entries();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(legend.Entries()[i]->top, 0.91f * H - 0.01f) << entries();
        EXPECT_LE(legend.Entries()[i]->bottom, 0.99f * H + 0.01f) << entries();
        if (i) {
            EXPECT_GE(legend.Entries()[i]->left, legend.Entries()[i - 1]->right) << entries();
        }
    }
    // Centred across the plot's width.
    EXPECT_NEAR((legend.left + legend.right) / 2, (0.1f + 0.95f) / 2 * W, 1.0f) << entries();
    ASSERT_EQ(chart->Type(qvLine, qvDefault), S_OK);
    EXPECT_EQ(legend.Entries().size(), 3u);
    EXPECT_EQ(legend.Entries()[0]->top, legend.Entries()[2]->top) << "still one row after a new type";

    ASSERT_EQ(chart->put_LegendPosition(QVLegendTop), S_OK);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->top, 0.18f * H);
    EXPECT_LE(legend.Entries()[0]->bottom, 0.17f * H + 0.01f) << entries();
    // At the left: rows beside the plot, which starts right of them.
    ASSERT_EQ(chart->put_LegendPosition(QVLegendLeft), S_OK);
    chart->get_LegendPosition(&at);
    EXPECT_EQ(at, QVLegendLeft);
    EXPECT_GT(legend.Entries()[1]->top, legend.Entries()[0]->top) << entries();
    EXPECT_LE(legend.right, Object().PlotAreaObject()->left) << entries();
    EXPECT_LT(legend.left, 0.1f * W);
    // In the corner: rows beside the plot in the chart's top part.
    ASSERT_EQ(chart->put_LegendPosition(QVLegendCorner), S_OK);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.8f * W);
    EXPECT_GT(legend.Entries()[1]->top, legend.Entries()[0]->top) << entries();
    EXPECT_LE(legend.bottom, 0.41f * H) << entries();
    ASSERT_EQ(chart->put_LegendPosition(77), S_OK);
    chart->get_LegendPosition(&at);
    EXPECT_EQ(at, QVLegendRight);
    EXPECT_FLOAT_EQ(Object().PlotAreaObject()->right, 0.8f * W);
    EXPECT_GT(legend.Entries()[1]->top, legend.Entries()[0]->top) << "rows again";
    EXPECT_EQ(chart->get_LegendPosition(nullptr), E_POINTER);
}

// Gridlines keep a line of their own through every rebuild, though the axis they inherit from
// draws none (their sets were made afresh from the axis's at each build, so a part's grey
// gridlines beside an axis without a line printed nothing).
TEST_F(ChartControl, GridlinesKeepTheirOwnLookOverTheAxis)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->Type(qvColumn, qvDefault), S_OK);
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(axis->GetGridlineAttributes(1, &unknown), S_OK);
    IAttributeSet* look = nullptr;
    unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&look));
    unknown->Release();
    ASSERT_TRUE(look);
    look->SetAttribute(kAttrLineColor, 0xD9D9D9);
    look->SetAttribute(kAttrLineDrawn, 1);
    look->Release();
    EXPECT_EQ(axis->GetGridlineAttributes(3, &unknown), E_INVALIDARG);
    axis->Release();
    CChartAxis& values = *Object().PlotAreaObject()->ValueAxis();
    values.Attributes()->SetAttribute(kAttrLineDrawn, 0);
    ASSERT_EQ(chart->Type(qvLine, qvDefault), S_OK);
    CChartAxis& rebuilt = *Object().PlotAreaObject()->ValueAxis();
    ASSERT_TRUE(rebuilt.MajorGridlines());
    LONG_PTR colour = 0, drawn = 0;
    IAttributeSet* set = rebuilt.MajorGridlines()->Attributes();
    ASSERT_TRUE(set);
    set->GetAttribute1(kAttrLineColor, &colour);
    set->GetAttribute1(kAttrLineDrawn, &drawn);
    EXPECT_EQ(colour, 0xD9D9D9);
    EXPECT_EQ(drawn, 1);
}

TEST_F(ChartControl, RandomDataShowsAtTheNextType)
{
    ASSERT_EQ(chart->GenerateRandomDataSet(3, 5), S_OK);
    EXPECT_EQ(Object().PlotAreaObject() ? Object().PlotAreaObject()->SeriesCount() : 0, 0) << "no rebuild yet";
    ASSERT_EQ(chart->Type(qvColumn, qvDefault), S_OK);
    ASSERT_TRUE(Object().PlotAreaObject());
    EXPECT_EQ(Object().PlotAreaObject()->SeriesCount(), 5) << "the outer counter fills five columns";
}

namespace {

// A property page that records what the frame hands it and reports itself changed.
class RecordingPage final : public IPropertyPage {
public:
    static inline int made = 0, applied = 0;
    static inline bool sawChart = false;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown || iid == IID_IPropertyPage ? static_cast<IPropertyPage*>(this) : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
    STDMETHODIMP Activate(HWND, LPCRECT, BOOL) override { return S_OK; }
    STDMETHODIMP Deactivate() override { return S_OK; }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override
    {
        IQVChart* chart = nullptr;
        if (count == 1 && objects && objects[0] &&
            SUCCEEDED(objects[0]->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart)))) {
            sawChart = true;
            chart->Release();
        }
        return S_OK;
    }
    STDMETHODIMP Show(UINT) override { return S_OK; }
    STDMETHODIMP Move(LPCRECT) override { return S_OK; }
    STDMETHODIMP IsPageDirty() override { return S_OK; }
    STDMETHODIMP Apply() override
    {
        ++applied;
        return S_OK;
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
#pragma push_macro("TranslateAccelerator")
#undef TranslateAccelerator
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
#pragma pop_macro("TranslateAccelerator")
    static HRESULT Create(IUnknown* outer, REFIID iid, void** out)
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ++made;
        auto* page = new RecordingPage();
        page->AddRef();
        HRESULT hr = page->QueryInterface(iid, out);
        page->Release();
        return hr;
    }

private:
    ULONG refs = 0;
};

} // namespace

// Without a control site that shows it, the chart shows its own two pages in a frame of its own.
TEST_F(ChartControl, PropertiesVerbWithoutAControlSiteShowsTheChartsOwnFrame)
{
    IOleObject* ole = As<IOleObject>(chart);
    EXPECT_EQ(ole->DoVerb(-7, nullptr, nullptr, 0, nullptr, nullptr), REGDB_E_CLASSNOTREG)
        << "the pages are outside the server: a frame without them fails";
    IClassFactory* factory = NewClassFactory(&RecordingPage::Create);
    DWORD cookies[2] = {};
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVChartPage1, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[0]),
              S_OK);
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVChartPage2, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[1]),
              S_OK);
    RecordingPage::made = RecordingPage::applied = 0;
    EXPECT_EQ(ole->DoVerb(-7, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(RecordingPage::made, 2);
    EXPECT_TRUE(RecordingPage::sawChart);
    EXPECT_EQ(RecordingPage::applied, 2) << "OK applies the changed pages";
    for (DWORD c : cookies)
        CoRevokeClassObject(c);
    factory->Release();
}

// Category labels a file turns upright (the axis's texts at 90 degrees) stand upright whatever
// room they have across, in a row under the plot that holds them inside the chart (up to a third
// of its height, fitted beyond): they were laid out across.
TEST_F(ChartContents, CategoryLabelsTurnedUprightStayInsideTheChart)
{
    const struct {
        const char* name;
        const char16_t* label;
        float width, height;
    } cases[] = {
        {"short labels", u"Alpha", 400, 300},
        {"long labels", u"A category name far too long for its band", 400, 300},
        {"a flat chart", u"A category name far too long for its band", 500, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IQVChart* chart = OwnChart();
        MakeFullChart(chart);
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        for (LONG row = 1; row < 3; ++row) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(c.label);
            ds->SetValue(0, row, v);
            VariantClear(&v);
        }
        ds->Release();
        // Sized as the programs size a chart read from a file: its points, then its extent.
        float w = c.width, h = c.height;
        chart->SetWidth(PIXEL, &w);
        chart->SetHeight(PIXEL, &h);
        IOleObject* ole = As<IOleObject>(chart);
        SIZEL extent{LONG(std::lround(c.width * 2540.0 / 72.0)), LONG(std::lround(c.height * 2540.0 / 72.0))};
        ole->SetExtent(DVASPECT_CONTENT, &extent);
        IQVChartAxis* axis = nullptr;
        ASSERT_EQ(chart->get_CategoryAxis(&axis), S_OK);
        axis->put_WorkbookScaling(1);
        IQVChartAxis* values = nullptr;
        chart->get_ValueAxis(&values);
        values->put_WorkbookScaling(1);
        values->Release();
        CChart& model = *static_cast<CChart*>(chart);
        CChartCategoryAxis& categories = *model.PlotAreaObject()->CategoryAxis();
        ASSERT_TRUE(categories.Attributes());
        categories.Attributes()->SetAttribute(kAttrTextAngle, 0x5A0000);
        categories.Attributes()->SetAttribute(kAttrFontSize, 14);
        categories.Attributes()->SetAttribute(kAttrLargestFontSize, 14);
        axis->Release();
        chart->Type(qvColumn, qvDefault);
        ASSERT_FALSE(categories.Labels().empty());
        const float foot = float(model.Extent().cy) * 0.028346456f;
        EXPECT_NEAR(foot, c.height, 1.0f);
        for (const auto& label : categories.Labels()) {
            LONG_PTR angle = 0;
            ASSERT_TRUE(label->Attributes());
            label->Attributes()->GetAttribute1(kAttrTextAngle, &angle);
            EXPECT_EQ(angle, 0x5A0000);
            EXPECT_LE(label->bottom, foot + 0.5f);
            EXPECT_GE(label->top, model.PlotAreaObject()->bottom - 1.0f);
        }
        // The plot keeps at least half the chart's height.
        EXPECT_GE(model.PlotAreaObject()->bottom - model.PlotAreaObject()->top, 0.25f * c.height);
        chart->Release();
    }
}
