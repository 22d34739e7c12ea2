/*
 * Tests the layout site that owns a single area in a view and leaves the area's content to a
 * host's document layout. Most tests pass no host and look at geometry, layers and return codes.
 * The last one supplies HostLayout, which gives the area its root group when install asks for a
 * layout, and checks that trackers come with install and go with uninstall.
 */
#include "libs/qvo/layout/SheetLayout.h"

#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;

// Binds each area to one root group, as a host's document layout does.
class HostLayout : public O_entity_root, public I_document_layout {
public:
    result32 final_construct(TPtr<I_root_group> root, std::vector<std::string>* log)
    {
        m_root = root;
        m_log = log;
        return ok;
    }
    // The first call binds the root group. Later calls find the same group by identity and only
    // rebuild, so the area is refreshed without being bound again.
    result32 lay_out_area(ctx::c_ctx c, TPtr<I_layout_site>, TPtr<I_layout_area_site> area) override
    {
        m_log->push_back("lay out");
        if (!same_entity(area->root_group().get(), m_root.get()))
            area->set_root_group(c, m_root);
        else
            area->rebuild(c);
        return ok;
    }

private:
    TPtr<I_root_group> m_root;
    std::vector<std::string>* m_log = nullptr;
};

TEST(SheetLayout, StartsWithoutAreaAndLivesUnderKey257)
{
    ViewContext v;
    auto layout = create_SheetLayout(v.view, TPtr<I_document_layout>());
    ASSERT_TRUE(layout);
    auto sheet = query<I_sheet_layout>(layout);
    EXPECT_FALSE(sheet->main_area());
    EXPECT_FALSE(layout->area_at(v.view, {1, 1}));
    EXPECT_EQ(sheet->install(v.view), 0);
    EXPECT_EQ(sheet->uninstall(v.view), 0);
    EXPECT_EQ(sheet->add_area(v.view, TPtr<I_layout_area_site>()), -2);
    EXPECT_TRUE(same_entity(v.view.entity<I_layout_site>(ctx::keys::layout_site).get(), layout.get()));
}

TEST(SheetLayout, SetViewPlacesTheSingleArea)
{
    ViewContext v;
    auto sheet = query<I_sheet_layout>(create_SheetLayout(v.view, TPtr<I_document_layout>()));
    EXPECT_EQ(sheet->set_view(v.view, {10, 20}, 0.5, {}), 0);
    auto area = sheet->main_area();
    ASSERT_TRUE(area);
    // The rectangle starts at the given origin and spans 50000 in both directions, whatever the
    // scale.
    EXPECT_EQ(area->view_rect(), (DRect{10, 20, 50010, 50020}));
    // Scale first, then origin: 1000 * 0.5 + 10 = 510 and 2000 * 0.5 + 20 = 1020.
    EXPECT_EQ(area->transform(v.view).apply({1000, 2000}), (DPoint{510, 1020}));
    // A second call must reuse the area, so that references held by others stay valid.
    sheet->set_view(v.view, {0, 0}, 1, {});
    EXPECT_TRUE(same_entity(sheet->main_area().get(), area.get()));
    EXPECT_TRUE(area->content_layer());
    EXPECT_TRUE(area->handles_layer());
    // The left edge belongs to the area, unlike the top one.
    EXPECT_TRUE(sheet->area_at(v.view, {0, 50}));
    EXPECT_FALSE(sheet->area_at(v.view, {50, 0})) << "the top edge is outside";
}

TEST(SheetLayout, ChartRectsAndInstallThroughTheHost)
{
    ViewContext v;
    auto root = create_root_group(v.view);
    auto o = make_object({10, 10, 20, 20}, "o");
    // Must be set before install, as that is when the area asks its objects for trackers.
    fake(o)->m_makeTrackers = true;
    root->insert(v.view, o, -1);
    auto host = query<I_document_layout>(construct_entity<HostLayout>(root, &v.log));
    auto chart = query<I_chart_layout>(create_SheetLayout(v.view, host));
    EXPECT_EQ(chart->set_area_rects(v.view, {0, 0, 100, 100}, {0, 0, 100, 100}), 0);
    // Equal view and document rectangles give the identity transform.
    EXPECT_EQ(chart->main_area()->transform(v.view).apply({3, 4}), (DPoint{3, 4}));
    v.log.clear();
    chart->install(v.view);
    EXPECT_EQ(v.log, (std::vector<std::string>{"lay out"}));
    auto site = query<I_layout_area_site>(chart->main_area());
    EXPECT_TRUE(site->has_tracker(v.view, query<I_trackable>(o)));
    chart->uninstall(v.view);
    EXPECT_FALSE(site->has_tracker(v.view, query<I_trackable>(o)));
}

} // namespace
} // namespace qvo
