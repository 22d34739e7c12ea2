/*
 * Exercises the selection kept in a view context by adding, removing and clearing trackers and
 * comparing the log that results. The fixture creates the selection at level 6 and two fake
 * trackers that write to the context's own log, so handle calls and selection signals land in one
 * sequence and their relative order is checked too. Tests interested in a later step empty the log
 * after their setup adds.
 */
#include "libs/qvo/layout/Selection.h"

#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvo {
namespace {

using namespace test;
using Log = std::vector<std::string>;

struct LayoutSelection : ::testing::Test {
    ViewContext v;
    TPtr<I_selection> sel;
    TPtr<I_base_object> a = make_object({}, "A");
    TPtr<I_base_object> b = make_object({}, "B");
    TPtr<I_entity> ta, tb;

    void SetUp() override
    {
        EXPECT_EQ(create_selection(v.view, 6), 0);
        sel = v.view.entity<I_selection>(ctx::keys::selection);
        // A fatal failure in SetUp also skips the test body, so no test goes on to dereference an
        // empty selection.
        ASSERT_TRUE(sel);
        ta = construct_entity<FakeTracker>(query<I_trackable>(a), &v.log);
        tb = construct_entity<FakeTracker>(query<I_trackable>(b), &v.log);
    }
    // Kind 0 yields the trackers, kind 1 the objects behind them and kind 2 nothing. The "tracker
    // " prefix keeps the two apart, as tracker and object share a name. The iterator comes back as
    // a raw pointer that the caller owns.
    std::vector<std::string> walk(LONG kind)
    {
        std::unique_ptr<entity_iterator> it(sel->iterate(v.view, kind, 0x50000));
        std::vector<std::string> out;
        for (; !it->is_done(); it->next()) {
            TPtr<I_entity> e = it->current();
            if (auto* t = dynamic_cast<FakeTracker*>(e.get()))
                out.push_back("tracker " + t->name());
            else
                out.push_back(dynamic_cast<FakeObject*>(e.get())->m_name);
        }
        return out;
    }
};

TEST_F(LayoutSelection, LivesInTheViewContextAtTheGivenLevel)
{
    // An entry at the view's level must not be visible from the document context.
    EXPECT_FALSE(v.doc.entity<I_selection>(ctx::keys::selection));
    auto c = ctx::c_ctx::local();
    EXPECT_EQ(create_selection(c, 6), 0) << "no container of level 6: nothing stored, still 0";
    EXPECT_FALSE(c.entity<I_selection>(ctx::keys::selection));
}

TEST_F(LayoutSelection, AddShowsHandlesFirstThenAnnouncesTheRoot)
{
    EXPECT_EQ(sel->add(v.view, ta), 0);
    EXPECT_EQ(sel->add(v.view, tb), 0);
    EXPECT_EQ(v.log, (Log{"show A", "sel-root A", "show B", "sel-root B"}));
    EXPECT_TRUE(same_entity(sel->last_item(v.view).get(), tb.get()));
    EXPECT_TRUE(same_entity(sel->last_object(v.view).get(), b.get()));
    EXPECT_TRUE(sel->is_multiple(v.view));
    EXPECT_EQ(walk(0), (Log{"tracker A", "tracker B"}));
    EXPECT_EQ(walk(1), (Log{"A", "B"}));
    EXPECT_EQ(walk(2), (Log{}));
}

TEST_F(LayoutSelection, EmptyOneAndTwo)
{
    EXPECT_TRUE(sel->is_empty(v.view));
    EXPECT_FALSE(sel->last_item(v.view));
    sel->add(v.view, ta);
    EXPECT_FALSE(sel->is_empty(v.view));
    EXPECT_FALSE(sel->is_multiple(v.view));
    // The tracker goes through another interface first, so membership has to be decided by entity
    // identity rather than by interface pointer.
    EXPECT_TRUE(sel->contains(v.view, query<I_entity>(query<I_tracker>(ta))));
    EXPECT_FALSE(sel->contains(v.view, tb));
}

TEST_F(LayoutSelection, RemovingTheLastAnnouncesThePreviousRoot)
{
    sel->add(v.view, ta);
    sel->add(v.view, tb);
    v.log.clear();
    EXPECT_EQ(sel->remove(v.view, tb), 0);
    EXPECT_EQ(v.log, (Log{"hide B", "sel-root A", "view"}));
}

TEST_F(LayoutSelection, RemovingAnEarlierItemAnnouncesTheUnchangedRoot)
{
    sel->add(v.view, ta);
    sel->add(v.view, tb);
    v.log.clear();
    sel->remove(v.view, ta);
    // B was the root before and still is, yet it is announced again; once B goes too, the dash
    // stands for no root.
    EXPECT_EQ(v.log, (Log{"hide A", "sel-root B", "view"}));
    v.log.clear();
    sel->remove(v.view, tb);
    EXPECT_EQ(v.log, (Log{"hide B", "sel-root -", "view"}));
}

TEST_F(LayoutSelection, NoOpsFireNothing)
{
    EXPECT_EQ(sel->clear(v.view), 0);
    EXPECT_EQ(sel->remove(v.view, ta), 0);
    // An empty item is refused with -1, while clearing an empty selection or removing an absent
    // item counts as success.
    EXPECT_EQ(sel->add(v.view, TPtr<I_entity>()), -1);
    EXPECT_EQ(v.log, (Log{}));
}

TEST_F(LayoutSelection, AddingAnItemTwiceKeepsItOnce)
{
    sel->add(v.view, ta);
    sel->add(v.view, ta);
    EXPECT_EQ(walk(0), (Log{"tracker A"}));
}

TEST_F(LayoutSelection, ClearHidesEveryItemThenSignals)
{
    sel->add(v.view, ta);
    sel->add(v.view, tb);
    v.log.clear();
    EXPECT_EQ(sel->clear(v.view), 0);
    EXPECT_EQ(v.log, (Log{"hide A", "hide B", "sel-root -", "view"}));
    EXPECT_TRUE(sel->is_empty(v.view));
}

TEST_F(LayoutSelection, ObjectsInSelectionOrder)
{
    EXPECT_EQ(sel->objects(v.view)->count(), 0);
    sel->add(v.view, tb);
    sel->add(v.view, ta);
    EXPECT_EQ(names(v.view, sel->objects(v.view)), (Log{"B", "A"}));
}

TEST_F(LayoutSelection, DestructionHidesHandlesWithoutSignals)
{
    sel->add(v.view, ta);
    v.log.clear();
    // Both the fixture's reference and the context's entry must go before the selection is
    // destroyed.
    sel.reset();
    v.view.remove(ctx::keys::selection);
    EXPECT_EQ(v.log, (Log{"hide A"}));
}

} // namespace
} // namespace qvo
