#include "libs/qvo/commands/Grouping.h"

#include "libs/qvo/tests/CommandsTestSupport.h"

#include <numbers>

namespace qvo {
namespace {

using namespace test;
using Names = std::vector<std::string>;

struct Grouping : CommandView {
    void SetUp() override
    {
        CommandView::SetUp();
        ASSERT_EQ(setup_cmd_group(v.view, nullptr), 0);
        ASSERT_EQ(setup_cmd_ungroup(v.view, nullptr), 0);
        rects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}});
    }
    // The members of the group at position i of the root group.
    Names members(size_t i)
    {
        std::unique_ptr<object_iterator> it(root->iterate());
        for (size_t k = 0; k < i; ++k)
            it->next();
        TPtr<I_group> g = query<I_group>(it->current());
        Names out;
        if (!g)
            return out;
        std::unique_ptr<object_iterator> m(g->iterate());
        for (; !m->is_done(); m->next())
            out.push_back(fake(m->current())->m_name);
        return out;
    }
    bool is_group(size_t i)
    {
        std::unique_ptr<object_iterator> it(root->iterate());
        for (size_t k = 0; k < i; ++k)
            it->next();
        return static_cast<bool>(query<I_group>(it->current()));
    }
    void select_last_group()
    {
        std::unique_ptr<object_iterator> it(root->iterate());
        TPtr<I_base_object> last;
        for (; !it->is_done(); it->next())
            last = it->current();
        sel->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(last), nullptr));
    }
};

TEST_F(Grouping, GroupInSelectionOrderLastThenUndoRedo)
{
    EXPECT_FALSE(enabled(cmd_group));
    select({2});
    EXPECT_FALSE(enabled(cmd_group)) << "one object";
    select({0, 1});
    EXPECT_TRUE(enabled(cmd_group));
    EXPECT_TRUE(fire(cmd_group));
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(fake(objs[3])->m_name, "d");
    EXPECT_TRUE(is_group(1));
    EXPECT_EQ(members(1), (Names{"c", "a", "b"}));
    EXPECT_TRUE(sel->is_empty(v.view));

    EXPECT_TRUE(undo());
    EXPECT_EQ(order(), (Names{"a", "b", "c", "d"}));
    EXPECT_TRUE(same_entity(fake(objs[0])->get_parent().get(), root.get()));
    EXPECT_TRUE(redo());
    EXPECT_EQ(root->count(), 2);
    EXPECT_EQ(members(1), (Names{"c", "a", "b"}));
    EXPECT_TRUE(undo());
    EXPECT_EQ(order(), (Names{"a", "b", "c", "d"}));
}

TEST_F(Grouping, UngroupPutsMembersBackLastWithTheGroupsTurn)
{
    select({1, 2});
    fire(cmd_group);
    ASSERT_EQ(order(), (Names{"a", "d", "group"}));
    EXPECT_FALSE(enabled(cmd_ungroup));
    select_last_group();
    EXPECT_TRUE(enabled(cmd_ungroup));
    EXPECT_TRUE(fire(cmd_ungroup));
    EXPECT_EQ(order(), (Names{"a", "d", "b", "c"}));
    EXPECT_TRUE(sel->is_empty(v.view));
    EXPECT_EQ(rect(1), (DRect{20, 0, 30, 10}));
    EXPECT_TRUE(undo());
    EXPECT_EQ(root->count(), 3);
    EXPECT_EQ(members(2), (Names{"b", "c"}));
    EXPECT_TRUE(redo());
    EXPECT_EQ(order(), (Names{"a", "d", "b", "c"}));
    // Back to the start through the group's own entry.
    EXPECT_TRUE(undo());
    EXPECT_TRUE(undo());
    EXPECT_EQ(order(), (Names{"a", "b", "c", "d"}));
}

TEST_F(Grouping, UngroupRefusesPlainObjectsAndSeveralItems)
{
    select({0});
    EXPECT_FALSE(enabled(cmd_ungroup));
    EXPECT_FALSE(fire(cmd_ungroup));
    select({1});
    EXPECT_FALSE(enabled(cmd_ungroup));
    EXPECT_EQ(order(), (Names{"a", "b", "c", "d"}));
}

TEST_F(Grouping, ObjectsInsideAGroupCannotBeGrouped)
{
    select({0, 1});
    fire(cmd_group);
    // a and b now hang under the group, not under a root group.
    select({0, 1});
    EXPECT_FALSE(enabled(cmd_group));
}

} // namespace
} // namespace qvo
