/*
 * Checks button and tooltip gadgets from creation to placement on layers, mainly by comparing logs
 * of what they draw. The logging shape, the logging renderer and the recording surface write into
 * one shared log, so its order is the order of drawing. The LabelledGadget fixture puts surface
 * and renderer into the view context, where a gadget looks for them when it draws; replacing
 * either with null there changes the next draw. Repaint signals go to a separate log in the view
 * context. The later tests add a command manager or a layers manager to the context.
 */
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/ButtonGadget.h"
#include "libs/qvo/layout/GadgetPlacement.h"
#include "libs/qvo/layout/TooltipGadget.h"
#include "libs/qvo/text/Renderer.h"

#include "libs/qvo/tests/LayoutFakes.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <stdexcept>

namespace qvo {
namespace {

using test::ViewContext;
using testing::fmt_rect;
using Log = std::vector<std::string>;
using Buff = smart_pointer<arg::I_buff>;
using RShape = TPtr<I_shape, TRACKRC, I_render>;

// Takes a length in 16-bit units, not bytes, and keeps just the low part of each unit, so it suits
// the plain ASCII labels used here.
std::string narrow(const void* data, size_t units)
{
    std::string s;
    const auto* p = static_cast<const char16_t*>(data);
    for (size_t i = 0; i < units; ++i)
        s += static_cast<char>(p[i]);
    return s;
}

// A zero-terminated UTF-16 label as a buffer.
Buff wide_buff(const char16_t* s)
{
    // The terminating zero is counted in: "Go" needs 2 * (2 + 1) = 6 bytes. Readers of plain text
    // look for that zero, so leaving it out would let them run past the buffer.
    const auto bytes = static_cast<UINT32>(2 * (std::char_traits<char16_t>::length(s) + 1));
    Buff b(arg::create_buff(nullptr, bytes, true));
    std::memcpy(b->data(), s, bytes);
    return b;
}

// No terminator is added, unlike wide_buff, because rich text is measured by the buffer's size:
// "{r}" is exactly 3 bytes.
Buff byte_buff(const std::string& s)
{
    Buff b(arg::create_buff(nullptr, static_cast<UINT32>(s.size()), true));
    std::memcpy(b->data(), s.data(), s.size());
    return b;
}

// The frame shape of the drawing windows library: logs what it is asked into the draw log.
class LoggingShape : public O_entity_root, public I_shape {
public:
    // Both pointers are borrowed, so the log and the flag must outlive the shape. The flag may be
    // null when a test does not care about the shape's lifetime.
    result32 final_construct(Log* log, bool* destroyed)
    {
        m_log = log;
        m_destroyed = destroyed;
        return ok;
    }
    // Lets a test see the moment the last reference to the shape goes.
    ~LoggingShape() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    result32 render(ctx::c_ctx) override
    {
        m_log->push_back("render");
        return ok;
    }
    // No expected log contains this entry: gadgets show their frame through render and their
    // styles through draw_mode, so a call here would fail the comparison.
    result32 draw(ctx::c_ctx) override
    {
        m_log->push_back("draw");
        return ok;
    }
    // From here on, the methods that do not write to the log give neutral answers, since the
    // gadgets' behaviour is checked without them.
    bool is_hit(ctx::c_ctx, const DPoint&) override { return false; }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    TPtr<I_shape> clone(ctx::c_ctx) override { return {}; }
    void draw_mode(ctx::c_ctx, LONG mode) override { m_log->push_back("style " + std::to_string(mode)); }
    void set_bounds(ctx::c_ctx, const DRect& r) override { m_log->push_back("bounds " + fmt_rect(r)); }
    LONG get_shape_type() override { return 1; }
    void set_shape_type(LONG) override {}
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    LONG get_handle_count() override { return 0; }
    DPoint get_handle_position(LONG) override { return {}; }
    void set_handle_position(LONG, const DPoint&) override {}
    LONG get_marker() override { return 0; }
    void set_marker(LONG) override {}
    bool is_curve() override { return false; }
    result32 status(ctx::c_ctx) override { return ok; }
    bool bool_attribute(ctx::c_ctx, LONG, bool fallback) override { return fallback; }

private:
    Log* m_log = nullptr;
    bool* m_destroyed = nullptr;
};

// The temporary from construct_entity keeps the shape alive until the returned pointer has taken
// it over. After that the caller, and then the gadget, holds the shape.
RShape logging_shape(Log* log, bool* destroyed = nullptr)
{
    return RShape(query<I_shape>(construct_entity<LoggingShape>(log, destroyed)).get());
}

// The view's text renderer: logs each text with its box, alignment and whether a surface came.
class LoggingRenderer : public O_entity_root, public text::I_renderer {
public:
    result32 final_construct(Log* log)
    {
        m_log = log;
        return ok;
    }
    void render_text(ctx::c_ctx, TPtr<gfx::I_old_gfx> g, const DRect* r, LONG alignment, const arg::I_buff* t) override
    {
        // A plain text ends at its first zero unit.
        std::string s;
        // A null label is logged as an empty text. Otherwise the length comes from the terminator
        // and not from size, so a label without a zero unit must not be passed.
        if (t)
            s = narrow(t->data(), std::char_traits<char16_t>::length(static_cast<const char16_t*>(t->data())));
        note("text '" + s + "'", g, r, alignment);
    }
    void render_rtf(ctx::c_ctx, TPtr<gfx::I_old_gfx> g, const DRect* r, LONG alignment, const arg::I_buff* t) override
    {
        // The whole buffer is the text, by its size, so this needs a label that is not null.
        note("rtf '" + std::string(static_cast<const char*>(t->data()), t->size()) + "'", g, r, alignment);
        // The entry is logged before the throw, so the log shows that the label was reached inside
        // the transform.
        if (m_throw)
            throw std::runtime_error("renderer failed");
    }
    bool m_throw = false;

private:
    void note(const std::string& what, const TPtr<gfx::I_old_gfx>& g, const DRect* r, LONG alignment)
    {
        // One entry reads "text 'OK' (10,20,110,60) 1", with the alignment last. The suffix
        // appears only for a null surface, which lets one test tell that case from an ordinary
        // draw.
        m_log->push_back(what + " " + fmt_rect(*r) + " " + std::to_string(alignment) + (g ? "" : " no-surface"));
    }
    Log* m_log = nullptr;
};

// Is the command and its own handler at once: asked for its id it returns itself, and for another
// id it returns null. The counter shows how often it was executed.
class CountingCommand : public O_entity_root, public cmd::I_command, public cmd::I_handler {
public:
    result32 final_construct(LONG id)
    {
        m_id = id;
        return ok;
    }
    int runs = 0;
    LONG id() override { return m_id; }
    LONG reserved() override { return 0; }
    result32 execute(ctx::c_ctx, void*) override
    {
        ++runs;
        return ok;
    }
    bool query(ctx::c_ctx, void*) override { return true; }
    bool can_execute(ctx::c_ctx, void*) override { return true; }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& i) override
    {
        return i == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

private:
    LONG m_id = 0;
};

constexpr LONG kCommand = 0xA0123;

// The two gadget kinds share their drawing, labels, ghosts and hover; each test runs on both.
struct ButtonKind {
    using I = gadgets::I_button;
    // Picks the creator with or without a label, so that both overloads can be reached through one
    // signature.
    static TPtr<I> make(const ctx::c_ctx& c, const DRect& r, RShape shape, const arg::I_buff* text = nullptr)
    {
        return text ? gadgets::button(c, kCommand, r, shape, text) : gadgets::button(c, kCommand, r, shape);
    }
};
// Has the same make signature as ButtonKind, so the typed tests need no branches. A tooltip takes
// no command id.
struct TooltipKind {
    using I = gadgets::I_tooltip;
    static TPtr<I> make(const ctx::c_ctx& c, const DRect& r, RShape shape, const arg::I_buff* text = nullptr)
    {
        return text ? gadgets::tooltip(c, r, shape, text) : gadgets::tooltip(c, r, shape);
    }
};

// A view context holding a recording surface (key 259) and a logging text renderer (260).
template <class Kind>
struct LabelledGadget : ::testing::Test {
    // Two logs are in play: v.log receives the repaint signals and draw receives what is painted,
    // so a test can check either alone.
    ViewContext v;
    // Stands before surface and renderer because both are given its address while the fixture is
    // being built, and members are initialised in the order of declaration.
    Log draw;
    TPtr<gfx::I_old_gfx> surface = testing::recording_gfx(&draw);
    TPtr<I_entity> renderer = construct_entity<LoggingRenderer>(&draw);

