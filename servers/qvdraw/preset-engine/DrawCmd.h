// Draw commands of the older shape definitions, the drawing context and the output tape.
#pragma once

#include "servers/qvdraw/preset-engine/Limo.h"

#include <vector>

namespace qvo::shp {

class I_draw_ctx;

// Receives the mapped outline; a tape stores each point it gets as the context's current point.
class I_tape {
public:
    virtual ~I_tape();
    virtual void fill(I_draw_ctx& ctx, INT32 style) = 0;
    virtual void stroke(I_draw_ctx& ctx, INT32 flag) = 0;
    virtual void move_to(I_draw_ctx& ctx, const TDPoint<double>& p) = 0;
    virtual void line_to(I_draw_ctx& ctx, const TDPoint<double>& p) = 0;
    virtual void curve_to(I_draw_ctx& ctx, const TDPoint<double>& end, const TDPoint<double>& c1,
                          const TDPoint<double>& c2) = 0;
    virtual void close(I_draw_ctx& ctx) = 0;
    virtual void end(I_draw_ctx& ctx) = 0;
    virtual void escape(I_draw_ctx& ctx, INT32 code) = 0;
};

class I_draw_ctx : public I_ref_count {
public:
    virtual ref<A_calc> calc() const = 0;
    virtual ref<I_limo> limo() const = 0;
    virtual TDPoint<double> current_point() const = 0;
    virtual void set_current_point(const TDPoint<double>& p) = 0;
    virtual void set_start_point(const TDPoint<double>& p) = 0;
    virtual I_tape* tape() const = 0;
};

namespace imp {

class DRAW_CTX : public I_draw_ctx {
public:
    DRAW_CTX(ref<A_calc> calc, I_tape* tape, ref<I_limo> limo, const TDRect<double>& frame)
        : m_calc(std::move(calc)), m_tape(tape), m_limo(std::move(limo)), m_frame(frame)
    {
    }
    ref<A_calc> calc() const override { return m_calc; }
    ref<I_limo> limo() const override { return m_limo; }
    TDPoint<double> current_point() const override { return m_current; }
    void set_current_point(const TDPoint<double>& p) override { m_current = p; }
    void set_start_point(const TDPoint<double>& p) override { m_start = p; }
    I_tape* tape() const override { return m_tape; }

    const TDRect<double>& frame() const { return m_frame; }
    const TDPoint<double>& start_point() const { return m_start; }
    D_rotation& path_mapping() { return m_mapping; }

private:
    ref<A_calc> m_calc;
    I_tape* m_tape;
    ref<I_limo> m_limo;
    TDRect<double> m_frame;
    TDPoint<double> m_current{0, 0};
    TDPoint<double> m_start{0, 0};
    D_rotation m_mapping;
};

ref<DRAW_CTX> create_draw_ctx(ref<A_calc> calc, I_tape* tape, ref<I_limo> limo, const TDRect<double>& frame);

class BASE_draw_cmd : public I_ref_count {
public:
    explicit BASE_draw_cmd(std::vector<UINT32> args) : m_args(std::move(args)) {}
    virtual void draw(DRAW_CTX& ctx) const = 0;
    const std::vector<UINT32>& arguments() const { return m_args; }

protected:
    std::vector<UINT32> m_args;
};

// Command codes of the factory.
enum draw_code : UINT32 {
    cmd_moveto = 0,
    cmd_lineto,
    cmd_curveto,
    cmd_close,
    cmd_end,
    cmd_rmoveto,
    cmd_rlineto,
    cmd_rcurveto,
    cmd_nofill,
    cmd_nostroke,
    cmd_angleellipseto,
    cmd_angleellipse,
    cmd_arcto,
    cmd_arc,
    cmd_clockwise_arcto,
    cmd_clockwise_arc,
    cmd_qx,
    cmd_qy,
    cmd_qb,
    cmd_esc,
    cmd_x_extent,
    cmd_x_arcto,
};

// Empty for a code above 21.
ref<BASE_draw_cmd> create_draw_cmd(UINT32 code, std::vector<UINT32> args);

// The cubic pieces of the arc of the box's ellipse from a to b degrees (reversed: emitted from
// the last piece back), as start point, then control 1, control 2 and end of each piece.
std::vector<TDPoint<double>> arc_pieces(const TDRect<double>& box, double a, double b, bool reversed);
// The DrawingML form: from st through the signed sweep sw, in degrees.
std::vector<TDPoint<double>> signed_pieces(const TDRect<double>& box, double st, double sw);

} // namespace imp
} // namespace qvo::shp
