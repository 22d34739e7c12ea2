/*
 * Checks how CScrollView and its CView base paint, scroll, centre and scale, using a small view
 * that draws known shapes at fixed logical places. Each test creates the view as a borderless
 * popup, gives it a document size with SetScrollSizes, and then reads positions, styles or pixels.
 * The scroll position reaches the drawing through OnPrepareDC, which sets the DC's origin before
 * OnDraw runs, so OnDraw itself knows nothing of scrolling. Views live on the stack, and each test
 * destroys the window while the object still exists.
 */
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/ScrollView.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Draws a red square at logical (10,10)-(40,40) and a blue line along y = 60.
class CShapesView : public CScrollView {
public:
    using CScrollView::m_bCenter;
    int m_draws = 0;
    void OnDraw(CDC* pDC) override
    {
        ++m_draws;
        CBrush red(RGB(255, 0, 0));
        CRect square(10, 10, 40, 40);
        pDC->FillRect(&square, &red);
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        // The old pen goes back before `blue` is destroyed at the end of the function, as a pen
        // still selected cannot be deleted.
        CPen* old = pDC->SelectObject(&blue);
        pDC->MoveTo(0, 60);
        pDC->LineTo(100, 60);
        pDC->SelectObject(old);
    }
};

HWND CreateView(CWnd& view, int w, int h)
{
    LPCTSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the handle.
    EXPECT_TRUE(view.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr));
    return view.m_hWnd;
}

// The window's picture, read back from its PNG.
struct Picture {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    explicit Picture(HWND hWnd)
    {
        // The process id keeps test processes running side by side from writing the same file.
        auto path = std::filesystem::temp_directory_path() / ("qvview-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(UserSaveWindowPng(hWnd, path.string().c_str()));
        EXPECT_TRUE(bitmap.Attach(GdiLoadBitmapPng(path.string().c_str())));
        // The picture is in the bitmap by now, so the file is no longer needed.
        std::filesystem::remove(path);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, `bitmap` before `dc`, so the bitmap must be
    // deselected first.
    ~Picture() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

TEST(CView, PaintsThroughOnPrepareDCAndOnDraw)
{
    CShapesView view;
    HWND hWnd = CreateView(view, 120, 80);
    view.SetScrollSizes(MM_TEXT, CSize(100, 70)); // fits: no bars
    ::UpdateWindow(hWnd);
    EXPECT_EQ(view.m_draws, 1);
    Picture pic(hWnd);
    EXPECT_EQ(pic.At(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(pic.At(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(pic.At(50, 60), RGB(0, 0, 255));
    EXPECT_EQ(pic.At(50, 61), RGB(255, 255, 255));
    view.DestroyWindow();
}

TEST(CScrollView, ScrollsInPixelsUnderMmText)
{
    CShapesView view;
    HWND hWnd = CreateView(view, 200, 100);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    DWORD style = view.GetStyle();
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    CRect client;
    view.GetClientRect(&client);

    // Positions are held between 0 and the total less the client size; the client is measured
    // after the bars have taken their share.
    struct Case {
        CPoint to;
        CPoint expected;
    } cases[] = {
        {{300, 500}, {300, 500}},
        {{-5, -5}, {0, 0}},
        {{5000, 5000}, {1000 - client.Width(), 2000 - client.Height()}},
    };
    for (const Case& c : cases) {
        view.ScrollToPosition(c.to);
        EXPECT_EQ(view.GetDeviceScrollPosition(), c.expected) << c.to.x;
        EXPECT_EQ(view.GetScrollPosition(), c.expected) << c.to.x;
    }

    view.ScrollToPosition(CPoint(0, 0));
    view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0); // a page is a tenth of the total
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 200));
    view.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); // a line a tenth of a page
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 220));
    view.SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(10, 220));
    view.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(10, 0));

    // The DC's origin follows the position, and the picture moves with it.
    view.ScrollToPosition(CPoint(5, 5));
    {
        CClientDC dc(&view);
        view.OnPrepareDC(&dc);
        // Scrolling by 5 moves the origin to -5, which shifts the drawing up and left.
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(-5, -5));
    }
    view.Invalidate();
    ::UpdateWindow(hWnd);
    Picture pic(hWnd);
    // The square's logical corner (10,10) now shows at (5,5), and its exclusive end at 40 shows at
    // 35, so (36,36) is background.
    EXPECT_EQ(pic.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(pic.At(36, 36), RGB(255, 255, 255));

    // A bigger window needs fewer bars and clamps the position.
    view.ScrollToPosition(CPoint(900, 0));
    // 1100 is wider than the 1000 document, so the horizontal bar goes and x falls from 900 to 0;
    // 300 is still less than 2000.
    view.MoveWindow(0, 0, 1100, 300);
    EXPECT_FALSE(view.GetStyle() & WS_HSCROLL);
    EXPECT_EQ(view.GetDeviceScrollPosition().x, 0);
    view.DestroyWindow();
}

