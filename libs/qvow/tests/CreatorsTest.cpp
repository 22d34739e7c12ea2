/*
 * Tests the functions that create drawing objects, first by their properties and then by the
 * pixels they produce. The first tests build objects in a document context with styles and check
 * type, style, rectangle and decorators. The picture fixture makes a green image once for its
 * suite, and draw() renders it into an off-screen surface and returns the pixels. The outline test
 * compares those pixels on both sides of the picture's edge, with and without styles and line
 * attributes.
 */
#include "libs/qvow/zoo/Creators.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace qvo;
using Creators = qvow_test::ServersTest;

TEST_F(Creators, PicturesAndFramesAreShapesOnTheirRectangle)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    // The styles must be in the document before objects are created, since the checks below read
    // the style each object received.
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

    // Style 0 asks for the default, which must come out as the plain shape style; a style given
    // explicitly is kept.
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
    // The entries marked 9 belong to the cubic segment, which takes three points: point 0 starts,
    // points 1 to 3 form the curve, and point 4 ends the straight segment.
    const LONG kinds[] = {0, 2, 9, 9, 1};
    TPtr<I_the_object> curve = zoo::create_curve(doc, 5, points, kinds, {});
    ASSERT_TRUE(curve);
    // Control points count as they stand, giving -5 at the top and 40 at the bottom. The left edge
    // is 0 although the smallest x is 10, so the rectangle also takes in the origin.
    EXPECT_EQ(query<I_anchor>(curve)->get_rect(doc), (DRect{0, -5, 50, 40}));
    EXPECT_TRUE(curve->find_decorator(doc, u"text"));
    // A count of 1 leaves a start without a segment: the object is still made, with an empty
    // rectangle.
    TPtr<I_the_object> empty = zoo::create_curve(doc, 1, points, kinds, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(query<I_anchor>(empty)->get_rect(doc), (DRect{0, 0, 0, 0}));
    // The cubic kind is the last entry here, without the two that normally follow it; creation
    // must still succeed with a count of 2.
    const LONG short_kinds[] = {0, 2};
    EXPECT_TRUE(zoo::create_curve(doc, 2, points, short_kinds, {}));

    TPtr<I_the_object> box = zoo::create_text_box(doc, {0, 0, 100, 50}, nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->get_shape_type(doc), 202);
    EXPECT_EQ(query<I_drawing_stub>(box->get_shape2(doc))->style_id(), sty::style_text_box);
    TPtr<I_the_object> note = zoo::create_text_note(doc, {0, 0, 100, 50}, u"note");
    ASSERT_TRUE(note);
    // Reads the effective attributes, so the values count wherever they are held, on the object or
    // in its style.
    smart_pointer<I_attributes_wrapper> attrs = query<I_drawing_stub>(note->get_shape2(doc))->effective_attributes();
    EXPECT_EQ(attrs->find(0x181).value, 0x00C0FFFF);
    EXPECT_EQ(attrs->find(0x23E).value, 1);

    // Null text gives no object at all, unlike the text box above, which accepts null.
    EXPECT_FALSE(zoo::create_text_art(doc, {0, 0, 10, 10}, 0, nullptr));
    TPtr<I_the_object> art = zoo::create_text_art(doc, {0, 0, 10, 10}, 0, u"Art");
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->find_decorator(doc, u"textart"));
    TPtr<I_the_object> shape = zoo::create_autoshape(doc, {0, 0, 10, 10}, 1, {});
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->get_shape_type(doc), 1);
    // This overload takes a COM object for the shape's source; a null one yields no shape.
    EXPECT_FALSE(zoo::create_autoshape(doc, {0, 0, 10, 10}, TComPtr<IUnknown>(), 0));
}


