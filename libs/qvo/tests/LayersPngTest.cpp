// The layers draw into an off-screen image through a graphics wrapper registered under the
// late-bound name, as the windows library's wrapper is; the image is compared with a PNG.
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayerItem.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qvo {
namespace {

// A wrapper over a cairo image: the mapping and frames become the cairo transform.
class CairoGfx : public O_entity_root, public gfx::I_old_gfx {
public:
    // The cairo context is borrowed, not referenced, so it must stay alive for as long as the
    // wrapper draws.
    result32 final_construct(cairo_t* cr)
    {
        m_cr = cr;
        return ok;
    }
    void set_scale(double s) override { m_scale = s; }
    void set_mapping(const DRect& from, const DRect& to) override
    {
        // Starts from the identity so that each layer's mapping replaces the previous one instead
        // of multiplying with it.
        cairo_identity_matrix(m_cr);
        cairo_scale(m_cr, m_scale, m_scale);
        // Cairo applies the call made last to a point first: subtract the origin of from, stretch,
        // move to the origin of to, then apply m_scale. From (0,0,60,40) to (0,0,120,80) the
        // factor is 2, so at scale 1 the point (20,20) lands on (40,40). The source rectangle must
        // have a width and height other than zero.
        const double sx = (to.x1 - to.x0) / (from.x1 - from.x0), sy = (to.y1 - to.y0) / (from.y1 - from.y0);
        cairo_translate(m_cr, to.x0, to.y0);
        cairo_scale(m_cr, sx, sy);
        cairo_translate(m_cr, -from.x0, -from.y0);
    }
    void bind_target(c_variant) override {}
    c_variant query_value(LONG) override { return c_variant::make<void*>(nullptr); }
    void push_transform(const DRect& t, const DRect& s, float a) override { push_and_load_transform(t, s, a); }
    void push_and_load_transform(const DRect& t, const DRect& s, float a) override
    {
        // The saved state is what pop_transform restores, so pushes and pops must come in pairs.
        cairo_save(m_cr);
        // Lays the centre of s on the centre of t and turns by a radians about that shared centre,
        // with the sizes stretched from s to t.
        cairo_translate(m_cr, (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);
        cairo_rotate(m_cr, a);
        cairo_scale(m_cr, (t.x1 - t.x0) / (s.x1 - s.x0), (t.y1 - t.y0) / (s.y1 - s.y0));
        cairo_translate(m_cr, -(s.x0 + s.x1) / 2, -(s.y0 + s.y1) / 2);
    }
    void pop_transform() override { cairo_restore(m_cr); }
    void fill(const DRect& r, unsigned rgb)
    {
        // Splits 0xRRGGBB into channels from 0 to 1; 0x2060e0 gives 32/255, 96/255 and 224/255.
        cairo_set_source_rgb(m_cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
        cairo_rectangle(m_cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        cairo_fill(m_cr);
    }

private:
    cairo_t* m_cr = nullptr;
    double m_scale = 1.0;
};

// The factory is called with a context alone, so the cairo target reaches it through this global,
// which must be set before a wrapper is made.
cairo_t* g_cr = nullptr;
TPtr<gfx::I_old_gfx> create_cairo_gfx(ctx::c_ctx)
{
    return create_entity<gfx::I_old_gfx, CairoGfx>(g_cr);
}

// A coloured rectangle on a layer.
class Swatch : public O_entity_root, public I_layer_item, public I_draw {
public:
    result32 final_construct(DRect r, unsigned rgb)
    {
        m_rect = r;
        m_rgb = rgb;
        return ok;
    }
    TPtr<I_layer> get_layer(ctx::c_ctx) override { return {}; }
    result32 set_layer(ctx::c_ctx, TPtr<I_layer>) override { return ok; }
    result32 remove_from_layer(ctx::c_ctx) override { return ok; }
    // Asks for the concrete class because fill is not part of the graphics interface. When the
    // query gives nothing, nothing is painted and the answer is still ok.
    result32 draw(ctx::c_ctx ctx) override
    {
        if (TPtr<CairoGfx> g = query<CairoGfx>(ctx.entity<I_entity>(ctx::keys::old_gfx)))
            g->fill(m_rect, m_rgb);
        return ok;
    }
    DRect m_rect;
    unsigned m_rgb = 0;
};

TPtr<I_layer_item> swatch(DRect r, unsigned rgb)
{
    return create_entity<I_layer_item, Swatch>(r, rgb);
}

// Handles drawn through an area's mapping: a stand-in area that doubles its coordinates.
class DoublingArea : public O_entity_root, public I_layout_area {
public:
    result32 final_construct() { return ok; }
    D_rotation transform(ctx::c_ctx) override { return {}; }
    TDRect<double> view_rect() override { return {0, 0, 120, 80}; }
    TDRect<double> document_rect() override { return {0, 0, 60, 40}; }
    bool is_hit(ctx::c_ctx, const TDPoint<double>&) override { return false; }
    TPtr<I_layer> content_layer() override { return {}; }
    TPtr<I_layer> handles_layer() override { return {}; }
    TPtr<I_root_group> root_group() override { return {}; }
    result32 prepare_gfx(ctx::c_ctx ctx) override
    {
        TPtr<gfx::I_old_gfx> g = ctx.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
        // The scale goes first because set_mapping in CairoGfx reads it while building the matrix;
        // set afterwards, it would wait for the next mapping.
        g->set_scale(ctx.get<double>(ctx::keys::view_scale, 1.0));
        g->set_mapping(document_rect(), view_rect());
        return ok;
    }
    TPtr<I_layout_area_view_filter> view_filter() override { return {}; }
};

// Owns one cairo surface and releases it even when a failed ASSERT leaves the test early.
struct Image {
    cairo_surface_t* surface;
    ~Image() { cairo_surface_destroy(surface); }
};

TEST(LayersPng, BackLayerDrawListAndFrontLayerInOrder)
{
    Image img{cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 120)};
    cairo_t* cr = cairo_create(img.surface);
    // White everywhere first, so pixels that no swatch covers have a known value to compare.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    g_cr = cr;

    ctx::c_ctx root = ctx::c_ctx::root_at(3);
    ctx::c_ctx view = ctx::c_ctx::sub_of(root, 6);
    setup_late_binding(root, 3);
    // The pool is given a pointer to the descriptor, so static storage keeps it valid after this
    // function returns.
    static const proc_desc desc{names::shared_create_old_gfx, u"creates gfx::X_old_gfx wrapper",
                                reinterpret_cast<void*>(&create_cairo_gfx)};
    proc_pool_of(root)->register_proc(root, &desc);
    TPtr<I_layers_manager> layers = create_Layers(view);
    ASSERT_TRUE(layers);

    // Back: a large grey square; draw list: handles through a doubling area; front: red.
    layers->get_back_layer(view)->add_item(view, swatch({10, 10, 110, 90}, 0xc0c0c0));
    TPtr<I_layout_area> area = create_entity<I_layout_area, DoublingArea>();
    TPtr<I_layer> handles = create_handles_area_layer(view, area);
    // Doubled, this swatch covers (40,40)-(100,70), inside the grey one. The red one overlaps
    // both, so a wrong drawing order changes pixels.
    handles->add_item(view, swatch({20, 20, 50, 35}, 0x2060e0));
    layers->add_draw_layer(view, handles);
    layers->get_front_layer(view)->add_item(view, swatch({60, 40, 150, 110}, 0xe02020));

    ctx::c_ctx call = ctx::c_ctx::method(view);
    // CairoGfx ignores the bound target and paints on g_cr, so a null device context is enough.
    call.put_value<void*>(ctx::keys::device_context, nullptr);
    query<I_draw>(layers)->draw(call);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly, as the comparison below
    // does.
    cairo_surface_flush(img.surface);

    const std::string out = std::string(QV_BIN_DIR) + "/qvo_layers_draw.png";
    // Written before the comparison, so a failing run leaves its picture to look at.
    ASSERT_EQ(cairo_surface_write_to_png(img.surface, out.c_str()), CAIRO_STATUS_SUCCESS);
    const std::string expectedPath = std::string(QV_TEST_DATA_DIR) + "/layers_draw.png";
    // With the variable set, the reference is overwritten first and the comparison then runs
    // against the new reference.
    if (std::getenv("QVO_UPDATE_PNG"))
        cairo_surface_write_to_png(img.surface, expectedPath.c_str());
    Image expected{cairo_image_surface_create_from_png(expectedPath.c_str())};
    // Cairo reports an unreadable PNG through an error surface rather than a null pointer, so the
    // status is checked before size and data.
    ASSERT_EQ(cairo_surface_status(expected.surface), CAIRO_STATUS_SUCCESS) << expectedPath;
    ASSERT_EQ(cairo_image_surface_get_width(expected.surface), 160);
    ASSERT_EQ(cairo_image_surface_get_height(expected.surface), 120);
    const unsigned char* a = cairo_image_surface_get_data(img.surface);
    const unsigned char* b = cairo_image_surface_get_data(expected.surface);
    // Rows may be padded, and differently in the two surfaces, so each is stepped by its own
    // stride.
    const int sa = cairo_image_surface_get_stride(img.surface), sb = cairo_image_surface_get_stride(expected.surface);
    // Counts channels, not pixels: one pixel can add up to 3. The fourth byte of a pixel is left
    // out, since RGB24 does not use it.
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c)
                if (a[y * sa + x * 4 + c] != b[y * sb + x * 4 + c])
                    ++differing;
    EXPECT_EQ(differing, 0) << "see " << out;
}

} // namespace
} // namespace qvo
