// The framework's views: the scroll view's clamping, centring and wheel, its picture as PNG,
// and messages to windowless controls (hit and capture).
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/view/QVScrollView.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <string>

#include <unistd.h>

namespace {

// A red square at logical (10,10)-(40,40) and a blue line along y = 60.
class CShapesView : public CQVScrollView {
public:
    using CQVScrollView::m_bCenter;
    int m_draws = 0;
    // Draws at fixed logical coordinates and never looks at the scroll position, so any shift seen
    // in the window comes from the origin the view set on the DC beforehand.
    void OnDraw(CDC* pDC) override
    {
        ++m_draws;
        CBrush red(RGB(255, 0, 0));
        CRect square(10, 10, 40, 40);
        // FillRect leaves out the right and bottom edges, so the red pixels are 10 to 39 both
        // ways.
        pDC->FillRect(&square, &red);
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        CPen* old = pDC->SelectObject(&blue);
        pDC->MoveTo(0, 60);
        pDC->LineTo(100, 60);
        // The blue pen must leave the DC before its destructor deletes it at the end of this
        // method.
        pDC->SelectObject(old);
    }
};

// Makes a visible popup without caption or border, so the client area is w by h less any scroll
// bars. The white class brush fills what OnDraw leaves alone, which the pixel checks rely on. A
// failed creation is reported but does not stop the test, and the handle returned is then null.
HWND CreateView(CWnd& view, int w, int h)
{
    LPCTSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(view.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr));
    return view.m_hWnd;
}

// The window's picture, read back from its PNG.
struct Picture {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    // Takes the picture by a round trip through a temporary PNG. The process id in the name keeps
    // test programs running at the same time from overwriting each other's file.
    explicit Picture(HWND hWnd)
    {
        auto path = std::filesystem::temp_directory_path() / ("qvcoreview-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(UserSaveWindowPng(hWnd, path.string().c_str()));
        EXPECT_TRUE(bitmap.Attach(GdiLoadBitmapPng(path.string().c_str())));
        // The pixels are in the bitmap by now, so the file can go before any of them is read.
        std::filesystem::remove(path);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, the bitmap before the DC, so the bitmap has to be
    // selected out first.
    ~Picture() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

TEST(QVScrollView, ClampsScrollsAndPaintsAtThePosition)
{
    CShapesView view;
    HWND hWnd = CreateView(view, 200, 100);
    // In MM_TEXT one logical unit is one pixel, which is why the logical and the device position
    // can share the expected values below.
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    EXPECT_TRUE(view.GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(view.GetStyle() & WS_VSCROLL);
    CRect client;
    // Read only after the scroll sizes are set, because the bars that call brings in take their
    // space from the client area.
    view.GetClientRect(&client);
    // A position may run from 0 to the total size less the client size on each axis; a target
    // outside that range ends at the nearer limit.
    const struct {
        CPoint to, expected;
    } cases[] = {
        {{300, 500}, {300, 500}},
        {{-5, -5}, {0, 0}},
        {{5000, 5000}, {1000 - client.Width(), 2000 - client.Height()}},
    };
    for (const auto& c : cases) {
        view.ScrollToPosition(c.to);
        EXPECT_EQ(view.GetScrollPosition(), c.expected) << c.to.x;
        view.ScrollToDevicePosition(c.to);
        EXPECT_EQ(view.GetDeviceScrollPosition(), c.expected) << c.to.x;
    }
    view.ScrollToPosition(CPoint(0, 0));
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0); // a page is a tenth of the total
    // A tenth of the total height of 2000 is 200; the horizontal position is not touched.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 200));
    view.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); // a line a tenth of a page
    // A tenth of the 200 page is 20, added to where the page step ended.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 220));
    view.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 0));

