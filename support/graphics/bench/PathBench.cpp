// A slide's worth of filled, outlined and shadowed paths drawn through the graphics object onto
// a raster surface, beside cairo drawing the same paths directly (the outside peer).
#include "platform/gdi/Gdi.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>

// Declared here and called directly, so that the benchmark gets its objects without COM
// registration or an activation call.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

namespace {

// Sixty shapes fill ten columns and six rows. The last one, i = 59, starts at (848, 580) and ends
// at (928, 670), inside the 960 by 720 surface.
constexpr int kWidth = 960, kHeight = 720, kShapes = 60;

// The caller owns the one reference that comes back and releases it. The class factory is needed
// just for the one call and is released here; without a factory the result is null.
template <class T>
T* Make(REFCLSID clsid)
{
    IClassFactory* f = nullptr;
    T* out = nullptr;
    if (SUCCEEDED(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)))) {
        f->CreateInstance(nullptr, qvcom::uuid_of<T>(), reinterpret_cast<void**>(&out));
        f->Release();
    }
    return out;
}

// Attribute values are integers, so a float travels as its bit pattern and not as a rounded
// number: 1.5f becomes 0x3FC00000. Going through uint32_t keeps the upper half zero where LONG_PTR
// has 64 bits.
LONG_PTR Float(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return LONG_PTR(bits);
}

struct ShapeGeom {
    float x, y, w, h;
};

ShapeGeom Geom(int i) { return {float(20 + (i % 10) * 92), float(20 + (i / 10) * 112), 80.0f, 90.0f}; }

// Four quarter curves starting at the rightmost point. PutBezierSegment takes the end point first
// and the two control points after it, unlike cairo_curve_to.
void Ellipse(IGraphics* g, const ShapeGeom& s)
{
    const float k = 0.5522847f;
    float cx = s.x + s.w / 2, cy = s.y + s.h / 2, rx = s.w / 2, ry = s.h / 2;
    g->CreateSubpath(cx + rx, cy);
    g->PutBezierSegment(cx, cy + ry, cx + rx, cy + k * ry, cx + k * rx, cy + ry, 1);
    g->PutBezierSegment(cx - rx, cy, cx - k * rx, cy + ry, cx - rx, cy + k * ry, 1);
    g->PutBezierSegment(cx, cy - ry, cx - rx, cy - k * ry, cx - k * rx, cy - ry, 1);
    g->PutBezierSegment(cx + rx, cy, cx + k * rx, cy - ry, cx + rx, cy - k * ry, 1);
    g->CloseSubpath();
}

void ThroughGraphics(benchmark::State& state)
{
    ISurface* surface = Make<ISurface>(CLSID_QVSurface);
    IGraphics* g = Make<IGraphics>(CLSID_QVGraphics);
    IAttributeSet* attrs = nullptr;
    g->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&attrs));
    surface->CreateSurface32(kWidth, kHeight);
    HDC dc = nullptr;
    surface->GetDC(&dc);
    g->SetHDC(dc);
    RECT device{0, 0, kWidth, kHeight};
    _tagAARect_i logical{0, 0, float(kWidth), float(kHeight)};
    g->SetupViewportEx(&device, &logical);
    // These go into the object's own attribute set. No path set is given below, so the lookup of
    // each style value ends up here.
    attrs->SetAttribute(385, 0x3399FF);
    attrs->SetAttribute(448, 0x202020);
    attrs->SetAttribute(459, Float(1.5f));
    attrs->SetAttribute(574, 1);
    for (auto _ : state) {
        surface->ClearSurface(RGB(255, 255, 255));
        for (int i = 0; i < kShapes; ++i) {
            // Draw keeps the collected paths; without this call shape i would draw all the earlier
            // ones again.
            g->ClearPath();
            Ellipse(g, Geom(i));
            g->Draw();
        }
    }
    // The object lets go of the DC before the surface takes it back.
    g->SetHDC(nullptr);
    surface->ReleaseDC(dc);
    attrs->Release();
    g->Release();
    surface->Release();
}
BENCHMARK(ThroughGraphics)->Unit(benchmark::kMillisecond);

void CairoDirectly(benchmark::State& state)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int i = 0; i < kShapes; ++i) {
            ShapeGeom g = Geom(i);
            // Pass 0 paints the grey copy shifted by 2 pixels, pass 1 the shape itself over it.
            for (int pass = 0; pass < 2; ++pass) {
                double off = pass ? 0.0 : 2.0;
                cairo_save(cr);
                cairo_translate(cr, g.x + g.w / 2 + off, g.y + g.h / 2 + off);
                cairo_scale(cr, g.w / 2, g.h / 2);
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                // Restoring drops the scale but keeps the path, so the 1.5 line width below is in
                // pixels and even all round; under the scale it would be stretched with the
                // ellipse.
                cairo_restore(cr);
                if (pass)
                    cairo_set_source_rgb(cr, 1.0, 0.6, 0.2);
                else
                    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }
        }
        cairo_destroy(cr);
    }
    cairo_surface_destroy(s);
}
BENCHMARK(CairoDirectly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