TEST(CScrollView, KeepsLogicalPositionsUnderLoEnglish)
{
    CShapesView view;
    CreateView(view, 200, 100);
    view.SetScrollSizes(MM_LOENGLISH, CSize(1000, 2000), CSize(100, 100), CSize(10, 10));
    int mode;
    SIZE total, page, line;
    view.GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(mode, MM_LOENGLISH);
    // MM_LOENGLISH counts hundredths of an inch; at 96 pixels an inch 1000 becomes 960 and 2000
    // becomes 1920. A line of 10 is 9.6, rounded to 10.
    EXPECT_EQ(CSize(total), CSize(960, 1920));
    EXPECT_EQ(CSize(page), CSize(96, 96));
    EXPECT_EQ(CSize(line), CSize(10, 10));

    view.ScrollToPosition(CPoint(100, -200)); // y grows upwards
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(96, 192));
    // Must return the logical point asked for, with its negative y, and not the device pixels 96
    // and 192.
    EXPECT_EQ(view.GetScrollPosition(), CPoint(100, -200));

    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetMapMode(), MM_LOENGLISH);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-96, -192));
    CPoint topLeft(100, -200);
    dc.LPtoDP(&topLeft);
    EXPECT_EQ(topLeft, CPoint(0, 0)); // the scrolled-to point is at the window's corner

    view.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    // One page of 96 up from 192; x is untouched.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(96, 96));
    view.DestroyWindow();
}

TEST(CScrollView, WheelScrollsLinesUpToAPageUnlessCtrlOrShiftIsHeld)
{
    CShapesView view;
    CreateView(view, 200, 100);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 50), CSize(10, 20));
    UINT lines = 0;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    ASSERT_GT(lines, 0u);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    // The distance is lines times 20, capped at the page of 50: with three lines, 60 becomes 50. A
    // negative delta scrolls down.
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, std::min(int(lines) * 20, 50)));
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-WHEEL_DELTA)), 0);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-WHEEL_DELTA)), 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, std::min(int(lines) * 20, 50)));
    // Ten notches up ask for far more than the distance covered, and the position stops at 0.
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA * 10)), 0);
    EXPECT_EQ(view.GetDeviceScrollPosition(), CPoint(0, 0));
    view.DestroyWindow();
}

TEST(CScrollView, CentresASmallDocumentOnlyWhenAsked)
{
    for (BOOL centre : {FALSE, TRUE}) {
        CShapesView view;
        view.m_bCenter = centre;
        CreateView(view, 200, 100);
        view.SetScrollSizes(MM_TEXT, CSize(100, 50));
        EXPECT_FALSE(view.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
        CClientDC dc(&view);
        view.OnPrepareDC(&dc);
        // Half the spare room on each side: (200-100)/2=50 and (100-50)/2=25.
        EXPECT_EQ(dc.GetViewportOrg(), centre ? CPoint(50, 25) : CPoint(0, 0));
        view.DestroyWindow();
    }
}

TEST(CScrollView, ScaleToFitMapsTheTotalOntoTheClient)
{
    CShapesView view;
    CreateView(view, 200, 100);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    // Scrolled beforehand, so the fitted mapping below must also be free of the old offset.
    view.ScrollToPosition(CPoint(50, 50));
    view.SetScaleToFitSize(CSize(400, 400));
    EXPECT_FALSE(view.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    CRect client;
    view.GetClientRect(&client);
    CPoint corner(400, 400);
    dc.LPtoDP(&corner);
    // Each axis has its own scale: 400 units map onto the full client width and also onto its
    // smaller height. The client is read after the bars have gone.
    EXPECT_EQ(corner, CPoint(client.right, client.bottom));
    view.DestroyWindow();
}

} // namespace
