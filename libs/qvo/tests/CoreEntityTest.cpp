/*
 * Checks the entity model: reference counts, casts by interface id, identity, and parts that are
 * aggregated or merely held. Small test classes implement a few interfaces and count their live
 * instances in g_live, so a leak or an early destruction shows up as a wrong number. The remaining
 * tests cover class descriptors, smart pointers and variants, which build on the same counting,
 * and the bounds rule of point_in_rect. Expected counts are exact, so an extra pointer held
 * anywhere in a test changes them.
 */
#include "libs/qvo/core/ClassDesc.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/core/Variant.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvo {
namespace {

// I_entity is a virtual base, so a class that implements several of these interfaces has one
// I_entity base for them all.
class I_anchor_t : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_anchor_t, 0x1000a);
    virtual int anchor_value() = 0;
};
class I_draw_t : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_draw_t, 0x1000d);
    virtual int draw_value() = 0;
};
// It declares no id and so gets the default 0x10000. Casts to it from IMP_thing fail.
class I_plain_t : public virtual I_entity {
public:
    virtual int plain() = 0;
};

// Shared by the tests of this file, which expect it to be zero when they start. IMP_thing,
// IMP_holder and IMP_part count here; IMP_outer does not.
int g_live = 0;

class IMP_thing : public O_entity_root, public I_anchor_t, public I_draw_t {
public:
    IMP_thing() { ++g_live; }
    ~IMP_thing() override { --g_live; }
    // The caller chooses the answer, which lets a test make construction fail at the last step.
    result32 final_construct(result32 answer) { return answer; }
    int anchor_value() override { return 1; }
    int draw_value() override { return 2; }
};

// Holds another entity and forwards I_draw casts to it, as the track handles do.
class IMP_holder : public O_entity_root, public I_anchor_t {
public:
    IMP_holder() { ++g_live; }
    ~IMP_holder() override { --g_live; }
    result32 final_construct(TPtr<I_entity> held)
    {
        m_held = held;
        return ok;
    }
    result32 cast_impl(ISmartPtr& q) override
    {
        // 0x1000d is the id of I_draw_t. Such a query is answered by the held entity, so the
        // result carries that entity's identity and not the holder's.
        if (q.interface_id() == 0x1000d && m_held)
            return m_held->cast(q);
        return O_entity_root::cast_impl(q);
    }
    int anchor_value() override { return 7; }
    TPtr<I_entity> m_held;
};

TEST(EntityModel, InterfaceIdsComeFromTheTableOrTheDefault)
{
    EXPECT_EQ(interface_id_of<I_entity>(), 0x10001);
    EXPECT_EQ(interface_id_of<I_anchor_t>(), 0x1000a);
    EXPECT_EQ(interface_id_of<I_plain_t>(), 0x10000);
    // A concrete class gets the default id even though both of its interfaces declare one.
    EXPECT_EQ(interface_id_of<IMP_thing>(), 0x10000);
}

TEST(EntityModel, ReleaseCountsDownAndDestroysAtZero)
{
    TPtr<I_entity> e = construct_entity<IMP_thing>(ok);
    ASSERT_TRUE(e);
    EXPECT_EQ(g_live, 1);
    // detach hands over the pointer's reference without releasing it. The count is still 1, so two
    // add_ref calls give 3 and three releases are needed.
    I_entity* raw = e.detach();
    EXPECT_EQ(raw->add_ref(), 2);
    EXPECT_EQ(raw->add_ref(), 3);
    EXPECT_EQ(raw->release(), 2);
    EXPECT_EQ(raw->release(), 1);
    EXPECT_EQ(raw->release(), 0);
    EXPECT_EQ(g_live, 0);
}

TEST(EntityModel, FailedFinalConstructLeavesNothingBehind)
{
    // On failure the half-built object is destroyed and the pointer stays empty. The answer
    // "done", used below, counts as success just as "ok" does.
    TPtr<I_anchor_t> a = create_entity<I_anchor_t, IMP_thing>(failed);
    EXPECT_FALSE(a);
    EXPECT_EQ(g_live, 0);
    TPtr<I_anchor_t> b = create_entity<I_anchor_t, IMP_thing>(done);
    EXPECT_TRUE(b);
    EXPECT_EQ(g_live, 1);
    b.reset();
    EXPECT_EQ(g_live, 0);
}

TEST(EntityModel, CastByInterfaceIdAndIdentity)
{
    TPtr<I_anchor_t> a = create_entity<I_anchor_t, IMP_thing>(ok);
    TPtr<I_draw_t> d;
    EXPECT_EQ(a->cast(d), ok);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->draw_value(), 2);
    // The two interface pointers may differ in address, so entities are compared by identity.
    EXPECT_EQ(a->identity(), d->identity());
    EXPECT_TRUE(same_entity(a.get(), d.get()));

    // A failed cast leaves the query empty and the count unchanged.
    TPtr<I_plain_t> p;
    EXPECT_EQ(a->cast(p), failed);
    EXPECT_FALSE(p);
    auto* root = dynamic_cast<O_entity_root*>(a.get());
    // The two references are a and d; the failed query for p added none.
    EXPECT_EQ(root->ref_count(), 2);
}

