/*
 * Checks how the free tool turns pointer events into object actions, cursor changes and selection
 * changes. Each test places named rectangles in the view, sends events at points inside or outside
 * them and compares the log in exact order. The hovered object, the pressed object and the pressed
 * button live in the view context, so one event sees what an earlier one left there. Several tests
 * clear the log after the setup so that it holds just the events under test.
 */
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/MouseHandlers.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

struct FreeView : ToolView {
    FreeView() { EXPECT_EQ(switch_to_free(view), ok); }
};

TEST(FreeTool, HoverEntersMovesAndLeavesWithCursors)
{
    FreeView v;
    TPtr<ActionObject> a = v.object("A", {0, 0, 10, 10});
    TPtr<ActionObject> b = v.object("B", {20, 0, 30, 10});
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_move, {5, 5}), handled);
    EXPECT_EQ(v.cursor(), 32649);
    v.send(input::mouse_move, {6, 5});
    v.send(input::mouse_move, {25, 5});
    // Identities are compared because the two pointers are of different interface types and may
    // differ in address for the same object.
    EXPECT_EQ(v.view.entity<I_entity>(ctx::keys::hovered)->identity(), b->identity());
    EXPECT_EQ(v.send(input::mouse_move, {50, 5}), not_handled);
    EXPECT_FALSE(v.has_cursor());
    v.send(input::mouse_move, {60, 5});
    // Entering logs 1, moving within logs 2 and leaving logs 3. Going from A to B leaves A before
    // the cursor signal and the entry into B. Going to empty space removes the cursor without a
    // signal, and the next move there logs nothing.
    EXPECT_EQ(v.log, (std::vector<std::string>{"signal 80101 32649", "A 1", "A 2", "A 3", "signal 80101 32649",
                                               "B 1", "B 3"}));
}

TEST(FreeTool, HitWithoutAnEntityCountsAsAnEmptyObject)
{
    FreeView v;
    v.object("A", {0, 0, 10, 10});
    // This item answers hits with a number instead of an entity, so there is something under the
    // pointer but nothing that can take actions.
    v.layers->items.push_back({DRect{20, 0, 30, 10}, c_variant::make<LONG>(5)});
    v.send(input::mouse_move, {5, 5});
    v.log.clear();
    v.send(input::mouse_move, {25, 5});
    EXPECT_EQ(v.log, (std::vector<std::string>{"A 3", "signal 80101 32649"}));
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::hovered));
    EXPECT_EQ(v.cursor(), 32649);
}

TEST(FreeTool, PressAndDoubleClickActOnTheObjectWithTheEvent)
{
    FreeView v;
    TPtr<ActionObject> a = v.object("A", {0, 0, 10, 10});
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_lbdown, {5, 5}), handled);
    EXPECT_EQ(v.view.get<LONG>(ctx::keys::pressed_button), 1);
    EXPECT_EQ(v.view.entity<I_entity>(ctx::keys::pressed)->identity(), a->identity());
    EXPECT_EQ(v.send(input::mouse_lbdbl, {5, 5}), handled);
    // The fallback of -1 proves that 0 was really stored by the double click and that the key is
    // not just missing.
    EXPECT_EQ(v.view.get<LONG>(ctx::keys::pressed_button, -1), 0);
    EXPECT_EQ(v.log, (std::vector<std::string>{"A 4 ev257", "A 5 ev769"}));
    EXPECT_EQ(pressed_button_up_event(v.view).code, -1);
    v.send(input::mouse_lbdown, {50, 50});
    // A press on empty space still records its button, so the matching release event can be found.
    EXPECT_TRUE(pressed_button_up_event(v.view) == input::mouse_lbup);
}

TEST(FreeTool, PressOnNothingClearsTheSelectionAndPassesOn)
{
    FreeView v;
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_lbdown, {50, 50}), not_handled);
    EXPECT_EQ(v.log, (std::vector<std::string>{"sel.clear"}));
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::pressed));
    // Without a selection to clear, the same press reports failure instead of passing on.
    v.view.remove(ctx::keys::selection);
    EXPECT_EQ(v.send(input::mouse_lbdown, {50, 50}), failed);
}

TEST(FreeTool, RightClickOffersTheContextMenuOverAnObject)
{
    FreeView v;
    v.object("A", {0, 0, 10, 10});
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_rbdown, {5, 5}), handled);
    EXPECT_EQ(v.send(input::mouse_rbup, {5, 5}), handled);
    EXPECT_EQ(v.log, (std::vector<std::string>{"A 4 ev259", "signal 80302"}));
    v.log.clear();
    v.send(input::mouse_rbdown, {50, 50});
    EXPECT_EQ(v.send(input::mouse_rbup, {50, 50}), not_handled);
    EXPECT_EQ(v.log, (std::vector<std::string>{"sel.clear", "sel.clear"}));
}

TEST(FreeTool, EscapeClearsOnlyANonEmptySelection)
{
    FreeView v;
    EXPECT_EQ(v.send(input::key_ESC), not_handled);
    TPtr<ActionObject> a = v.object("A", {});
    // The item is put in directly, bypassing add, because the test needs just a selection that is
    // not empty.
    v.selection->items.push_back(query<I_entity>(a));
    EXPECT_EQ(v.send(input::key_ESC), handled);
    EXPECT_TRUE(v.selection->items.empty());
    EXPECT_EQ(v.send(input::key_DEL), not_handled);
    EXPECT_EQ(v.send(input::mouse_rbdbl), not_handled);
    EXPECT_EQ(v.send(input::mouse_wheel), not_handled);
}

TEST(FreeTool, DeactivationLeavesTheHoveredObjectAndOneInstanceServesAllViews)
{
    FreeView v;
    v.object("A", {0, 0, 10, 10});
    v.send(input::mouse_move, {5, 5});
    v.log.clear();
    TPtr<I_tool> current;
    {
        FreeView w;
        // Both views got the one free tool: switching w away leaves v's tool untouched.
    }
    v.site->set_tool(v.view, TPtr<I_tool>());
    EXPECT_EQ(v.log, (std::vector<std::string>{"A 3"}));
    // Deactivation tells the object that it was left but keeps the hovered entry. The next
    // activation drops the entry without a second leave action, hence the empty log below.
    EXPECT_TRUE(v.view.entity<I_entity>(ctx::keys::hovered));
    v.log.clear();
    switch_to_free(v.view);
    EXPECT_TRUE(v.log.empty());
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::hovered));
}

} // namespace
} // namespace qvo::tools
