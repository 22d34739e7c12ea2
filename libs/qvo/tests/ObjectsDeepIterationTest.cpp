/*
 * Checks iterate_deep, which walks a tree of holders depth first and gives either each holder
 * before its children or the leaves alone. The top holder itself is not part of the walk. Tree
 * builds such trees from canvases and shells and names every object, so that a whole walk becomes
 * a short string such as AGBCD. The last test checks what dump writes for the holders it meets.
 */
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvo/objects/TheObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace qvo {
namespace {

// Builds holders (canvases) and leaves (shells) and names them for the checks.
struct Tree {
    ctx::c_ctx ctx = ctx::c_ctx::local();
    std::map<I_entity*, std::string> names;

    TPtr<I_base_object> leaf(const std::string& name)
    {
        TPtr<I_base_object> o = query<I_base_object>(create_the_object(ctx));
        // Names are stored by identity, so the lookup works through whichever interface the
        // iterator hands out.
        names[o->identity()] = name;
        return o;
    }
    // The children are complete before their holder is made, so a nested tree can be written as
    // one expression. Inserting at -1 keeps them in the order listed.
    TPtr<I_base_object> holder(const std::string& name, std::initializer_list<TPtr<I_base_object>> children)
    {
        TPtr<I_root_group> g = create_canvas_object(ctx, {}, create_the_object(ctx));
        for (const auto& c : children)
            g->insert(ctx, c, -1);
        names[g->identity()] = name;
        return query<I_base_object>(g);
    }
    // The walk starts from the iterator's current position and leaves it at the end; a second walk
    // needs reset() first.
    std::string walk(object_iterator* it)
    {
        std::string out;
        for (; !it->is_done(); it->next())
            out += names[it->current()->identity()];
        return out;
    }
};

TEST(DeepIteration, VisitsHoldersBeforeTheirChildrenOrOnlyLeaves)
{
    Tree t;
    TPtr<I_base_object> top = t.holder("R", {t.leaf("A"), t.holder("G", {t.leaf("B"), t.leaf("C")}), t.leaf("D")});
    std::unique_ptr<object_iterator> all(iterate_deep(query<I_base_object_holder>(top), false));
    std::unique_ptr<object_iterator> leaves(iterate_deep(query<I_base_object_holder>(top), true));
    EXPECT_EQ(t.walk(all.get()), "AGBCD");
    EXPECT_EQ(t.walk(leaves.get()), "ABCD");
    all->reset();
    EXPECT_EQ(t.walk(all.get()), "AGBCD");
    EXPECT_FALSE(iterate_deep(TPtr<I_base_object_holder>(), false));
}

TEST(DeepIteration, EmptyHoldersAreSkippedOrEndTheWalk)
{
    Tree t;
    TPtr<I_base_object> top = t.holder("R", {t.holder("E", {}), t.leaf("F")});
    std::unique_ptr<object_iterator> all(iterate_deep(query<I_base_object_holder>(top), false));
    std::unique_ptr<object_iterator> leaves(iterate_deep(query<I_base_object_holder>(top), true));
    // The empty holder E is itself an item of the full walk, which then goes on to F. The leaf
    // walk has to step over it.
    EXPECT_EQ(t.walk(all.get()), "EF");
    EXPECT_EQ(t.walk(leaves.get()), "F");

    TPtr<I_base_object> trailing = t.holder("T", {t.leaf("A"), t.holder("E", {})});
    std::unique_ptr<object_iterator> tl(iterate_deep(query<I_base_object_holder>(trailing), true));
    // After A only an empty holder is left, so the leaf walk must be done at once and not stop at
    // E.
    EXPECT_EQ(t.walk(tl.get()), "A");

    TPtr<I_base_object> none = t.holder("N", {});
    for (bool flavour : {false, true}) {
        std::unique_ptr<object_iterator> it(iterate_deep(query<I_base_object_holder>(none), flavour));
        EXPECT_TRUE(it->is_done());
        it->reset();
        EXPECT_TRUE(it->is_done());
        // Stepping a finished iterator is allowed and leaves it finished.
        it->next();
        EXPECT_TRUE(it->is_done());
    }
}

TEST(DeepIteration, CloneInANestedLevelGoesOnIndependently)
{
    Tree t;
    TPtr<I_base_object> top = t.holder("R", {t.leaf("A"), t.holder("G", {t.leaf("B"), t.leaf("C")}), t.leaf("D")});
    std::unique_ptr<object_iterator> it(iterate_deep(query<I_base_object_holder>(top), false));
    // The two steps pass A and G, so the clone is taken while the iterator stands inside G.
    it->next();
    it->next();
    EXPECT_EQ(t.names[it->current()->identity()], "B");
    std::unique_ptr<object_iterator> copy(it->clone());
    EXPECT_EQ(t.walk(it.get()), "BCD");
    // The original has already run to its end, so the copy must hold its own position on both
    // levels to continue from B into D.
    EXPECT_EQ(t.walk(copy.get()), "BCD");
}

// The debug hook is a plain function that cannot carry state, so the text is gathered here. It is
// never cleared and grows from one dump to the next.
std::u16string g_dumped;
void capture(const std::u16string& s)
{
    g_dumped += s;
}

TEST(DeepIteration, DumpReportsEachHolder)
{
    Tree t;
    TPtr<I_base_object> top = t.holder("R", {t.leaf("A"), t.holder("G", {t.leaf("B")}), t.holder("H", {})});
    set_debug_output_for_testing(&capture);
    dump(iterate_deep(query<I_base_object_holder>(top), true));
    // A leaf walk meets no holders and so reports nothing.
    EXPECT_EQ(g_dumped, u"");
    dump(iterate_deep(query<I_base_object_holder>(top), false));
    // One report each for the holders G and H; the leaves add none.
    EXPECT_EQ(g_dumped, u"\nerror\n\nerror\n");
    // Takes capture out again, so that later output does not end up in g_dumped.
    set_debug_output_for_testing(nullptr);
}

} // namespace
} // namespace qvo
