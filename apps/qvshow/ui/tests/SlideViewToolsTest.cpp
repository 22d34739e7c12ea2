/*
 * Drives a real slide view with synthetic mouse input and checks the result in three ways: through
 * the document's objects, through the painted pixels and through Undo. The fixture registers the
 * graphics classes once for the suite, then gives each test its own document, popup frame and 800
 * by 600 child view. Tests name positions in page units; Client turns them into view pixels, and
 * Mouse sends them and pumps the queue. Teardown has to destroy the windows before it releases the
 * document they show.
 */
#include "apps/qvshow/ui/SlideView.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>

namespace {

// A slide view at 100 % in a test window, driven through the message queue.
class SlideViewTools : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        // The module's file name differs between platforms, so both are tried. If neither loads,
        // get stays null and the loop below registers nothing.
        HMODULE m = LoadLibraryW(u"support_graphics");
        if (!m)
            m = LoadLibraryW(u"libsupport_graphics.so");
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            // A class the module does not offer is passed over, so s_graphics becomes true as soon
            // as one factory is obtained.
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            // COM holds its own reference to a registered factory, so the one obtained here is
            // dropped whether or not the registration succeeded.
            factory->Release();
            s_graphics = true;
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        // The skip leaves SetUp at once with no document or view, yet TearDown still runs. That is
        // why TearDown tests m_parent.m_hWnd and m_doc before using them.
        if (!s_graphics)
            GTEST_SKIP() << "the graphics component is not built";
        m_doc = NewDoc();
        // m_doc owns the document. With auto-delete on, closing the last view would delete it as
        // well.
        m_doc->m_bAutoDelete = FALSE;
        // With snapping off, the dragged boxes can be compared directly with the pointer
        // positions.
        m_doc->Settings().snapToGrid = 0;
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr,
                          0, nullptr);
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPSlideView;
        // The view is deleted along with its window, so m_view is a borrowed pointer that nothing
        // here deletes.
        qvmfc::SetViewAutoDelete(m_view);
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent,
                                   AFX_IDW_PANE_FIRST, &context));
        m_view->SetZoom(1.0f, false);
        TestPumpMessages();
    }
    void TearDown() override
    {
        // Destroying the frame takes the child view with it while the document is still alive.
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        // Set back only now that no view is left whose closing could delete the document behind
        // m_doc.
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        TestInputResetForTesting();
        TestPumpMessages();
        ShowTest::TearDown();
    }
    // Scales a page position along the slide's device rectangle and cuts it to whole pixels. With
    // a page 720 wide shown from pixel 40 to pixel 1000, x = 300 gives 40 + 300 * 960 / 720 = 440.
    // The rectangle is read on each call, so the result follows the current zoom, and points taken
    // before a zoom change are stale.
    POINT Client(float x, float y)
    {
        const RECT r = m_view->DeviceSlideRect();
        const auto& ps = m_doc->Settings().pageSetup;
        return POINT{LONG(float(r.left) + x * float(r.right - r.left) / float(ps.width)),
                     LONG(float(r.top) + y * float(r.bottom - r.top) / float(ps.height))};
    }
    // Pumping after every message lets the view handle it before the next one is sent or a result
    // is checked.
    void Mouse(UINT msg, POINT p)
    {
        TestInputMouseAt(m_view->m_hWnd, msg, p.x, p.y);
        TestPumpMessages();
    }
    // The pointer first arrives with no button down, and the move to the midpoint gives the drag
    // an intermediate position before its end.
    void DragOnView(POINT from, POINT to)
    {
        Mouse(WM_MOUSEMOVE, from);
        Mouse(WM_LBUTTONDOWN, from);
        Mouse(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        Mouse(WM_MOUSEMOVE, to);
        Mouse(WM_LBUTTONUP, to);
    }
    // All three channels must be below 64, so the shapes' fills do not count as dark: RGB(200, 40,
    // 40) fails on red and RGB(40, 160, 40) on green.
    static bool Dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

    Doc m_doc;
    CWnd m_parent;
    CPSlideView* m_view = nullptr;
    static inline bool s_graphics = false;
};

} // namespace

