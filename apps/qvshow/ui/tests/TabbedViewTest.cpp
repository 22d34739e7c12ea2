/*
 * Checks the sorter's zoom steps on their own, then a tabbed view in a test window: which window
 * each tab shows, which slide collection it makes current, and what is painted. The fixture fills
 * three slides with different colours and hides the second, so the tests can recognise a slide by
 * its pixels. Thumbnails are rendered by a worker, so the sorter test waits for it after each
 * change before it goes on.
 */
#include "apps/qvshow/ui/TabbedView.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "apps/qvshow/ui/SlideShowWnd.h"
#include "apps/qvshow/ui/SlideSorterView.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>

// A zoom between two entries goes to the neighbour on either side: 0.4 steps in to 0.5 and out to
// 0.33. At the ends it stays put, as with 1.0 in and 0.25 out. The value 0.2, below the lowest
// entry, gives 1.0 in and 0.25 out.
TEST(SorterZoom, StepsThroughItsTable)
{
    const struct {
        float from, in, out;
    } steps[] = {{0.4f, 0.5f, 0.33f}, {0.5f, 0.66f, 0.33f}, {0.25f, 0.33f, 0.25f}, {1.0f, 1.0f, 0.75f}, {0.2f, 1.0f, 0.25f}};
    for (const auto& s : steps) {
        EXPECT_FLOAT_EQ(CPSlideSorterView::ZoomInStep(s.from), s.in) << s.from;
        EXPECT_FLOAT_EQ(CPSlideSorterView::ZoomOutStep(s.from), s.out) << s.from;
    }
}

namespace {

// A tabbed view over a three-slide presentation in a test window.
class Tabbed : public qvshowtest::ShowTest {
protected:
    // Runs once before the fixture's tests and registers the graphics factories, so that they can
    // be created by class id. With neither factory obtained, s_graphics stays false and SetUp
    // skips each test.
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        HMODULE m = LoadLibraryW(u"support_graphics");
        if (!m)
            m = LoadLibraryW(u"libsupport_graphics.so");
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
            s_graphics = true;
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        if (!s_graphics)
            GTEST_SKIP() << "the graphics component is not built";
        // TearDown turns the test clock off again, so it does not stay on for later tests.
        UserTestClockEnableForTesting(TRUE);
        m_doc = NewDoc();
        // The views go first (their last one would close an auto-deleting document).
        m_doc->m_bAutoDelete = FALSE;
        // Adds slides until there are three, whatever number a new document starts with.
        while (m_doc->Slides()->GetCount() < 3)
            m_doc->NewSlideCommand();
        for (int n = 0; n < 3; ++n) {
            CPRectF box{0, 0, 720, 540};
            CPSlideObject* fill = m_doc->Slides()->GetAt(n)->NewObject(1, &box);
            fill->SetAttribute(443, 1);
            // Gives RGB(0, 120, 200), RGB(60, 120, 150) and RGB(120, 120, 100): none is the
            // paper's white or the desk's grey. The first is looked for again in the sorter.
            fill->SetAttribute(385, LONG_PTR(RGB(60 * n, 120, 200 - 50 * n)));
            fill->SetAttribute(508, 0);
        }
        // The second slide is hidden so that the sorter has a number to cross out.
        qvshow::anim::SetHidden(m_doc->Slides()->GetAt(1)->Animation(), true);
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr,
                          0, nullptr);
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPTabbedView;
        qvmfc::SetViewAutoDelete(m_view); // deleted with its window
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent,
                                   AFX_IDW_PANE_FIRST, &context));
    }
    void TearDown() override
    {
        // A test may leave a show running. It is ended first, while the document it is found by
        // and the frame both still exist.
        if (m_doc)
            CPSlideShowWnd::EndSlideShowFor(m_doc.get());
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        UserTestClockEnableForTesting(FALSE);
        TestPumpMessages();
        ShowTest::TearDown();
    }
    // Gives null when the tab is missing or its window is not a sorter. FromHandlePermanent finds
    // just windows already attached to an object, so the cast never sees a temporary wrapper.
    CPSlideSorterView* Sorter()
    {
        CXTPTabManagerItem* tab = m_view->FindTab(CPTabbedView::kSorter);
        return tab ? dynamic_cast<CPSlideSorterView*>(CWnd::FromHandlePermanent(tab->GetHandle())) : nullptr;
    }

    Doc m_doc;
    CWnd m_parent;
    CPTabbedView* m_view = nullptr;
    static inline bool s_graphics = false;
};

} // namespace

