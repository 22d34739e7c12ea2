/*
 * Drives a drawing-object shell from the outside and checks what reaches the fakes attached to it.
 * A test builds a ShellFixture, attaches a fake shape or decorators, calls the shell through an
 * interface obtained with query, then compares text lines. Decorators write to the fixture's list;
 * a fake shape writes to its own, unless a recording graphics wrapper in the context takes its
 * drawing lines. Since attaching also writes lines, tests that compare the fixture's whole list
 * clear it first. The last test is separate and looks up an attributes wrapper through late
 * binding.
 */
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/objects/AttributesWrapper.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace qvo::testing;

// Member order matters: shell is created from ctx, and decorators keep a plain pointer to log, so
// log is declared before shell and destroyed after it.
struct ShellFixture {
    ctx::c_ctx ctx = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    std::vector<std::string> log;
    TPtr<I_the_object> shell = create_the_object(ctx);
    TPtr<FakeDecorator> decorator(const char* name, const char16_t* kind = u"none")
    {
        TPtr<FakeDecorator> d = fake_decorator(name, &log);
        d->m_kind = kind;
        return d;
    }
};

TEST(ObjectShell, StartsEmpty)
{
    ShellFixture f;
    ASSERT_TRUE(f.shell);
    EXPECT_EQ(f.shell->get_kind_override(), -1);
    EXPECT_FALSE(f.shell->get_shape(f.ctx));
    EXPECT_FALSE(f.shell->find_decorator(f.ctx, u"ole"));
    EXPECT_FALSE(query<I_node>(f.shell)->get_parent());
    EXPECT_EQ(query<I_actions>(f.shell)->do_action(f.ctx, action_lbdown), action_unrecognised);
}

TEST(ObjectShell, NewestDecoratorComesFirst)
{
    ShellFixture f;
    // Both share the kind text, so the lookup has two candidates and its answer shows which one is
    // asked first.
    TPtr<FakeDecorator> a = f.decorator("A", u"text"), b = f.decorator("B", u"text");
    EXPECT_EQ(f.shell->add_decorator(f.ctx, a), ok);
    EXPECT_EQ(f.shell->add_decorator(f.ctx, b), ok);
    EXPECT_EQ(f.shell->add_decorator(f.ctx, a), failed);
    EXPECT_EQ(f.shell->find_decorator(f.ctx, u"text")->identity(), b->identity());
    // A null name finds nothing even with two decorators attached. It has to be stopped before
    // FakeDecorator::query_name, which would compare it with a std::u16string.
    EXPECT_FALSE(f.shell->find_decorator(f.ctx, nullptr));
    f.log.clear();
    // 0x70002 is 458754 in decimal, the form the fake logs. Both answer action_unrecognised, so
    // the call passes on from B to A.
    query<I_actions>(f.shell)->do_action(f.ctx, 0x70002);
    EXPECT_EQ(f.log, (std::vector<std::string>{"B.action 458754", "A.action 458754"}));
    EXPECT_EQ(a->get_owner(f.ctx).get(), f.shell.get());

    EXPECT_EQ(f.shell->remove_decorator(f.ctx, b), ok);
    EXPECT_EQ(f.shell->remove_decorator(f.ctx, b), failed);
    EXPECT_EQ(f.shell->remove_decorator(f.ctx, a), ok);
    EXPECT_EQ(f.shell->remove_decorator(f.ctx, a), failed);
}

TEST(ObjectShell, RefusedAttachLeavesTheDecoratorOut)
{
    ShellFixture f;
    TPtr<FakeDecorator> a = f.decorator("A", u"text");
    // With m_refuse set, attach returns failed. add_decorator still returns ok, so its result
    // doesn't tell whether the decorator was kept; the lookup does.
    a->m_refuse = true;
    EXPECT_EQ(f.shell->add_decorator(f.ctx, a), ok);
    EXPECT_FALSE(f.shell->find_decorator(f.ctx, u"text"));
}

