/*
 * Tests the tool that drags one handle of a shape. CtrlView builds an object turned by a quarter,
 * puts the pointer at its centre, records the press and switches to the tool with handle 1, so a
 * test starts in mid-gesture and sends moves, a release or Escape. The fake shape's handles list
 * shows what was set, and the log shows updates and signals.
 */
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/CtrlTool.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/MouseHandlers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

struct CtrlView : ToolView {
    TPtr<I_the_object> shell = create_the_object(view);
    TPtr<FakeShape> shape = fake_shape("S");
    TPtr<StubTracker> tracker;
    TPtr<I_layers_manager> manager;
    CtrlView()
    {
        view.remove(ctx::keys::layers_manager);
        manager = create_Layers(view);
        shell->set_shape(view, shape);
        query<I_anchor>(shell)->set_rect(view, 0, 0, 10, 10);
        query<I_anchor>(shell)->set_angle(view, static_cast<float>(std::numbers::pi / 2));
        tracker = query<StubTracker>(construct_entity<StubTracker>(query<I_trackable>(shell), &log));
        tracker->area = create_entity<I_layout_area, StubArea>(TPtr<I_root_group>(), D_rotation{}, DRect{0, 0, 100, 100});
        switch_to_free(view);
        driver->position = {5, 5};
        record_pressed_button(view, input::mouse_lbdown);
        // A fatal ASSERT returns from the function and can't be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(switch_to_ctrl(view, query<I_entity>(tracker), 1), ok);
    }
};

TEST(CtrlTool, ReleaseWithoutMovingChangesNothing)
{
    CtrlView v;
    EXPECT_EQ(v.cursor(), 32515);
    v.send(input::mouse_move, {6, 5});
    EXPECT_EQ(v.send(input::mouse_lbup, {6, 5}), handled);
    EXPECT_TRUE(v.shape->handles.empty());
    EXPECT_FALSE(v.has_cursor());
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
}

TEST(CtrlTool, DropMovesTheHandleInTheObjectsUnrotatedFrame)
{
    CtrlView v;
    v.send(input::mouse_move, {8, 5});
    v.log.clear();
    v.send(input::mouse_lbup, {8, 5});
    ASSERT_FALSE(v.shape->handles.empty());
    const auto [index, p] = v.shape->handles.back();
    EXPECT_EQ(index, 1);
    // The centre is (5,5) and the drop at (8,5) lies 3 to its right. Undoing the quarter turn
    // takes the offset (3,0) to (0,-3), hence (5,2). The angle was passed as a float, so the match
    // is approximate.
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "update handles"), 1);
    const auto at88001 = std::find(v.log.begin(), v.log.end(), "signal 88001");
    ASSERT_NE(at88001, v.log.end());
    // Searching from the first match on checks the order: 80100 has to follow 88001.
    EXPECT_NE(std::find(at88001, v.log.end(), "signal 80100"), v.log.end());
}

TEST(CtrlTool, EscapeWhileDraggingLeavesTheObject)
{
    CtrlView v;
    v.send(input::mouse_move, {8, 5});
    // Counted after the move and compared after the key, so the test shows that Escape itself sets
    // no handle.
    const size_t moved = v.shape->handles.size();
    v.send(input::key_ESC);
    EXPECT_EQ(v.shape->handles.size(), moved);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "update handles"), 0);
    EXPECT_EQ(switch_to_ctrl(ctx::c_ctx::local(), query<I_entity>(v.tracker), 0), failed);
}

} // namespace
} // namespace qvo::tools
