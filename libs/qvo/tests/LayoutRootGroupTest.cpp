/*
 * Tests the root group, which holds an ordered list of objects, sets itself as their parent,
 * places them and renders them. Edits are recorded when an undo tape is present in the context,
 * and the tests then replay the tape and compare order, parent and rectangle. A dummy group is the
 * exception: it lists objects without taking them over from their real parent.
 */
#include "libs/qvo/layout/RootGroup.h"

#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Names = std::vector<std::string>;

// The fixture's root starts with a, b, c, all at 0, 0, 10, 10. doc, c and root are initialised in
// this order, as each is built from the one before.
struct LayoutRootGroup : ::testing::Test {
    ctx::c_ctx doc = ctx::c_ctx::root_at(3);
    ctx::c_ctx c = ctx::c_ctx::sub_of(doc, 6);
    TPtr<I_root_group> root = create_root_group(c);
    std::vector<TPtr<I_base_object>> objs;

    void SetUp() override
    {
        for (const char* n : {"a", "b", "c"}) {
            objs.push_back(make_object({0, 0, 10, 10}, n));
            EXPECT_EQ(root->insert(c, objs.back(), -1), 0);
        }
    }
    Names order(const TPtr<I_root_group>& g)
    {
        Names out;
        std::unique_ptr<object_iterator> it(g->iterate());
        for (; !it->is_done(); it->next())
            out.push_back(fake(it->current())->m_name);
        return out;
    }
    // Puts a new tape into c, so edits made through c from here on are recorded. Tests that remove
    // the key before undo replay without a tape in the context.
    TPtr<undo::I_tape> record()
    {
        auto tape = undo::create_tape(c);
        c.put_entity_at(6, ctx::keys::undo_tape, tape);
        return tape;
    }
};

TEST_F(LayoutRootGroup, InsertAtPositionsInAndOutOfRange)
{
    struct Case {
        LONG position;
        Names expected;
    };
    for (const Case& k : {Case{0, {"x", "a", "b", "c"}}, Case{1, {"a", "x", "b", "c"}}, Case{3, {"a", "b", "c", "x"}},
                          Case{7, {"a", "b", "c", "x"}}, Case{-5, {"a", "b", "c", "x"}}, Case{-1, {"a", "b", "c", "x"}}}) {
        auto g = create_root_group(c);
        // The objects are still members of other groups; insert takes them all the same and
        // refuses only what is already in this group.
        for (auto& o : objs)
            g->insert(c, o, -1);
        auto x = make_object({}, "x");
        // Positions 0 to 3 are used as given, 3 being the end of a three-object list. 7 and the
        // negative values fall outside and append.
        EXPECT_EQ(g->insert(c, x, k.position), 0);
        EXPECT_EQ(order(g), k.expected) << "position " << k.position;
        for (LONG i = 0; i < 4; ++i)
            EXPECT_EQ(g->index_of(c, make_object({}) /*non-member*/), -1);
        EXPECT_EQ(g->index_of(c, x), static_cast<LONG>(std::find(k.expected.begin(), k.expected.end(), "x") - k.expected.begin()));
        EXPECT_TRUE(same_entity(fake(x)->get_parent().get(), g.get()));
    }
}

TEST_F(LayoutRootGroup, MembershipConflictsAreRefused)
{
    // A repeated insert, a null object and a non-member each give -1, and the order stays
    // untouched. In the pose call the null pose does not matter, since the object is no member.
    EXPECT_EQ(root->insert(c, objs[0], 0), -1);
    EXPECT_EQ(root->insert(c, TPtr<I_base_object>(), 0), -1);
    EXPECT_EQ(root->remove(c, make_object({})), -1);
    EXPECT_EQ(root->apply_pose(c, make_object({}), nullptr), -1);
    EXPECT_EQ(order(root), (Names{"a", "b", "c"}));
}

TEST_F(LayoutRootGroup, RemoveFromTheMiddleKeepsIndicesConsecutive)
{
    EXPECT_EQ(root->remove(c, objs[1]), 0);
    EXPECT_EQ(order(root), (Names{"a", "c"}));
    // c moves from index 2 to 1 once b is gone, and b loses its parent.
    EXPECT_EQ(root->index_of(c, objs[2]), 1);
    EXPECT_FALSE(fake(objs[1])->get_parent());
    EXPECT_EQ(root->count(), 2);
}

TEST_F(LayoutRootGroup, MoveInFromAnotherGroupRecordsDeleteAddAnchorAndUndoesInReverse)
{
    auto other = create_root_group(c);
    auto tape = record();
    // The call takes b out of root, appends it to other and sets its rectangle, so one undo has to
    // reverse all three and put b back at index 1, between a and c.
    EXPECT_EQ(other->move_in(c, objs[1], {5, 5, 25, 25}), 0);
    EXPECT_EQ(order(root), (Names{"a", "c"}));
    EXPECT_EQ(order(other), (Names{"b"}));
    EXPECT_EQ(query<I_anchor>(objs[1])->get_rect(c), (DRect{5, 5, 25, 25}));
    c.remove(ctx::keys::undo_tape);

    tape->undo(c);
    EXPECT_EQ(order(root), (Names{"a", "b", "c"}));
    EXPECT_EQ(order(other), (Names{}));
    EXPECT_EQ(query<I_anchor>(objs[1])->get_rect(c), (DRect{0, 0, 10, 10}));
    EXPECT_TRUE(same_entity(fake(objs[1])->get_parent().get(), root.get()));

    tape->redo(c);
    EXPECT_EQ(order(root), (Names{"a", "c"}));
    EXPECT_EQ(order(other), (Names{"b"}));
    EXPECT_EQ(query<I_anchor>(objs[1])->get_rect(c), (DRect{5, 5, 25, 25}));
}

