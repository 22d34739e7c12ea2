// Custom geometry read from files (VML and DrawingML) built onto a drawing's curve.
#pragma once

#include "servers/qvdraw/preset-engine/Geometry.h"
#include "servers/qvdraw/public/Drawings.h"

#include <string>

namespace qvo::shp::imp {

// Writes the engine's outline onto a curve: a subpath per move, segments appended to it.
class C_tape_on_curve final : public I_tape {
public:
    explicit C_tape_on_curve(ICurve* curve);
    ~C_tape_on_curve() override;
    void fill(I_draw_ctx&, INT32) override {}
    void stroke(I_draw_ctx&, INT32) override {}
    void move_to(I_draw_ctx& ctx, const TDPoint<double>& p) override;
    void line_to(I_draw_ctx& ctx, const TDPoint<double>& p) override;
    void curve_to(I_draw_ctx& ctx, const TDPoint<double>& end, const TDPoint<double>& c1,
                  const TDPoint<double>& c2) override;
    void close(I_draw_ctx& ctx) override;
    void end(I_draw_ctx& ctx) override;
    void escape(I_draw_ctx&, INT32) override {}
    // Drops the subpath and the curve; true when the last call succeeded.
    bool finish();

private:
    void drop_subpath();

    ICurve* m_curve;
    ISubpath* m_subpath = nullptr;
    HRESULT m_last = S_OK;
    TDPoint<double> m_current{0, 0};
};

// Status codes of the builders.
enum build_status : INT32 {
    status_ok = 0,
    status_empty_formula = 1,
    status_bad_formula = 3,
    status_guide_not_found = 4,
    status_bad_path_kind = 5,
    status_no_curve = 6,
    status_curve_failed = 7,
    status_exception = 8,
    status_unknown_attribute = 100,
};

namespace v11 {

// The VML builder: "path", "eqn" and "connectlocs" texts in the 2003 dialect.
class C_cgbuild {
public:
    C_cgbuild();
    ~C_cgbuild();
    // A text that does not parse sets status 3 (nothing of it is kept past the fault).
    void set_attribute(const std::string& name, const std::string& text);
    void set_integer(const std::string& name, INT32 value);
    void set_real(const std::string& name, double value);
    // 0 when the drawing is no curve (status 6); otherwise the failures since the last build.
    INT32 build(IDrawing* drawing, const TDRect<double>& frame);
    INT32 status() const { return m_status; }

private:
    INT32 m_status = 0;
    C_geometry m_geometry;
    ref<A_calc> m_calc;
};

} // namespace v11

namespace v12 {

// The DrawingML builder: guides, path extents and path commands of item ids.
class C_cgbuild {
public:
    C_cgbuild();
    ~C_cgbuild();
    // The guide's item id, or -1 (status 1 for an empty formula, 3 for one that does not parse).
    INT32 add_guide(const std::u16string& name, const std::u16string& formula);
    void mark(INT32 id, INT32 flag);
    // The id of a guide add_guide named; -1 and status 4 when there is none.
    INT32 find_guide(const std::u16string& name);
    void add_path_extent(const double* width, const double* height);
    // Kinds 0 to 5: arcTo, close, cubicBezTo, lnTo, moveTo, quadBezTo; others set status 5.
    void add_path_command(INT32 kind, const UINT32* ids, UINT32 count);
    INT32 build(IDrawing* drawing, const TDRect<double>& frame);
    INT32 status() const { return m_status; }

private:
    INT32 m_status = 0;
    C_geometry m_geometry;
    ref<A_calc> m_calc;
};

} // namespace v12
} // namespace qvo::shp::imp