TEST(EntityModel, InnerPartAnswersItselfForEntityQueries)
{
    TPtr<I_anchor_t> a = create_entity<I_anchor_t, IMP_thing>(ok);
    auto* root = dynamic_cast<O_entity_root*>(a.get());
    // The inner part is an I_entity of its own. Asked for I_entity it returns itself, while the
    // same query through an interface returns the identity. Its identity() still names the whole
    // object, so comparing raw I_entity pointers would give a wrong answer here.
    I_entity* inner = root->inner();
    TPtr<I_entity> viaInner;
    EXPECT_EQ(inner->cast(viaInner), ok);
    EXPECT_EQ(viaInner.get(), inner);
    TPtr<I_entity> viaAnchor;
    EXPECT_EQ(a->cast(viaAnchor), ok);
    EXPECT_EQ(viaAnchor.get(), a->identity());
    EXPECT_NE(viaAnchor.get(), inner);
    EXPECT_EQ(inner->identity(), a->identity());
    // The inner part counts the object too.
    TPtr<I_draw_t> d;
    EXPECT_EQ(inner->cast(d), ok);
    EXPECT_TRUE(d);
}

TEST(EntityModel, HolderForwardsChosenIdsToItsEntity)
{
    TPtr<I_entity> thing = construct_entity<IMP_thing>(ok);
    TPtr<I_anchor_t> holder = create_entity<I_anchor_t, IMP_holder>(thing);
    TPtr<I_draw_t> d = query<I_draw_t>(holder);
    ASSERT_TRUE(d);
    // Forwarding is not aggregation: d belongs to the held thing, so casting on from d does not
    // lead back to the holder.
    EXPECT_EQ(d->identity(), thing->identity());
    EXPECT_EQ(query<I_anchor_t>(holder)->anchor_value(), 7);
}

// Aggregated part: counts and casts as the outer; its inner part controls its life.
class IMP_part : public O_entity_root, public I_draw_t {
public:
    IMP_part() { ++g_live; }
    ~IMP_part() override { --g_live; }
    result32 final_construct() { return ok; }
    int draw_value() override { return 42; }
};
class IMP_outer : public O_entity_root, public I_anchor_t {
public:
    result32 final_construct()
    {
        // The part receives the outer as its controlling entity, so references taken on the part's
        // interfaces count on the outer. If the part cannot be built, the outer fails too.
        m_part = construct_aggregate<IMP_part>(self_entity());
        return m_part ? ok : failed;
    }
    result32 cast_impl(ISmartPtr& q) override
    {
        // The outer's own interfaces come first and the part is asked for the rest. m_part is the
        // part's inner side, which answers for itself; a pointer that delegated to the outer would
        // lead back here without end.
        if (O_entity_root::cast_impl(q).succeeded())
            return ok;
        return m_part->cast(q);
    }
    int anchor_value() override { return 3; }
    TPtr<I_entity> m_part;
};

TEST(EntityModel, AggregatedPartSharesTheOutersIdentityAndCount)
{
    TPtr<I_anchor_t> outer = create_entity<I_anchor_t, IMP_outer>();
    ASSERT_TRUE(outer);
    // This one is the part, as IMP_outer does not count itself.
    EXPECT_EQ(g_live, 1);
    TPtr<I_draw_t> d = query<I_draw_t>(outer);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->draw_value(), 42);
    EXPECT_EQ(d->identity(), outer->identity());
    // Casting the part back reaches the outer's interfaces.
    EXPECT_EQ(query<I_anchor_t>(d).get(), outer.get());
    auto* outerRoot = dynamic_cast<O_entity_root*>(outer.get());
    // The outer's hold on its part adds nothing to this count. If it did, the two would keep each
    // other alive.
    EXPECT_EQ(outerRoot->ref_count(), 2); // outer and d
    d.reset();
    outer.reset();
    EXPECT_EQ(g_live, 0);
}

