/*
 * Exercises the step from a selection to an operation on several objects, and the relayout call.
 * Objects are put into two root groups, wrapped in trackers and added to the selection, which the
 * functions under test look up through the view context. An operation results only when the
 * selected objects share one root group.
 */
#include "libs/qvo/layout/MultiOp.h"

#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;

struct LayoutMultiOp : ::testing::Test {
    ViewContext v;
    TPtr<I_selection> sel;
    // Members are initialised in declaration order, so v must stay above the groups that are built
    // from its view.
    TPtr<I_root_group> r1 = create_root_group(v.view);
    TPtr<I_root_group> r2 = create_root_group(v.view);
    std::vector<TPtr<I_base_object>> objs;

    void SetUp() override
    {
        // The selection has to exist in the view before the lookup on the next line can find it.
        create_selection(v.view, 6);
        sel = v.view.entity<I_selection>(ctx::keys::selection);
        for (const char* n : {"a", "b", "c"})
            objs.push_back(make_object({}, n));
        // a and b go into r1 and c into r2, so tests can pick objects with a common root group or
        // with different ones.
        r1->insert(v.view, objs[0], -1);
        r1->insert(v.view, objs[1], -1);
        r2->insert(v.view, objs[2], -1);
    }
    void select(const TPtr<I_base_object>& o)
    {
        sel->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(o), nullptr));
    }
};

TEST_F(LayoutMultiOp, TwoObjectsUnderOneRootGroup)
{
    // b is selected before a on purpose: the nodes must come out in selection order, not in the
    // group's order a, b.
    select(objs[1]);
    select(objs[0]);
    multiop_handle op = multi_object_scope(v.view);
    ASSERT_TRUE(op);
    EXPECT_TRUE(same_entity(op->root.get(), r1.get()));
    ASSERT_EQ(op->nodes.size(), 2u);
    EXPECT_TRUE(same_entity(op->nodes.front().get(), objs[1].get()));
    EXPECT_TRUE(same_entity(op->nodes.back().get(), objs[0].get()));
}

TEST_F(LayoutMultiOp, DifferentRootGroupsOrASingleObjectGiveNothing)
{
    select(objs[0]);
    EXPECT_FALSE(multi_object_scope(v.view));
    EXPECT_TRUE(multiop_from_any_selection(v.view)) << "one object is enough for flip and rotate";
    // Adding c from r2 makes the selection span two groups, which also ends the operation that one
    // object alone had allowed.
    select(objs[2]);
    EXPECT_FALSE(multi_object_scope(v.view));
    EXPECT_FALSE(multiop_from_any_selection(v.view));
    EXPECT_FALSE(multi_object_scope(ctx::c_ctx::local())) << "no selection";
}

TEST_F(LayoutMultiOp, GatherFromTheIteratorsPositionOn)
{
    select(objs[0]);
    select(objs[1]);
    entity_iterator* it = sel->iterate(v.view, 1, 0x50000);
    // Two steps move past both selected objects. gather starts where the iterator stands and does
    // not rewind, so it finds no nodes and leaves root unset.
    it->next();
    it->next();
    UTIL_multiop op;
    gather(it, op);
    EXPECT_TRUE(op.nodes.empty());
    EXPECT_FALSE(op.root);
}

// Layout site stub that counts install calls; its other methods return fixed results and change
// nothing.
class CountingSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    int installs = 0;
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override
    {
        ++installs;
        return ok;
    }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

TEST_F(LayoutMultiOp, RelayoutInstallsTheLayoutSite)
{
    relayout(v.view); // nothing to do, nothing happens
    auto site = construct_entity<CountingSite>();
    // relayout finds the site under this key in the view context. Without an entry the call above
    // had nothing to install.
    v.view.put_entity_at(6, ctx::keys::layout_site, site);
    relayout(v.view);
    EXPECT_EQ(dynamic_cast<CountingSite*>(site.get())->installs, 1);
}

} // namespace
} // namespace qvo
