/*
 * Drives the edit tool through a fake view and checks which actions reach the edited object, when
 * the pointer is captured and which events end the edit. EditView installs the free tool, adds one
 * object and switches to editing, so its tests begin in the middle of an edit. Events go in
 * through send, and results are read from the view log, the driver log and the cursor key. The
 * last test checks the context readers on a plain ToolView instead.
 */
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/EditTool.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/HoldTrackTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

struct EditView : ToolView {
    TPtr<ActionObject> target;
    EditView()
    {
        switch_to_free(view);
        target = object("T", {0, 0, 10, 10});
        EXPECT_EQ(switch_to_edit(view, query<I_entity>(target)), ok);
    }
};

TEST(EditTool, BeginsWithCursorAndCaptureAndEndsOnEscape)
{
    EditView v;
    EXPECT_EQ(v.cursor(), 32648);
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 4"}));
    EXPECT_EQ(v.send(input::key_ESC), handled);
    EXPECT_FALSE(v.has_cursor());
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 4", "release 4"}));
    v.send(input::key_ESC);
    // The object logs the action minus 0x70000 in decimal, so 0x102 shows as 258 and 0x103 as 259.
    // The second Escape must not add another 259, because the edit is over by then.
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "T 258"), 1); // 0x70102
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "T 259"), 1); // 0x70103
}

TEST(EditTool, PressesEndEditingAndAreConsumed)
{
    for (const input::DEvent& press : {input::mouse_lbdown, input::mouse_rbdown}) {
        EditView v;
        v.log.clear();
        EXPECT_EQ(v.send(input::mouse_move, {5, 5}), handled);
        EXPECT_EQ(v.send(input::mouse_lbup, {5, 5}), handled);
        EXPECT_TRUE(v.log.empty());
        EXPECT_EQ(v.send(press, {5, 5}), handled);
        EXPECT_EQ(v.log, (std::vector<std::string>{"T 259"}));
        // The free tool is back: moving over the object hovers it.
        v.log.clear();
        v.send(input::mouse_move, {5, 5});
        // The free tool signals its cursor before the enter action, so just the last entry is
        // compared.
        EXPECT_EQ(v.log.back(), "T 1");
    }
}

TEST(EditTool, AnotherSwitchStillEndsEditingOnce)
{
    EditView v;
    v.log.clear();
    switch_to_free(v.view);
    EXPECT_EQ(v.log, (std::vector<std::string>{"T 259"}));
}

TEST(EditTool, NeedsASiteAndAnEntity)
{
    EditView v;
    EXPECT_EQ(switch_to_edit(v.view, TPtr<I_entity>()), failed);
    // A refused switch leaves the running edit and its cursor in place.
    EXPECT_EQ(v.cursor(), 32648);
    EXPECT_EQ(switch_to_edit(ctx::c_ctx::local(), query<I_entity>(v.target)), failed);
}

TEST(ToolContext, DeferredClickAndReaders)
{
    ToolView v;
    EXPECT_FALSE(ctx::get_deferred_click(v.view));
    ctx::set_deferred_click(ctx::c_ctx::method(v.view), query<I_entity>(v.selection));
    EXPECT_TRUE(ctx::get_deferred_click(v.view));
    ctx::set_deferred_click(v.view, TPtr<I_entity>());
    // Storing a null entity keeps the key present, so the reader has to test the entity and not
    // whether the key exists.
    EXPECT_NE(v.view.get_raw(ctx::keys::deferred_click).status(), not_found);
    EXPECT_FALSE(ctx::get_deferred_click(v.view));
    EXPECT_EQ(ctx::get_tool_site(v.view).get(), v.site.get());
    EXPECT_EQ(ctx::get_selection(v.view).get(), static_cast<I_selection*>(v.selection.get()));
    EXPECT_EQ(ctx::get_point_value(v.view), (DPoint{}));
    EXPECT_FALSE(to_track_handle(c_variant::make<LONG>(3)));
}

} // namespace
} // namespace qvo::tools