TEST_F(SlideViewTools, ToolsDrawAndHandlesShowInThePicture)
{
    CPSlide* slide = m_doc->GetSelection()->GetCurrentSlide();
    ASSERT_TRUE(slide);
    // Counts are taken relative to this number, so the test does not depend on what a new slide
    // already holds.
    const int before = slide->ObjectCount();

    // The text box command chooses its tool; a click makes the box and selects it.
    EXPECT_TRUE(m_view->OnCmdMsg(CPSlideView::kCmdTextBox, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_view->Tool().GetCreatingKind(), int(CPTool::kKindTextBox));
    const POINT click = Client(500, 300);
    Mouse(WM_LBUTTONDOWN, click);
    Mouse(WM_LBUTTONUP, click);
    ASSERT_EQ(slide->ObjectCount(), before + 1);

    // A filled rectangle dragged out with the mouse.
    m_view->Tool().ChooseShapeTool(1, 0);
    DragOnView(Client(100, 100), Client(300, 250));
    ASSERT_EQ(slide->ObjectCount(), before + 2);
    CPSelection* selection = m_doc->GetSelection();
    ASSERT_EQ(selection->GetObjectCount(), 1);
    CPSlideObject* rect = selection->Objects().front();
    rect->SetAttribute(443, 1);
    // This colour is looked for again in the painted pixels further down.
    rect->SetAttribute(385, LONG_PTR(RGB(200, 40, 40)));
    CPRectF box{};
    rect->GetBoundingRect(box);
    // Client cuts to whole pixels, so the page position that comes back can be off by a fraction;
    // 1.5 units allow for that.
    EXPECT_NEAR(box.left, 100, 1.5);
    EXPECT_NEAR(box.right, 300, 1.5);
    EXPECT_NEAR(box.bottom, 250, 1.5);

    // Its bottom-right handle stretches it; Undo takes back that step only.
    const POINT corner = Client(box.right, box.bottom);
    // The handles lie outside the corners, so the grab starts 3 pixels beyond. The pointer then
    // travels 50 by 30 pixels.
    DragOnView(POINT{corner.x + 3, corner.y + 3}, POINT{corner.x + 53, corner.y + 33});
    CPRectF grown{};
    rect->GetBoundingRect(grown);
    // The bounds ask for 30 and 15 page units, less than the pixels travelled, which leaves room
    // for the scale between the two.
    EXPECT_GT(grown.right, box.right + 30);
    EXPECT_GT(grown.bottom, box.bottom + 15);

    m_view->Invalidate();
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-tools.png";
    ASSERT_TRUE(UserSaveWindowPng(m_view->m_hWnd, png.c_str()));
    HDC dc = ::GetDC(m_view->m_hWnd);
    const POINT inside = Client((grown.left + grown.right) / 2, (grown.top + grown.bottom) / 2);
    EXPECT_EQ(GetPixel(dc, inside.x, inside.y), RGB(200, 40, 40));
    // The handles of the selected rectangle: dark squares just outside its corners.
    const POINT tl = Client(grown.left, grown.top), br = Client(grown.right, grown.bottom);
    EXPECT_TRUE(Dark(GetPixel(dc, tl.x - 4, tl.y - 4)));
    EXPECT_TRUE(Dark(GetPixel(dc, br.x + 4, br.y + 4)));
    // No handles around the unselected text box.
    const POINT text = Client(550, 350);
    EXPECT_FALSE(Dark(GetPixel(dc, text.x + 4, text.y + 4)));
    ::ReleaseDC(m_view->m_hWnd, dc);

    // One Undo must restore the old right edge and still leave both new objects on the slide, so
    // the resize has to be an undo step separate from the creation.
    ASSERT_TRUE(m_doc->Undo());
    CPRectF undone{};
    rect->GetBoundingRect(undone);
    EXPECT_FLOAT_EQ(undone.right, box.right);
    EXPECT_EQ(slide->ObjectCount(), before + 2);
}

TEST_F(SlideViewTools, HandlesFollowTheZoomAndResizeAtEveryScale)
{
    CPSlide* slide = m_doc->GetSelection()->GetCurrentSlide();
    ASSERT_TRUE(slide);
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    // The settings instance is not the fixture's own, so the old values are kept here and put back
    // after the loop.
    const DWORD grid = settings.displayGrid, guides = settings.displayGuides;
    settings.displayGrid = 1;
    settings.displayGuides = 1;
    const CPRectF start{200, 150, 400, 300};
    CPSlideObject* shape = slide->NewObject(1, &start);
    ASSERT_TRUE(shape);
    shape->SetAttribute(443, 1);
    shape->SetAttribute(385, LONG_PTR(RGB(40, 160, 40)));
    m_doc->GetSelection()->SelectObject(shape, 0xF0000004);

    const struct {
        float zoom;
        bool fit;
        const char* name;
    } scales[] = {{0.5f, false, "50"}, {1.0f, false, "100"}, {0.0f, true, "fit"}};
    for (const auto& s : scales) {
        // Each round starts with the shape selected, whatever the drag and Undo of the round
        // before did to the selection.
        m_doc->GetSelection()->SelectObject(shape, 0xF0000004);
        m_view->SetZoom(s.zoom, s.fit);
        m_view->Invalidate();
        const std::filesystem::path png =
            std::filesystem::temp_directory_path() / (std::string("qvshow-handles-") + s.name + ".png");
        ASSERT_TRUE(UserSaveWindowPng(m_view->m_hWnd, png.c_str())) << s.name;
        // The corners come from start and not from the shape. This holds in every round because
        // the Undo at the end of the loop brings the shape back to that box.
        const POINT tl = Client(start.left, start.top), br = Client(start.right, start.bottom);
        HDC dc = ::GetDC(m_view->m_hWnd);
        EXPECT_EQ(GetPixel(dc, (tl.x + br.x) / 2, (tl.y + br.y) / 2), RGB(40, 160, 40)) << s.name;
        EXPECT_TRUE(Dark(GetPixel(dc, tl.x - 4, tl.y - 4))) << s.name;
        EXPECT_TRUE(Dark(GetPixel(dc, br.x + 4, br.y + 4))) << s.name;
        ::ReleaseDC(m_view->m_hWnd, dc);

        // The handle grabbed 3 pixels outside the corner takes the corner to the pointer.
        DragOnView(POINT{br.x + 3, br.y + 3}, POINT{br.x + 43, br.y + 23});
        CPRectF now{};
        shape->GetBoundingRect(now);
        const POINT grown = Client(now.right, now.bottom);
        // The pointer moves 40 by 20 pixels but the corner moves 43 by 23: it also closes the 3
        // pixel gap between the grab point and the corner. The tolerance of 2 covers the pixel
        // rounding in Client.
        EXPECT_NEAR(grown.x - br.x, 43, 2) << s.name;
        EXPECT_NEAR(grown.y - br.y, 23, 2) << s.name;
        EXPECT_FLOAT_EQ(now.left, start.left) << s.name;
        ASSERT_TRUE(m_doc->Undo()) << s.name;
        shape->GetBoundingRect(now);
        EXPECT_FLOAT_EQ(now.right, start.right) << s.name;
    }
    settings.displayGrid = grid;
    settings.displayGuides = guides;
}

TEST_F(SlideViewTools, TheFitMarginAndTheShadowComeFromTheSettings)
{
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    EXPECT_EQ(settings.viewMargin, 50);
    EXPECT_EQ(settings.slideShadowOffset, 5);
    EXPECT_GE(settings.resolutionX, 1);
    EXPECT_GE(settings.resolutionY, 1);
    EXPECT_EQ(settings.screenWidth, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(settings.usMeasure == 0 || settings.usMeasure == 1);

    // The fit zoom has to be worked out from the current margin on each call: without a margin the
    // slide fits larger, and putting 50 back must give exactly the first value again.
    const float withMargin = m_view->GetFitZoom();
    settings.viewMargin = 0;
    const float without = m_view->GetFitZoom();
    EXPECT_GT(without, withMargin);
    settings.viewMargin = 50;
    EXPECT_EQ(m_view->GetFitZoom(), withMargin);

    // At half size there is desk around the slide, so the point beyond its corner lies inside the
    // view.
    m_view->SetZoom(0.5f, false);
    // Repaints at once, then samples 3 pixels beyond the slide's bottom-right corner. That point
    // lies within a shadow offset of 5 and is black; with an offset of 0 the desk shows there.
    auto shadowAt = [&] {
        m_view->Invalidate();
        m_view->UpdateWindow();
        const RECT r = m_view->DeviceSlideRect();
        HDC dc = ::GetDC(m_view->m_hWnd);
        const COLORREF c = GetPixel(dc, r.right + 3, r.bottom + 3);
        ::ReleaseDC(m_view->m_hWnd, dc);
        return c;
    };
    EXPECT_EQ(shadowAt(), RGB(0, 0, 0));
    settings.slideShadowOffset = 0;
    EXPECT_EQ(shadowAt(), RGB(162, 162, 162)) << "no shadow: the desk";
}