TEST_F(LayoutRootGroup, MoveInOfAMemberOnlyPlacesIt)
{
    auto tape = record();
    // a already belongs to root, so its place in the order stays and undo has just the rectangle
    // to restore.
    EXPECT_EQ(root->place_in(c, objs[0], {1, 2, 3, 4}), 0);
    EXPECT_EQ(order(root), (Names{"a", "b", "c"}));
    tape->undo(c);
    EXPECT_EQ(query<I_anchor>(objs[0])->get_rect(c), (DRect{0, 0, 10, 10}));
}

TEST_F(LayoutRootGroup, ApplyPoseHonoursItsFlags)
{
    // The flags hold parts back: with 3 the call succeeds but the rectangle stays, with 1 the
    // angle is set and the rectangle stays, and with 2 the rectangle is set.
    D_pose pose{3, {1, 1, 2, 2}, 1.0f};
    EXPECT_EQ(root->apply_pose(c, objs[0], &pose), 0);
    EXPECT_EQ(query<I_anchor>(objs[0])->get_rect(c), (DRect{0, 0, 10, 10}));
    pose.flags = 1;
    root->apply_pose(c, objs[0], &pose);
    EXPECT_EQ(query<I_anchor>(objs[0])->get_angle(c), 1.0f);
    EXPECT_EQ(query<I_anchor>(objs[0])->get_rect(c), (DRect{0, 0, 10, 10}));
    pose.flags = 2;
    root->apply_pose(c, objs[0], &pose);
    EXPECT_EQ(query<I_anchor>(objs[0])->get_rect(c), (DRect{1, 1, 2, 2}));
}

TEST_F(LayoutRootGroup, DeleteObjectsRecordsAndUndoRestoresOrder)
{
    auto tape = record();
    // The objects are passed as c, a, against the group's order. Undo must still bring back a, b,
    // c, so each has to return to its own former position.
    EXPECT_EQ(root->delete_objects(c, collect(c, {objs[2], objs[0]})), 0);
    EXPECT_EQ(order(root), (Names{"b"}));
    // An empty collection counts as success and leaves the order alone.
    EXPECT_EQ(root->delete_objects(c, create_batch_objects(c, nullptr)), 0);
    c.remove(ctx::keys::undo_tape);
    tape->undo(c);
    EXPECT_EQ(order(root), (Names{"a", "b", "c"}));
    tape->redo(c);
    EXPECT_EQ(order(root), (Names{"b"}));
}

TEST_F(LayoutRootGroup, UnboundGroupNeitherReparentsNorRecordsMembership)
{
    auto dummy = create_dummy_root_group(c);
    auto tape = record();
    // The dummy group lists a and changes its rectangle, but a keeps root as its parent.
    EXPECT_EQ(dummy->move_in(c, objs[0], {7, 7, 8, 8}), 0);
    EXPECT_EQ(order(dummy), (Names{"a"}));
    EXPECT_EQ(order(root), (Names{"a", "b", "c"})) << "the object stays in its old group as well";
    EXPECT_TRUE(same_entity(fake(objs[0])->get_parent().get(), root.get()));
    // Leaving the dummy must not clear the parent either, or a would be listed in root without
    // pointing back to it.
    EXPECT_EQ(dummy->remove(c, objs[0]), 0);
    EXPECT_TRUE(same_entity(fake(objs[0])->get_parent().get(), root.get()));
    c.remove(ctx::keys::undo_tape);
    tape->undo(c); // only the placement was recorded
    EXPECT_EQ(order(root), (Names{"a", "b", "c"}));
    EXPECT_EQ(query<I_anchor>(objs[0])->get_rect(c), (DRect{0, 0, 10, 10}));
}

TEST_F(LayoutRootGroup, RendersMembersInOrderWithTheCallValue)
{
    Names log;
    for (auto& o : objs)
        fake(o)->m_renderLog = &log;
    EXPECT_EQ(query<I_render>(root)->render(c), 0);
    EXPECT_EQ(log, (Names{"a@123", "b@123", "c@123"}));
    EXPECT_EQ(c.get<ULONG>(ctx::keys::signal_arg), 0u) << "the value stays in the per-call context";
    // A group without members renders successfully too.
    EXPECT_EQ(query<I_render>(create_root_group(c))->render(c), 0);
}

TEST_F(LayoutRootGroup, CannotBeCloned)
{
    // Both clone calls give null, and the group itself reports no parent.
    EXPECT_FALSE(query<I_clone>(root)->clone(c));
    EXPECT_FALSE(query<I_clone>(root)->clone_for(c, 0));
    EXPECT_FALSE(query<I_node>(root)->get_parent());
    DRect given{1, 2, 3, 4};
    // A given rectangle is returned as it is; without one the object's own rectangle is used.
    EXPECT_EQ(root->placement_rect(c, objs[0], &given), given);
    EXPECT_EQ(root->placement_rect(c, objs[0], nullptr), (DRect{0, 0, 10, 10}));
    // Grouping is not offered at this level: group_objects returns null even for valid members,
    // and stack_op_1 answers -2 rather than the -1 used for non-members.
    EXPECT_FALSE(root->group_objects(c, collect(c, objs)));
    EXPECT_EQ(root->stack_op_1(c, collect(c, objs)), -2);
}

} // namespace
} // namespace qvo
