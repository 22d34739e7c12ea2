// The view's page layout: page areas in step with the pages and the window, pair lists, and the
// header and footer areas of drawing passes.
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutArea.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qvo;

// Pages of 2100 x 2970 tenths of a millimetre shown at 10 per pixel, stacked with a gap of 20.
class FakeGeometry : public CWPageGeometry {
public:
    int pages = 3;
    int scroll = 0;
    int height = 2970;
    int PageCount() override { return pages; }
    SIZE PageSize(int) override { return SIZE{2100, height}; }
    RECT PageWindowRect(int n) override { return RECT{10, 10 + n * 317 - scroll, 220, 307 + n * 317 - scroll}; }
    RECT ClientRect() override { return RECT{0, 0, 400, 500}; }
};

// Records which layers are in.
class RecordingLayers : public O_entity_root, public I_layers_manager {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layer> get_empty_layer(ctx::c_ctx) override { return {}; }
    TPtr<I_layer> get_front_layer(ctx::c_ctx) override { return {}; }
    TPtr<I_layer> get_back_layer(ctx::c_ctx) override { return {}; }
    TPtr<I_layer> get_content_layer(ctx::c_ctx) override { return {}; }
    result32 add_draw_layer(ctx::c_ctx, TPtr<I_layer> l) override { return add(l); }
    result32 add_render_layer(ctx::c_ctx, TPtr<I_layer> l) override { return add(l); }
    result32 remove_draw_layer(ctx::c_ctx, TPtr<I_layer> l) override { return drop(l); }
    result32 remove_render_layer(ctx::c_ctx, TPtr<I_layer> l) override { return drop(l); }
    bool Has(const TPtr<I_layer>& l) const { return l && in.count(l->identity()) != 0; }
    std::set<I_entity*> in;
    int calls = 0;

private:
    result32 add(const TPtr<I_layer>& l)
    {
        ++calls;
        if (l)
            in.insert(l->identity());
        return ok;
    }
    result32 drop(const TPtr<I_layer>& l)
    {
        ++calls;
        if (l)
            in.erase(l->identity());
        return ok;
    }
};

class PageLayout : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        doc = new CWDocument;
        std::u16string text;
        for (int i = 0; i < 150; ++i)
            text += u"A paragraph long enough to fill pages of the document quickly.\r";
        doc->GetMainBody()->InsertText(0, text, nullptr, FALSE);
        doc->LayoutAllBodies();
        ASSERT_GE(doc->pageGroups.size(), 3u);
        geometry.pages = int(doc->pageGroups.size());
        view = ctx::c_ctx::sub_of(doc->context, ctx::level_view);
        layers = create_entity<I_layers_manager, RecordingLayers>();
        view.put_entity(ctx::keys::layers_manager, layers);
        layout = CWQVOLayout::Create(doc, &geometry);
    }
    void TearDown() override
    {
        layout.reset();
        layers.reset();
        view = ctx::c_ctx::local();
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    RecordingLayers& Recorder() { return *dynamic_cast<RecordingLayers*>(layers.get()); }
    bool Shown(const TPtr<I_layout_area>& area) { return area && Recorder().Has(area->content_layer()); }

    CWDocument* doc = nullptr;
    FakeGeometry geometry;
    ctx::c_ctx view = ctx::c_ctx::local();
    TPtr<I_layers_manager> layers;
    TPtr<CWQVOLayout> layout;
};

