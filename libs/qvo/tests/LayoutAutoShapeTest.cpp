/*
 * These tests cover the autoshape decorator: finding it by name, attaching, cloning and detaching
 * it, the handles it adds to a tracker, and how its content handle answers a press and a double
 * click. In the handle tests, decorate gives the object a shape, attaches a new decorator and has
 * it add its handles to a FakeTracker, which stores them. The tests then count the stored handles
 * or send actions to the first content handle, and read the outcome from the context, the
 * selection or a counting command.
 */
#include "libs/qvo/layout/AutoShape.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/input/Event.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/tests/LayoutFakes.h"
#include "libs/qvo/tests/ToolsTestSupport.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;

// A shape that only tells its type.
class TypedShape : public O_entity_root, public I_shape {
public:
    // construct_entity passes its arguments on to this method, so the type is fixed before anyone
    // can ask for it.
    result32 final_construct(LONG type)
    {
        m_type = type;
        return ok;
    }
    result32 render(ctx::c_ctx) override { return ok; }
    result32 draw(ctx::c_ctx) override { return ok; }
    bool is_hit(ctx::c_ctx, const DPoint&) override { return false; }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    TPtr<I_shape> clone(ctx::c_ctx) override { return {}; }
    void draw_mode(ctx::c_ctx, LONG) override {}
    void set_bounds(ctx::c_ctx, const DRect&) override {}
    LONG get_shape_type() override { return m_type; }
    void set_shape_type(LONG t) override { m_type = t; }
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    LONG get_handle_count() override { return 0; }
    DPoint get_handle_position(LONG) override { return {}; }
    void set_handle_position(LONG, const DPoint&) override {}
    LONG get_marker() override { return 0; }
    void set_marker(LONG) override {}
    bool is_curve() override { return false; }
    result32 status(ctx::c_ctx) override { return ok; }
    // No attributes are stored, so a caller gets back its own default.
    bool bool_attribute(ctx::c_ctx, LONG, bool f) override { return f; }

private:
    LONG m_type = 1;
};

// Command and handler in one entity: asked for id 0xA0006, it hands out itself, so runs shows
// whether a double click travelled through the manager to execute.
class CountingCommand : public O_entity_root, public cmd::I_command, public cmd::I_handler {
public:
    result32 final_construct() { return ok; }
    int runs = 0;
    LONG id() override { return 0xA0006; }
    LONG reserved() override { return 0; }
    result32 execute(ctx::c_ctx, void*) override
    {
        ++runs;
        return ok;
    }
    bool query(ctx::c_ctx, void*) override { return true; }
    bool can_execute(ctx::c_ctx, void*) override { return true; }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& i) override
    {
        return i == 0xA0006 ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
};

TEST(AutoShape, DecoratorBasics)
{
    auto c = ctx::c_ctx::local();
    auto d = create_autoshape_object(c, false);
    ASSERT_TRUE(d);
    // The name must match exactly: other capitals or a null name find nothing.
    EXPECT_TRUE(same_entity(d->query_name(c, u"autoshape").get(), d.get()));
    EXPECT_FALSE(d->query_name(c, u"AutoShape"));
    EXPECT_FALSE(d->query_name(c, nullptr));
    auto shell = make_object({}, "o");
    EXPECT_EQ(d->attach(c, query<I_the_object>(shell)), 0);
    // A decorator takes one owner at a time. A second attach fails even with the same object, and
    // so does a null owner; the first owner stays, as the parent check below shows.
    EXPECT_EQ(d->attach(c, query<I_the_object>(shell)), -1);
    EXPECT_EQ(d->attach(c, TPtr<I_the_object>()), -1);
    EXPECT_TRUE(same_entity(query<I_node>(d)->get_parent().get(), shell.get()));
    EXPECT_EQ(query<I_hit_test>(d)->get_aabounds(c), (DRect{}));
    EXPECT_EQ(query<I_actions>(d)->do_action(c, action_lbdown), action_unrecognised);
    auto copy = query<I_decorator>(query<I_clone>(d)->clone(c));
    ASSERT_TRUE(copy);
    // A clone starts without an owner, although its source is attached.
    EXPECT_FALSE(copy->get_owner(c));
    // Detach clears the owner without being told which one it was.
    d->detach(c, TPtr<I_the_object>());
    EXPECT_FALSE(d->get_owner(c));
}

