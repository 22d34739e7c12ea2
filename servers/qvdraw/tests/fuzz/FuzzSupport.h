// Null tapes that the fuzz targets draw into: they check nothing, they only take the calls.
#pragma once

#include "servers/qvdraw/preset-engine/DrawCmd.h"
#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

namespace qvdraw_fuzz {

// For the newer shape model. The draw state passed in is left untouched, even by moves, lines and
// curves.
struct NullModelTape final : qvo::shapes::I_tape {
    void begin_path(qvo::shapes::path_draw_state&, INT32, bool, bool) override {}
    void move_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>&) override {}
    void line_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>&) override {}
    void curve_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>&, const qvo::TDPoint<double>&,
                  const qvo::TDPoint<double>&) override
    {
    }
    void close_figure(qvo::shapes::path_draw_state&) override {}
    void end_drawing(qvo::shapes::path_draw_state&) override {}
};

// Unlike the tape above, this one must do some work: moves, lines and curves set the context's
// current point, a curve using its end point and ignoring the control points.
struct NullShpTape final : qvo::shp::I_tape {
    void fill(qvo::shp::I_draw_ctx&, INT32) override {}
    void stroke(qvo::shp::I_draw_ctx&, INT32) override {}
    void move_to(qvo::shp::I_draw_ctx& c, const qvo::TDPoint<double>& p) override { c.set_current_point(p); }
    void line_to(qvo::shp::I_draw_ctx& c, const qvo::TDPoint<double>& p) override { c.set_current_point(p); }
    void curve_to(qvo::shp::I_draw_ctx& c, const qvo::TDPoint<double>& e, const qvo::TDPoint<double>&,
                  const qvo::TDPoint<double>&) override
    {
        c.set_current_point(e);
    }
    void close(qvo::shp::I_draw_ctx&) override {}
    void end(qvo::shp::I_draw_ctx&) override {}
    void escape(qvo::shp::I_draw_ctx&, INT32) override {}
};

} // namespace qvdraw_fuzz

#include "servers/qvdraw/tests/StubDrawing.h"

namespace qvdraw_fuzz {

// A drawing whose curve accepts every call.
class NullDrawing final : public qvdraw_test::StubDrawing, public qvdraw_test::StubCurve, public qvdraw_test::StubSubpath {
public:
    // One object serves as drawing, curve and subpath, so each answer is cast to the matching
    // base. IUnknown goes through IDrawing, since the several bases would make a direct cast
    // ambiguous. A subpath is not offered here.
    STDMETHOD(QueryInterface)(REFIID riid, void** pp) override
    {
        *pp = nullptr;
        if (riid == qvcom::uuid_of<ICurve>())
            *pp = static_cast<ICurve*>(this);
        else if (riid == IID_IUnknown || riid == qvcom::uuid_of<IDrawing>())
            *pp = static_cast<IDrawing*>(this);
        return *pp ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: Release never destroys the object, so its lifetime is that of the variable
    // holding it, and interface pointers must not outlive that.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Reports success without writing to the rectangle, so the caller's values stay as they were.
    STDMETHOD(GetBox)(_tagAARect_i*) override { return S_OK; }
    STDMETHOD(SetBox)(_tagAARect_i*) override { return S_OK; }
    // The object hands itself out as the subpath, so nothing is allocated per subpath and segments
    // land in the empty methods below.
    STDMETHOD(CreateSubpath)(float, float, ISubpath** out) override
    {
        *out = this;
        return S_OK;
    }
    STDMETHOD(AppendLineSegment1)(float, float, LONG) override { return S_OK; }
    STDMETHOD(AppendBezierSegment4)(float, float, float, float, float, float, LONG) override { return S_OK; }
    STDMETHOD(Close)(LONG) override { return S_OK; }
};

} // namespace qvdraw_fuzz
