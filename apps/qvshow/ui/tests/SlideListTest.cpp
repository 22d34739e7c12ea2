#include "apps/qvshow/ui/SlideListCtrl.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvtool/look/PaintManager.h"

#include <filesystem>
#include <string>

namespace {

// Four coloured slides (the second hidden) in a thumbnail list of a test window.
class SlideList : public qvshowtest::ShowTest {
protected:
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
        m_doc = NewDoc();
        while (m_doc->Slides()->GetCount() < 4)
            m_doc->NewSlideCommand();
        for (int n = 0; n < 4; ++n) {
            CPRectF box{0, 0, 720, 540};
            CPSlideObject* fill = m_doc->Slides()->GetAt(n)->NewObject(1, &box);
            fill->SetAttribute(443, 1);
            fill->SetAttribute(385, LONG_PTR(Colour(n)));
            fill->SetAttribute(508, 0);
            m_ids.push_back(m_doc->Slides()->GetAt(n)->GetId());
        }
        qvshow::anim::SetHidden(m_doc->Slides()->GetAt(1)->Animation(), true);
        m_doc->GetSelection()->SelectSlide(m_doc->Slides()->GetAt(0).get(), CPSelection::kReplace);
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr,
                          0, nullptr);
        ASSERT_TRUE(m_list.CreateList(WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, &m_parent, 100, m_doc.get()));
        m_list.InitThumbnails();
        TestPumpMessages();
    }
    void TearDown() override
    {
        if (m_list.m_hWnd)
            m_list.DestroyWindow();
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        m_doc.reset();
        TestInputResetForTesting();
        TestPumpMessages();
        ShowTest::TearDown();
    }
    static COLORREF Colour(int n) { return RGB(60 * n, 120, 200 - 50 * n); }
    std::vector<int> Order() const
    {
        std::vector<int> out;
        for (const auto& s : m_doc->Slides()->Elements())
            out.push_back(int(std::find(m_ids.begin(), m_ids.end(), s->GetId()) - m_ids.begin()));
        return out;
    }
    bool DocSelects(int n) const { return m_doc->GetSelection()->GetSlides()->IndexOfId(m_ids[size_t(n)]) >= 0; }

    Doc m_doc;
    CWnd m_parent;
    CPListCtrl m_list;
    std::vector<int> m_ids;
    static inline bool s_graphics = false;
};

} // namespace

TEST_F(SlideList, ItemsAreTheSlidesDrawnAsNumberedThumbnails)
{
    ASSERT_EQ(m_list.GetItemCount(), 4);
    EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED));
    // Each item is named as its slide.
    for (int n = 0; n < 4; ++n) {
        const std::string name = "Slide " + std::to_string(m_ids[size_t(n)]);
        EXPECT_EQ(std::u16string(m_list.GetItemText(n, 0).GetString()), std::u16string(name.begin(), name.end()));
    }
    // Cells of the item size and gaps, in rows.
    const SIZE item = m_list.Renderer().ItemSize();
    const RECT second = m_list.ItemBox(1);
    EXPECT_EQ(second.left, item.cx + m_list.Renderer().HorizontalGap());
    EXPECT_EQ(second.top, 0);

    m_list.Invalidate();
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-slidelist.png";
    ASSERT_TRUE(UserSaveWindowPng(m_list.m_hWnd, png.c_str()));
    HDC dc = ::GetDC(m_list.m_hWnd);
    for (int n = 0; n < 4; ++n) {
        const RECT box = m_list.ItemBox(n);
        EXPECT_EQ(GetPixel(dc, box.left + 20, box.top + 20), Colour(n)) << n;
    }
    // Around the items the toolkit's background colour.
    EXPECT_EQ(GetPixel(dc, 400, 500), XTPColorManager()->GetColor(5));
    // The selected first item's frame in the highlight colour.
    const RECT first = m_list.ItemBox(0);
    EXPECT_EQ(GetPixel(dc, first.left + 40, first.top), GetSysColor(COLOR_HIGHLIGHT));
    // The hidden second slide's number is crossed out in grey.
    const SIZE inner = m_list.Renderer().InnerSize();
    const int right = second.left + 5 + inner.cx, bottom = second.top + 5 + inner.cy;
    int grey = 0;
    for (int x = right - 14; x < right; ++x)
        for (int y = bottom + 4; y < bottom + 22; ++y)
            grey += GetPixel(dc, x, y) == GetSysColor(COLOR_GRAYTEXT);
    EXPECT_GT(grey, 10);
    ::ReleaseDC(m_list.m_hWnd, dc);
}

