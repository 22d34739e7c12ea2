/*
 * Covers the ordered object collection: membership, hit tests, sorting, splitting by parent, shape
 * changes and distribution. Insertion order matters throughout, since it serves as the stacking
 * order for hit tests and is what names() reports. Parents come from FakeRoot groups that adopt
 * the objects, and calls which depend on a parent give an empty or "nothing done" result without a
 * common one. Distribution runs as a parameterised test over a table of rectangles.
 */
#include "libs/qvo/layout/ObjectCollection.h"

#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Names = std::vector<std::string>;

// a and b overlap between 5 and 10 on both axes, and d lies apart from them. None has a parent
// until a test adopts it.
struct Fixture : ::testing::Test {
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_base_object> a = make_object({0, 0, 10, 10}, "a");
    TPtr<I_base_object> b = make_object({5, 5, 15, 15}, "b");
    TPtr<I_base_object> d = make_object({50, 0, 60, 10}, "d");
};

using ObjectCollection = Fixture;

TEST_F(ObjectCollection, AddsEachObjectOnce)
{
    auto objs = create_batch_objects(c, nullptr);
    // add returns 1 when the object was appended and 2 when nothing changed, be it a repetition or
    // a null pointer.
    EXPECT_EQ(objs->add(c, a), 1);
    EXPECT_EQ(objs->add(c, a), 2);
    // Another interface pointer of the same object is the same object.
    EXPECT_EQ(objs->add(c, TPtr<I_base_object>(query<I_the_object>(a).get())), 2);
    EXPECT_EQ(objs->add(c, TPtr<I_base_object>()), 2);
    EXPECT_EQ(objs->count(), 1);
}

TEST_F(ObjectCollection, CreationFromAnIteratorSkipsRepetitions)
{
    // The first occurrence fixes the position: a, b, a, d, b becomes a, b, d.
    auto objs = collect(c, {a, b, a, d, b});
    EXPECT_EQ(names(c, objs), (Names{"a", "b", "d"}));
    EXPECT_EQ(create_batch_objects(c, nullptr)->count(), 0);
}

TEST_F(ObjectCollection, RemovingKeepsOrderAndRenumbers)
{
    auto objs = collect(c, {a, b, d});
    // remove returns 0 on success and -1 for a null pointer or an object that is not, or no
    // longer, in the collection.
    EXPECT_EQ(objs->remove(c, b), 0);
    EXPECT_EQ(names(c, objs), (Names{"a", "d"}));
    EXPECT_EQ(objs->remove(c, b), -1);
    EXPECT_EQ(objs->remove(c, TPtr<I_base_object>()), -1);
    // Positions are consistent after the removal: removing and adding again appends.
    EXPECT_EQ(objs->remove(c, a), 0);
    EXPECT_EQ(objs->add(c, a), 1);
    EXPECT_EQ(names(c, objs), (Names{"d", "a"}));
}

TEST_F(ObjectCollection, BulkOperationsTakeTheIteratorOver)
{
    auto objs = collect(c, {a});
    std::vector<TPtr<I_base_object>> more{b, a, d};
    // a is already present and is passed over without failing the call, so b and d are appended
    // behind it in the iterator's order.
    EXPECT_EQ(objs->add_all(c, iterators::impl::make_simple<object_iterator>(more)), 0);
    EXPECT_EQ(names(c, objs), (Names{"a", "b", "d"}));
    std::vector<TPtr<I_base_object>> less{d, a};
    EXPECT_EQ(objs->remove_all(c, iterators::impl::make_simple<object_iterator>(less)), 0);
    EXPECT_EQ(names(c, objs), (Names{"b"}));
}

TEST_F(ObjectCollection, HitTopTakesTheLastObjectHit)
{
    auto objs = collect(c, {a, b, d});
    // (7, 7) lies in both a and b, and the later b wins. (2, 2) lies in a alone, and (30, 30) hits
    // nothing, which gives a null pointer.
    EXPECT_EQ(fake(objs->hit_top(c, {7, 7}))->m_name, "b");
    EXPECT_EQ(fake(objs->hit_top(c, {2, 2}))->m_name, "a");
    EXPECT_FALSE(objs->hit_top(c, {30, 30}));
}

