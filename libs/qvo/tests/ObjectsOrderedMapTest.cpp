/*
 * Checks T_ordered_map, a sequence that holds each object once and can also tell an object's
 * place. The tests fill maps with small tagged items and compare the tags in order. order() also
 * asks index_of for every member, so each comparison made through it shows that the sequence and
 * the lookup still agree.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/objects/OrderedMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvo {
namespace {

// I_entity is a virtual base here and in I_b, so an item that implements both has one shared
// I_entity part and not two.
class I_a : public virtual I_entity {
public:
    virtual int tag() = 0;
};
class I_b : public virtual I_entity {};
class IMP_item : public O_entity_root, public I_a, public I_b {
public:
    result32 final_construct(int t)
    {
        m_tag = t;
        return ok;
    }
    int tag() override { return m_tag; }
    int m_tag = 0;
};

using Map = T_ordered_map<TPtr<I_a>>;

TPtr<I_a> item(int t)
{
    return create_entity<I_a, IMP_item>(t);
}

std::vector<int> order(const Map& m)
{
    std::vector<int> out;
    for (auto& p : m.items())
        out.push_back(p->tag());
    for (size_t i = 0; i < m.items().size(); ++i)
        EXPECT_EQ(m.index_of(m.items()[i]), static_cast<LONG>(i));
    return out;
}

TEST(OrderedMap, AppendTwiceKeepsTheFirstPlace)
{
    Map m;
    TPtr<I_a> a = item(1), b = item(2);
    m.append(a);
    m.append(b);
    m.append(a);
    EXPECT_EQ(order(m), (std::vector<int>{1, 2}));
}

TEST(OrderedMap, InsertAtClampsAndTreatsNegativeAsAppend)
{
    struct Case {
        LONG index;
        std::vector<int> expected;
    };
    // An index past the end is clamped to it, and a negative one appends, so 99 and -5 give the
    // same order.
    const Case cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {99, {1, 2, 3, 9}}, {-5, {1, 2, 3, 9}}};
    for (const Case& c : cases) {
        Map m;
        for (int t : {1, 2, 3})
            m.append(item(t));
        m.insert_at(item(9), c.index);
        EXPECT_EQ(order(m), c.expected) << c.index;
    }
}

TEST(OrderedMap, MembersAreNotMovedAndEraseRenumbers)
{
    Map m;
    TPtr<I_a> a = item(1), b = item(2), c = item(3);
    for (auto& p : {a, b, c})
        m.append(p);
    // c is already a member, so the requested index is ignored and it stays last.
    m.insert_at(c, 0);
    EXPECT_EQ(order(m), (std::vector<int>{1, 2, 3}));
    // Removing the middle item moves 3 from index 2 to 1; order() would catch an index that was
    // not updated.
    m.erase(b);
    EXPECT_EQ(order(m), (std::vector<int>{1, 3}));
    // Erasing an object that was never added changes nothing.
    m.erase(item(7));
    EXPECT_EQ(order(m), (std::vector<int>{1, 3}));
    EXPECT_EQ(m.index_of(b), -1);
}

TEST(OrderedMap, OneObjectThroughTwoInterfacesIsOneKey)
{
    T_ordered_map<TPtr<I_entity>> m;
    TPtr<I_a> a = item(1);
    m.append(query<I_entity>(a));
    TPtr<I_b> asB = query<I_b>(a);
    // The pointer was reached through I_b, yet it must find the entry that was added through I_a.
    EXPECT_TRUE(m.contains(TPtr<I_entity>(asB.get())));
    // The reference count is not part of I_a, so the cast goes to the class that holds it. The
    // temporaries of the statements above have released theirs by now.
    auto* root = dynamic_cast<O_entity_root*>(a.get());
    EXPECT_EQ(root->ref_count(), 4); // a, asB, and the map's two
}

TEST(OrderedMap, IteratorWalksBottomFirst)
{
    Map m;
    std::unique_ptr<iterators::T_I_simple<TPtr<I_a>, arg_by_val>> empty(m.iterate());
    EXPECT_TRUE(empty->is_done());
    // Stepping an iterator over an empty map is harmless and leaves it done.
    empty->next();
    EXPECT_TRUE(empty->is_done());
    for (int t : {4, 5})
        m.append(item(t));
    std::unique_ptr<iterators::T_I_simple<TPtr<I_a>, arg_by_val>> it(m.iterate());
    std::vector<int> seen;
    for (; !it->is_done(); it->next())
        seen.push_back(it->current()->tag());
    EXPECT_EQ(seen, (std::vector<int>{4, 5}));
    Map copy;
    copy.assign(m);
    // The copy must answer index_of for its own members too, which order() checks along with the
    // tags.
    EXPECT_EQ(order(copy), (std::vector<int>{4, 5}));
}

} // namespace
} // namespace qvo