TEST_F(PageLayout, EveryPageHasAnAreaOnItsRectangleAndScrolledOutPagesLeaveTheLayers)
{
    layout->OnPagesChanged(view, CWQVOLayout::Rebuild, {});
    ASSERT_EQ(layout->PageAreaCount(), doc->pageGroups.size());
    for (auto& [key, group] : doc->pageGroups) {
        TPtr<I_layout_area> area = layout->FindArea(key);
        ASSERT_TRUE(area);
        const RECT w = geometry.PageWindowRect(group->pageIndex);
        EXPECT_EQ(area->view_rect(), (DRect{double(w.left), double(w.top), double(w.right), double(w.bottom)}));
        EXPECT_EQ(area->document_rect(), (DRect{0, 0, 2100, 2970}));
        EXPECT_EQ(area->root_group()->identity(), group->identity());
        // Pages 0 and 1 meet the 500-pixel window, the others do not.
        EXPECT_EQ(Shown(area), group->pageIndex < 2) << group->pageIndex;
    }
    geometry.scroll = 400;
    layout->OnPagesChanged(view, CWQVOLayout::PagesMoved, {});
    for (auto& [key, group] : doc->pageGroups) {
        TPtr<I_layout_area> area = layout->FindArea(key);
        EXPECT_EQ(area->view_rect().y0, 10.0 + group->pageIndex * 317 - 400);
        EXPECT_EQ(Shown(area), group->pageIndex >= 1 && group->pageIndex <= 2) << group->pageIndex;
    }
    // The last page goes; the others keep their areas and layers.
    TPtr<IMP_page_group> last;
    for (auto& [key, group] : doc->pageGroups)
        if (!last || group->pageIndex > last->pageIndex)
            last = group;
    TPtr<I_layout_area> lastArea = layout->FindArea(last->pageKey);
    layout->OnPagesChanged(view, CWQVOLayout::PageRemoved, c_variant::of_entity(last.get()));
    EXPECT_FALSE(layout->FindArea(last->pageKey));
    EXPECT_FALSE(Shown(lastArea));
    EXPECT_EQ(layout->PageAreaCount(), doc->pageGroups.size() - 1);
    for (auto& [key, group] : doc->pageGroups) {
        if (group != last) {
            EXPECT_EQ(Shown(layout->FindArea(key)), group->pageIndex >= 1 && group->pageIndex <= 2);
        }
    }
}

TEST_F(PageLayout, ARefreshPlacesOnlyThePageAreasWhosePlaceOrShowingChanged)
{
    layout->OnPagesChanged(view, CWQVOLayout::Rebuild, {});
    const size_t pages = doc->pageGroups.size();
    ASSERT_EQ(layout->PagePlacements(), pages);
    const auto shownPages = [&] {
        std::vector<int> shown;
        for (auto& [key, group] : doc->pageGroups)
            if (Shown(layout->FindArea(key)))
                shown.push_back(group->pageIndex);
        return shown;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        size_t placed;
        std::vector<int> shown;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, 0, {0, 1}},
        {"scrolled", [&] { geometry.scroll = 400; }, pages, {1, 2}},
        {"nothing changed after the scroll", [] {}, 0, {1, 2}},
        {"pages of another size", [&] { geometry.height = 2000; }, pages, {1, 2}},
        // Editing headers takes the pages out itself; coming back puts the shown ones in again.
        {"headers edited", [&] { layout->SetHeaderFooterMode(view, true); }, 0, {}},
        {"back to the pages", [&] { layout->SetHeaderFooterMode(view, false); }, 2, {1, 2}},
        {"scrolled back", [&] { geometry.scroll = 0; }, pages, {0, 1}},
    };
    for (const Step& step : steps) {
        step.change();
        const size_t before = layout->PagePlacements();
        const int calls = Recorder().calls;
        layout->OnPagesChanged(view, CWQVOLayout::PagesMoved, {});
        EXPECT_EQ(layout->PagePlacements() - before, step.placed) << step.what;
        if (step.placed == 0) {
            EXPECT_EQ(Recorder().calls, calls) << step.what;
        }
        EXPECT_EQ(shownPages(), step.shown) << step.what;
        for (auto& [key, group] : doc->pageGroups) {
            const RECT w = geometry.PageWindowRect(group->pageIndex);
            EXPECT_EQ(layout->FindArea(key)->view_rect(),
                      (DRect{double(w.left), double(w.top), double(w.right), double(w.bottom)}))
                << step.what;
            EXPECT_EQ(layout->FindArea(key)->document_rect(), (DRect{0, 0, 2100, double(geometry.height)}))
                << step.what;
        }
    }
}