TEST_F(SlideList, ListSelectionBecomesTheDocumentsAndBack)
{
    // A click on the third thumbnail selects only that slide.
    const RECT third = m_list.ItemBox(2);
    TestInputMouseAt(m_list.m_hWnd, WM_LBUTTONDOWN, third.left + 30, third.top + 30);
    TestInputMouseAt(m_list.m_hWnd, WM_LBUTTONUP, third.left + 30, third.top + 30);
    TestPumpMessages();
    EXPECT_TRUE(DocSelects(2));
    EXPECT_FALSE(DocSelects(0));
    // Another item added to the list selection joins the document's; removing it leaves.
    m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(DocSelects(3));
    EXPECT_EQ(m_doc->GetSelection()->GetSlideCount(), 2);
    m_list.SetItemState(3, 0, LVIS_SELECTED);
    EXPECT_FALSE(DocSelects(3));
    // Letting go of the only selected slide and taking another replaces, not adds.
    m_list.SetItemState(2, 0, LVIS_SELECTED);
    EXPECT_TRUE(DocSelects(2));
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(DocSelects(1));
    EXPECT_FALSE(DocSelects(2));
    EXPECT_EQ(m_doc->GetSelection()->GetSlideCount(), 1);

    // The document's selection shows in the list.
    m_doc->GetSelection()->SelectSlide(m_doc->Slides()->GetAt(3).get(), CPSelection::kReplace | CPSelection::kNotify);
    EXPECT_EQ(m_list.GetItemState(3, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(m_list.GetItemState(1, LVIS_SELECTED), 0u);
    EXPECT_EQ(m_list.GetSelectedCount(), 1u);
}

TEST_F(SlideList, DroppedSlidesKeepTheirOrderAndDeleteRemoves)
{
    // The first two dropped after the last: both move in their old order, one undo step each.
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(m_list.GetSelectedCount(), 2u);
    m_list.MoveSelectedTo(-1);
    EXPECT_EQ(Order(), (std::vector<int>{2, 3, 0, 1}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int(m_list.GetItemData(i)), m_ids[size_t(Order()[size_t(i)])]) << i;
    EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(m_list.GetItemState(3, LVIS_SELECTED), UINT(LVIS_SELECTED));

    // A drop in front of the first item, found from a point left of it.
    const RECT first = m_list.ItemBox(0);
    EXPECT_EQ(m_list.DropPosition(POINT{first.left + 2, first.top + 20}), 0);
    EXPECT_EQ(m_list.DropPosition(POINT{first.left + 40, first.top + 20}), 1);
    EXPECT_EQ(m_list.DropPosition(POINT{first.left + 40, 5000}), -1);

    // Delete removes the selected slides.
    m_list.SetFocus();
    TestInputKeyPress(VK_DELETE);
    TestPumpMessages();
    EXPECT_EQ(m_doc->Slides()->GetCount(), 2);
    EXPECT_EQ(m_list.GetItemCount(), 2);
}

TEST_F(SlideList, TheContextMenuSelectsTheItemUnderThePointer)
{
    auto contextAt = [&](POINT client) {
        POINT screen = client;
        ::ClientToScreen(m_list.m_hWnd, &screen);
        m_list.SendMessage(WM_CONTEXTMENU, WPARAM(m_list.m_hWnd), MAKELPARAM(screen.x, screen.y));
    };
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(m_list.GetSelectedCount(), 2u);
    // On a selected item the selection stays; on another item only that one is selected.
    const RECT second = m_list.ItemBox(1), fourth = m_list.ItemBox(3);
    contextAt(POINT{second.left + 30, second.top + 30});
    EXPECT_EQ(m_list.GetSelectedCount(), 2u);
    contextAt(POINT{fourth.left + 30, fourth.top + 30});
    EXPECT_EQ(m_list.GetSelectedCount(), 1u);
    EXPECT_EQ(m_list.GetItemState(3, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_TRUE(DocSelects(3));
    // Empty space deselects every item.
    contextAt(POINT{400, 500});
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
}

TEST_F(SlideList, TheHotItemFollowsThePointerUntilItLeaves)
{
    const RECT third = m_list.ItemBox(2);
    TestInputMouseAt(m_list.m_hWnd, WM_MOUSEMOVE, third.left + 30, third.top + 30);
    TestPumpMessages();
    EXPECT_EQ(m_list.HotItem(), 2);
    TestInputMouseAt(m_list.m_hWnd, WM_MOUSEMOVE, 400, 500);
    TestPumpMessages();
    EXPECT_EQ(m_list.HotItem(), -1);
    TestInputMouseAt(m_list.m_hWnd, WM_MOUSEMOVE, third.left + 30, third.top + 30);
    TestPumpMessages();
    m_list.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(m_list.HotItem(), -1);
}

TEST_F(SlideList, AMouseDragShowsTheMarkerAndMovesTheSlide)
{
    const RECT first = m_list.ItemBox(0), fourth = m_list.ItemBox(3);
    TestInputMouseAt(m_list.m_hWnd, WM_LBUTTONDOWN, first.left + 30, first.top + 30);
    TestPumpMessages();
    TestInputMouseAt(m_list.m_hWnd, WM_MOUSEMOVE, first.left + 45, first.top + 45);
    TestPumpMessages();
    ASSERT_TRUE(m_list.IsDragging());
    const POINT after{fourth.right + 20, fourth.top + 30};
    TestInputMouseAt(m_list.m_hWnd, WM_MOUSEMOVE, after.x, after.y);
    TestPumpMessages();
    EXPECT_EQ(m_list.DropPosition(after), 4);
    // The insertion marker: a black line right of the last item.
    m_list.Invalidate();
    m_list.UpdateWindow();
    HDC dc = ::GetDC(m_list.m_hWnd);
    const int x = fourth.right + m_list.Renderer().HorizontalGap() / 2;
    EXPECT_EQ(GetPixel(dc, x, (fourth.top + fourth.bottom) / 2), RGB(0, 0, 0));
    ::ReleaseDC(m_list.m_hWnd, dc);
    TestInputMouseAt(m_list.m_hWnd, WM_LBUTTONUP, after.x, after.y);
    TestPumpMessages();
    EXPECT_FALSE(m_list.IsDragging());
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 0}));
    // One step back.
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SlideList, ThePaneShowsOneColumn)
{
    m_list.SetPaneMode();
    m_list.Renderer().StartRender(true);
    m_list.Renderer().WaitForWorker();
    m_list.UpdateSpacing();
    for (int i = 1; i < 4; ++i) {
        const RECT above = m_list.ItemBox(i - 1), box = m_list.ItemBox(i);
        EXPECT_EQ(box.left, above.left) << i;
        EXPECT_GT(box.top, above.bottom) << i;
    }
    // A drop on an item goes after it.
    const RECT first = m_list.ItemBox(0);
    EXPECT_EQ(m_list.DropPosition(POINT{first.left + 40, first.top + 20}), 1);
}

TEST_F(SlideList, AListNeverShownDrawsNoThumbnailAndItsFirstPaintDrawsThemAll)
{
    CWnd hidden;
    hidden.CreateEx(0, AfxRegisterWndClass(0), u"Hidden frame", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0, nullptr);
    CPListCtrl list;
    ASSERT_TRUE(list.CreateList(WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, &hidden, 101, m_doc.get()));
    const int before = CPThumbnailRenderer::RenderedCountForTesting();
    // Everything that used to draw: the first render, the pane's threaded one, the document's
    // hints (opened, renders released, a changed slide).
    list.InitThumbnails();
    list.SetPaneMode();
    list.Renderer().StartRender(true);
    list.Renderer().WaitForWorker();
    list.OnDocumentNotify(CPDoc::kHintOpened, 0);
    list.Renderer().ReleaseDeferredRenders();
    list.Renderer().WaitForWorker();
    list.OnDocumentNotify(6, 0);
    TestPumpMessages();
    EXPECT_EQ(CPThumbnailRenderer::RenderedCountForTesting(), before);
    for (int id : m_ids)
        EXPECT_FALSE(list.Renderer().HasThumbnail(id)) << id;
    // The sizes are laid out all the same: one column of the pane's width.
    EXPECT_EQ(list.Renderer().ItemSize().cx, 800 - 20);
    ASSERT_EQ(list.GetItemCount(), 4);

    hidden.ShowWindow(SW_SHOW);
    list.UpdateWindow();
    for (int id : m_ids)
        EXPECT_TRUE(list.Renderer().HasThumbnail(id)) << id;
    HDC dc = ::GetDC(list.m_hWnd);
    const RECT box = list.ItemBox(0);
    EXPECT_EQ(GetPixel(dc, box.left + 20, box.top + 20), Colour(0));
    ::ReleaseDC(list.m_hWnd, dc);
    list.Renderer().WaitForWorker();
    list.DestroyWindow();
    hidden.DestroyWindow();
}

// In the slide pane Page Down and Page Up show the next and the previous slide, and the list's
// mark follows: a page skipped the slides between and the mark stayed on the first.
TEST_F(SlideList, PageKeysInThePaneStepOneSlideAndTheMarkFollows)
{
    m_list.SetPaneMode();
    m_list.MoveWindow(0, 0, 200, 500);
    m_list.Renderer().StartRender(true);
    m_list.Renderer().WaitForWorker();
    m_list.UpdateSpacing();
    TestPumpMessages();
    const std::pair<UINT, int> steps[] = {{VK_NEXT, 1}, {VK_NEXT, 2}, {VK_PRIOR, 1}, {VK_DOWN, 2}};
    for (const auto& [key, expected] : steps) {
        ::SendMessageW(m_list.m_hWnd, WM_KEYDOWN, key, 0);
        TestPumpMessages();
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(DocSelects(n), n == expected) << key << " " << n;
        HDC dc = ::GetDC(m_list.m_hWnd);
        for (int n = 0; n < 4; ++n) {
            const RECT box = m_list.ItemBox(n);
            if (box.top < 0 || box.top >= 500)
                continue;
            EXPECT_EQ(GetPixel(dc, box.left + 40, box.top + 1) == GetSysColor(COLOR_HIGHLIGHT), n == expected)
                << key << " " << n;
        }
        ::ReleaseDC(m_list.m_hWnd, dc);
    }
}