// Pictures drawn by the real graphics object into an off-screen surface: a green picture on
// logical 20..80 of a 100-pixel square, one logical unit a pixel and a point.
class PictureOutline : public qvow_test::ServersTest {
protected:
    static void SetUpTestSuite()
    {
        // The base set-up comes first, then the graphics module is registered, because surface()
        // creates its object by class id.
        ServersTest::SetUpTestSuite();
        ASSERT_TRUE(register_module(u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}));
        T_com_ptr_0<ISurface> green = surface(8, 8);
        ASSERT_TRUE(green);
        ASSERT_EQ(green->ClearSurface(RGB(0, 255, 0)), S_OK);
        // The process id in the name keeps test processes running at the same time from
        // overwriting each other's file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("qvow_picture_" + std::to_string(getpid()) + ".png");
        BSTR name = SysAllocString(file.u16string().c_str());
        const HRESULT saved = green->SaveFile(name);
        T_com_ptr_0<IImageSource> pool;
        if (saved == S_OK && SUCCEEDED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                                        reinterpret_cast<void**>(pool.put()))))
            (void)pool->AddFileImage(name, QVIMAGE_CAT_PICTURE, &s_picture);
        // The string and the file are released before the assertion, which would leave the
        // function on failure. s_picture stays 0 when saving or loading did not work, so a single
        // check covers both steps.
        SysFreeString(name);
        std::filesystem::remove(file);
        ASSERT_GT(s_picture, 0);
    }

    // Returns an empty pointer when the object or its 32-bit surface cannot be made; the callers
    // test for that.
    static T_com_ptr_0<ISurface> surface(LONG width, LONG height)
    {
        T_com_ptr_0<ISurface> s;
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface,
                                    reinterpret_cast<void**>(s.put()))) ||
            s->CreateSurface32(width, height) != S_OK)
            return {};
        return s;
    }

    // The pixels (0x00RRGGBB, rows from the top) of the picture drawn with these attributes of
    // its own, in a document with or without the styles.
    static std::vector<UINT32> draw(bool styled, std::initializer_list<std::pair<LONG, LONG_PTR>> own)
    {
        // Stays empty when a step of the preparation fails; the test detects this by the size,
        // which must be 10000 pixels.
        std::vector<UINT32> out;
        ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
        if (styled && sty::setup(doc) != ok)
            return out;
        ctx::c_ctx view = ctx::c_ctx::sub_of(doc, ctx::level_view);
        T_com_ptr_0<ISurface> target = surface(100, 100);
        TPtr<I_the_object> image = zoo::create_image(doc, {20, 20, 80, 80}, ULONG(s_picture));
        TPtr<I_shape> shape = image ? image->get_shape2(doc) : TPtr<I_shape>();
        TPtr<gfx::I_old_gfx_x> gfx = query<gfx::I_old_gfx_x>(gfx::create_old(view));
        if (!target || !shape || !gfx)
            return out;
        // Set on the shape before rendering, so that these values take part in the drawing beside
        // those of the style, if there is one.
        for (const auto& [id, value] : own)
            shape->get_attributes()->set_value(id, value, false);
        // Rendering receives only the view context, so the graphics object has to be stored there
        // before render() is called.
        view.put_entity(ctx::keys::old_gfx, TPtr<gfx::I_old_gfx>(gfx.get()));
        HDC dc = nullptr;
        if (target->GetDC(&dc) != S_OK)
            return out;
        // Equal rectangles give a scale of one, so logical 20 falls on pixel 20.
        gfx->begin_viewport({0, 0, 100, 100}, {0, 0, 100, 100});
        gfx->bind_target(c_variant::make<void*>(static_cast<void*>(dc)));
        (void)shape->render(view);
        // Unbinds the device context before it is released, so the graphics object does not keep a
        // handle that is no longer valid.
        gfx->bind_target(c_variant::make<void*>(nullptr));
        (void)target->ReleaseDC(dc);
        BYTE* dib = nullptr;
        if (target->LockBits(&dib) != S_OK)
            return out;
        // The pixels follow the bitmap header, with the bottom row first. Row y from the top is
        // therefore row 99 - y in memory: y = 0 starts at index 9900. The mask drops the highest
        // byte, which is not part of the colour.
        const auto* rows = reinterpret_cast<const UINT32*>(dib + sizeof(BITMAPINFOHEADER));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                out.push_back(rows[size_t(99 - y) * 100 + size_t(x)] & 0xFFFFFF);
        (void)target->UnlockBits();
        return out;
    }

    static inline LONG s_picture = 0;
};

// Gives the float's bits as an attribute value: points(4.0f) is 0x40800000, not 4.
LONG_PTR points(float v)
{
    UINT32 bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return LONG_PTR(bits);
}

TEST_F(PictureOutline, APictureWhoseLineIsOffHasNoOutlineAndASetLineIsDrawnAsSet)
{
    // These are in the order of the pixels read back, with red highest. RGB() puts red lowest, so
    // the attribute RGB(0, 0, 255) is 0xFF0000 but appears as 0x0000FF in the result.
    constexpr UINT32 white = 0xFFFFFF, green = 0x00FF00, blue = 0x0000FF;
    const struct {
        const char* name;
        bool styled;
        std::initializer_list<std::pair<LONG, LONG_PTR>> own;
        UINT32 outside, inside; // two pixels each side of the picture's edge
    } cases[] = {
        // As the .docx import leaves a picture without a border: no line attributes at all.
        {"no style, no line", false, {}, white, green},
        {"no style, line off", false, {{0x1FC, 0}}, white, green},
        {"no style, line off with a colour", false, {{0x1FC, 0}, {0x1C0, RGB(0, 0, 255)}}, white, green},
        {"picture style", true, {}, white, green},
        // A line of 4 points centred on the edge covers two pixels each side of it.
        {"no style, blue line", false, {{0x1FC, 1}, {0x1C0, RGB(0, 0, 255)}, {0x1CB, points(4.0f)}}, blue, blue},
        {"picture style, blue line", true, {{0x1FC, 1}, {0x1C0, RGB(0, 0, 255)}, {0x1CB, points(4.0f)}}, blue,
         blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<UINT32> px = draw(c.styled, c.own);
        // Must stop the test here, because at() indexes the vector without checking its bounds.
        ASSERT_EQ(px.size(), 100u * 100u);
        auto at = [&](int x, int y) { return px[size_t(y) * 100 + size_t(x)]; };
        // Along every side, away from the corners.
        for (int i = 30; i < 70; i += 5) {
            for (int d : {1, 2}) {
                EXPECT_EQ(at(20 - d, i), c.outside) << "left " << i;
                EXPECT_EQ(at(80 + d - 1, i), c.outside) << "right " << i;
                EXPECT_EQ(at(i, 20 - d), c.outside) << "top " << i;
                EXPECT_EQ(at(i, 80 + d - 1), c.outside) << "bottom " << i;
                EXPECT_EQ(at(20 + d - 1, i), c.inside) << "left inside " << i;
                EXPECT_EQ(at(80 - d, i), c.inside) << "right inside " << i;
                EXPECT_EQ(at(i, 20 + d - 1), c.inside) << "top inside " << i;
                EXPECT_EQ(at(i, 80 - d), c.inside) << "bottom inside " << i;
            }
            // Beyond the line and well inside the picture.
            EXPECT_EQ(at(20 - 4, i), white);
            // The middle must be green in every case, which shows that the picture was really
            // drawn and that the line did not fill it.
            EXPECT_EQ(at(50, i), green);
        }
    }
}

} // namespace
