#include "libs/qvo/commands/Arrange.h"
#include "libs/qvo/commands/Edit.h"

#include "libs/qvo/tests/CommandsTestSupport.h"

#include <numbers>

namespace qvo {
namespace {

using namespace test;
using Rects = std::vector<DRect>;

struct Commands : CommandView {
    Rects all()
    {
        Rects out;
        for (size_t i = 0; i < objs.size(); ++i)
            out.push_back(rect(i));
        return out;
    }
};

TEST_F(Commands, SetupNeedsAManager)
{
    auto bare = ctx::c_ctx::local();
    for (auto setup : {setup_cmd_align, setup_cmd_distribute, setup_cmd_flip, setup_cmd_rotate, setup_cmd_nudge,
                       setup_cmd_rb_resize, setup_cmd_z_order, setup_cmd_change_shape, setup_cmd_delete})
        EXPECT_EQ(setup(bare, nullptr), -1);
}

struct AlignCase {
    LONG id;
    Rects expected;
};

TEST_F(Commands, AlignEachWayAndUndoRedo)
{
    rects({{0, 0, 10, 10}, {20, 30, 60, 40}, {5, 50, 15, 80}});
    setup_cmd_align(v.view, nullptr);
    const Rects start = all();
    const AlignCase cases[] = {
        {cmd_align_left, {{0, 0, 10, 10}, {0, 30, 40, 40}, {0, 50, 10, 80}}},
        {cmd_align_centre, {{25, 0, 35, 10}, {10, 30, 50, 40}, {25, 50, 35, 80}}},
        {cmd_align_right, {{50, 0, 60, 10}, {20, 30, 60, 40}, {50, 50, 60, 80}}},
        {cmd_align_top, {{0, 0, 10, 10}, {20, 0, 60, 10}, {5, 0, 15, 30}}},
        {cmd_align_middle, {{0, 35, 10, 45}, {20, 35, 60, 45}, {5, 25, 15, 55}}},
        {cmd_align_bottom, {{0, 70, 10, 80}, {20, 70, 60, 80}, {5, 50, 15, 80}}},
    };
    select({0, 1, 2});
    for (const AlignCase& k : cases) {
        SCOPED_TRACE(k.id);
        EXPECT_TRUE(enabled(k.id));
        EXPECT_TRUE(fire(k.id));
        EXPECT_EQ(all(), k.expected);
        EXPECT_TRUE(undo());
        EXPECT_EQ(all(), start);
        EXPECT_TRUE(redo());
        EXPECT_EQ(all(), k.expected);
        EXPECT_TRUE(undo());
    }
}

TEST_F(Commands, AlignNeedsTwoObjectsInOneRootGroup)
{
    rects({{0, 0, 10, 10}, {20, 30, 60, 40}});
    setup_cmd_align(v.view, nullptr);
    EXPECT_FALSE(enabled(cmd_align_left));
    select({0});
    EXPECT_FALSE(enabled(cmd_align_left));
    EXPECT_FALSE(fire(cmd_align_left));
    EXPECT_FALSE(enabled(cmd_undo)) << "nothing recorded";
    auto other = create_root_group(v.view);
    auto x = make_object({}, "x");
    other->insert(v.view, x, -1);
    sel->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(x), nullptr));
    EXPECT_FALSE(enabled(cmd_align_left)) << "two root groups";
}

TEST_F(Commands, AlignedObjectsStillMakeOneEntry)
{
    rects({{0, 0, 10, 10}, {0, 20, 10, 30}});
    setup_cmd_align(v.view, nullptr);
    select({0, 1});
    EXPECT_TRUE(fire(cmd_align_left));
    EXPECT_EQ(rect(1), (DRect{0, 20, 10, 30}));
    EXPECT_TRUE(undo());
    EXPECT_FALSE(enabled(cmd_undo));
}

