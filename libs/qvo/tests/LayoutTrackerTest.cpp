/*
 * Tests the tracker that stands for one object in a layout area: its handles and hint on the
 * handles layer, hit testing through content handles, and committing a moved figure back to the
 * object. The fixture wires a real area, root group and selection to fake layers and a fake
 * object. Handle notices go to one log and view signals to another. The view and document
 * rectangles start out equal, so coordinates agree until the commit test changes the scale.
 */
#include "libs/qvo/layout/Tracker.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/commands/UndoCommands.h"
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Log = std::vector<std::string>;

// A handle that logs the tracker's notices; a content handle hits inside its rectangle.
class LogHandle : public O_entity_root, public I_content_handle, public implementations::BASE_layer_item {
public:
    result32 final_construct(std::string name, Log* log, DRect area)
    {
        m_name = std::move(name);
        m_log = log;
        m_area = area;
        return ok;
    }
    TPtr<I_tracker> tracker(ctx::c_ctx) override { return {}; }
    result32 update(ctx::c_ctx) override
    {
        m_log->push_back("update " + m_name);
        return ok;
    }
    result32 release_handle(ctx::c_ctx) override
    {
        m_log->push_back("release " + m_name);
        return ok;
    }
    TPtr<I_entity> master(ctx::c_ctx) override { return {}; }
    // All four edges count as inside, so a handle made with the default empty rectangle is hit at
    // the origin only.
    bool is_hit(ctx::c_ctx, const DPoint& p) override
    {
        return p.x >= m_area.x0 && p.x <= m_area.x1 && p.y >= m_area.y0 && p.y <= m_area.y1;
    }
    // Returns the outer entity, so that the caller can match the result with the handle by
    // identity.
    c_variant hit(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }

private:
    std::string m_name;
    Log* m_log = nullptr;
    DRect m_area{};
};

// Gives the area the site it is created with while taking no part in the layout itself.
class NullSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override { return ok; }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

// The order of the members matters. They are initialised from top to bottom, and the site, area
// and root group rely on the context above them. Destruction runs the other way, so the log named
// handles, to which each LogHandle keeps a raw pointer, outlives the members that may still hold
// handles.
struct LayoutTracker : ::testing::Test {
    Log handles;
    ViewContext v;
    TPtr<I_layout_site> site = query<I_layout_site>(construct_entity<NullSite>());
    TPtr<I_layout_area_site> area = create_layout_area(v.view, site, false);
    TPtr<I_layer> content = make_layer("content");
    TPtr<I_layer> handlesLayer = make_layer("handles");
    TPtr<I_root_group> root = create_root_group(v.view);
    TPtr<I_base_object> object = make_object({100, 100, 200, 150}, "o");
    TPtr<I_track_handle_site> tracker;

    // The area gets its rectangles, layers and root group before the tracker is built over it, and
    // the selection follows at level 6, where the tests look it up.
    void SetUp() override
    {
        area->set_rects(v.view, {0, 0, 1000, 1000}, {0, 0, 1000, 1000});
        area->set_layers(v.view, content, handlesLayer);
        root->insert(v.view, object, -1);
        area->set_root_group(v.view, root);
        tracker = query<I_track_handle_site>(create_tracker(v.view, query<I_trackable>(object), area));
        ASSERT_TRUE(tracker);
        create_selection(v.view, 6);
    }
    TPtr<I_entity> handle(const std::string& name, DRect r = {})
    {
        return construct_entity<LogHandle>(name, &handles, r);
    }
    // Counts whatever is on the handles layer, the hint as well as the handles.
    size_t shown() { return fake_layer(handlesLayer)->m_items.size(); }
};

