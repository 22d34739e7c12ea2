/*
 * Exercises the shape stubs, which present native drawings through I_shape, against the real
 * drawing servers. A stub is created in a context; if that context has styles, the default style's
 * values go into the drawing first and the caller's attributes over them. The tests then look from
 * two sides, through the stub's interfaces and directly at the drawing beneath, to see that both
 * agree. Later tests cover hit testing, cloning, undoable style defaults and rendering with a
 * temporary style.
 */
#include "libs/qvow/zoo/ShapeStub.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/tests/RecordingGraphics.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <string>

namespace {

using namespace qvo;
using ShapeStub = qvow_test::ServersTest;

TPtr<I_drawing_stub> stub(TPtr<I_shape> s)
{
    return query<I_drawing_stub>(s);
}

// Reaches beneath the stub to the drawing it wraps, so a test can compare what the stub reports
// with what the drawing itself holds.
T_com_ptr_0<IDrawing> drawing_of(const TPtr<I_shape>& s)
{
    T_com_ptr_0<IDrawing> d;
    (void)d.query_from(query<I_old_shape>(s)->native_drawing().get<TComPtr<IUnknown>>().get());
    return d;
}

// Gives -1 for a missing attribute, so a stored -1 could not be told from an absent one. The
// values used in these tests are all non-negative.
LONG_PTR own_value(const TPtr<I_shape>& s, LONG id)
{
    attribute_found f = s->get_attributes()->find(id, false);
    return f.missing ? -1 : f.value;
}

ctx::c_ctx styled_document()
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    EXPECT_EQ(sty::setup(doc), ok);
    return doc;
}

