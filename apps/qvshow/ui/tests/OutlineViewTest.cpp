#include "apps/qvshow/ui/OutlineView.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <string>
#include <vector>

namespace {

// An outline view over a three-slide presentation in a test window.
class Outline : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        m_doc = NewDoc();
        // The views go first (their last one would close an auto-deleting document).
        m_doc->m_bAutoDelete = FALSE;
        m_doc->NewSlideCommand();
        m_doc->NewSlideCommand();
        m_parent.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr,
                          0, nullptr);
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPOutlineView;
        qvmfc::SetViewAutoDelete(m_view); // deleted with its window
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &m_parent, 0xE900,
                                   &context));
        m_view->OnInitialUpdate();
        for (int n = 0; n < 3; ++n)
            m_ids.push_back(m_doc->Slides()->GetAt(n)->GetId());
    }
    void TearDown() override
    {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        ShowTest::TearDown();
    }
    std::vector<int> TreeIds()
    {
        std::vector<int> ids;
        CTreeCtrl& tree = m_view->Tree();
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            ids.push_back(int(tree.GetItemData(i)));
        return ids;
    }
    std::vector<int> SlideIds()
    {
        std::vector<int> ids;
        for (int n = 0; n < m_doc->Slides()->GetCount(); ++n)
            ids.push_back(m_doc->Slides()->GetAt(n)->GetId());
        return ids;
    }
    HTREEITEM ItemOf(int id)
    {
        CTreeCtrl& tree = m_view->Tree();
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            if (int(tree.GetItemData(i)) == id)
                return i;
        return nullptr;
    }

    Doc m_doc;
    CWnd m_parent;
    CPOutlineView* m_view = nullptr;
    std::vector<int> m_ids;
};

} // namespace

TEST_F(Outline, ListsTheSlidesAndFollowsTheCurrentOne)
{
    EXPECT_EQ(TreeIds(), m_ids);
    qvshowtest::HintRecorder recorder;
    m_doc->AddObserver(&recorder);
    m_doc->GetSelection()->SelectSlide(m_doc->Slides()->GetAt(1).get(), CPSelection::kReplace);
    m_view->OnDocumentNotify(CPDoc::kHintGoToSlide, 0);
    EXPECT_EQ(int(m_view->Tree().GetItemData(m_view->Tree().GetSelectedItem())), m_ids[1]);
    EXPECT_FALSE(recorder.Saw(CPDoc::kHintGoToSlide)) << "the view's own selection is not sent back";
    m_doc->RemoveObserver(&recorder);
}

TEST_F(Outline, DraggedSlidesMoveToTheEndsOrStayWhenDroppedOutside)
{
    RECT item{};
    m_view->Tree().GetItemRect(ItemOf(m_ids[0]), &item, FALSE);
    // Below the last item: the last place.
    m_view->BeginDrag(ItemOf(m_ids[0]), POINT{5, item.top + 2});
    ASSERT_TRUE(m_view->IsDragging());
    m_view->EndDrag(POINT{5, 350});
    EXPECT_EQ(SlideIds(), (std::vector<int>{m_ids[1], m_ids[2], m_ids[0]}));
    // At the top edge: the first place.
    m_view->BeginDrag(ItemOf(m_ids[2]), POINT{5, 30});
    m_view->EndDrag(POINT{5, 0});
    EXPECT_EQ(SlideIds(), (std::vector<int>{m_ids[2], m_ids[1], m_ids[0]}));
    // Outside the view: nothing moves.
    m_view->BeginDrag(ItemOf(m_ids[1]), POINT{5, 30});
    m_view->EndDrag(POINT{900, 350});
    EXPECT_EQ(SlideIds(), (std::vector<int>{m_ids[2], m_ids[1], m_ids[0]}));
    EXPECT_FALSE(m_view->IsDragging());
}

TEST_F(Outline, ItemsCarryTheSlidesNamesWhichFollowThemWhenMoved)
{
    auto texts = [&] {
        std::vector<std::u16string> out;
        CTreeCtrl& tree = m_view->Tree();
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            out.emplace_back(tree.GetItemText(i).GetString());
        return out;
    };
    auto name = [](int id) {
        const std::string text = "Slide " + std::to_string(id);
        return std::u16string(text.begin(), text.end());
    };
    const std::vector<std::u16string> before{name(m_ids[0]), name(m_ids[1]), name(m_ids[2])};
    EXPECT_EQ(texts(), before);
    // A name belongs to its slide, not to its place.
    m_doc->Slides()->GetAt(0)->MoveBy(2);
    m_view->OnDocumentNotify(CPDoc::kHintSlidesChanged, 0);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{before[1], before[2], before[0]}));

    // A master drops the id's top bit.
    CPSlide* master = m_doc->Masters()->GetFirst().get();
    ASSERT_NE(master, nullptr);
    CString text;
    master->GetDisplayName(text);
    const std::string expected = "Master " + std::to_string(uint32_t(master->GetId()) & 0x7FFFFFFFu);
    EXPECT_EQ(std::u16string(text.GetString()), std::u16string(expected.begin(), expected.end()));
}

TEST_F(Outline, TheDraggedItemsPictureFollowsTheCursorUntilTheDrop)
{
    RECT item{};
    m_view->Tree().GetItemRect(ItemOf(m_ids[0]), &item, FALSE);
    m_view->BeginDrag(ItemOf(m_ids[0]), POINT{5, item.top + 2});
    ASSERT_NE(m_view->DragImage(), nullptr);
    POINT at{}, hotspot{};
    ASSERT_NE(ImageList_GetDragImage(&at, &hotspot), nullptr); // the drag's own copy
    EXPECT_EQ(hotspot.x, -20);
    EXPECT_EQ(hotspot.y, -5);
    // A move takes the picture along to the cursor's screen position.
    POINT screen{40, item.top + 30};
    m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(screen.x, screen.y));
    ::ClientToScreen(m_view->m_hWnd, &screen);
    ImageList_GetDragImage(&at, &hotspot);
    EXPECT_EQ(at.x, screen.x);
    EXPECT_EQ(at.y, screen.y);
    m_view->EndDrag(POINT{5, 350});
    EXPECT_EQ(m_view->DragImage(), nullptr);
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
}