TEST_F(LayoutTracker, RegistersEachHandleOnce)
{
    auto h = handle("h");
    EXPECT_EQ(tracker->add_track_handle(v.view, query<I_track_handle>(h)), 0);
    EXPECT_EQ(tracker->add_track_handle(v.view, query<I_track_handle>(h)), 0);
    EXPECT_EQ(tracker->add_track_handle(v.view, TPtr<I_track_handle>()), -1);
    // c is registered after h but updated before it, so the order follows the kind of handle and
    // not the time of registration.
    auto ch = handle("c");
    EXPECT_EQ(tracker->add_content_handle(v.view, query<I_content_handle>(ch)), 0);
    EXPECT_EQ(tracker->add_content_handle(v.view, query<I_content_handle>(ch)), 0);
    EXPECT_EQ(tracker->add_content_handle(v.view, TPtr<I_content_handle>()), -1);
    tracker->update_handles(v.view);
    EXPECT_EQ(handles, (Log{"update c", "update h"})) << "content handles first, each once";
}

TEST_F(LayoutTracker, ShowAndHideFollowTheSelection)
{
    tracker->add_track_handle(v.view, query<I_track_handle>(handle("h1")));
    tracker->add_track_handle(v.view, query<I_track_handle>(handle("h2")));
    auto sel = v.view.entity<I_selection>(ctx::keys::selection);
    EXPECT_EQ(tracker->hide_handles(v.view), 0);
    // Adding to the selection is what shows the handles: the tracker puts both on the layer and
    // updates them. A direct show_handles call afterwards finds nothing left to do.
    EXPECT_EQ(sel->add(v.view, tracker), 0);
    EXPECT_EQ(shown(), 2u);
    EXPECT_EQ(handles, (Log{"update h1", "update h2"}));
    handles.clear();
    EXPECT_EQ(tracker->show_handles(v.view), 0) << "already selected: nothing again";
    EXPECT_TRUE(handles.empty());
    sel->remove(v.view, tracker);
    EXPECT_EQ(shown(), 0u);
}

TEST_F(LayoutTracker, ShowHandlesNeedsAnAreaWithAHandlesLayer)
{
    // Without an area there is no layer to show on and no transform to commit through, so all
    // three calls answer -1.
    auto lone = create_tracker(v.view, query<I_trackable>(object), TPtr<I_layout_area>());
    EXPECT_EQ(lone->show_handles(v.view), -1);
    EXPECT_EQ(lone->show_hint(v.view), -1);
    EXPECT_EQ(lone->commit_pose(v.view, TPtr<I_entity>()), -1);
}

TEST_F(LayoutTracker, ResetForgetsHandlesAndTheActiveTarget)
{
    auto ch = handle("c");
    tracker->add_content_handle(v.view, query<I_content_handle>(ch));
    tracker->add_track_handle(v.view, query<I_track_handle>(handle("h")));
    // Makes the content handle the hovered entity, so that reset has to clear a reference to a
    // handle it is about to forget.
    v.view.put_entity_at(6, ctx::keys::hovered, ch);
    v.view.put_value_at<void*>(6, ctx::keys::cursor, reinterpret_cast<void*>(32515));
    EXPECT_EQ(tracker->reset(v.view), 0);
    // Only the content handle is told of its release; the track handle is dropped without a
    // notice.
    EXPECT_EQ(handles, (Log{"release c"}));
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::hovered));
    // The fallback of 1 tells the cases apart: a null result means that the cursor entry still
    // exists and holds null, where a removed entry would have given 1.
    EXPECT_EQ(v.view.get<void*>(ctx::keys::cursor, reinterpret_cast<void*>(1)), nullptr);
    handles.clear();
    tracker->update_handles(v.view);
    EXPECT_TRUE(handles.empty());
}

TEST_F(LayoutTracker, HintIsMadeOnceAndRedrawsTheSurroundings)
{
    v.log.clear();
    EXPECT_EQ(tracker->hide_hint(v.view), 0);
    EXPECT_TRUE(v.log.empty());
    EXPECT_EQ(tracker->show_hint(v.view), 0);
    EXPECT_EQ(tracker->show_hint(v.view), 0);
    EXPECT_EQ(shown(), 1u);
    // The second call adds no second hint, yet the log holds two redraws for the two calls.
    EXPECT_EQ(v.log, (Log{"view-rect", "view-rect"}));
    // The redrawn area is the object's rectangle grown by 40 on each side: 100 - 40 = 60 at the
    // left and top, 200 + 40 = 240 at the right and 150 + 40 = 190 at the bottom.
    EXPECT_EQ(v.signals()->lastRect, (DRect{60, 60, 240, 190}));
    tracker->hide_hint(v.view);
    EXPECT_EQ(shown(), 0u);
}