TEST_F(Tabbed, MakesItsFourTabsAndSharesTheSlideView)
{
    CXTPTabControl& tabs = m_view->Tabs();
    ASSERT_EQ(tabs.GetItemCount(), 4);
    // Each tab carries its id as data, running from 2 to 5, and FindTab searches by that id and
    // not by position. An id of 9 therefore finds nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int(tabs.GetItem(i)->GetData()), i + 2);
    EXPECT_EQ(m_view->GetSelectedTab(), int(CPTabbedView::kNormal));
    HWND slide = m_view->FindTab(CPTabbedView::kNormal)->GetHandle();
    EXPECT_TRUE(dynamic_cast<CPSlideView*>(CWnd::FromHandlePermanent(slide)));
    EXPECT_EQ(m_view->FindTab(CPTabbedView::kMaster)->GetHandle(), slide);
    EXPECT_TRUE(Sorter());
    // The show tab has no window of its own, since it starts a show and does not switch views.
    EXPECT_EQ(m_view->FindTab(CPTabbedView::kShow)->GetHandle(), nullptr);
    EXPECT_EQ(m_view->FindTab(9), nullptr);

    m_view->SelectMasterTab();
    EXPECT_EQ(m_view->GetSelectedTab(), int(CPTabbedView::kMaster));
    // Choosing a tab also switches the document between its masters and its slides.
    EXPECT_EQ(m_doc->CurrentCollection(), m_doc->Masters());
    m_view->SelectSorterTab();
    EXPECT_EQ(m_doc->CurrentCollection(), m_doc->Slides());
}