TEST(ObjectShell, ActionsStopAtTheFirstDone)
{
    ShellFixture f;
    TPtr<FakeDecorator> a = f.decorator("A"), b = f.decorator("B");
    f.shell->add_decorator(f.ctx, a);
    f.shell->add_decorator(f.ctx, b);
    b->m_action_answer = action_done;
    f.log.clear();
    EXPECT_EQ(query<I_actions>(f.shell)->do_action(f.ctx, 0x70004), action_done);
    EXPECT_EQ(f.log, (std::vector<std::string>{"B.action 458756"}));
}

TEST(ObjectShell, KindsFollowTheShapeAndDecorators)
{
    struct Case {
        LONG type;
        bool curve;
        LONG marker;
        const char16_t* decorator;
        LONG kind;
    };
    // The rows show what outranks what. Type 202 gives 5, but an ole decorator turns the same type
    // into 7. Type 1 gives 2, but a marker of 5 turns it into 6 and a textart decorator into 4.
    // Type 0 gives 2, or 3 when the shape says it is a curve.
    const Case cases[] = {
        {202, false, 0, nullptr, 5}, {202, false, 0, u"ole", 7}, {0, false, 0, nullptr, 2},
        {0, true, 0, nullptr, 3},    {1, false, 5, nullptr, 6},  {1, false, 0, u"textart", 4},
        {1, false, 0, nullptr, 2},
    };
    for (const Case& c : cases) {
        ShellFixture f;
        TPtr<FakeShape> s = fake_shape("S", c.type);
        s->m_curve = c.curve;
        s->m_marker = c.marker;
        f.shell->set_shape(f.ctx, s);
        if (c.decorator)
            f.shell->add_decorator(f.ctx, f.decorator("D", c.decorator));
        EXPECT_EQ(f.shell->get_kind(f.ctx), c.kind) << c.type;
    }
    ShellFixture f;
    f.shell->set_shape(f.ctx, fake_shape("S", 1));
    EXPECT_TRUE(f.shell->is_auto_shape(f.ctx));
    // An override replaces what get_kind returns but leaves is_auto_shape alone. Setting -1 brings
    // back the computed kind, which is 2 for type 1.
    f.shell->set_kind_override(4);
    EXPECT_EQ(f.shell->get_kind(f.ctx), 4);
    EXPECT_TRUE(f.shell->is_auto_shape(f.ctx));
    f.shell->set_kind_override(-1);
    EXPECT_EQ(f.shell->get_kind(f.ctx), 2);
}

TEST(ObjectShell, SetRectSyncsTheShapeThenTellsDecoratorsInOrder)
{
    ShellFixture f;
    TPtr<FakeShape> s = fake_shape("S");
    f.shell->set_shape(f.ctx, s);
    f.shell->add_decorator(f.ctx, f.decorator("A"));
    f.shell->add_decorator(f.ctx, f.decorator("B"));
    f.log.clear();
    query<I_anchor>(f.shell)->set_rect(f.ctx, 1, 2, 3, 4);
    EXPECT_EQ(s->log.back(), "bounds (1,2,3,4)");
    EXPECT_EQ(f.log, (std::vector<std::string>{"B.rect 0(1,2,3,4)", "A.rect 0(1,2,3,4)"}));
    // set_center keeps the size: (1,2,3,4) is 2 by 2, so around (0,0) it becomes (-1,-1,1,1).
    query<I_anchor>(f.shell)->set_center(f.ctx, 0, 0);
    EXPECT_EQ(s->log.back(), "bounds (-1,-1,1,1)");
}