TEST_F(LayoutTracker, AnswersThroughItsContentHandles)
{
    auto t = query<I_hit_test>(tracker);
    // The point is inside the object's rectangle, but with no content handle registered nothing is
    // hit. The bounds do not depend on handles and come from the object.
    EXPECT_FALSE(t->is_hit(v.view, {150, 120}));
    EXPECT_TRUE(t->hit_object(v.view, {150, 120}).is_empty());
    EXPECT_EQ(t->get_aabounds(v.view), (DRect{100, 100, 200, 150}));
    auto ch = handle("c", {100, 100, 200, 150});
    tracker->add_content_handle(v.view, query<I_content_handle>(ch));
    EXPECT_TRUE(t->is_hit(v.view, {150, 120}));
    EXPECT_TRUE(same_entity(t->hit_object(v.view, {150, 120}).entity<I_entity>().get(), ch.get()));
    EXPECT_TRUE(tracker->value_of(v.view, 5).is_empty());
    EXPECT_TRUE(tracker->info(v.view).is_empty());
    EXPECT_EQ(tracker->set_layout(v.view, TPtr<I_layout>()), -2);
    EXPECT_EQ(tracker->set_layout_area(v.view, TPtr<I_layout_area>()), -2);
}

TEST_F(LayoutTracker, CommitPoseIsOneUndoStep)
{
    // The command manager comes first, because the undo and redo commands set up next are fired
    // through it.
    cmd::setup_commands_manager(v.view);
    setup_cmd_add_undo(v.view);
    setup_cmd_undo(v.view);
    setup_cmd_redo(v.view);
    area->set_rects(v.view, {0, 0, 2000, 2000}, {0, 0, 1000, 1000}); // view = 2 x document
    auto mirage = tracker->create_mirage(v.view);
    ASSERT_TRUE(mirage);
    auto figure = query<I_anchor>(mirage);
    // The mirage works in view coordinates, so at scale 2 the object's 100, 100, 200, 150 becomes
    // 200, 200, 400, 300. Changing the figure leaves the object alone until the commit.
    EXPECT_EQ(figure->get_rect(v.view), (DRect{200, 200, 400, 300}));
    figure->set_rect(v.view, 300, 300, 500, 400);
    figure->set_angle(v.view, 0.5f);
    EXPECT_EQ(tracker->commit_pose(v.view, mirage), 0);
    auto anchor = query<I_anchor>(object);
    // The commit converts back to document coordinates: 300 / 2 = 150, 500 / 2 = 250 and 400 / 2 =
    // 200. The angle is carried over unscaled.
    EXPECT_EQ(anchor->get_rect(v.view), (DRect{150, 150, 250, 200}));
    EXPECT_EQ(anchor->get_angle(v.view), 0.5f);
    EXPECT_FALSE(v.view.entity<undo::I_tape>(ctx::keys::undo_tape)) << "recording ended";
    // One undo has to bring back both rectangle and angle, which shows that the two changes were
    // recorded as a single step.
    EXPECT_TRUE(cmd::fire(v.view, cmd::kind_execute, cmd_undo, nullptr));
    EXPECT_EQ(anchor->get_rect(v.view), (DRect{100, 100, 200, 150}));
    EXPECT_EQ(anchor->get_angle(v.view), 0.0f);
    EXPECT_FALSE(cmd::fire(v.view, cmd::kind_can_execute, cmd_undo, nullptr)) << "exactly one step";
    cmd::fire(v.view, cmd::kind_execute, cmd_redo, nullptr);
    EXPECT_EQ(anchor->get_rect(v.view), (DRect{150, 150, 250, 200}));
}

} // namespace
} // namespace qvo