TEST_F(ObjectCollection, InsideRectCountsTouchingEdgesAndListsFrontToBack)
{
    auto objs = collect(c, {a, b, d});
    // The corners are given in reverse and still span 0..15. b ends exactly at 15 and counts as
    // inside; with 14 as the limit it drops out. The result runs against collection order, last
    // object first.
    EXPECT_EQ(names(c, objs->inside_rect(c, {15, 15, 0, 0})), (Names{"b", "a"}));
    EXPECT_EQ(names(c, objs->inside_rect(c, {0, 0, 14, 14})), (Names{"a"}));
}

TEST_F(ObjectCollection, CommonParent)
{
    auto r1 = query<I_root_group>(construct_entity<FakeRoot>());
    auto r2 = query<I_root_group>(construct_entity<FakeRoot>());
    dynamic_cast<FakeRoot*>(r1.get())->adopt(a);
    dynamic_cast<FakeRoot*>(r1.get())->adopt(b);
    dynamic_cast<FakeRoot*>(r2.get())->adopt(d);
    EXPECT_TRUE(same_entity(collect(c, {a, b})->common_parent(c).get(), r1.get()));
    // One differing parent, one object without a parent or an empty collection is enough to give
    // null.
    EXPECT_FALSE(collect(c, {a, d})->common_parent(c));
    EXPECT_FALSE(create_batch_objects(c, nullptr)->common_parent(c));
    EXPECT_FALSE(collect(c, {a, make_object({})})->common_parent(c)) << "an object without parent";
}

TEST_F(ObjectCollection, SortsByZPositionAndSplitsByParent)
{
    auto r1 = query<I_root_group>(construct_entity<FakeRoot>());
    auto r2 = query<I_root_group>(construct_entity<FakeRoot>());
    // Adoption order sets the z positions: d is adopted before a, so d is behind a in r1 whatever
    // order the collection holds them in.
    dynamic_cast<FakeRoot*>(r1.get())->adopt(d);
    dynamic_cast<FakeRoot*>(r1.get())->adopt(a);
    dynamic_cast<FakeRoot*>(r2.get())->adopt(b);
    auto objs = collect(c, {a, d});
    objs->sort_back_to_front(c);
    EXPECT_EQ(names(c, objs), (Names{"d", "a"}));
    objs->sort_front_to_back(c);
    EXPECT_EQ(names(c, objs), (Names{"a", "d"}));

    auto loose = make_object({}, "loose");
    // Within a part the objects keep the order of the collection: r1's part is a, d although its z
    // order is d, a.
    smart_pointer<arg::T_I_array<TPtr<I_objects>, arg_by_val>> parts(collect(c, {a, loose, b, d})->split_by_parent(c));
    ASSERT_EQ(parts->count(), 3u);
    // Parents in identity order, objects without a parent last.
    EXPECT_EQ(names(c, parts->at(2)), (Names{"loose"}));
    // The order of the two groups depends on their addresses, which change from run to run, so the
    // expected index is worked out here. std::less gives a total order even for pointers to
    // unrelated objects.
    const bool r1First = std::less<I_entity*>()(r1->identity(), r2->identity());
    EXPECT_EQ(names(c, parts->at(r1First ? 0 : 1)), (Names{"a", "d"}));
    EXPECT_EQ(names(c, parts->at(r1First ? 1 : 0)), (Names{"b"}));
}

TEST_F(ObjectCollection, WithDecoratorAndShapeChanges)
{
    fake(a)->m_decorators = {u"autoshape"};
    // The decorator searched for is second in d's list, so a match must not depend on its place.
    fake(d)->m_decorators = {u"text", u"autoshape"};
    fake(b)->m_auto = false;
    auto objs = collect(c, {a, b, d});
    EXPECT_EQ(names(c, objs->with_decorator(c, u"autoshape", false)), (Names{"a", "d"}));
    EXPECT_EQ(objs->with_decorator(c, nullptr, false)->count(), 0);
    // One changeable object makes the whole collection changeable. change_shape then sets the type
    // on b too, although b alone answers no.
    EXPECT_TRUE(objs->can_change_shape(c));
    EXPECT_FALSE(collect(c, {b})->can_change_shape(c));
    objs->change_shape(c, 5);
    EXPECT_EQ(fake(a)->m_shapeType, 5);
    EXPECT_EQ(fake(b)->m_shapeType, 5);
}

