/*
 * Pins down the behaviour of the array, list and map templates and of their typed pointer and
 * string variants. Tests take a container through a sequence of changes and compare sizes,
 * contents and positions along the way, so the expected numbers depend on the exact order of the
 * calls. Misuse is expected to raise CInvalidArgException, which a shared helper turns into a
 * bool.
 */
#include "platform/mfc/Array.h"
#include "platform/mfc/List.h"
#include "platform/mfc/Map.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {
// Runs f and tells whether it threw CInvalidArgException. The exception is caught by pointer and
// released with Delete, as MFC exceptions are; one of another type passes through and fails the
// test.
template <class F>
bool ThrowsInvalidArg(F f)
{
    try {
        f();
    } catch (CInvalidArgException* e) {
        e->Delete();
        return true;
    }
    return false;
}
} // namespace

TEST(CArray, GrowInsertRemove)
{
    CArray<int, int> a;
    a.SetSize(3);
    EXPECT_EQ(a[2], 0);
    a.SetAtGrow(5, 9);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[4], 0);
    // From 0 0 0 0 0 9 the insertion makes 0 7 7 0 0 0 0 9; removing three from index 0 then
    // leaves 0 0 0 0 9.
    a.InsertAt(1, 7, 2);
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a[1], 7);
    EXPECT_EQ(a[2], 7);
    a.RemoveAt(0, 3);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a.GetUpperBound(), 4);
    EXPECT_EQ(a.Add(a[4]), 5); // adding an element of the array itself
    EXPECT_EQ(a[5], 9);
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(6); }));
    // Elements 4 to 6 are asked for but the last index is 5, so the call is rejected.
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(4, 3); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAtGrow(-1, 0); }));
}

TEST(CArray, TypedPointerArrays)
{
    struct CItem : CObject {
        int v = 0;
    };
    CTypedPtrArray<CObArray, CItem*> items;
    CItem x, y;
    y.v = 2;
    items.Add(&x);
    items.Add(&y);
    EXPECT_EQ(items[1]->v, 2);
    items[0] = &y;
    EXPECT_EQ(items.GetAt(0), &y);
    CStringArray names;
    names.Add(u"a");
    names.Add(CString(u"b"));
    names.InsertAt(0, u"z");
    EXPECT_EQ(names[0], u"z");
    EXPECT_EQ(names.GetSize(), 3);
}

TEST(CList, OrderAndPositions)
{
    CList<int, int> l;
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.GetHead(); }));
    l.AddTail(2);
    l.AddTail(3);
    l.AddHead(1);
    POSITION p3 = l.Find(3);
    ASSERT_NE(p3, nullptr);
    l.InsertBefore(p3, 25);
    l.InsertAfter(p3, 4);
    std::vector<int> forward, backward;
    // GetNext returns the element at p and moves p on, to null after the last one.
    for (POSITION p = l.GetHeadPosition(); p;)
        forward.push_back(l.GetNext(p));
    for (POSITION p = l.GetTailPosition(); p;)
        backward.push_back(l.GetPrev(p));
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 25, 3, 4}));
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 25, 2, 1}));
    EXPECT_EQ(l.GetAt(l.FindIndex(2)), 25);
    EXPECT_EQ(l.FindIndex(5), nullptr);
    l.RemoveAt(l.Find(25));
    EXPECT_EQ(l.RemoveHead(), 1);
    EXPECT_EQ(l.RemoveTail(), 4);
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.Find(1), nullptr);
    // With a null position InsertBefore adds at the head.
    POSITION head = l.InsertBefore(nullptr, 0);
    EXPECT_EQ(head, l.GetHeadPosition());

    CStringList s;
    s.AddTail(u"b");
    s.AddHead(u"a");
    EXPECT_NE(s.Find(u"b"), nullptr);
    EXPECT_EQ(s.GetTail(), u"b");
}

TEST(CMap, LookupIterationAndRemoval)
{
    CMap<int, int, CString, LPCTSTR> m;
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    for (int i = 0; i < 40; ++i)
        m[i * 16] = u"v";
    // 16 is already a key, so its value is replaced and the count stays 40.
    m.SetAt(16, u"sixteen");
    CString v;
    EXPECT_TRUE(m.Lookup(16, v));
    EXPECT_EQ(v, u"sixteen");
    EXPECT_FALSE(m.Lookup(17, v));
    EXPECT_EQ(m.GetCount(), 40);

    // Buckets in order, each newest first: with key >> 4 as the hash, key 16*k sits in
    // bucket k % 17, and keys 16*(k+17) come before 16*k within the bucket.
    std::vector<int> order;
    for (POSITION p = m.GetStartPosition(); p;) {
        int k;
        m.GetNextAssoc(p, k, v);
        order.push_back(k);
    }
    ASSERT_EQ(order.size(), 40u);
    // Bucket 0 holds k = 0, 17 and 34, read back as 34, 17, 0; bucket 1 follows and begins with k
    // = 35.
    EXPECT_EQ(order[0], 34 * 16);
    EXPECT_EQ(order[1], 17 * 16);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[3], 35 * 16);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 40u);

    // Only the first removal finds the key, so the count drops by one, to 39, and the walk below
    // must agree.
    EXPECT_TRUE(m.RemoveKey(17 * 16));
    EXPECT_FALSE(m.RemoveKey(17 * 16));
    EXPECT_EQ(m.GetCount(), 39);
    int n = 0;
    for (auto* p = m.PGetFirstAssoc(); p; p = m.PGetNextAssoc(p))
        ++n;
    EXPECT_EQ(n, 39);
}

TEST(CMap, NamedMapsAndTypedMaps)
{
    CMapStringToPtr byName;
    int x = 0;
    byName[u"Alpha"] = &x;
    void* p = nullptr;
    EXPECT_TRUE(byName.Lookup(u"Alpha", p));
    EXPECT_EQ(p, &x);
    EXPECT_FALSE(byName.Lookup(u"alpha", p)); // keys are case-sensitive

    struct CItem : CObject {};
    CTypedPtrMap<CMapStringToOb, CString, CItem*> typed;
    CItem item;
    typed.SetAt(u"k", &item);
    CItem* got = nullptr;
    EXPECT_TRUE(typed.Lookup(u"k", got));
    EXPECT_EQ(got, &item);
    POSITION pos = typed.GetStartPosition();
    CString key;
    typed.GetNextAssoc(pos, key, got);
    EXPECT_EQ(key, u"k");
    EXPECT_EQ(pos, nullptr);

    CMapPtrToPtr ptrs;
    ptrs.InitHashTable(101);
    ptrs[&x] = &item;
    EXPECT_EQ(ptrs.GetHashTableSize(), 101u);
    EXPECT_TRUE(ThrowsInvalidArg([&] { ptrs.InitHashTable(7); })); // not while filled
}