TEST(ObjectShell, RenderOpensTheObjectFrameAndSkipsHiddenObjects)
{
    ShellFixture f;
    std::vector<std::string> gfxLog;
    f.ctx.put_entity(ctx::keys::old_gfx, recording_gfx(&gfxLog));
    f.shell->set_shape(f.ctx, fake_shape("S"));
    f.shell->add_decorator(f.ctx, f.decorator("A"));
    query<I_anchor>(f.shell)->set_rect(f.ctx, 0, 0, 10, 10);
    query<I_render>(f.shell)->render(f.ctx);
    // Shape and decorator each get their own transform, and each apply is matched by a restore; an
    // unmatched one would leave later content in the wrong frame. std::to_string prints the angle
    // with six decimals.
    EXPECT_EQ(gfxLog, (std::vector<std::string>{"apply (0,0,10,10)(0,0,10,10) 0.000000", "S.render", "restore",
                                                "apply (0,0,10,10)(0,0,10,10) 0.000000", "A.render", "restore"}));
    gfxLog.clear();
    // The target is the given rectangle and the source the object's own, so a side of 10 is drawn
    // as 20. The shape alone draws here; decorator A leaves no line. 720898 is 0xB0002.
    query<I_wraith>(f.shell)->draw_wraith_at(f.ctx, {5, 5, 25, 25}, 0.5f);
    EXPECT_EQ(gfxLog, (std::vector<std::string>{"apply (5,5,25,25)(0,0,10,10) 0.500000", "S.mode 720898", "restore"}));
    gfxLog.clear();
    query<I_properties>(f.shell)->set_property(f.ctx, prop_hidden, c_variant::make<LONG>(1));
    EXPECT_EQ(query<I_render>(f.shell)->render(f.ctx), ok);
    EXPECT_EQ(query<I_draw>(f.shell)->draw(f.ctx), ok);
    EXPECT_TRUE(gfxLog.empty());
}

TEST(ObjectShell, HitTestAsksDecorators)
{
    ShellFixture f;
    TPtr<FakeDecorator> a = f.decorator("A");
    a->m_hit_x = 4;
    f.shell->add_decorator(f.ctx, a);
    TPtr<I_hit_test> h = query<I_hit_test>(f.shell);
    EXPECT_TRUE(h->is_hit(f.ctx, {4, 0}));
    EXPECT_FALSE(h->is_hit(f.ctx, {5, 0}));
    EXPECT_EQ(h->hit_object(f.ctx, {4, 0}).get<LONG>(), 4);
    EXPECT_TRUE(h->hit_object(f.ctx, {5, 0}).is_empty());
}

TEST(ObjectShell, ShapeTypeChangeIsRecordedOnlyWithATape)
{
    ShellFixture f;
    TPtr<FakeShape> s = fake_shape("S", 1);
    f.shell->set_shape(f.ctx, s);
    // There is no tape in the context yet, so this change from 1 to 2 isn't recorded; the undo
    // below goes back to 2, not 1.
    f.shell->set_shape_type(f.ctx, 2);
    EXPECT_EQ(s->m_type, 2);

    TPtr<undo::I_tape> tape = undo::create_tape(f.ctx);
    f.ctx.put_entity(ctx::keys::undo_tape, tape);
    f.shell->set_shape_type(f.ctx, 3);
    f.ctx.remove(ctx::keys::undo_tape);
    EXPECT_EQ(s->m_type, 3);
    tape->undo(f.ctx);
    EXPECT_EQ(s->m_type, 2);
    tape->redo(f.ctx);
    EXPECT_EQ(s->m_type, 3);
    // Undo after the shape was replaced sets the old type on the new shape.
    TPtr<FakeShape> s2 = fake_shape("T", 9);
    f.shell->set_shape(f.ctx, s2);
    tape->undo(f.ctx);
    EXPECT_EQ(s2->m_type, 2);
    f.shell->set_shape(f.ctx, TPtr<I_shape>());
    EXPECT_EQ(f.shell->get_shape_type(f.ctx), shape_type_none);
}

TEST(ObjectShell, CloneCopiesPlaceBagShapeAndDecoratorsInOrder)
{
    ShellFixture f;
    f.shell->set_shape(f.ctx, fake_shape("S", 7));
    TPtr<FakeDecorator> a = f.decorator("A", u"text"), b = f.decorator("B", u"ole");
    f.shell->add_decorator(f.ctx, a);
    f.shell->add_decorator(f.ctx, b);
    query<I_anchor>(f.shell)->set_rect(f.ctx, 1, 2, 3, 4);
    query<I_anchor>(f.shell)->set_angle(f.ctx, 0.25f);
    query<I_properties>(f.shell)->set_property(f.ctx, 9, c_variant::make<LONG>(99));
    // Set to show that the override stays behind: the copy starts at -1.
    f.shell->set_kind_override(4);

    TPtr<I_the_object> copy = query<I_the_object>(query<I_clone>(f.shell)->clone(f.ctx));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->identity(), f.shell->identity());
    EXPECT_EQ(query<I_anchor>(copy)->get_rect(f.ctx), (DRect{1, 2, 3, 4}));
    EXPECT_EQ(query<I_anchor>(copy)->get_angle(f.ctx), 0.25f);
    EXPECT_EQ(query<I_properties>(copy)->get_property(f.ctx, 9).get<LONG>(), 99);
    EXPECT_EQ(copy->get_kind_override(), -1);
    // The fakes add an apostrophe to a copied name, which tells a clone from the original.
    EXPECT_EQ(query<FakeShape>(copy->get_shape(f.ctx))->m_name, "S'");
    TPtr<FakeDecorator> ole = query<FakeDecorator>(copy->find_decorator(f.ctx, u"ole"));
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->m_name, "B'");
    EXPECT_EQ(ole->get_owner(f.ctx).get(), copy.get());

    // One decorator that can't be cloned makes the whole clone come back empty rather than
    // incomplete.
    a->m_no_clone = true;
    EXPECT_FALSE(query<I_clone>(f.shell)->clone(f.ctx));
}

