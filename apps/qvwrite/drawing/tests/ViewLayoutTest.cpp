// The page layout over a real view of the program: page areas on the view's pages as it shows
// them, before and after scrolling.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewPageGeometry.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "platform/user/TestInput.h"

#include <memory>

namespace {

using namespace qvo;

class ViewLayout : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        TestPumpMessages();
    }
    void TearDown() override
    {
        stub.reset();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    std::unique_ptr<STUB_qvo_view> stub;
};

TEST_F(ViewLayout, PageAreasLieOnTheViewsPages)
{
    CWDocument* doc = view->GetWDocument();
    std::u16string text;
    for (int i = 0; i < 120; ++i)
        text += u"Enough lines of text to fill more than one page of the document.\r";
    doc->GetMainBody()->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->AfterEdit(0);
    TestPumpMessages();
    ASSERT_GE(view->GetPageCount(), 2);
    CWViewPageGeometry geometry(view);
    stub.reset(new C_W_qvo_view_stub);
    ASSERT_EQ(stub->setup(view, view->m_hWnd, doc, &geometry), 0);
    stub->layout()->OnPagesChanged(stub->context(), CWQVOLayout::Rebuild, {});
    for (auto& [key, group] : doc->pageGroups) {
        TPtr<I_layout_area> area = stub->layout()->FindArea(key);
        ASSERT_TRUE(area);
        int x = 0, y = view->GetPageOffset(group->pageIndex);
        view->DocToDevice(x, y);
        EXPECT_EQ(area->view_rect().x0, double(x)) << group->pageIndex;
        EXPECT_EQ(area->view_rect().y0, double(y)) << group->pageIndex;
        EXPECT_EQ(area->document_rect().x1, double(geometry.PageSize(group->pageIndex).cx));
    }
}

TEST_F(ViewLayout, TypingThatMovesNoPagePlacesNoPageAreaAndScrollingPlacesThem)
{
    CWDocument* doc = view->GetWDocument();
    std::u16string text;
    for (int i = 0; i < 400; ++i)
        text += u"Enough lines of text to fill more than one page of the document.\r";
    doc->GetMainBody()->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->AfterEdit(0);
    view->SetFocus();
    TestPumpMessages();
    CWQVOLayout* layout = view->GetDrawingStub() ? view->GetDrawingStub()->layout() : nullptr;
    ASSERT_NE(layout, nullptr);
    ASSERT_GE(view->GetPageCount(), 5);
    const int pages = view->GetPageCount();
    const auto onTheirPages = [&] {
        for (auto& [key, group] : doc->pageGroups) {
            TPtr<I_layout_area> area = layout->FindArea(key);
            ASSERT_TRUE(area);
            int x = 0, y = view->GetPageOffset(group->pageIndex);
            view->DocToDevice(x, y);
            EXPECT_EQ(area->view_rect().x0, double(x)) << group->pageIndex;
            EXPECT_EQ(area->view_rect().y0, double(y)) << group->pageIndex;
        }
    };
    onTheirPages();
    const size_t placed = layout->PagePlacements();
    for (int i = 0; i < 5; ++i) {
        TestInputText(u"x");
        TestPumpMessages();
        view->UpdateWindow();
    }
    EXPECT_EQ(doc->GetMainBody()->GetTextBetween(0, 5), u"xxxxx");
    ASSERT_EQ(view->GetPageCount(), pages);
    EXPECT_EQ(layout->PagePlacements(), placed);
    onTheirPages();
    // Scrolling moves every page: each area follows.
    view->ScrollToDevicePosition(CPoint(0, 300));
    TestPumpMessages();
    EXPECT_EQ(layout->PagePlacements() - placed, layout->PageAreaCount());
    onTheirPages();
}

// While the views' refreshes are held (a file opening, the fields recalculated before a print)
// a view keeps the pages it shows; the outermost release brings it to the document's pages once,
// every area on its page.
TEST_F(ViewLayout, AHeldViewTakesTheNewPagesOnceAtTheRelease)
{
    CWDocument* doc = view->GetWDocument();
    CWQVOLayout* layout = view->GetDrawingStub() ? view->GetDrawingStub()->layout() : nullptr;
    ASSERT_NE(layout, nullptr);
    const int pages = view->GetPageCount();
    {
        CWDocument::ViewRefreshHold outer(doc);
        {
            CWDocument::ViewRefreshHold inner(doc);
            std::u16string text;
            for (int i = 0; i < 200; ++i)
                text += u"Enough lines of text to fill more than one page of the document.\r";
            doc->GetMainBody()->InsertText(0, text, nullptr, TRUE);
            doc->LayoutAllBodies();
            doc->UpdateAllViews(nullptr);
            doc->RedrawAllViews();
        }
        ASSERT_GE(doc->GetPageCount(), 3);
        EXPECT_EQ(view->GetPageCount(), pages) << "held";
        EXPECT_EQ(doc->viewUpdateWanted, 1);
    }
    EXPECT_EQ(doc->viewUpdateWanted, 0);
    EXPECT_EQ(doc->viewRefreshWanted, 0);
    EXPECT_EQ(view->GetPageCount(), doc->GetPageCount());
    for (auto& [key, group] : doc->pageGroups) {
        TPtr<I_layout_area> area = layout->FindArea(key);
        ASSERT_TRUE(area) << group->pageIndex;
        int x = 0, y = view->GetPageOffset(group->pageIndex);
        view->DocToDevice(x, y);
        EXPECT_EQ(area->view_rect().y0, double(y)) << group->pageIndex;
    }
}

} // namespace