    // The picture moves with the position.
    view.ScrollToPosition(CPoint(5, 5));
    // UpdateWindow paints at once only if something is invalid, and the picture below must show
    // the new position.
    view.Invalidate();
    ::UpdateWindow(hWnd);
    EXPECT_GE(view.m_draws, 1);
    Picture pic(hWnd);
    // Scrolled by 5, the square covers 5 to 34, so this is its first pixel. (36, 36) would be red
    // without the scroll and is white with it, and the line moves from y = 60 to 55.
    EXPECT_EQ(pic.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(pic.At(36, 36), RGB(255, 255, 255));
    EXPECT_EQ(pic.At(50, 55), RGB(0, 0, 255));

    // A bigger window needs no horizontal bar and clamps the position.
    view.ScrollToPosition(CPoint(900, 0));
    // 1100 pixels hold the whole width of 1000 even beside a vertical bar, so the resize alone has
    // to drop the bar and bring x back to 0. The height of 300 is still far below 2000.
    view.MoveWindow(0, 0, 1100, 300);
    EXPECT_FALSE(view.GetStyle() & WS_HSCROLL);
    EXPECT_EQ(view.GetDeviceScrollPosition().x, 0);
    view.DestroyWindow();
}

TEST(QVScrollView, CentresOnAPointAsFarAsTheRangeAllows)
{
    CShapesView view;
    CreateView(view, 200, 100);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    CRect client;
    view.GetClientRect(&client);
    view.CenterOnPoint(CPoint(500, 1000));
    // The point lands in the middle when the position is the point less half the client size.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(500 - client.Width() / 2, 1000 - client.Height() / 2));
    view.CenterOnPoint(CPoint(10, 10)); // near the start: the position stops at 0
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 0));
    view.CenterOnPoint(CPoint(990, 1990)); // near the end: at the limit
    // 990 less half the client width lies beyond the last valid position, the total less the whole
    // width, and so it is cut back to that; the same goes for the height.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(1000 - client.Width(), 2000 - client.Height()));
    view.DestroyWindow();

    // A document smaller than the window is centred only when asked.
    for (BOOL centre : {FALSE, TRUE}) {
        CShapesView small;
        // Set before the sizes and the DC preparation, so that both already see the choice.
        small.m_bCenter = centre;
        CreateView(small, 200, 100);
        small.SetScrollSizes(MM_TEXT, CSize(100, 50));
        EXPECT_FALSE(small.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
        CClientDC dc(&small);
        // Called by hand, as no painting is involved: this is the step that puts the margin into
        // the viewport origin. With no bars the client is 200 by 100, so a 100 by 50 document gets
        // margins of (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25.
        small.OnPrepareDC(&dc);
        EXPECT_EQ(dc.GetViewportOrg(), centre ? CPoint(50, 25) : CPoint(0, 0));
        small.DestroyWindow();
    }
}

TEST(QVScrollView, WheelScrollsLinesUpToAPageUnlessCtrlOrShiftIsHeld)
{
    CShapesView view;
    CreateView(view, 200, 100);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 50), CSize(10, 20));
    UINT lines = 0;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    // With a setting of 0 lines the wheel would not move the view and the checks below would prove
    // nothing.
    ASSERT_GT(lines, 0u);
    // The expected step follows the machine's own wheel setting. At 3 lines, 3 * 20 = 60 exceeds
    // the page and is cut to 50; at 2 lines it is 40.
    const int step = std::min(int(lines) * 20, 50);
    // The wheel movement is the signed high word of wParam; a negative one turns towards the user
    // and scrolls down.
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, step));
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-WHEEL_DELTA)), 0);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-WHEEL_DELTA)), 0);
    // Neither modified turn moved the view, so the position is still that of the first one.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, step));
    // 1200 still fits the signed 16-bit word, and the upward scroll stops at 0.
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA * 10)), 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 0));
    view.DestroyWindow();
}

