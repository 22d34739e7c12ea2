/*
 * Tests dragging an object between areas with the mouse. DragView holds two groups shown side by
 * side, the right one at double size, and a shape in the left one whose tracker offers a ghost.
 * press does what must come before a drag: place the pointer, record the button, store the
 * tracker, then switch tools. Moves shift the ghost. The release then moves the shape as one undo
 * step, leaves the drop to a callback, or counts as a click when the pointer hardly moved.
 */
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/DragTool.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/MouseHandlers.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

class Callback : public DRAG_CALLBACK {
public:
    LONG add_ref() override { return ++refs; }
    LONG release() override
    {
        const LONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    // With false, the default here, the tool leaves the object where it is and lets on_drop deal
    // with the drop.
    bool default_drop() override { return moves; }
    void on_drop(ctx::c_ctx, drag_results* results) override
    {
        drops++;
        // A null list still counts as a drop; the details are read when there is one.
        if (results) {
            size = results->count();
            rect = results->at(0).rect;
            hadObject = static_cast<bool>(results->at(0).object);
        }
    }
    void on_drag_end(ctx::c_ctx) override {}
    LONG refs = 0;
    bool moves = false;
    int drops = 0;
    UINT32 size = 0;
    DRect rect{};
    bool hadObject = false;
};

struct DragView : ToolView {
    TPtr<I_root_group> left = create_canvas_object(view, {0, 0, 100, 100}, create_the_object(view));
    TPtr<I_root_group> right = create_canvas_object(view, {100, 0, 200, 100}, create_the_object(view));
    TPtr<I_the_object> shape = create_the_object(view);
    TPtr<StubTracker> tracker;
    TPtr<StubGadget> ghost = query<StubGadget>(construct_entity<StubGadget>(&log));
    TPtr<StubLayout> layout = query<StubLayout>(construct_entity<StubLayout>(&log));
    TPtr<StubUndoHost> undoHost = query<StubUndoHost>(construct_entity<StubUndoHost>());
    TPtr<I_layers_manager> manager = create_Layers(view);

    DragView()
    {
        query<I_anchor>(shape)->set_rect(view, 10, 10, 20, 20);
        left->insert(view, query<I_base_object>(shape), -1);
        // The right area shows its objects at double size, from x = 100 on.
        D_rotation twice = D_rotation::from_centre_offset({0, 0}, {100, 0}, 0);
        // A point (x,y) of the group now appears at (100+2x, 2y), so the group's (15,10) is seen
        // at (130,20).
        twice.set_scale(2, 2);
        layout->areas = {create_entity<I_layout_area, StubArea>(left, D_rotation{}, DRect{0, 0, 100, 100}),
                         create_entity<I_layout_area, StubArea>(right, twice, DRect{100, 0, 200, 100})};
        view.put_entity(ctx::keys::layout_site, layout);
        view.put_entity(ctx::keys::undo_host, undoHost);
        tracker = query<StubTracker>(construct_entity<StubTracker>(query<I_trackable>(shape), &log));
        tracker->mirage = query<I_entity>(ghost);
        query<I_anchor>(ghost)->set_rect(view, 10, 10, 20, 20);
        switch_to_free(view);
    }
    // Lets go of the ghost and the areas, which tracker and layout would otherwise still hold
    // while the members are being destroyed.
    ~DragView()
    {
        tracker->mirage.reset();
        layout->areas.clear();
    }
    // What a content does on a press: store the tracker, switch to dragging.
    void press(DPoint at, smart_pointer<DRAG_CALLBACK> cb = {}, const input::DEvent& ev = input::mouse_lbdown)
    {
        // Set before the press is recorded and the tool started, as neither of those calls is
        // passed the point.
        driver->position = at;
        record_pressed_button(view, ev);
        view.put_entity_at(6, ctx::keys::pressed, tracker);
        // A failure here returns from press alone; the test that called it carries on.
        ASSERT_EQ(switch_to_drag(view, cb), ok);
    }
    DRect shape_rect() { return query<I_anchor>(shape)->get_rect(view); }
    size_t count(const std::string& line) { return std::count(log.begin(), log.end(), line); }
};

TEST(DragTool, SmallMovementIsAClickThatAppliesTheDeferredDeselection)
{
    DragView v;
    v.selection->items.push_back(query<I_entity>(v.shape));
    ctx::set_deferred_click(v.view, query<I_entity>(v.shape));
    v.press({50, 50});
    EXPECT_EQ(v.cursor(), 32646);
    v.send(input::mouse_move, {52, 50}); // exactly 2.0 away
    EXPECT_EQ(v.send(input::mouse_lbup, {52, 50}), handled);
    EXPECT_TRUE(v.selection->items.empty());
    EXPECT_FALSE(ctx::get_deferred_click(v.view));
    // The key keeps its entry with an empty pointer in it: the deferred click is cleared, not
    // removed.
    EXPECT_TRUE(v.view.get_raw(ctx::keys::deferred_click).has<TPtr<I_entity>>());
    EXPECT_EQ(v.shape_rect(), (DRect{10, 10, 20, 20}));
    EXPECT_FALSE(v.has_cursor());
    EXPECT_EQ(v.count("signal 88000"), 1u);
    EXPECT_EQ(v.count("signal 88001"), 1u);
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
}

TEST(DragTool, RightClickReleasesOnceAndAsksForTheMenu)
{
    DragView v;
    v.press({50, 50}, {}, input::mouse_rbdown);
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_rbup, {50, 50}), handled);
    // The driver sees one release, although signal 88001 goes out twice, before and after the menu
    // signal 80302.
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
    EXPECT_EQ(v.log, (std::vector<std::string>{"signal 88001", "signal 80302", "signal 88001"}));
}