TEST_F(PageLayout, PairListsHoldEachPairOnceAndRenumberFromZero)
{
    IndexedPairList list;
    std::vector<SitePagePair> pairs;
    for (int i = 0; i < 3; ++i) {
        pairs.push_back(MakeSitePagePair(create_layout_area(view, TPtr<I_layout_site>(layout.get()), false)));
        EXPECT_FALSE(pairs.back().group); // no root group, no page group
        EXPECT_TRUE(list.Append(pairs.back()));
    }
    EXPECT_FALSE(list.Append(pairs[1]));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_TRUE(list.TakeFirst() == pairs[0]);
    EXPECT_EQ(list.IndexOf(pairs[1]), 0);
    EXPECT_EQ(list.IndexOf(pairs[2]), 1);
    EXPECT_FALSE(list.Remove(pairs[0]));
    EXPECT_TRUE(list.Remove(pairs[1]));
    EXPECT_EQ(list.IndexOf(pairs[2]), 0);
}

TEST_F(PageLayout, HeaderAreasAreReusedAcrossPassesAndLeftOversLeaveTheLayers)
{
    layout->SetHeaderFooterMode(view, true);
    layout->begin_pass(view);
    TPtr<I_layout_area_site> first = layout->take_header_area(view, {});
    layout->end_pass(view);
    layout->begin_pass(view);
    EXPECT_EQ(layout->take_header_area(view, {}).get(), first.get());
    TPtr<I_layout_area_site> second = layout->take_header_area(view, {});
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(layout->header_area(view).get(), second.get());
    layout->end_pass(view);
    EXPECT_TRUE(Shown(TPtr<I_layout_area>(second.get())));
    layout->begin_pass(view);
    EXPECT_EQ(layout->take_header_area(view, {}).get(), first.get());
    layout->end_pass(view);
    EXPECT_TRUE(Shown(TPtr<I_layout_area>(first.get())));
    EXPECT_FALSE(Shown(TPtr<I_layout_area>(second.get())));
    // Outside every area the first header area of the pass answers.
    EXPECT_EQ(layout->area_at(view, DPoint{-500, -500}).get(), static_cast<I_layout_area*>(first.get()));
    // Back to the pages: header areas leave the layers at the end of the next pass.
    layout->SetHeaderFooterMode(view, false);
    EXPECT_FALSE(Shown(TPtr<I_layout_area>(first.get())));
}

TEST_F(PageLayout, APassWithoutHeadersMakesTheNextPassMakeNoNewArea)
{
    layout->SetHeaderFooterMode(view, true);
    layout->begin_pass(view);
    TPtr<I_layout_area_site> first = layout->take_header_area(view, {});
    layout->end_pass(view);
    const size_t areas = layout->AreaCount();
    for (int round = 0; round < 3; ++round) {
        layout->begin_pass(view);
        layout->end_pass(view);
        EXPECT_FALSE(Shown(TPtr<I_layout_area>(first.get())));
        layout->begin_pass(view);
        EXPECT_EQ(layout->take_header_area(view, {}).get(), first.get());
        layout->end_pass(view);
        EXPECT_TRUE(Shown(TPtr<I_layout_area>(first.get())));
        EXPECT_EQ(layout->AreaCount(), areas);
    }
}

TEST_F(PageLayout, AShownFrameAreaIsFoundByItsFramesKey)
{
    CFrame* frame = doc->GetBody(2)->firstFrame; // a header's frame: not a page of the main text
    ASSERT_TRUE(frame);
    TPtr<IMP_page_group> group = IMP_page_group::Create(0, frame, doc->context);
    TPtr<I_layout_area_site> area = create_layout_area(view, TPtr<I_layout_site>(layout.get()), false);
    area->set_root_group(view, TPtr<I_root_group>(group.get()));
    EXPECT_FALSE(layout->FindArea(frame->serial));
    layout->add_area(view, area);
    EXPECT_EQ(layout->FindArea(frame->serial).get(), static_cast<I_layout_area*>(area.get()));
    layout->remove_area(view, area);
    EXPECT_FALSE(layout->FindArea(frame->serial));
}