TEST_F(ObjectCollection, CopyHoldsTheSameObjects)
{
    auto objs = collect(c, {b, a});
    auto copy = objs->copy();
    // The copy has its own list, so removing a from the original leaves it at b, a.
    objs->remove(c, a);
    EXPECT_EQ(names(c, copy), (Names{"b", "a"}));
}

// Distribution: widths/heights of the objects as rectangles in one root group.
struct DistributeCase {
    const char* what;
    std::vector<DRect> rects;
    bool horizontal;
    bool withFrame;
    DRect frame;
    LONG result;
    std::vector<DRect> expected;
};

class Distribute : public ::testing::TestWithParam<DistributeCase> {};

TEST_P(Distribute, PlacesObjects)
{
    const DistributeCase& k = GetParam();
    auto c = ctx::c_ctx::local();
    auto root = query<I_root_group>(construct_entity<FakeRoot>());
    std::vector<TPtr<I_base_object>> objs;
    for (const DRect& r : k.rects) {
        objs.push_back(make_object(r));
        // Distribution needs a common root group, so the objects are adopted before the call.
        dynamic_cast<FakeRoot*>(root.get())->adopt(objs.back());
    }
    // The result is 1 when the objects were distributed and 2 when nothing was done.
    EXPECT_EQ(collect(c, objs)->distribute(c, k.horizontal, k.withFrame ? &k.frame : nullptr), k.result);
    for (size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(query<I_anchor>(objs[i])->get_rect(c), k.expected[i]) << k.what << " object " << i;
}

// With a frame, the free space is split into one gap more than there are objects: 100 - (10 + 20 +
// 10) = 60, over 4 gaps gives 15. Without one, the outer objects stay put and the gaps lie between
// them: 100 - 40 = 60 over 2 gaps gives 30, so the middle object starts at 10 + 30 = 40. For the
// narrow frame, (50 - 80) / 3 = -10 places the first object at -10 and the second at 30 - 10 = 20.
INSTANTIATE_TEST_SUITE_P(
    ObjectCollection, Distribute,
    ::testing::Values(
        DistributeCase{"two, no frame: left edge and right edge of the common bounds",
                       {{60, 0, 80, 10}, {0, 5, 10, 15}}, true, false, {}, 1,
                       {{60, 0, 80, 10}, {0, 5, 10, 15}}},
        DistributeCase{"three of widths 10, 20, 10 in 0..100: gap 15",
                       {{0, 0, 10, 5}, {30, 0, 50, 5}, {90, 0, 100, 5}}, true, true, {0, 0, 100, 50}, 1,
                       {{15, 0, 25, 5}, {40, 0, 60, 5}, {75, 0, 85, 5}}},
        DistributeCase{"vertical, no frame: the middle one centred in the gap",
                       {{0, 0, 10, 10}, {0, 80, 10, 100}, {5, 12, 15, 22}}, false, false, {}, 1,
                       {{0, 0, 10, 10}, {0, 80, 10, 100}, {5, 40, 15, 50}}},
        DistributeCase{"objects wider than the frame: negative gap used as it is",
                       {{0, 0, 40, 5}, {10, 0, 50, 5}}, true, true, {0, 0, 50, 5}, 1,
                       {{-10, 0, 30, 5}, {20, 0, 60, 5}}},
        DistributeCase{"one object: nothing to do", {{3, 3, 4, 4}}, true, false, {}, 2, {{3, 3, 4, 4}}}));

TEST(ObjectCollectionDistribute, ObjectsOutsideOneRootGroupAreLeftAlone)
{
    auto c = ctx::c_ctx::local();
    auto a = make_object({0, 0, 10, 10});
    auto b = make_object({40, 0, 50, 10});
    // Neither object has a parent yet, which is refused in the same way as two different parents
    // below.
    EXPECT_EQ(collect(c, {a, b})->distribute(c, true, nullptr), 2);
    auto r1 = query<I_root_group>(construct_entity<FakeRoot>());
    auto r2 = query<I_root_group>(construct_entity<FakeRoot>());
    dynamic_cast<FakeRoot*>(r1.get())->adopt(a);
    dynamic_cast<FakeRoot*>(r2.get())->adopt(b);
    EXPECT_EQ(collect(c, {a, b})->distribute(c, true, nullptr), 2);
    // The refusal comes before any placement, so r1 has not been asked for a single pose.
    EXPECT_EQ(dynamic_cast<FakeRoot*>(r1.get())->m_poses, 0);
}

} // namespace
} // namespace qvo