    void SetUp() override
    {
        v.view.put_entity_at(6, ctx::keys::old_gfx, surface);
        v.view.put_entity_at(6, ctx::keys::text_renderer, renderer);
    }
    // The shape writes to the same log as surface and renderer. The label is set after creation,
    // so a null label leaves the gadget with none.
    TPtr<typename Kind::I> make(const DRect& r, const char16_t* label = nullptr)
    {
        auto g = Kind::make(v.view, r, logging_shape(&draw));
        if (label)
            g->set_text(label);
        return g;
    }
    // Clears the log first, so the result holds one draw and nothing from setting up or earlier
    // draws. It is a copy and stays valid when the next call clears the log again.
    Log drawn(const TPtr<I_entity>& g)
    {
        draw.clear();
        EXPECT_EQ(query<I_draw>(g)->draw(v.view), 0);
        return draw;
    }
};

using Kinds = ::testing::Types<ButtonKind, TooltipKind>;
TYPED_TEST_SUITE(LabelledGadget, Kinds);

TYPED_TEST(LabelledGadget, DrawsShapeThenLabelInsideTheTurnedRectangle)
{
    auto g = this->make({10, 20, 110, 60}, u"OK");
    query<I_anchor>(g)->set_angle(this->v.view, 0.5f);
    // The surface transform goes on before the frame and comes off after the label, so both turn
    // by the angle. The frame is given its bounds before it renders.
    EXPECT_EQ(this->drawn(g), (Log{"push (10,20,110,60)(10,20,110,60) 0.500000", "bounds (10,20,110,60)", "render",
                                   "text 'OK' (10,20,110,60) 1", "restore"}));
}

TYPED_TEST(LabelledGadget, HotDrawsTheHotStyleOverTheShape)
{
    auto g = this->make({0, 0, 40, 20}, u"Hi");
    auto actions = query<I_actions>(g);
    // The gadget becomes hot although it answers that it did not recognise the action; the answer
    // says nothing about whether its state changed.
    EXPECT_EQ(actions->do_action(this->v.view, action_enter), action_unrecognised);
    // The hot style goes over the rendered frame but under the label, which is why it stands
    // between "render" and the text.
    EXPECT_EQ(this->drawn(g), (Log{"push (0,0,40,20)(0,0,40,20) 0.000000", "bounds (0,0,40,20)", "render",
                                   "style 720903", "text 'Hi' (0,0,40,20) 1", "restore"}));
    EXPECT_EQ(actions->do_action(this->v.view, action_leave), action_unrecognised);
    EXPECT_EQ(this->drawn(g), (Log{"push (0,0,40,20)(0,0,40,20) 0.000000", "bounds (0,0,40,20)", "render",
                                   "text 'Hi' (0,0,40,20) 1", "restore"}));
}

TYPED_TEST(LabelledGadget, EnterAndLeaveRepaintTheWholeViewUnhandled)
{
    auto g = this->make({0, 0, 40, 20});
    auto actions = query<I_actions>(g);
    struct Case {
        LONG action;
        result32 answer;
        Log signals;
    };
    // The cases run in order on one gadget, so leave follows an enter that made it hot. Of these
    // actions only the press is answered as done; enter and leave change the look and therefore
    // signal the view.
    const Case cases[] = {
        {action_enter, action_unrecognised, {"view"}},
        {action_move, action_unrecognised, {}},
        {action_leave, action_unrecognised, {"view"}},
        {action_dblclk, action_unrecognised, {}},
        {action_begin_track, action_unrecognised, {}},
        {action_lbdown, action_done, {}},
    };
    for (const Case& k : cases) {
        // Emptied for each case, so that the signal from enter is not counted again under move.
        this->v.log.clear();
        EXPECT_EQ(actions->do_action(this->v.view, k.action), k.answer) << std::hex << k.action;
        EXPECT_EQ(this->v.log, k.signals) << std::hex << k.action;
    }
    // A context without the view's bus must not make the action fail: there is nothing to signal,
    // and the answer stays the same.
    EXPECT_EQ(actions->do_action(ctx::c_ctx::local(), action_enter), action_unrecognised) << "no view bus";
}

TYPED_TEST(LabelledGadget, RichLabelWinsOverThePlainOne)
{
    auto g = this->make({0, 0, 40, 20}, u"plain");
    Buff rtf = byte_buff("{\\rtf1 R}");
    g->set_rich_text(rtf.get());
    // Index 3 is the label when the gadget is not hot: push is 0, bounds 1, render 2. A hot gadget
    // has its style there instead.
    EXPECT_EQ(this->drawn(g).at(3), "rtf '{\\rtf1 R}' (0,0,40,20) 1");
    // A null rich label removes it and the plain one shows again, so setting a rich label only
    // hides the plain text and does not discard it.
    g->set_rich_text(nullptr);
    EXPECT_EQ(this->drawn(g).at(3), "text 'plain' (0,0,40,20) 1");
    g->set_text(nullptr);
    // What remains is push, bounds, render and restore.
    EXPECT_EQ(this->drawn(g).size(), 4u) << "no label, no text drawn";
}

TYPED_TEST(LabelledGadget, InvertedRectangleFramesAsGivenLabelsNormalised)
{
    auto g = this->make({110, 60, 10, 20}, u"x");
    // The transform and the frame receive the corners in the order given, while the text box is
    // sorted from (110,60,10,20) to (10,20,110,60).
    EXPECT_EQ(this->drawn(g), (Log{"push (110,60,10,20)(110,60,10,20) 0.000000", "bounds (110,60,10,20)", "render",
                                   "text 'x' (10,20,110,60) 1", "restore"}));
}

TYPED_TEST(LabelledGadget, ZeroSizeRectangleStillPairsThePush)
{
    // An empty rectangle is no reason to return early. If it were treated as one, it would have to
    // happen before the push, or the surface would keep a transform nobody takes off.
    auto g = this->make({5, 5, 5, 5}, u"z");
    EXPECT_EQ(this->drawn(g), (Log{"push (5,5,5,5)(5,5,5,5) 0.000000", "bounds (5,5,5,5)", "render",
                                   "text 'z' (5,5,5,5) 1", "restore"}));
}

TYPED_TEST(LabelledGadget, EmptyTextIsATwoByteLabel)
{
    // Empty text is not the same as no text: the buffer exists, holds just the zero unit, 2 * (0 +
    // 1) = 2 bytes, and is still handed to the renderer.
    auto g = this->make({0, 0, 10, 10}, u"");
    Buff copy(g->text());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_EQ(static_cast<const char16_t*>(copy->data())[0], u'\0');
    EXPECT_EQ(this->drawn(g).at(3), "text '' (0,0,10,10) 1");
}

TYPED_TEST(LabelledGadget, WithoutSurfaceDrawsUntransformed)
{
    auto g = this->make({0, 0, 10, 10}, u"t");
    // Putting a null entity under the key hides the fixture's surface. Push and restore then both
    // vanish, and the frame and label are still drawn.
    this->v.view.put_entity_at(6, ctx::keys::old_gfx, TPtr<I_entity>());
    EXPECT_EQ(this->drawn(g), (Log{"bounds (0,0,10,10)", "render", "text 't' (0,0,10,10) 1 no-surface"}));
}

TYPED_TEST(LabelledGadget, WithoutRendererDrawsNoLabel)
{
    auto g = this->make({0, 0, 10, 10}, u"t");
    // Without a renderer the label is skipped although it is set, and the transform is still
    // pushed and restored around the frame.
    this->v.view.put_entity_at(6, ctx::keys::text_renderer, TPtr<I_entity>());
    EXPECT_EQ(this->drawn(g),
              (Log{"push (0,0,10,10)(0,0,10,10) 0.000000", "bounds (0,0,10,10)", "render", "restore"}));
}

TYPED_TEST(LabelledGadget, WithoutShapeDrawsOnlyTheLabel)
{
    auto g = TypeParam::make(this->v.view, {0, 0, 10, 10}, RShape());
    g->set_text(u"t");
    EXPECT_FALSE(g->shape());
    EXPECT_EQ(this->drawn(g), (Log{"push (0,0,10,10)(0,0,10,10) 0.000000", "text 't' (0,0,10,10) 1", "restore"}));
    this->draw.clear();
    auto w = query<I_wraith>(g);
    // The ghosts consist of the shape alone, so without one they leave no entry at all, not even a
    // push and restore; the label does not stand in for it.
    w->draw_wraith(this->v.view);
    w->draw_hint(this->v.view);
    w->draw_wraith_at(this->v.view, {0, 0, 1, 1}, 1.0f);
    w->draw_wraith_like(this->v.view, query<I_anchor>(g));
    EXPECT_TRUE(this->draw.empty());
}

TYPED_TEST(LabelledGadget, TransformIsPoppedWhenTheRendererThrows)
{
    auto g = this->make({0, 0, 10, 10});
    Buff rtf = byte_buff("r");
    // The label has to be a rich one, because the logging renderer throws only from render_rtf.
    g->set_rich_text(rtf.get());
    dynamic_cast<LoggingRenderer*>(this->renderer.get())->m_throw = true;
    this->draw.clear();
    // The exception passes through draw to the caller, yet the restore must still come last.
    // Otherwise whatever is painted next on the surface would inherit this gadget's transform.
    EXPECT_THROW(query<I_draw>(g)->draw(this->v.view), std::runtime_error);
    ASSERT_FALSE(this->draw.empty());
    EXPECT_EQ(this->draw.back(), "restore");
}

TYPED_TEST(LabelledGadget, LabelCopiesAreTheCallers)
{
    auto g = this->make({0, 0, 10, 10});
    EXPECT_EQ(g->text(), nullptr);
    EXPECT_EQ(g->rich_text(), nullptr);
    g->set_text(u"abc");
    // Each call returns a new buffer that the caller owns, so overwriting the first letter in one
    // changes neither the other nor the gadget.
    Buff a(g->text()), b(g->text());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // Three letters and the zero unit make 2 * (3 + 1) = 8 bytes.
    EXPECT_EQ(a->size(), 8u);
    EXPECT_EQ(narrow(a->data(), 3), "abc");
    static_cast<char16_t*>(a->data())[0] = u'X';
    EXPECT_EQ(this->drawn(g).at(3), "text 'abc' (0,0,10,10) 1");

    Buff rtf = byte_buff("{r}");
    g->set_rich_text(rtf.get());
    // Turns the source into "{Q}" after it was set. The gadget still answers "{r}", so the caller
    // may reuse or free its buffer.
    static_cast<char*>(rtf->data())[1] = 'Q';
    Buff r1(g->rich_text()), r2(g->rich_text());
    EXPECT_NE(r1.get(), r2.get());
    EXPECT_EQ(std::string(static_cast<const char*>(r1->data()), r1->size()), "{r}") << "the gadget kept its own copy";
}

TYPED_TEST(LabelledGadget, CreatorCopiesTheGivenLabel)
{
    Buff label = wide_buff(u"Go");
    auto g = TypeParam::make(this->v.view, {1, 2, 3, 4}, logging_shape(&this->draw), label.get());
    // Turns the source into "No" once the gadget exists; the draw still shows "Go" because the
    // creator made its own copy.
    static_cast<char16_t*>(label->data())[0] = u'N';
    EXPECT_EQ(this->drawn(g).at(3), "text 'Go' (1,2,3,4) 1");
    auto a = query<I_anchor>(g);
    EXPECT_EQ(a->get_rect(this->v.view), (DRect{1, 2, 3, 4}));
    EXPECT_EQ(a->get_angle(this->v.view), 0.0f);
    // The creator without a label gives null text, not an empty string.
    EXPECT_FALSE(TypeParam::make(this->v.view, {}, logging_shape(&this->draw))->text());
}

TYPED_TEST(LabelledGadget, GhostsDrawTheShapeInTheirStyles)
{
    auto g = this->make({0, 0, 20, 10});
    query<I_anchor>(g)->set_angle(this->v.view, 0.25f);
    auto w = query<I_wraith>(g);
    ASSERT_TRUE(w);
    // Drops entries made while setting up, because these ghost calls go straight to the log and
    // not through drawn, which would clear it.
    this->draw.clear();
    w->draw_wraith(this->v.view);
    w->draw_hint(this->v.view);
    w->draw_wraith_at(this->v.view, {100, 100, 140, 120}, 1.0f);
    // The first rectangle of push is the place to draw at and the second the gadget's own. For
    // draw_wraith_at the own (0,0,20,10) goes to (100,100,140,120), twice the size, while the
    // shape's bounds stay as they were. Ghosts neither render the frame nor draw a label, and the
    // hint uses the same style as a hot gadget.
    EXPECT_EQ(this->draw, (Log{"push (0,0,20,10)(0,0,20,10) 0.250000", "bounds (0,0,20,10)", "style 720898", "restore",
                               "push (0,0,20,10)(0,0,20,10) 0.250000", "bounds (0,0,20,10)", "style 720903", "restore",
                               "push (100,100,140,120)(0,0,20,10) 1.000000", "bounds (0,0,20,10)", "style 720898",
                               "restore"}));

    this->draw.clear();
    auto other = this->make({5, 5, 6, 6});
    query<I_anchor>(other)->set_angle(this->v.view, 2.0f);
    // Place and angle are both taken from the other anchor, the bounds still from the gadget
    // itself.
    w->draw_wraith_like(this->v.view, query<I_anchor>(other));
    // A null anchor draws nothing, so the log below holds one group for the two calls.
    w->draw_wraith_like(this->v.view, TPtr<I_anchor>());
    EXPECT_EQ(this->draw, (Log{"push (5,5,6,6)(0,0,20,10) 2.000000", "bounds (0,0,20,10)", "style 720898", "restore"}));
}

TYPED_TEST(LabelledGadget, HitsItsTurnedRectangleAsItself)
{
    auto g = this->make({0, 0, 100, 20});
    query<I_anchor>(g)->set_angle(this->v.view, static_cast<float>(std::numbers::pi / 2));
    auto h = query<I_hit_test>(g);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->is_hit(this->v.view, {50, 45}));
    EXPECT_FALSE(h->is_hit(this->v.view, {90, 10}));
    c_variant hit = h->hit_object(this->v.view, {50, 45});
    // Compares identity through same_entity, since pointers to different interfaces of one object
    // need not be equal.
    EXPECT_TRUE(same_entity(hit.entity<I_entity>().get(), g.get()));
    EXPECT_TRUE(h->hit_object(this->v.view, {90, 10}).is_empty());
    const DRect b = h->get_aabounds(this->v.view);
    // The centre is (50,10) and the half extents 50 and 10 change places: x is 50 - 10 to 50 + 10,
    // y is 10 - 50 to 10 + 50.
    EXPECT_NEAR(b.x0, 40, 1e-4);
    EXPECT_NEAR(b.y0, -40, 1e-4);
    EXPECT_NEAR(b.x1, 60, 1e-4);
    EXPECT_NEAR(b.y1, 60, 1e-4);
}

TYPED_TEST(LabelledGadget, LivesOnALayerAndReleasesItsShape)
{
    // Declared outside the block, because the shape writes to it when it is destroyed at the
    // block's end.
    bool destroyed = false;
    {
        auto g = TypeParam::make(this->v.view, {0, 0, 1, 1}, logging_shape(&this->draw, &destroyed));
        auto layer = test::make_layer("l");
        auto item = query<I_layer_item>(g);
        ASSERT_TRUE(item);
        EXPECT_EQ(layer->add_item(this->v.view, item), 0);
        EXPECT_TRUE(same_entity(item->get_layer(this->v.view).get(), layer.get()));
        EXPECT_TRUE(g->shape());
        // Leaving the layer must not release the shape: the gadget is still held by g, and the
        // flag turns true only after the block has let go of it.
        EXPECT_EQ(item->remove_from_layer(this->v.view), 0);
        EXPECT_TRUE(test::fake_layer(layer)->m_items.empty());
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

struct ButtonCommands : ::testing::Test {
    ViewContext v;
    TPtr<I_entity> command = construct_entity<CountingCommand>(kCommand);
    void SetUp() override
    {
        // The manager has to be in the context before the handler can be registered, as
        // get_manager looks it up there.
        cmd::setup_commands_manager(v.view);
        query<cmd::I_site>(cmd::get_manager(v.view))->register_handler(v.view, query<cmd::I_handler>(command));
    }
    int runs() { return dynamic_cast<CountingCommand*>(command.get())->runs; }
};

TEST_F(ButtonCommands, EachPressExecutesTheCommandOnce)
{
    Log draw;
    auto b = gadgets::button(v.view, kCommand, {0, 0, 10, 10}, logging_shape(&draw));
    auto actions = query<I_actions>(b);
    EXPECT_EQ(actions->do_action(v.view, action_lbdown), action_done);
    EXPECT_EQ(runs(), 1);
    actions->do_action(v.view, action_enter);
    EXPECT_EQ(actions->do_action(v.view, action_lbdown), action_done);
    EXPECT_EQ(runs(), 2) << "also when hot";
    actions->do_action(v.view, action_dblclk);
    actions->do_action(v.view, action_move);
    EXPECT_EQ(runs(), 2);
    // No handler knows this id. The press is still answered as done, so a caller cannot tell from
    // the answer whether a command ran.
    auto other = gadgets::button(v.view, kCommand + 1, {0, 0, 10, 10}, logging_shape(&draw));
    EXPECT_EQ(query<I_actions>(other)->do_action(v.view, action_lbdown), action_done) << "unknown command";
    // The local context has no command manager, so the known command is not executed either and
    // the count stays at 2.
    EXPECT_EQ(query<I_actions>(b)->do_action(ctx::c_ctx::local(), action_lbdown), action_done) << "no manager";
    EXPECT_EQ(runs(), 2);
}

TEST_F(ButtonCommands, TooltipSwallowsPressesWithoutCommand)
{
    Log draw;
    auto t = gadgets::tooltip(v.view, {0, 0, 10, 10}, logging_shape(&draw));
    EXPECT_EQ(query<I_actions>(t)->do_action(v.view, action_lbdown), action_done);
    // The fixture has a working manager and command, so a count of 0 shows that the tooltip
    // executes nothing and not that the command was out of reach.
    EXPECT_EQ(runs(), 0);
    EXPECT_TRUE(v.log.empty()) << "no repaint";
}

TEST(GadgetPlacement, WindowAndTrackingLayers)
{
    ViewContext v;
    Log draw;
    auto mgr = construct_entity<test::FakeLayersManager>(&v.log);
    auto* fm = dynamic_cast<test::FakeLayersManager*>(mgr.get());
    auto t = gadgets::tooltip(v.view, {0, 0, 10, 10}, logging_shape(&draw));
    auto b = gadgets::button(v.view, 1, {0, 0, 10, 10}, logging_shape(&draw));

    // Failures come first, in the order in which the parts are supplied: no manager in the
    // context, then a manager whose window layer is still null.
    EXPECT_EQ(gadgets::set_view_gadget(v.view, t), -1) << "no layers manager";
    v.view.put_entity_at(6, ctx::keys::layers_manager, mgr);
    EXPECT_EQ(gadgets::set_window_gadget(v.view, t), -1) << "the manager has no window layer";

    fm->m_front = test::make_layer("front");
    EXPECT_EQ(gadgets::set_window_gadget(v.view, t), 0);
    EXPECT_EQ(gadgets::set_view_gadget(v.view, b), 0);
    // One item on each layer shows that set_window_gadget uses the front layer and set_view_gadget
    // the back one.
    EXPECT_EQ(test::fake_layer(fm->m_front)->m_items.size(), 1u);
    EXPECT_EQ(test::fake_layer(fm->m_back)->m_items.size(), 1u);
    EXPECT_TRUE(same_entity(query<I_layer_item>(t)->get_layer(v.view).get(), fm->m_front.get()));
    EXPECT_TRUE(same_entity(query<I_layer_item>(b)->get_layer(v.view).get(), fm->m_back.get()));

    // A layer is an entity but not a layer item, so it is refused with the same -1 as the null
    // entity below.
    EXPECT_EQ(gadgets::set_view_gadget(v.view, test::make_layer("not an item")), -1) << "the layer refuses";
    EXPECT_EQ(gadgets::set_view_gadget(v.view, TPtr<I_entity>()), -1);
    query<I_layer_item>(t)->remove_from_layer(v.view);
    query<I_layer_item>(b)->remove_from_layer(v.view);
}

// The surface creator is called with a context and nothing else, so the log reaches it through
// this global. It must be set before a surface is created.
Log* g_surface_log = nullptr;
TPtr<gfx::I_old_gfx> make_surface(ctx::c_ctx)
{
    return testing::recording_gfx(g_surface_log);
}

TEST(GadgetPlacement, PlacedGadgetsDrawThroughTheLayersManagersSurface)
{
    Log log;
    g_surface_log = &log;
    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    setup_late_binding(root, 3);
    // The function goes in as void*, so the compiler cannot check its signature: make_surface has
    // to keep the form its caller expects. The pool is given the address of the descriptor, which
    // is static and so outlasts this call.
    static const proc_desc surface_creator{names::shared_create_old_gfx, u"creates gfx::X_old_gfx wrapper",
                                           reinterpret_cast<void*>(&make_surface)};
    proc_pool_of(root)->register_proc(root, &surface_creator);
    view.put_entity_at(6, ctx::keys::text_renderer, construct_entity<LoggingRenderer>(&log));
    TPtr<I_layers_manager> mgr = create_Layers(view);
    ASSERT_TRUE(mgr);

    auto tip = gadgets::tooltip(view, {0, 0, 30, 10}, logging_shape(&log));
    tip->set_text(u"tip");
    auto b = gadgets::button(view, 1, {40, 0, 60, 10}, logging_shape(&log));
    b->set_text(u"btn");
    ASSERT_EQ(gadgets::set_window_gadget(view, tip), 0);
    ASSERT_EQ(gadgets::set_view_gadget(view, b), 0);

    // The device context is put into a method context made for this one draw and not into the
    // view. Its value 5 is a marker that comes back as "bind 5" in the log.
    ctx::c_ctx call = ctx::c_ctx::method(view);
    call.put_value<void*>(ctx::keys::device_context, reinterpret_cast<void*>(INT_PTR{5}));
    log.clear();
    query<I_draw>(mgr)->draw(call);
    // The surface is bound once, and scale and mapping are set anew for each of the two layers.
    // The tooltip was placed first but is painted last, so the layer decides the order and not the
    // time of placement.
    EXPECT_EQ(log, (Log{"bind 5", "scale 1.000000", "mapping (0,0,1000,1000)(0,0,1000,1000)",
                        "push (40,0,60,10)(40,0,60,10) 0.000000", "bounds (40,0,60,10)", "render",
                        "text 'btn' (40,0,60,10) 1", "restore", "scale 1.000000",
                        "mapping (0,0,1000,1000)(0,0,1000,1000)", "push (0,0,30,10)(0,0,30,10) 0.000000",
                        "bounds (0,0,30,10)", "render", "text 'tip' (0,0,30,10) 1", "restore"}))
        << "the tracking layer is drawn first, the window layer on top";
    query<I_layer_item>(tip)->remove_from_layer(view);
    query<I_layer_item>(b)->remove_from_layer(view);
}

} // namespace
} // namespace qvo
