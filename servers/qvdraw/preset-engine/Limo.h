// The design-space mapping (21600 by 21600 onto a frame) and the adjust handles of the
// older shape definitions.
#pragma once

#include "libs/qvo/core/Rotation.h"
#include "servers/qvdraw/preset-engine/Calc.h"

namespace qvo::shp {

// The mapping formulas of the engine's rotation records.
TDPoint<double> map_point(const D_rotation& m, const TDPoint<double>& p);
TDPoint<double> unmap_point(const D_rotation& m, const TDPoint<double>& q);
// Carries the source rectangle onto the target; extents below 1e-7 give scale 0.
D_rotation rect_to_rect(const TDRect<double>& source, const TDRect<double>& target);

class I_limo : public I_ref_count {
public:
    virtual void push_enabled(bool enabled) = 0;
    virtual void pop_enabled() = 0;
    virtual TDPoint<double> map(const TDPoint<double>& p) const = 0;
    virtual TDPoint<double> map_curve_end(const TDPoint<double>& end, const TDPoint<double>& r1,
                                          const TDPoint<double>& r2, const TDPoint<double>& r3) const = 0;
    virtual TDPoint<double> map_line_end(const TDPoint<double>& end, const TDPoint<double>& reference) const = 0;
    virtual TDPoint<double> map_shifted(const TDPoint<double>& p) const = 0;
    virtual TDPoint<double> unmap(const TDPoint<double>& q) const = 0;
};

namespace imp {

// From a frame: no shift. From a frame and a limo point: the longer side's excess shifts.
ref<I_limo> create_limo(const TDRect<double>& frame);
ref<I_limo> create_limo(const TDRect<double>& frame, const TDPoint<double>& limo);

// What a handle or site call sees: the calculator, the frame and its mapping.
struct handle_ctx {
    ref<A_calc> calc;
    TDRect<double> frame;
    ref<I_limo> limo;
    bool narrow = false; // frame width below 1
    bool flat = false;   // frame height below 1
};

class C_handle : public I_ref_count {
public:
    class C_pos_val : public I_ref_count {
    public:
        // A fixed component never writes; -1 bounds mean none.
        C_pos_val(bool fixed, INT32 kept, INT32 value, INT32 lower, INT32 upper)
            : m_fixed(fixed), m_kept(kept), m_value(value), m_lower(lower), m_upper(upper)
        {
        }
        double value(const handle_ctx& c) const;
        double lower(const handle_ctx& c) const;
        bool has_lower() const { return m_lower != -1; }
        double set_component(const handle_ctx& c, double v) const;
        INT32 value_id() const { return m_value; }
        INT32 kept() const { return m_kept; }

    private:
        bool m_fixed;
        INT32 m_kept;
        INT32 m_value;
        INT32 m_lower;
        INT32 m_upper;
    };

    virtual TDPoint<double> position(const handle_ctx& c) const = 0;
    virtual void set_position(const handle_ctx& c, const TDPoint<double>& p) const = 0;
};

class C_xy_handle : public C_handle {
public:
    C_xy_handle(ref<C_pos_val> x, ref<C_pos_val> y, bool swap) : m_x(std::move(x)), m_y(std::move(y)), m_switch(swap) {}
    TDPoint<double> position(const handle_ctx& c) const override;
    void set_position(const handle_ctx& c, const TDPoint<double>& p) const override;

private:
    bool swapped(const handle_ctx& c) const;

    ref<C_pos_val> m_x;
    ref<C_pos_val> m_y;
    bool m_switch;
};

ref<C_handle::C_pos_val> create_pos_val(bool fixed, INT32 kept, INT32 value, INT32 lower, INT32 upper);
ref<C_handle> create_xy_handle(ref<C_handle::C_pos_val> x, ref<C_handle::C_pos_val> y, bool swap);

} // namespace imp
} // namespace qvo::shp
