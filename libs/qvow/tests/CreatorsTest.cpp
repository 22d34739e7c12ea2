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