// A windowless control at a rectangle that records the messages it is given.
class CWindowlessItem : public CQVOleRectItem {
public:
    std::vector<UINT> messages;
    BOOL IsControl() const override { return TRUE; }
    BOOL IsWindowless() const override { return TRUE; }
    // Any nonzero answer counts as a hit here. PtInRect leaves out the right and bottom edges, so
    // a rectangle from 10 to 50 is hit from 10 to 49.
    int HitTest(CPoint point) override { return GetRect().PtInRect(point) ? 3 : 0; }
    // TRUE reports the message as handled and the zero in pResult is its answer. Messages are kept
    // in order of arrival, which the test compares.
    BOOL OnWindowMessage(const MSG* pMsg, LRESULT* pResult) override
    {
        messages.push_back(pMsg->message);
        *pResult = 0;
        return TRUE;
    }
};

// The smallest view that can be created: OnDraw has to be defined, but these tests need no
// drawing.
class CPlainView : public CQVView {
public:
    void OnDraw(CDC*) override {}
};

TEST(QVView, WindowlessControlsGetTheirMessagesAndTheCaptureHoldsThem)
{
    CQVDoc* doc = new CQVDoc;
    // Otherwise removing the last view would make the document delete itself, and the delete at
    // the end of the test would be a second one.
    doc->m_bAutoDelete = FALSE;
    auto* a = new CWindowlessItem;
    a->SetRect(CRect(10, 10, 50, 50));
    auto* b = new CWindowlessItem;
    // The two rectangles do not overlap, so a point is over one item at most.
    b->SetRect(CRect(100, 10, 150, 50));
    doc->AddItem(a);
    doc->AddItem(b);
    CPlainView view;
    CreateView(view, 200, 100);
    // The view finds its items through the document, so it must be attached before mouse messages
    // are sent.
    doc->AddView(&view);

    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 20));
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(80, 80)); // over neither
    EXPECT_EQ(a->messages, std::vector<UINT>{WM_LBUTTONDOWN});
    EXPECT_EQ(b->messages, std::vector<UINT>{WM_MOUSEMOVE});

    // While a holds the capture it gets the mouse wherever it is.
    view.OnWindowlessSetCapture(a);
    // The capture is held on two levels: the view remembers the item, and its window takes the
    // system capture so that mouse input keeps coming.
    EXPECT_EQ(view.GetItemWithCapture(), a);
    EXPECT_EQ(::GetCapture(), view.m_hWnd);
    // This point is over b and the next is over neither item, yet both messages go to a.
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 20));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(180, 90));
    EXPECT_EQ(a->messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(b->messages.size(), 1u);
    // Another item cannot release it; a can.
    view.OnWindowlessReleaseCapture(b);
    // Still a: neither the button going up nor the call for b has ended its capture.
    EXPECT_EQ(view.GetItemWithCapture(), a);
    view.OnWindowlessReleaseCapture(a);
    EXPECT_EQ(view.GetItemWithCapture(), nullptr);
    // Releasing the item's capture gives up the window's as well.
    EXPECT_EQ(::GetCapture(), nullptr);
    // Losing the window's capture to another window also ends the item's.
    view.OnWindowlessSetCapture(b);
    CPlainView other;
    CreateView(other, 10, 10);
    // Windows tells the old capture window of the change with WM_CAPTURECHANGED, and the view must
    // then forget its item without a release call.
    other.SetCapture();
    EXPECT_EQ(view.GetItemWithCapture(), nullptr);
    ::ReleaseCapture();

    // The view lives on the stack, so the document has to let go of it before either of them is
    // destroyed.
    doc->RemoveView(&view);
    view.DestroyWindow();
    other.DestroyWindow();
    delete doc;
}

