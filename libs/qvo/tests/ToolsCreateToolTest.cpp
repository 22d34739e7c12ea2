/*
 * Exercises the tool that sizes a new object by dragging a rectangle. CreateView sets up a view
 * with one area from (0,0) to (100,100) and activates the free tool; a test then switches to the
 * create tool and feeds it mouse and key events through send. The outcome is read from the
 * callback, the driver's capture log and the signals in the shared log. Without a callback the
 * result goes out as a signal instead.
 */
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/CreateTool.h"
#include "libs/qvo/tools/FreeTool.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

class Callback : public CREATE_CALLBACK {
public:
    LONG add_ref() override { return ++refs; }
    LONG release() override
    {
        const LONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    void on_create(ctx::c_ctx, const CREATE_RESULT& r) override
    {
        created++;
        rect = r.rect;
        area = r.area;
    }
    void on_cancel(ctx::c_ctx) override { cancelled++; }
    LONG refs = 0;
    int created = 0, cancelled = 0;
    DRect rect{};
    TPtr<I_layout_area> area;
};

struct CreateView : ToolView {
    TPtr<StubLayout> layout = query<StubLayout>(construct_entity<StubLayout>(&log));
    TPtr<I_layers_manager> manager;
    TPtr<I_layout_area_site> area;
    Callback* cb = new Callback;
    // Holds a reference of its own, so cb can still be read after the tool has let go of the
    // callback.
    smart_pointer<CREATE_CALLBACK> keep{cb};
    shape_ptr shape{create_entity<I_shape, FakeShape>(std::string("new"), 1).get()};
    CreateView()
    {
        view.remove(ctx::keys::layers_manager);
        manager = create_Layers(view);
        view.put_entity(ctx::keys::layout_site, layout);
        area = create_layout_area(view, layout, false);
        area->set_rects(view, {0, 0, 100, 100}, {0, 0, 100, 100});
        layout->areas.push_back(area);
        switch_to_free(view);
    }
    // Releases the references to the area that the layout and the callback hold, before the
    // members themselves are destroyed.
    ~CreateView()
    {
        layout->areas.clear();
        cb->area.reset();
    }
    bool preview_shown()
    {
        return std::count(log.begin(), log.end(), "signal 80100") > 0;
    }
};

TEST(CreateTool, LeftDragHandsTheRectangleToTheCallback)
{
    CreateView v;
    ASSERT_EQ(switch_to_create(v.view, v.shape, v.keep), ok);
    EXPECT_EQ(v.cursor(), 32515);
    v.send(input::mouse_lbdown, {50, 50});
    v.send(input::mouse_move, {30, 20});
    v.send(input::mouse_move, {20, 10});
    EXPECT_EQ(v.send(input::mouse_lbup, {20, 10}), handled);
    EXPECT_EQ(v.cb->created, 1);
    // The corners are press then release, not sorted: dragging up and left gives x1 = 20 below x0
    // = 50.
    EXPECT_EQ(v.cb->rect, (DRect{50, 50, 20, 10}));
    EXPECT_EQ(v.cb->area->identity(), v.area->identity());
    EXPECT_FALSE(v.has_cursor());
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
    EXPECT_TRUE(v.preview_shown());
}

TEST(CreateTool, RightGestureFinishesOnTheRightRelease)
{
    CreateView v;
    switch_to_create(v.view, v.shape, v.keep);
    v.send(input::mouse_rbdown, {10, 10});
    v.send(input::mouse_move, {20, 20});
    // A left release is swallowed while the right button leads the gesture; it doesn't create the
    // object.
    EXPECT_EQ(v.send(input::mouse_lbup, {20, 20}), handled);
    EXPECT_EQ(v.cb->created, 0);
    v.send(input::mouse_rbup, {30, 30});
    EXPECT_EQ(v.cb->created, 1);
    EXPECT_EQ(v.cb->rect, (DRect{10, 10, 30, 30}));
}

TEST(CreateTool, ClickThenMoveStartsSizingFromThePress)
{
    CreateView v;
    switch_to_create(v.view, v.shape, v.keep);
    v.send(input::mouse_lbdown, {10, 10});
    v.send(input::mouse_lbup, {10, 10});
    // Releasing where the press was creates nothing. The tool keeps (10,10) as the start, and the
    // next release supplies the other corner: (45,42), not the last move's (40,40).
    EXPECT_EQ(v.cb->created, 0);
    v.send(input::mouse_move, {40, 40});
    v.send(input::mouse_lbup, {45, 42});
    EXPECT_EQ(v.cb->rect, (DRect{10, 10, 45, 42}));
}

TEST(CreateTool, EscapeCancelsAndPressesOutsideAreasAreSwallowed)
{
    CreateView v;
    switch_to_create(v.view, v.shape, v.keep);
    // The area ends at 100, so this press is reported as handled but the move after it starts no
    // rectangle.
    EXPECT_EQ(v.send(input::mouse_lbdown, {500, 500}), handled);
    v.send(input::mouse_move, {510, 510});
    v.send(input::mouse_lbdown, {10, 10});
    v.send(input::mouse_move, {20, 20});
    v.send(input::key_ESC);
    EXPECT_EQ(v.cb->cancelled, 1);
    EXPECT_EQ(v.cb->created, 0);
    EXPECT_EQ(switch_to_create(ctx::c_ctx::local(), v.shape, v.keep), failed);
}

TEST(CreateTool, WithoutACallbackTheInsertSignalCarriesTheRectangle)
{
    CreateView v;
    switch_to_create(v.view, v.shape, smart_pointer<CREATE_CALLBACK>());
    v.send(input::mouse_lbdown, {10, 10});
    v.send(input::mouse_move, {20, 20});
    // Cleared so that the count covers the release alone.
    v.log.clear();
    v.send(input::mouse_lbup, {25, 20});
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "signal 80400"), 1);
}

} // namespace
} // namespace qvo::tools