TEST_F(Commands, DistributeWithAndWithoutFrame)
{
    rects({{0, 0, 10, 5}, {30, 0, 50, 5}, {90, 0, 100, 5}});
    setup_cmd_distribute(v.view, nullptr);
    select({0, 1});
    EXPECT_FALSE(enabled(cmd_distribute_horizontal)) << "two objects need a frame";
    DRect frame{0, 0, 100, 100};
    EXPECT_TRUE(enabled(cmd_distribute_horizontal, &frame));
    select({2});
    v.log.clear();
    EXPECT_TRUE(fire(cmd_distribute_horizontal, &frame));
    EXPECT_EQ(all(), (Rects{{15, 0, 25, 5}, {40, 0, 60, 5}, {75, 0, 85, 5}}));
    EXPECT_EQ(v.log, (std::vector<std::string>{"layout", "view"}));
    EXPECT_TRUE(undo());
    EXPECT_EQ(all(), (Rects{{0, 0, 10, 5}, {30, 0, 50, 5}, {90, 0, 100, 5}}));
    EXPECT_TRUE(fire(cmd_distribute_vertical));
    EXPECT_EQ(all(), (Rects{{0, 0, 10, 5}, {30, 0, 50, 5}, {90, 0, 100, 5}})) << "all at one height";
}

TEST_F(Commands, FlipRotateAndStraighten)
{
    rects({{0, 0, 10, 20}});
    setup_cmd_flip(v.view, nullptr);
    setup_cmd_rotate(v.view, nullptr);
    select({0});
    query<I_anchor>(objs[0])->set_angle(v.view, 0.25f);
    EXPECT_TRUE(fire(cmd_flip_across));
    EXPECT_EQ(rect(0), (DRect{10, 0, 0, 20}));
    EXPECT_EQ(angle(0), -0.25f);
    EXPECT_TRUE(fire(cmd_flip_across));
    EXPECT_EQ(rect(0), (DRect{0, 0, 10, 20}));
    EXPECT_EQ(angle(0), 0.25f);
    EXPECT_TRUE(fire(cmd_flip_up_down));
    EXPECT_EQ(rect(0), (DRect{0, 20, 10, 0}));
    EXPECT_TRUE(undo());
    EXPECT_TRUE(fire(cmd_rotate_on));
    EXPECT_FLOAT_EQ(angle(0), 0.25f + static_cast<float>(std::numbers::pi / 2));
    EXPECT_TRUE(fire(cmd_rotate_back));
    EXPECT_NEAR(angle(0), 0.25f, 1e-6);
    EXPECT_TRUE(fire(cmd_straighten));
    EXPECT_EQ(angle(0), 0.0f);
    EXPECT_TRUE(undo());
    EXPECT_NEAR(angle(0), 0.25f, 1e-6);
    EXPECT_EQ(rect(0), (DRect{0, 0, 10, 20}));
}

TEST_F(Commands, NudgeByIdAndArrowKeys)
{
    rects({{0, 0, 10, 10}, {20, 20, 30, 30}});
    setup_cmd_nudge(v.view, nullptr);
    EXPECT_FALSE(enabled(cmd_nudge_right));
    select({1});
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fire(cmd_nudge_right));
    EXPECT_EQ(rect(1), (DRect{60, 20, 70, 30}));
    EXPECT_TRUE(undo());
    EXPECT_EQ(rect(1), (DRect{50, 20, 60, 30}));
    auto entrance = query<cmd::I_entrance>(cmd::get_manager(v.view));
    EXPECT_TRUE(entrance->execute_event(v.view, input::key_UP, nullptr));
    EXPECT_EQ(rect(1), (DRect{50, 10, 60, 20}));
    EXPECT_TRUE(entrance->execute_event(v.view, input::key_LEFT, nullptr));
    EXPECT_TRUE(entrance->execute_event(v.view, input::key_DOWN, nullptr));
    EXPECT_EQ(rect(1), (DRect{40, 20, 50, 30}));
    EXPECT_FALSE(entrance->execute_event(v.view, input::key_ESC, nullptr));
    EXPECT_EQ(rect(0), (DRect{0, 0, 10, 10}));
}

