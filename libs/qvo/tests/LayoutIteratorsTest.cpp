/*
 * Walks small integer vectors and arrays to pin down how iterators behave at the ends of a range,
 * after clone and after reset, and how the counted array copies and destroys itself. Iterators
 * from make_simple, clone and iterate belong to the caller, hence the unique_ptr around them.
 */
#include "libs/qvo/layout/ArgArray.h"
#include "libs/qvo/layout/Iterators.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qvo {
namespace {

using IntIter = iterators::T_I_simple<int, arg_by_val>;
using IntRefIter = iterators::T_I_simple<int, arg_by_ref>;

// Collects from the current position, not from the start, and leaves the iterator at its end. A
// second walk gives an empty vector unless reset comes first.
std::vector<int> walk(IntIter* it)
{
    std::vector<int> out;
    while (!it->is_done()) {
        int v = 0;
        it->current(v);
        out.push_back(v);
        it->next();
    }
    return out;
}

TEST(SimpleIterator, EmptyRangeIsDoneAtOnceAndNextAtEndChangesNothing)
{
    std::vector<int> none;
    std::unique_ptr<IntIter> it(iterators::impl::make_simple<IntIter>(none));
    EXPECT_TRUE(it->is_done());
    it->next();
    EXPECT_TRUE(it->is_done());
}

TEST(SimpleIterator, CloneContinuesIndependently)
{
    std::vector<int> v{1, 2, 3};
    std::unique_ptr<IntIter> it(iterators::impl::make_simple<IntIter>(v));
    it->next();
    std::unique_ptr<IntIter> copy(it->clone());
    it->next();
    // The clone was taken at 2, after one step, and the original then moved on to 3. Draining the
    // clone does not move the original, which still yields its 3.
    EXPECT_EQ(walk(copy.get()), (std::vector<int>{2, 3}));
    EXPECT_EQ(walk(it.get()), (std::vector<int>{3}));
    it->reset();
    EXPECT_EQ(walk(it.get()), (std::vector<int>{1, 2, 3}));
}

TEST(SimpleIterator, ByReferenceHandsOutTheElementInPlace)
{
    std::vector<int> v{5, 6};
    // With the by-reference policy current returns a pointer to the vector's own element, so a
    // write through it changes the vector.
    std::unique_ptr<IntRefIter> it(iterators::impl::make_simple<IntRefIter>(v));
    *it->current() = 50;
    EXPECT_EQ(v[0], 50);
}

TEST(SimpleIterator, ExtensionQueryAnswersFalse)
{
    std::vector<int> v{1};
    using Imp = iterators::impl::IMP_simple<IntIter, std::vector<int>::const_iterator>;
    Imp it(v.begin(), v.end());
    EXPECT_FALSE(it.query_extension(0));
    EXPECT_FALSE(it.query_extension(0x12345));
}

using IntArray = arg::T_I_array<int, arg_by_val>;
using IntArrayImp = arg::imp_arr::IMP_simple<IntArray>;

TEST(ArgArray, StartsAtCountZeroAndLastReleaseDestroys)
{
    // A raw pointer keeps the count visible: it starts at 0, so the first add_ref answers 1. The
    // release that answers 0 deletes the object, and a must not be touched after it.
    auto* a = new IntArrayImp();
    EXPECT_EQ(a->add_ref(), 1);
    EXPECT_EQ(a->add_ref(), 2);
    EXPECT_EQ(a->release(), 1);
    EXPECT_EQ(a->release(), 0); // destroyed (the sanitizer build catches a leak or double free)
}

TEST(ArgArray, PushBackAtAndSetAt)
{
    smart_pointer<IntArray> a(new IntArrayImp());
    EXPECT_TRUE(a->is_empty());
    a->push_back(4);
    a->push_back(9);
    EXPECT_EQ(a->count(), 2u);
    EXPECT_EQ(a->at(1), 9);
    a->set_at(2, 7); // index equal to the count: ignored
    EXPECT_EQ(a->count(), 2u);
    a->set_at(0, 3);
    EXPECT_EQ(a->at(0), 3);
    // The clone has its own elements: it is taken while the first is 3, so setting that to 1 in
    // the source leaves the copy at 3, 9.
    smart_pointer<IntArray> copy(a->clone());
    a->set_at(0, 1);
    EXPECT_EQ(copy->at(0), 3);
    std::unique_ptr<IntIter> it(copy->iterate());
    EXPECT_EQ(walk(it.get()), (std::vector<int>{3, 9}));
}

} // namespace
} // namespace qvo
