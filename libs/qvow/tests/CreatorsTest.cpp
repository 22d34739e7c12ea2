#include "libs/qvow/zoo/Creators.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/ShapeStub.h"

namespace {

using namespace qvo;
using Creators = qvow_test::ServersTest;

TEST_F(Creators, PicturesAndFramesAreShapesOnTheirRectangle)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);

    TPtr<I_the_object> image = zoo::create_image(doc, {10, 20, 110, 70}, 17);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->get_marker(doc), 17);
    EXPECT_EQ(image->get_shape_type(doc), 75);
    TPtr<I_drawing_stub> stub = query<I_drawing_stub>(image->get_shape2(doc));
    ASSERT_TRUE(stub);
    EXPECT_EQ(stub->style_id(), sty::style_picture);
    EXPECT_EQ(stub->get_rect(doc).x1, 110.0);
    EXPECT_EQ(query<I_anchor>(image)->get_rect(doc).y1, 70.0);
    EXPECT_TRUE(image->find_decorator(doc, u"autoshape"));

    const struct {
        LONG style, expected;
    } cases[] = {{0, sty::style_shape}, {sty::style_framed_picture, sty::style_framed_picture}};
    for (const auto& c : cases) {
        TPtr<I_the_object> frame = zoo::create_pic_frame(doc, {0, 0, 5, 5}, c.style);
        ASSERT_TRUE(frame);
        EXPECT_EQ(query<I_drawing_stub>(frame->get_shape2(doc))->style_id(), c.expected);
        EXPECT_EQ(frame->get_marker(doc), 0);
    }
}

} // namespace

namespace {

using namespace qvo;

TEST_F(Creators, CurvesTextBoxesNotesAndTextArtCarryTheirParts)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);

    // Kinds [0, 2, x, x, 1]: a start, a cubic segment, a straight segment.
    const TDPoint<double> points[] = {{10, 10}, {20, -5}, {30, 40}, {40, 10}, {50, 20}};
    const LONG kinds[] = {0, 2, 9, 9, 1};
    TPtr<I_the_object> curve = zoo::create_curve(doc, 5, points, kinds, {});
    ASSERT_TRUE(curve);
    EXPECT_EQ(query<I_anchor>(curve)->get_rect(doc), (DRect{0, -5, 50, 40}));
    EXPECT_TRUE(curve->find_decorator(doc, u"text"));
    TPtr<I_the_object> empty = zoo::create_curve(doc, 1, points, kinds, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(query<I_anchor>(empty)->get_rect(doc), (DRect{0, 0, 0, 0}));
    const LONG short_kinds[] = {0, 2};
    EXPECT_TRUE(zoo::create_curve(doc, 2, points, short_kinds, {}));

    TPtr<I_the_object> box = zoo::create_text_box(doc, {0, 0, 100, 50}, nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->get_shape_type(doc), 202);
    EXPECT_EQ(query<I_drawing_stub>(box->get_shape2(doc))->style_id(), sty::style_text_box);
    TPtr<I_the_object> note = zoo::create_text_note(doc, {0, 0, 100, 50}, u"note");
    ASSERT_TRUE(note);
    smart_pointer<I_attributes_wrapper> attrs = query<I_drawing_stub>(note->get_shape2(doc))->effective_attributes();
    EXPECT_EQ(attrs->find(0x181).value, 0x00C0FFFF);
    EXPECT_EQ(attrs->find(0x23E).value, 1);

    EXPECT_FALSE(zoo::create_text_art(doc, {0, 0, 10, 10}, 0, nullptr));
    TPtr<I_the_object> art = zoo::create_text_art(doc, {0, 0, 10, 10}, 0, u"Art");
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->find_decorator(doc, u"textart"));
    TPtr<I_the_object> shape = zoo::create_autoshape(doc, {0, 0, 10, 10}, 1, {});
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->get_shape_type(doc), 1);
    EXPECT_FALSE(zoo::create_autoshape(doc, {0, 0, 10, 10}, TComPtr<IUnknown>(), 0));
}

} // namespace