TEST(ObjectShell, TrackerCarriesTheDecoratorsHandles)
{
    ShellFixture f;
    TPtr<FakeDecorator> a = f.decorator("A"), b = f.decorator("B");
    f.shell->add_decorator(f.ctx, a);
    f.shell->add_decorator(f.ctx, b);
    TPtr<I_tracker> tracker = query<I_trackable>(f.shell)->create_tracker(f.ctx, TPtr<I_layout_area>());
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->trackable(f.ctx)->identity(), f.shell->identity());
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "A.handles"), 1);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "B.handles"), 1);
}

// Does nothing but count its references. The count starts at 0 and the object deletes itself when
// it falls back there, so it must be created with new and held by a smart_pointer.
class FakeWrapper : public I_attributes_wrapper {
public:
    LONG add_ref() override { return ++refs; }
    LONG release() override
    {
        const LONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    TComPtr<IUnknown> get_set() override { return {}; }
    smart_pointer<I_attributes_wrapper> clone() override { return smart_pointer<I_attributes_wrapper>(new FakeWrapper); }
    bool has(LONG, bool) override { return false; }
    bool has(LONG) override { return false; }
    attribute_found find(LONG, bool) override { return {}; }
    attribute_found find(LONG) override { return {}; }
    void set_value(LONG, LONG_PTR, bool) override {}
    void remove(LONG) override {}
    void clear() override {}
    void combine_from(TComPtr<IUnknown>, LONG) override {}
    void combine_from(smart_pointer<I_attributes_wrapper>, LONG) override {}
    void combine_into(smart_pointer<I_attributes_wrapper>, LONG) override {}
    void combine_into(TComPtr<IUnknown>, LONG) override {}
    LONG refs = 0;
};

bool g_source_was_empty = false;
// Registered below as a void*, so the compiler can't check that these parameters match the ones
// used at the call. A plain function carries no state either, hence the global for its finding.
smart_pointer<I_attributes_wrapper> make_wrapper(TComPtr<IUnknown> source)
{
    g_source_was_empty = !source;
    return smart_pointer<I_attributes_wrapper>(new FakeWrapper);
}

TEST(AttributesWrapper, FoundByLateBindingOrEmpty)
{
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    EXPECT_FALSE(create_attributes_wrapper(root));
    ASSERT_EQ(setup_late_binding(root, 3), ok);
    // Setting up late binding isn't enough; without a registered procedure the result is still
    // empty.
    EXPECT_FALSE(create_attributes_wrapper(root));
    static const proc_desc desc{names::shared_create_attributes_wrapper, names::shared_create_attributes_wrapper,
                                reinterpret_cast<void*>(&make_wrapper)};
    proc_pool_of(root)->register_proc(root, &desc);
    smart_pointer<I_attributes_wrapper> w = create_attributes_wrapper(ctx::c_ctx::sub_of(root, 6));
    ASSERT_TRUE(w);
    EXPECT_TRUE(g_source_was_empty);
    // A count of 1 shows that w is the sole owner, with no reference left over from the lookup.
    EXPECT_EQ(static_cast<FakeWrapper*>(w.get())->refs, 1);
}

} // namespace
} // namespace qvo