struct AutoShapeHandles : ::testing::Test {
    testing::ToolView tv;
    // A reference into tv, which therefore has to be declared first.
    ctx::c_ctx& c = tv.view;
    TPtr<I_base_object> shell = make_object({0, 0, 100, 50}, "o");
    // With a null log the tracker notes nothing; these tests look at its stored handles instead.
    TPtr<I_entity> site = construct_entity<FakeTracker>(query<I_trackable>(shell), nullptr);
    FakeTracker* tracker() { return dynamic_cast<FakeTracker*>(site.get()); }
    TPtr<I_decorator> decorate(LONG shape_type, bool locked)
    {
        // The shape has to be in place before add_track_handles, because its type decides how many
        // resize handles are made: two for type 20, nine for type 1. The object has no control
        // points here, so no further handles join the count.
        fake(shell)->m_shape = query<I_shape>(construct_entity<TypedShape>(shape_type));
        auto d = create_autoshape_object(c, locked);
        d->attach(c, query<I_the_object>(shell));
        d->add_track_handles(c, query<I_track_handle_site>(site));
        return d;
    }
};

TEST_F(AutoShapeHandles, LineGetsTwoResizeHandlesOthersNine)
{
    auto line = decorate(20, false);
    EXPECT_EQ(tracker()->m_contents.size(), 1u);
    EXPECT_EQ(tracker()->m_tracks.size(), 2u);
    // Both decorators add to the same tracker. Without clearing, the second count would be 2 + 9 =
    // 11.
    tracker()->m_contents.clear();
    tracker()->m_tracks.clear();
    auto rect = decorate(1, false);
    EXPECT_EQ(tracker()->m_tracks.size(), 9u);
}

TEST_F(AutoShapeHandles, LockedPressSelectsRecordsAndKeepsTheTool)
{
    auto d = decorate(1, true);
    // Puts a new selection, made at level 6, in place of whatever the view held under this key.
    tv.view.remove(ctx::keys::selection);
    create_selection(tv.view, 6);
    auto content = query<I_actions>(tracker()->m_contents.front());
    ctx::c_ctx call = ctx::c_ctx::method(c);
    // The press reads its event from the context. The last field holds the modifier keys, so 0 is
    // a plain click.
    call.put_value(ctx::keys::signal_arg, input::DEvent{0x101, 1024, 0});
    EXPECT_EQ(content->do_action(call, action_lbdown), action_done);
    EXPECT_TRUE(c.entity<I_selection>(ctx::keys::selection)->contains(c, site));
    // The press records the tracker, not the content handle that received the action.
    EXPECT_TRUE(same_entity(c.entity<I_entity>(ctx::keys::pressed).get(), site.get()));
    // The press on a locked shape started no drag, so the content handle leaves the move to
    // others.
    EXPECT_EQ(content->do_action(c, action_move), action_unrecognised);
    c.entity<I_selection>(ctx::keys::selection)->clear(c);
}

TEST_F(AutoShapeHandles, DoubleClickFiresTheObjectPropertiesCommand)
{
    cmd::setup_commands_manager(c);
    auto command = construct_entity<CountingCommand>();
    // The double click looks its command up through the manager, so the handler must be registered
    // before the action is sent.
    query<cmd::I_site>(cmd::get_manager(c))->register_handler(c, query<cmd::I_handler>(command));
    auto d = decorate(1, true);
    EXPECT_EQ(query<I_actions>(tracker()->m_contents.front())->do_action(c, action_dblclk), action_done);
    EXPECT_EQ(dynamic_cast<CountingCommand*>(command.get())->runs, 1);
    // Without a tracker to belong to, no content handle is made.
    EXPECT_FALSE(create_autoshape_content(c, TPtr<I_track_handle_site>(), d, false));
}

} // namespace
} // namespace qvo