TEST_F(PageLayout, AShownFrameAreaStaysLiveWhileAPassDrawsItsPageAndLeavesWithIt)
{
    CFrame* frame = doc->GetBody(2)->firstFrame;
    ASSERT_TRUE(frame);
    TPtr<IMP_page_group> group = IMP_page_group::Create(0, frame, doc->context);
    TPtr<I_layout_area_site> area = create_layout_area(view, TPtr<I_layout_site>(layout.get()), false);
    area->set_layers(view, create_content_area_layer(view, TPtr<I_layout_area>(area.get())),
                     create_handles_area_layer(view, TPtr<I_layout_area>(area.get())));
    area->set_root_group(view, TPtr<I_root_group>(group.get()));
    area->set_rects(view, DRect{20, 30, 60, 80}, DRect{0, 0, 400, 500});
    layout->add_area(view, area);
    area->install(view);
    const TPtr<I_layout_area> shown(area.get());
    // Pass by pass: page 0 drawn, only page 1 drawn, page 0 again.
    const struct {
        int page;
        bool live;
    } passes[] = {{0, true}, {0, true}, {1, false}, {0, true}};
    for (const auto& pass : passes) {
        layout->begin_pass(view);
        layout->keep_frame_areas(view, geometry.PageWindowRect(pass.page));
        layout->end_pass(view);
        EXPECT_EQ(Shown(shown), pass.live) << pass.page;
        EXPECT_EQ(layout->FindArea(frame->serial).get(), shown.get());
        EXPECT_EQ(layout->AreaCount(), 1u);
    }
}

// Areas the passes report for a text frame: one for each page it is drawn on, the same from pass
// to pass; a pass that leaves one out takes it out of the layers; it goes for good with its page
// or its frame.
TEST_F(PageLayout, AReportedFrameAreaIsKeptForEachPageUntilItsPageOrFrameGoes)
{
    CFrame* frame = doc->InsertTextFrame(doc->GetMainBody(), 0, 0, 0, 500, 400);
    ASSERT_TRUE(frame);
    const INT key = frame->serial;
    layout->begin_pass(view);
    const TPtr<I_layout_area_site> onPage[2] = {layout->take_frame_area(view, key, 0),
                                                layout->take_frame_area(view, key, 1)};
    layout->end_pass(view);
    ASSERT_TRUE(onPage[0] && onPage[1]);
    EXPECT_NE(onPage[0].get(), onPage[1].get());
    const size_t areas = layout->AreaCount();
    const struct {
        std::vector<int> drawn;
        bool live0, live1;
    } passes[] = {{{0, 1}, true, true}, {{1}, false, true}, {{}, false, false}, {{0}, true, false}, {{1, 0}, true, true}};
    for (const auto& pass : passes) {
        layout->begin_pass(view);
        for (int page : pass.drawn)
            EXPECT_EQ(layout->take_frame_area(view, key, page).get(), onPage[page].get()) << page;
        layout->end_pass(view);
        EXPECT_EQ(Shown(TPtr<I_layout_area>(onPage[0].get())), pass.live0) << pass.drawn.size();
        EXPECT_EQ(Shown(TPtr<I_layout_area>(onPage[1].get())), pass.live1) << pass.drawn.size();
        EXPECT_EQ(layout->AreaCount(), areas);
    }
    EXPECT_TRUE(layout->FindArea(key));
    // The second page goes: its area with it, at the end of the next pass that leaves it out.
    geometry.pages = 1;
    layout->begin_pass(view);
    layout->take_frame_area(view, key, 0);
    layout->end_pass(view);
    EXPECT_EQ(layout->AreaCount(), areas - 1);
    // The frame goes.
    frame->Destroy();
    layout->begin_pass(view);
    layout->end_pass(view);
    EXPECT_EQ(layout->AreaCount(), areas - 2);
    EXPECT_FALSE(layout->FindArea(key));
}

} // namespace