TEST_F(ShapeStub, TheStyleGoesInFirstAndTheCallersAttributesOverIt)
{
    ctx::c_ctx doc = styled_document();
    T_com_ptr_0<IAttributeSet> mine;
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                               reinterpret_cast<void**>(mine.put())),
              S_OK);
    // This id also has a value in the default shape style (0xFFCC99). Reading 0x0000FF back
    // therefore proves that the caller's set was applied after the style, while 0x1C0, which the
    // caller leaves out, must still show the style's 0x663300.
    mine->SetAttribute(0x181, 0x0000FF);
    TPtr<I_shape> s = create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(mine.get()), 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get_shape_type(), 1);
    EXPECT_EQ(stub(s)->style_id(), sty::style_shape);
    EXPECT_EQ(own_value(s, 0x181), 0x0000FF);
    EXPECT_EQ(own_value(s, 0x1C0), 0x663300);

    // No styles in the context: only the caller's attributes.
    TPtr<I_shape> plain = create_drwngs_stub(ctx::c_ctx::local(), 1, TComPtr<IAttributeSet>(mine.get()), 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(stub(plain)->style_id(), 0);
    EXPECT_EQ(own_value(plain, 0x1C0), -1);

    // Curves default to the curve style; a picture id lives in the drawing's own set.
    TPtr<I_shape> curve = create_curve_stub(doc, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(curve);
    EXPECT_EQ(stub(curve)->style_id(), sty::style_curve);
    EXPECT_EQ(curve->get_marker(), 0);
    curve->set_marker(42);
    EXPECT_EQ(curve->get_marker(), 42);
    EXPECT_TRUE(curve->bool_attribute(doc, 0x1FC, false));
    // The curve holds no value for this id, so the fallback argument comes back. Both fallbacks
    // are tried because a constant answer would pass one of them.
    EXPECT_TRUE(curve->bool_attribute(doc, 0x7F55, true));
    EXPECT_FALSE(curve->bool_attribute(doc, 0x7F55, false));
}

TEST_F(ShapeStub, ADegenerateRectangleIsWidenedAndTheBoxFollows)
{
    TPtr<I_shape> s = create_drwngs_stub(ctx::c_ctx::local(), 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(s);
    ctx::c_ctx c = ctx::c_ctx::local();
    // Before any bounds are set the rectangle reads -1 at its left edge, which tells an unplaced
    // shape from one placed at 0.
    EXPECT_EQ(stub(s)->get_rect(c).x0, -1.0);
    // Zero width and zero height at (5, 7). Each far edge is moved out by 0.1, giving 5.1 and 7.1,
    // while the near edges stay put, as Ymin 7.0 shows below.
    s->set_bounds(c, {5, 7, 5, 7});
    const DRect r = stub(s)->get_rect(c);
    EXPECT_DOUBLE_EQ(r.x1, 5.1);
    EXPECT_DOUBLE_EQ(r.y1, 7.1);
    _tagAARect_i box{};
    ASSERT_EQ(drawing_of(s)->GetBox(&box), S_OK);
    // The drawing keeps its box in single precision, so 5.1 is compared as a float here and as a
    // double above.
    EXPECT_FLOAT_EQ(box.Xmax, 5.1f);
    EXPECT_FLOAT_EQ(box.Ymin, 7.0f);
}

TEST_F(ShapeStub, LinesCurvesAndHandles)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_shape> segment = create_segment_stub(c, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(segment);
    LONG n = 0;
    T_com_ptr_0<ICurve> curve;
    ASSERT_EQ(curve.query_from(drawing_of(segment).get()), S_OK);
    ASSERT_EQ(curve->get_SegmentCount(&n), S_OK);
    EXPECT_EQ(n, 1);
    segment->set_shape_type(20);
    EXPECT_TRUE(stub(segment)->is_straight_line());
    EXPECT_FALSE(stub(segment)->is_multi_segment());

    T_com_ptr_0<ISubpath> sub;
    ASSERT_EQ(curve->get_Subpath(0, sub.put()), S_OK);
    // The subpath belongs to the stub's own drawing, so adding a second piece here changes what
    // the stub sees. The shape type is still 20, which shows that both answers come from the
    // geometry and not from the type alone.
    sub->AppendLineSegment1(0, 50, 1);
    EXPECT_FALSE(stub(segment)->is_straight_line());
    EXPECT_TRUE(stub(segment)->is_multi_segment());

    TPtr<I_shape> box = create_drwngs_stub(c, 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(box);
    EXPECT_FALSE(stub(box)->is_multi_segment());
    EXPECT_FALSE(box->is_curve());
    box->set_bounds(c, {10, 20, 30, 40});
    EXPECT_EQ(box->get_handle_count(), 0);
    // Even with a handle count of 0, index 0 gives a usable point: the top left corner of the
    // bounds, here (10, 20).
    EXPECT_EQ(box->get_handle_position(0).x, 10.0);
    EXPECT_EQ(box->get_handle_position(0).y, 20.0);
}

TEST_F(ShapeStub, TextArtKeepsItsTextOrThreeDots)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    // The null case checks the placeholder: a shape made without text shows three dots. The casts
    // give both list elements one type.
    for (const WCHAR* text : {static_cast<const WCHAR*>(u"Hello"), static_cast<const WCHAR*>(nullptr)}) {
        TPtr<I_shape> s = create_text_art_stub(c, 0, TComPtr<IAttributeSet>(), 0, text);
        ASSERT_TRUE(s);
        // The drawing takes the text over from its attributes and shows it in its effective set.
        smart_pointer<I_attributes_wrapper> effective = stub(s)->effective_attributes();
        ASSERT_TRUE(effective);
        attribute_found v = effective->find(0xC0, false);
        ASSERT_FALSE(v.missing);
        // For this id the attribute value is a pointer to the characters, not a number. The
        // wrapper stays alive in effective while the string is read.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.value)), text ? text : u"...");
    }
}

TEST_F(ShapeStub, HitToleranceFollowsTheViewScale)
{
    ctx::c_ctx c = styled_document();
    TPtr<I_shape> s = create_drwngs_stub(c, 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(s);
    s->set_bounds(c, {0, 0, 100, 100});
    // 6 units beside the right edge: within 10, beyond 2.5.
    EXPECT_TRUE(s->is_hit(c, {106, 50}));
    EXPECT_TRUE(s->hit_object(c, {106, 50}).has<TPtr<I_entity>>());
    EXPECT_FALSE(s->hit_object(c, {300, 50}).has<TPtr<I_entity>>());
    // The tolerance is multiplied by the view scale: 10 * 0.25 = 2.5 units. The point at x = 106
    // lies 6 units outside the edge at 100 and now misses, while x = 101 lies 1 unit outside and
    // still hits.
    c.put_value(ctx::keys::view_scale, 0.25);
    EXPECT_FALSE(s->is_hit(c, {106, 50}));
    EXPECT_TRUE(s->is_hit(c, {101, 50}));
}

TEST_F(ShapeStub, AClonePicksTheDefaultStyleAndKeepsItsSourcesValues)
{
    // The source is made without styles, so what it holds is its own. The clone goes into a styled
    // document, where the default style fills in 0x1C0 and the source's 0x181 wins over the
    // style's value.
    TPtr<I_shape> source = create_drwngs_stub(ctx::c_ctx::local(), 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(source);
    source->get_attributes()->set_value(0x181, 0x00FF00, false);
    source->set_bounds(ctx::c_ctx::local(), {1, 2, 3, 4});
    ctx::c_ctx doc = styled_document();
    TPtr<I_shape> copy = clone_shape(doc, source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(stub(copy)->style_id(), sty::style_shape);
    EXPECT_EQ(own_value(copy, 0x181), 0x00FF00);
    EXPECT_EQ(own_value(copy, 0x1C0), 0x663300);
    EXPECT_EQ(stub(copy)->get_rect(doc).x1, 3.0);
    // Independent drawings.
    copy->get_attributes()->set_value(0x181, 1, false);
    EXPECT_EQ(own_value(source, 0x181), 0x00FF00);
}

TEST_F(ShapeStub, SavingAsStyleDefaultIsUndoable)
{
    ctx::c_ctx doc = styled_document();
    TPtr<undo::I_tape> tape = undo::create_tape(doc);
    // The tape must be in the context before the default is saved, since the save is recorded on
    // the tape found there.
    doc.put_entity(ctx::keys::undo_tape, tape);
    TPtr<I_shape> s = create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(s);
    s->get_attributes()->set_value(0x181, 0x123456, false);
    EXPECT_EQ(stub(s)->save_as_style_default(doc), done);
    // A default reaches a shape when the shape is created, so each check makes a new one. Undo
    // brings back the built-in 0xFFCC99 and redo the saved 0x123456.
    EXPECT_EQ(own_value(create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(), 0), 0x181), 0x123456);
    ASSERT_EQ(tape->undo(doc), ok);
    EXPECT_EQ(own_value(create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(), 0), 0x181), 0xFFCC99);
    ASSERT_EQ(tape->redo(doc), ok);
    EXPECT_EQ(own_value(create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(), 0), 0x181), 0x123456);

    // Without styles nothing changes.
    TPtr<I_shape> plain = create_drwngs_stub(ctx::c_ctx::local(), 1, TComPtr<IAttributeSet>(), 0);
    // The result is ok here but done above, so a caller can tell a call that changed nothing from
    // one that saved a default.
    EXPECT_EQ(stub(plain)->save_as_style_default(ctx::c_ctx::local()), ok);
}

TEST_F(ShapeStub, RendersThroughTheViewsGraphicsAndPutsItsOwnSetBack)
{
    // The recording class has to be registered before the old graphics are created, because it is
    // their calls that the log is meant to catch.
    qvow_test::Factory<qvow_test::RecordingGraphics> factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVGraphics, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ctx::c_ctx doc = styled_document();
    ctx::c_ctx view = ctx::c_ctx::sub_of(doc, ctx::level_view);
    TPtr<I_shape> s = create_drwngs_stub(doc, 1, TComPtr<IAttributeSet>(), 0);
    ASSERT_TRUE(s);
    s->set_bounds(view, {0, 0, 50, 50});
    // Without old graphics nothing is drawn.
    EXPECT_EQ(s->render(view), ok);

    TPtr<gfx::I_old_gfx> gfx = gfx::create_old(view);
    ASSERT_TRUE(gfx);
    view.put_entity(ctx::keys::old_gfx, gfx);
    qvow_test::RecordingGraphics::log.clear();
    T_com_ptr_0<IAttributeSet> before;
    drawing_of(s)->GetAttributes(before.put());
    EXPECT_EQ(stub(s)->render_with_style(view, sty::style_feedback), ok);
    // A reference to the static log, not a copy: after the clear further down it shows the second
    // render.
    const auto& log = qvow_test::RecordingGraphics::log;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "LoadIdentity");
    EXPECT_EQ(log[1], "ModifyTransform 1");
    EXPECT_EQ(log.back(), "SetAttributes null");
    EXPECT_NE(std::find(log.begin(), log.end(), "Draw"), log.end());
    T_com_ptr_0<IAttributeSet> after;
    drawing_of(s)->GetAttributes(after.put());
    // Compares the pointers, so the drawing must get back the very same set object, not an equal
    // copy.
    EXPECT_EQ(before.get(), after.get());

    qvow_test::RecordingGraphics::log.clear();
    // No style has this id. The call still reports ok, but not one graphics call is made.
    EXPECT_EQ(stub(s)->render_with_style(view, 0xB00FF), ok);
    EXPECT_TRUE(log.empty());
    CoRevokeClassObject(cookie);
}

} // namespace