// The normal and master tabs share the slide view: either shows it, with the current slide (the
// first slide's fill, not the paper's white or the desk's grey) inside the slide's rectangle.
TEST_F(Tabbed, TheNormalAndMasterTabsShowTheSlideView)
{
    auto* slides = dynamic_cast<CPSlideView*>(CWnd::FromHandlePermanent(m_view->FindTab(CPTabbedView::kNormal)->GetHandle()));
    ASSERT_TRUE(slides);
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-tabbed-normal.png";
    // Saves the whole frame as a picture, reads it back and samples every fourth pixel of the
    // slide's rectangle in both directions. More than nine tenths must be neither white nor desk
    // grey; of 1000 samples, at least 901. The test for more than 100 samples keeps an empty or
    // tiny rectangle from passing.
    auto filled = [&] {
        EXPECT_TRUE(UserSaveWindowPng(m_parent.m_hWnd, png.c_str()));
        HBITMAP bm = GdiLoadBitmapPng(png.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        // The rectangle is in the slide view's coordinates but the picture is of the frame, so it
        // is mapped over before sampling.
        RECT r = slides->DeviceSlideRect();
        ::MapWindowPoints(slides->m_hWnd, m_parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        int n = 0, all = 0;
        // The inset of 2 pixels keeps the slide's border out of the count.
        for (int y = r.top + 2; y < r.bottom - 2; y += 4)
            for (int x = r.left + 2; x < r.right - 2; x += 4, ++all)
                n += (GetPixel(dc, x, y) & 0xFFFFFF) != RGB(255, 255, 255) &&
                     (GetPixel(dc, x, y) & 0xFFFFFF) != RGB(162, 162, 162);
        // The desk around the slide is the view's too.
        POINT desk{4, 4};
        ::MapWindowPoints(slides->m_hWnd, m_parent.m_hWnd, &desk, 1);
        const bool deskShown = (GetPixel(dc, desk.x, desk.y) & 0xFFFFFF) == RGB(162, 162, 162);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        std::filesystem::remove(png);
        return deskShown && all > 100 && n > all * 9 / 10;
    };
    EXPECT_TRUE(slides->IsWindowVisible());
    EXPECT_TRUE(filled()) << "normal";
    m_view->SelectSorterTab();
    EXPECT_FALSE(slides->IsWindowVisible());
    m_view->SelectNormalTab();
    EXPECT_TRUE(slides->IsWindowVisible());
    EXPECT_TRUE(filled()) << "normal again";
    // Only visibility is checked here, because the fills were put on the slides and not on the
    // masters.
    m_view->SelectMasterTab();
    EXPECT_TRUE(slides->IsWindowVisible()) << "master";
}

// A click on the show tab acts as a command: the sorter stays the selected tab while a show for
// the document now exists.
TEST_F(Tabbed, TheFourthTabStartsTheShowAndStaysUnselected)
{
    m_view->SelectSorterTab();
    m_view->Tabs().OnItemClick(m_view->FindTab(CPTabbedView::kShow));
    EXPECT_EQ(m_view->GetSelectedTab(), int(CPTabbedView::kSorter));
    ASSERT_TRUE(CPSlideShowWnd::ShowOf(m_doc.get()));
}

TEST_F(Tabbed, TheSorterZoomsAndNumbersItsThumbnails)
{
    CPSlideSorterView* sorter = Sorter();
    ASSERT_TRUE(sorter);
    m_view->SelectSorterTab();
    sorter->Renderer()->WaitForWorker();
    sorter->SetZoom(0.4f, false);
    sorter->Renderer()->WaitForWorker();
    // A zoom set directly is kept even though 0.4 is not in the step table. Stepping in then gives
    // 0.5, and stepping out gives 0.33, not 0.4 again.
    EXPECT_FLOAT_EQ(sorter->GetZoom(), 0.4f);
    sorter->OnCmdMsg(CPSlideSorterView::kZoomIn, CN_COMMAND, nullptr, nullptr);
    sorter->Renderer()->WaitForWorker();
    EXPECT_FLOAT_EQ(sorter->GetZoom(), 0.5f);
    sorter->OnCmdMsg(CPSlideSorterView::kZoomOut, CN_COMMAND, nullptr, nullptr);
    sorter->Renderer()->WaitForWorker();
    EXPECT_FLOAT_EQ(sorter->GetZoom(), 0.33f);
    // The first open of the document releases the renders asked before it.
    sorter->OnDocumentNotify(512, 0);
    sorter->Renderer()->WaitForWorker();
    sorter->Renderer()->StartRender(false);

    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-sorter.png";
    ASSERT_TRUE(UserSaveWindowPng(sorter->m_hWnd, png.c_str()));
    // The hidden second slide's number is crossed out: grey on its label's diagonal. The
    // thumbnail list fills the view.
    HWND list = ::GetWindow(sorter->m_hWnd, GW_CHILD);
    ASSERT_TRUE(list);
    ::UpdateWindow(list);
    HDC dc = ::GetDC(list);
    const SIZE inner = sorter->Renderer()->InnerSize();
    const RECT item = sorter->ItemRect(1);
    // The thumbnail sits 5 pixels inside its item, so these are its right and bottom edges; the
    // number's label lies below them.
    const int right = item.left + 5 + inner.cx, bottom = item.top + 5 + inner.cy;
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int greyPixels = 0;
    // Scans a strip 14 wide and 16 high, 224 pixels in all. More than 10 grey ones are needed, so
    // a few stray pixels cannot pass for the line.
    for (int x = right - 14; x < right; ++x)
        for (int y = bottom + 4; y < bottom + 20; ++y)
            greyPixels += GetPixel(dc, x, y) == grey;
    EXPECT_GT(greyPixels, 10);
    // The first slide's thumbnail is its colour.
    const RECT first = sorter->ItemRect(0);
    // The point 20 pixels in lies past the 5 pixel inset, well inside the thumbnail.
    EXPECT_EQ(GetPixel(dc, first.left + 20, first.top + 20), RGB(0, 120, 200));
    ::ReleaseDC(list, dc);

    // In the pane the zoom is not the sorter's.
    sorter->SetPaneMode();
    sorter->Renderer()->WaitForWorker();
    EXPECT_FLOAT_EQ(sorter->GetZoom(), -1.0f);
    // Lets the worker finish before TearDown destroys the windows.
    sorter->Renderer()->WaitForWorker();
}