TEST(DragTool, DropMovesIntoTheAreaUnderThePointerAsOneUndoStep)
{
    DragView v;
    v.press({15, 15});
    v.send(input::mouse_move, {40, 15});
    EXPECT_EQ(v.count("gadget on layer"), 1u);
    // The press was at the ghost's centre (15,15), so the centre follows the pointer exactly.
    EXPECT_EQ(query<I_anchor>(v.ghost)->get_center(v.view), (DPoint{40, 15}));
    v.send(input::mouse_move, {135, 25});
    EXPECT_EQ(v.send(input::mouse_lbup, {135, 25}), handled);
    // Ghost (130,20,140,30) in the right area's coordinates: centre (17.5,12.5), half size.
    EXPECT_EQ(v.right->count(), 1);
    EXPECT_EQ(v.left->count(), 0);
    EXPECT_EQ(v.shape_rect(), (DRect{15, 10, 20, 15}));
    EXPECT_EQ(v.count("layout update"), 1u);
    EXPECT_EQ(v.count("gadget off layer"), 1u);
    // Leaving one group, entering the other and taking the new rectangle share one entry, so a
    // single undo reverses all three.
    ASSERT_EQ(v.undoHost->entries.size(), 1u);
    EXPECT_EQ(v.undoHost->entries[0]->get_name(), std::u16string(u""));
    v.undoHost->entries[0]->undo(v.view);
    EXPECT_EQ(v.left->count(), 1);
    EXPECT_EQ(v.right->count(), 0);
    EXPECT_EQ(v.shape_rect(), (DRect{10, 10, 20, 20}));
    v.undoHost->entries[0]->redo(v.view);
    EXPECT_EQ(v.right->count(), 1);
    EXPECT_EQ(v.shape_rect(), (DRect{15, 10, 20, 15}));
    v.undoHost->entries[0]->undo(v.view);
}

TEST(DragTool, CallbackCanTakeTheDropOver)
{
    DragView v;
    auto* cb = new Callback;
    smart_pointer<DRAG_CALLBACK> keep(cb);
    v.press({15, 15}, keep);
    v.send(input::mouse_move, {40, 15});
    v.send(input::mouse_lbup, {40, 15});
    EXPECT_EQ(cb->drops, 1);
    EXPECT_EQ(cb->size, 1u);
    EXPECT_TRUE(cb->hadObject);
    // The pointer went 25 to the right, so 10..20 becomes 35..45. The callback is told this place
    // while the shape stays at its old one.
    EXPECT_EQ(cb->rect, (DRect{35, 10, 45, 20}));
    EXPECT_EQ(v.shape_rect(), (DRect{10, 10, 20, 20}));
    EXPECT_EQ(v.count("layout update"), 0u);
}

TEST(DragTool, EscapeAndDropsOutsideEveryAreaMoveNothing)
{
    DragView v;
    v.press({15, 15});
    v.send(input::mouse_move, {40, 15});
    v.send(input::key_ESC);
    EXPECT_EQ(v.count("gadget off layer"), 1u);
    EXPECT_EQ(v.shape_rect(), (DRect{10, 10, 20, 20}));
    EXPECT_TRUE(v.undoHost->entries.empty());

    // The same view takes a second drag, so Escape must leave nothing behind that blocks one. This
    // time y = 150 lies outside both areas, which end at 100.
    v.press({15, 15});
    v.send(input::mouse_move, {40, 150});
    v.send(input::mouse_lbup, {40, 150});
    EXPECT_EQ(v.shape_rect(), (DRect{10, 10, 20, 20}));
    EXPECT_TRUE(v.undoHost->entries.empty());
    EXPECT_EQ(switch_to_drag(ctx::c_ctx::local(), {}), failed);
}

} // namespace
} // namespace qvo::tools