TEST_F(Commands, ResizeReportsAndSetsTheSize)
{
    rects({{0, 0, 10, 20}, {50, 50, 40, 60}});
    setup_cmd_rb_resize(v.view, nullptr);
    double size[2] = {-1, -1};
    EXPECT_FALSE(cmd::fire(v.view, cmd::kind_query, cmd_resize_width, size));
    select({1, 0});
    EXPECT_TRUE(cmd::fire(v.view, cmd::kind_query, cmd_resize_width, size));
    EXPECT_EQ(size[0], -10) << "the first selected object's width as stored";
    EXPECT_EQ(size[1], 10);
    EXPECT_FALSE(fire(cmd_resize_width)) << "no data";
    double wanted[2] = {0, 7};
    EXPECT_TRUE(fire(cmd_resize_width, wanted));
    EXPECT_EQ(all(), (Rects{{0, 0, 0, 20}, {50, 50, 50, 60}}));
    EXPECT_TRUE(fire(cmd_resize_height, wanted));
    EXPECT_EQ(all(), (Rects{{0, 0, 0, 7}, {50, 50, 50, 57}}));
    EXPECT_TRUE(undo());
    EXPECT_TRUE(undo());
    EXPECT_EQ(all(), (Rects{{0, 0, 10, 20}, {50, 50, 40, 60}}));
}

TEST_F(Commands, ZOrderRunsAndRecordsOnTheGenericRootGroup)
{
    rects({{0, 0, 1, 1}, {0, 0, 2, 2}});
    setup_cmd_z_order(v.view, nullptr);
    EXPECT_FALSE(enabled(cmd_bring_to_front));
    select({0});
    for (LONG id : {cmd_bring_forward, cmd_bring_to_front, cmd_send_backward, cmd_send_to_back}) {
        EXPECT_TRUE(enabled(id));
        EXPECT_TRUE(fire(id));
    }
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"})) << "the generic group does not restack";
    EXPECT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Commands, ChangeShapeNeedsAShapeKind)
{
    rects({{0, 0, 1, 1}, {0, 0, 2, 2}});
    fake(objs[1])->m_auto = false;
    setup_cmd_change_shape(v.view, nullptr);
    select({1});
    EXPECT_FALSE(enabled(cmd_change_shape)) << "nothing can change";
    select({0});
    LONG kind = 5;
    EXPECT_TRUE(enabled(cmd_change_shape));
    EXPECT_FALSE(fire(cmd_change_shape)) << "null data";
    v.log.clear();
    EXPECT_TRUE(fire(cmd_change_shape, &kind));
    EXPECT_EQ(fake(objs[0])->m_shapeType, 5);
    EXPECT_EQ(fake(objs[1])->m_shapeType, 5) << "every selected object is asked";
    EXPECT_EQ(v.log, (std::vector<std::string>{"view"})) << "no layout update";
}

TEST_F(Commands, DeleteByIdAndByTheDeleteKeyThenUndo)
{
    rects({{0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}});
    auto other = create_root_group(v.view);
    auto x = make_object({}, "x");
    other->insert(v.view, x, -1);
    setup_cmd_delete(v.view, nullptr);
    auto entrance = query<cmd::I_entrance>(cmd::get_manager(v.view));
    EXPECT_FALSE(entrance->execute_event(v.view, input::key_DEL, nullptr)) << "nothing selected";
    select({2, 0});
    sel->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(x), nullptr));
    v.view.put_entity_at(6, ctx::keys::pressed, objs[0]);
    EXPECT_TRUE(entrance->execute_event(v.view, input::key_DEL, nullptr));
    EXPECT_EQ(order(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(other->count(), 0);
    EXPECT_TRUE(sel->is_empty(v.view));
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::pressed));
    EXPECT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(other->count(), 1);
    EXPECT_FALSE(enabled(cmd_undo)) << "one entry for both root groups";
    EXPECT_TRUE(redo());
    EXPECT_EQ(order(), (std::vector<std::string>{"b"}));
    select({1});
    v.view.remove(ctx::keys::layout_site);
    EXPECT_FALSE(fire(cmd_delete)) << "no layout site";
    EXPECT_EQ(order(), (std::vector<std::string>{"b"}));
}

TEST_F(Commands, NewestHandlerWins)
{
    rects({{0, 0, 10, 10}});
    setup_cmd_nudge(v.view, nullptr);
    setup_cmd_nudge(v.view, nullptr);
    select({0});
    EXPECT_TRUE(fire(cmd_nudge_down));
    EXPECT_EQ(rect(0), (DRect{0, 10, 10, 20}));
    EXPECT_FALSE(cmd::fire(v.view, cmd::kind_execute, 0xA0FFF, nullptr)) << "an id nobody lists";
}

} // namespace
} // namespace qvo