TEST(ClassDesc, OrdersByCodeUnitsWithPrefixFirst)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool less;
    };
    // The first differing code unit decides before length does: "abbzzz" is less than "abc"
    // because b comes before c. Units compare as unsigned, so 0x00e9 is less than 0xffff, which
    // would be -1 as a signed 16-bit value.
    const Case cases[] = {
        {u"abc", u"abcd", true},
        {u"abcd", u"abc", false},
        {u"abb", u"abc", true},
        {u"abbzzz", u"abc", true},
        {u"b", u"abc", false},
        {u"abc", u"abc", false},
        {u"\u00e9", u"\uffff", true},
        {u"", u"a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D_cdesc(c.a).is_less(D_cdesc(c.b)), c.less) << std::u16string(c.a).size();
}

TEST(ClassDesc, CopiesShareAndCompareEqual)
{
    D_cdesc a(u"qvo::tools::stock_free");
    D_cdesc b(a);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    D_cdesc& self = a;
    // Self-assignment must not drop the shared name before taking it again.
    a = self;
    EXPECT_EQ(a.name(), u"qvo::tools::stock_free");
    D_cdesc c(std::u16string(u"x"));
    c = a;
    EXPECT_TRUE(c.is_equal(b));
    // extract returns a new array that the caller owns and must free with delete[]. For an empty
    // name it holds just the terminator.
    std::unique_ptr<WCHAR[]> e(D_cdesc(u"").extract());
    EXPECT_EQ(e[0], 0);
    std::unique_ptr<WCHAR[]> f(a.extract());
    EXPECT_EQ(std::u16string(f.get()), a.name());
}

TEST(SmartPointers, SelfAssignmentAndVariantsHoldReferences)
{
    TPtr<I_anchor_t> a = create_entity<I_anchor_t, IMP_thing>(ok);
    auto* root = dynamic_cast<O_entity_root*>(a.get());
    EXPECT_EQ(root->ref_count(), 1);
    TPtr<I_anchor_t>& alias = a;
    a = alias;
    EXPECT_EQ(root->ref_count(), 1);
    {
        // The variant takes one reference of its own. Copying the variant shares its holder
        // instead of the entity, so holder_count becomes 2 while the entity's count stays at 2.
        c_variant v = c_variant::of_entity(a);
        EXPECT_EQ(root->ref_count(), 2);
        c_variant w = v;
        EXPECT_EQ(root->ref_count(), 2);
        EXPECT_EQ(v.holder_count(), 2);
        EXPECT_EQ(w.type_tag(), 5);
        EXPECT_EQ(w.entity<I_draw_t>()->draw_value(), 2);
        EXPECT_FALSE(w.entity<I_plain_t>());
    }
    EXPECT_EQ(root->ref_count(), 1);
    // A NORC pointer does not count, so it must not be used after the last counting pointer is
    // gone. A cast into one leaves the count alone as well.
    TPtr<I_anchor_t, NORC> observer(a.get());
    EXPECT_EQ(root->ref_count(), 1);
    TPtr<I_draw_t, NORC> q;
    EXPECT_EQ(a->cast(q), ok);
    EXPECT_EQ(root->ref_count(), 1);
}

TEST(Variant, TypedReadsUseTheDefaultOnMismatch)
{
    c_variant d = c_variant::make(2.5);
    EXPECT_EQ(d.type_tag(), 13);
    // Nothing is converted: a double of 2.5 read as LONG gives the default -4, not 2.
    EXPECT_EQ(d.get<LONG>(-4), -4);
    EXPECT_EQ(d.get<double>(), 2.5);
    c_variant nf = c_variant::not_found();
    EXPECT_EQ(nf.status(), not_found);
    EXPECT_EQ(nf.get<LONG>(9), 9);
    EXPECT_FALSE(nf.entity<I_entity>());
    EXPECT_EQ(nf.get<DPoint>(), DPoint{});
    // An empty variant and a not-found one differ in status: ok here, not_found above.
    c_variant e;
    EXPECT_TRUE(e.is_empty());
    EXPECT_EQ(e.status(), ok);
    c_variant r = c_variant::make(DRect{1, 2, 3, 4});
    EXPECT_EQ(r.type_tag(), 7);
    EXPECT_EQ(r.get<DRect>().x1, 3);
    EXPECT_EQ(c_variant::make<ULONG>(5u).type_tag(), 3);
    EXPECT_EQ(c_variant::make<void*>(nullptr).type_tag(), static_cast<LONG>(0x80000002u));
}

TEST(Geometry, PointInRectIncludesXBoundsButNotYBounds)
{
    // The rectangle spans x from 0 to 10 and y from 0 to 20. Both x edges are inside, while y = 0
    // and y = 20 are outside.
    const DRect r{10, 20, 0, 0};
    EXPECT_TRUE(point_in_rect(r, DPoint{0, 5}));
    EXPECT_TRUE(point_in_rect(r, DPoint{10, 5}));
    EXPECT_FALSE(point_in_rect(r, DPoint{5, 0}));
    EXPECT_FALSE(point_in_rect(r, DPoint{5, 20}));
    EXPECT_FALSE(point_in_rect(r, DPoint{10.5, 5}));
}

} // namespace
} // namespace qvo
