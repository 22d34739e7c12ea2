/*
 * Tests the attributes wrapper on real attribute sets: wrapping and cloning, lookup through a
 * parent set, and combining in both directions. Each test makes its own sets with fresh() and
 * reads the results back through find() and has(). A small COM object without the attribute
 * interface covers the cases where the wrapper is given something it cannot use.
 */
#include "libs/qvow/zoo/AttributesWrapper.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "servers/qvdraw/public/Drawings.h"

namespace {

using namespace qvo;
using AttributesWrapper = qvow_test::ServersTest;

// Ids that a new set's default parent does not hold.
constexpr LONG kColour = 0x7F01;
constexpr LONG kShadow = 0x7F02;
constexpr LONG kOffset = 0x7F03;

// Passes a null object, for which the wrapper makes an empty set of its own.
smart_pointer<I_attributes_wrapper> fresh()
{
    return shared_create_attributes_wrapper(TComPtr<IUnknown>());
}

class NotASet final : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID, void** pp) override
    {
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because instances live on a test's stack: a Release must not delete
    // them.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
};

TEST_F(AttributesWrapper, WrapsASetOrMakesAnEmptyOne)
{
    smart_pointer<I_attributes_wrapper> a = fresh();
    ASSERT_TRUE(a);
    // Set before the clone is taken and changed after it, so the two results tell sharing from
    // copying: the shared wrapper follows to 0x00FF00 while the clone stays at 0x0000FF.
    a->set_value(kColour, 0x0000FF, false);
    // Wrapping the same set shares it; a clone does not.
    smart_pointer<I_attributes_wrapper> same = shared_create_attributes_wrapper(a->get_set());
    smart_pointer<I_attributes_wrapper> copy = a->clone();
    a->set_value(kColour, 0x00FF00, false);
    EXPECT_EQ(same->find(kColour).value, 0x00FF00);
    EXPECT_EQ(copy->find(kColour).value, 0x0000FF);

    NotASet other;
    smart_pointer<I_attributes_wrapper> fromOther = shared_create_attributes_wrapper(TComPtr<IUnknown>(&other));
    ASSERT_TRUE(fromOther);
    EXPECT_FALSE(fromOther->has(kColour));
    // The object could not be used as a set, so the wrapper must hold a different one.
    EXPECT_NE(fromOther->get_set().get(), static_cast<IUnknown*>(&other));

    // With true as the third argument the attribute is taken out instead of being stored as 0.
    a->set_value(kColour, 0, true);
    EXPECT_TRUE(a->find(kColour).missing);
    a->set_value(kOffset, 7, false);
    a->clear();
    EXPECT_FALSE(a->has(kOffset));
}

TEST_F(AttributesWrapper, LooksInParentsOnlyWhenAsked)
{
    smart_pointer<I_attributes_wrapper> parent = fresh();
    smart_pointer<I_attributes_wrapper> child = fresh();
    parent->set_value(kShadow, 1, false);
    // The parent link is made on the sets themselves, so both are fetched from their wrappers
    // first.
    T_com_ptr_0<IAttributeSet> p, c;
    ASSERT_EQ(p.query_from(parent->get_set().get()), S_OK);
    ASSERT_EQ(c.query_from(child->get_set().get()), S_OK);
    ASSERT_EQ(c->SetParentSet(p.get()), S_OK);
    EXPECT_FALSE(child->find(kShadow).missing);
    EXPECT_EQ(child->find(kShadow).value, 1);
    EXPECT_TRUE(child->has(kShadow));
    // With false the lookup stays in the child's own set, where the attribute was not written.
    EXPECT_TRUE(child->find(kShadow, false).missing);
    EXPECT_FALSE(child->has(kShadow, false));
    // Unlinks the child so that it no longer refers to the parent's set when the locals go.
    ASSERT_EQ(c->SetParentSet(nullptr), S_OK);
}

TEST_F(AttributesWrapper, CombinesBothWays)
{
    smart_pointer<I_attributes_wrapper> a = fresh();
    smart_pointer<I_attributes_wrapper> b = fresh();
    // The sets overlap only in 0x7F12, with 20 against 21, so its value after combining shows
    // which side was written last.
    a->set_value(0x7F11, 10, false);
    a->set_value(0x7F12, 20, false);
    b->set_value(0x7F12, 21, false);
    b->set_value(0x7F13, 30, false);

    // Operation 0 writes the source's values over the target's and keeps the target's others.
    smart_pointer<I_attributes_wrapper> target = a->clone();
    target->combine_from(b, 0);
    EXPECT_EQ(target->find(0x7F11).value, 10);
    EXPECT_EQ(target->find(0x7F12).value, 21);
    EXPECT_EQ(target->find(0x7F13).value, 30);

    // combine_into writes this set into the other.
    smart_pointer<I_attributes_wrapper> other = b->clone();
    a->combine_into(other, 0);
    EXPECT_EQ(other->find(0x7F11).value, 10);
    EXPECT_EQ(other->find(0x7F12).value, 20);
    // The same combination through the overload that takes the COM set instead of a wrapper.
    smart_pointer<I_attributes_wrapper> viaCom = b->clone();
    a->combine_into(viaCom->get_set(), 0);
    EXPECT_EQ(viaCom->find(0x7F12).value, 20);

    // Operation 4 keeps only what both hold alike.
    smart_pointer<I_attributes_wrapper> common = a->clone();
    smart_pointer<I_attributes_wrapper> alike = a->clone();
    // 0x7F11 stays 10 in both sets, while 0x7F12 is now 20 against 99 and must drop out.
    alike->set_value(0x7F12, 99, false);
    common->combine_from(alike->get_set(), 4);
    EXPECT_TRUE(common->has(0x7F11));
    EXPECT_FALSE(common->has(0x7F12));

    // Null partners change nothing.
    a->combine_from(smart_pointer<I_attributes_wrapper>(), 0);
    a->combine_into(smart_pointer<I_attributes_wrapper>(), 0);
    // An object that is not a set counts as a null partner does: 0x7F12 is still 20 afterwards.
    NotASet notASet;
    a->combine_from(TComPtr<IUnknown>(&notASet), 0);
    EXPECT_EQ(a->find(0x7F12).value, 20);
}

} // namespace
