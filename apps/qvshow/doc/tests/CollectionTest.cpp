/*
 * Exercises TOrderIdCollection, an ordered list of reference-counted elements that can also be
 * looked up by id. Each case builds a Fixture, which fills a collection from a list of ids and
 * keeps a reference of its own to each element, so that reference counts show what the collection
 * holds. The case then changes the collection and compares order, positions and counts with
 * expected values. Refusals show in the results: -1 for a position or a change, nullptr for an
 * element, false for a swap.
 */
#include "apps/qvshow/doc/OrderIdCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counted element keyed by a fixed id.
class Item : public CPRefCount {
public:
    explicit Item(int id) : m_id(id) {}
    int GetId() const { return m_id; }

private:
    int m_id;
};

using Items = TOrderIdCollection<Item>;

// Holds the creator's reference to the collection and to each element, on top of the one the
// collection takes. A removed element therefore stays alive and can still be passed to the
// collection or counted.
struct Fixture {
    Items* c = new Items;
    std::vector<Item*> items;
    explicit Fixture(std::vector<int> ids)
    {
        for (int id : ids) {
            items.push_back(new Item(id));
            c->Add(items.back());
        }
    }
    ~Fixture()
    {
        c->Release();
        for (Item* i : items)
            i->Release();
    }
    std::vector<int> Order() const
    {
        std::vector<int> out;
        for (const auto& e : c->Elements())
            out.push_back(e->GetId());
        return out;
    }
};

} // namespace

TEST(OrderIdCollection, AddRefusesADuplicateId)
{
    Fixture f({7});
    EXPECT_EQ(f.c->Add(f.items[0]), -1);
    // A different object with an id already present is refused as well; its count of 1 shows that
    // the failed Add kept no reference.
    auto* twin = new Item(7);
    EXPECT_EQ(f.c->Add(twin), -1);
    EXPECT_EQ(twin->RefCount(), 1);
    twin->Release();
    EXPECT_EQ(f.c->GetCount(), 1);
    EXPECT_EQ(f.items[0]->RefCount(), 2); // the creator's and the collection's
}

TEST(OrderIdCollection, InsertAtMovesTheElementIntoPlace)
{
    struct Case {
        int position;
        std::vector<int> order;
    };
    for (const Case& c : {Case{0, {4, 1, 2, 3}}, Case{1, {1, 4, 2, 3}}, Case{3, {1, 2, 3, 4}}, Case{9, {1, 2, 3, 4}}}) {
        Fixture f({1, 2, 3});
        auto* x = new Item(4);
        // Listed in the fixture so that its destructor gives back the creator's reference to this
        // element too.
        f.items.push_back(x);
        // Position 9 lies past the end and puts the element last, as position 3 does; the result
        // is 4 in each case.
        EXPECT_EQ(f.c->InsertAt(c.position, x), 4);
        EXPECT_EQ(f.Order(), c.order) << c.position;
        // Insertion must renumber what lies behind it: with position 1, ids 2 and 3 move from
        // positions 1 and 2 to 2 and 3.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.c->IndexOf(f.c->GetAt(i)), i);
    }
}

TEST(OrderIdCollection, RemoveShiftsLaterPositions)
{
    Fixture f({10, 20, 30, 40});
    EXPECT_EQ(f.c->Remove(f.items[1]), 0);
    EXPECT_EQ(f.c->IndexOfId(30), 1);
    EXPECT_EQ(f.c->IndexOfId(40), 2);
    EXPECT_EQ(f.c->Remove(f.items[1]), -1);
    EXPECT_EQ(f.items[1]->RefCount(), 1);
    EXPECT_EQ(f.c->GetAt(-1), nullptr);
    EXPECT_EQ(f.c->GetAt(3), nullptr);
    EXPECT_EQ(f.c->GetById(20), nullptr);
}

TEST(OrderIdCollection, MasterIdsKeepInsertionOrder)
{
    // Ids with the top bit set are negative as int, and the larger comes first here, so sorting by
    // id in either sense would change the order.
    Fixture f({int(0x80000002u), int(0x80000001u), 5});
    EXPECT_EQ(f.Order(), (std::vector<int>{int(0x80000002u), int(0x80000001u), 5}));
    EXPECT_EQ(f.c->GetLast()->GetId(), 5);
}

TEST(OrderIdCollection, SwapAndCopy)
{
    Fixture f({1, 2, 3});
    EXPECT_TRUE(f.c->SwapAt(0, 2));
    EXPECT_EQ(f.Order(), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(f.c->SwapAt(0, 5));
    EXPECT_FALSE(f.c->Swap(nullptr, f.items[0]));
    auto* copy = new Items;
    copy->CopyFrom(*f.c);
    EXPECT_EQ(copy->IndexOfId(3), 0);
    // One reference each from the creator, the original collection and the copy: CopyFrom shares
    // the elements instead of cloning them.
    EXPECT_EQ(f.items[0]->RefCount(), 3);
    copy->Release();
    EXPECT_EQ(f.items[0]->RefCount(), 2);
}

TEST(OrderIdCollection, IteratorsWalkBothWaysAndStopAtTheEnds)
{
    Fixture empty({});
    auto* fe = empty.c->NewForwardIterator();
    EXPECT_TRUE(fe->IsDone(false));
    fe->Release();
    auto* be = empty.c->NewBackwardIterator();
    // A backward iterator starts at the last position, count minus one, which is -1 when there is
    // nothing to walk.
    EXPECT_EQ(be->Position(), -1);
    EXPECT_TRUE(be->IsDone(false));
    be->Release();
    EXPECT_EQ(empty.c->GetLast(), nullptr);

    Fixture f({1, 2, 3});
    std::vector<int> seen;
    auto* it = f.c->NewBackwardIterator();
    for (; !it->IsDone(false); it->Next())
        seen.push_back(it->Current()->GetId());
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    it->Next(); // stays before the first
    EXPECT_EQ(it->Position(), -1);
    it->Prev();
    EXPECT_EQ(it->Current()->GetId(), 1);
    it->Release();
    auto* fw = f.c->NewForwardIterator();
    fw->Prev();
    EXPECT_TRUE(fw->IsDone(true));
    EXPECT_EQ(fw->Current(), nullptr);
    fw->Reset();
    EXPECT_EQ(fw->Current()->GetId(), 1);
    fw->Release();
}