// The picture object: IUnknown, then its operations in function-table order, of which the
// framework calls 68 (brightness), 70 (contrast), 72 (auto levels) and 80 (save).
class PictureObject : public IUnknown { // no destructor of its own: it would take table entries
public:
    // Data members take no function-table entries, so they can stand here without moving the
    // methods.
    std::vector<std::string> calls;
    // The one reference is the test's own; every AddRef has to be matched by a Release to get back
    // to 1.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // One pointer serves both interfaces, because the picture operations follow the three
        // IUnknown methods in the same table.
        if (iid == IID_IUnknown || iid == IID_IQVImageX) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts and never deletes, since the object is a local variable of the test.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Entries 0 to 2 belong to IUnknown, so the fillers begin at 3 and the number in each name is
    // its table position. Adding, removing or moving a virtual method shifts all entries after it,
    // and the framework's calls would land on the wrong one. A call that reaches a filler leaves
    // no trace in the list of calls.
    virtual HRESULT STDMETHODCALLTYPE Unused3() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused4() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused5() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused6() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused7() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused8() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused9() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused10() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused11() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused12() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused13() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused14() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused15() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused16() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused17() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused18() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused19() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused20() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused21() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused22() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused23() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused24() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused25() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused26() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused27() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused28() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused29() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused30() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused31() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused32() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused33() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused34() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused35() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused36() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused37() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused38() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused39() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused40() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused41() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused42() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused43() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused44() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused45() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused46() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused47() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused48() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused49() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused50() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused51() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused52() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused53() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused54() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused55() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused56() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused57() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused58() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused59() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused60() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused61() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused62() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused63() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused64() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused65() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused66() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused67() { return E_NOTIMPL; }
    // Position 68: 3 methods of IUnknown and the 65 fillers 3 to 67 come before it.
    virtual HRESULT STDMETHODCALLTYPE Brightness(int change)
    {
        calls.push_back("brightness " + std::to_string(change));
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Unused69() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Contrast(int change)
    {
        calls.push_back("contrast " + std::to_string(change));
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Unused71() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE AutoLevels()
    {
        calls.push_back("auto levels");
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Unused73() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused74() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused75() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused76() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused77() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused78() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Unused79() { return E_NOTIMPL; }
    // Position 80, after the seven fillers 73 to 79.
    virtual HRESULT STDMETHODCALLTYPE Save()
    {
        calls.push_back("save");
        return S_OK;
    }
};

class CPictureItem : public CQVOleRectItem {
public:
    IUnknown* object = nullptr;
    int redraws = 0;
    // Hands out the pointer without AddRef, so this call does not change the count checked at the
    // end.
    IUnknown* GetObjectUnknown() const override { return object; }
    // Counts instead of repainting, so the commands can run on a view that has no window.
    void Invalidate(CView*) override { ++redraws; }
};

class CPictureView : public CQVView {
public:
    CQVOleRectItem* selected = nullptr;
    // The test sets the selection directly; null stands for nothing selected.
    CQVOleRectItem* GetSelectedOleRectItem() override { return selected; }
    void OnDraw(CDC*) override {}
};

TEST(QVView, PictureCommandsCallThePictureInterfacesEntries)
{
    PictureObject picture;
    CPictureItem item;
    item.object = &picture;
    // Never given a window: the commands need only the selected item and its object.
    CPictureView view;

    EXPECT_FALSE(view.CanBrightMore()); // nothing selected
    // With no selection this must do nothing; a call to the picture would show up as a seventh
    // entry in the list below.
    view.DoBrightMore();
    view.selected = &item;
    EXPECT_TRUE(view.CanBrightMore());
    EXPECT_TRUE(view.CanSavePictureFile());
    // A selected picture does not enable every command.
    EXPECT_FALSE(view.CanInsertDraw());
    view.DoBrightMore();
    view.DoBrightLess();
    view.DoContrastMore();
    view.DoContrastLess();
    view.DoAutoLevels();
    view.DoSavePictureFile();
    // More and less share one entry and differ in the sign of a fixed step of 5.
    EXPECT_EQ(picture.calls, (std::vector<std::string>{"brightness 5", "brightness -5", "contrast 5", "contrast -5",
                                                        "auto levels", "save"}));
    // One redraw for each of the six commands run with a selection, saving included.
    EXPECT_EQ(item.redraws, 6);
    EXPECT_EQ(picture.refs, 1); // every interface asked for was released
}

} // namespace
