// A tape that paints the shape model's outline with cairo: fill black, 2 pt outline.
#pragma once

#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

#include <cairo.h>

namespace qvdraw_test {

// Collects one path at a time in the cairo context and paints it when the next path begins or the
// drawing ends. The context is borrowed: the caller keeps it alive and destroys it.
class CairoTape final : public qvo::shapes::I_tape {
public:
    explicit CairoTape(cairo_t* cr) : m_cr(cr) {}
    void begin_path(qvo::shapes::path_draw_state&, INT32 fill, bool, bool stroke) override
    {
        // Must come before the flags change, since the pending path is painted with its own flags.
        flush();
        m_fill = fill != 1;
        m_stroke = stroke;
    }
    void move_to(qvo::shapes::path_draw_state& s, const qvo::TDPoint<double>& p) override
    {
        cairo_move_to(m_cr, s.unit_x * p.x + s.frame_left, s.unit_y * p.y + s.frame_top);
        m_open = true;
    }
    void line_to(qvo::shapes::path_draw_state& s, const qvo::TDPoint<double>& p) override
    {
        // cairo would treat a line without a current point as a move, so lines before the first
        // move of a path are skipped.
        if (m_open)
            cairo_line_to(m_cr, s.unit_x * p.x + s.frame_left, s.unit_y * p.y + s.frame_top);
    }
    void curve_to(qvo::shapes::path_draw_state& s, const qvo::TDPoint<double>& e, const qvo::TDPoint<double>& a,
                  const qvo::TDPoint<double>& b) override
    {
        // The end point arrives first here, while cairo wants it after both control points.
        if (m_open)
            cairo_curve_to(m_cr, float(s.unit_x * a.x + s.frame_left), float(s.unit_y * a.y + s.frame_top),
                           float(s.unit_x * b.x + s.frame_left), float(s.unit_y * b.y + s.frame_top),
                           float(s.unit_x * e.x + s.frame_left), float(s.unit_y * e.y + s.frame_top));
    }
    void close_figure(qvo::shapes::path_draw_state&) override { cairo_close_path(m_cr); }
    void end_drawing(qvo::shapes::path_draw_state&) override { flush(); }

private:
    void flush()
    {
        cairo_set_source_rgb(m_cr, 0, 0, 0);
        // The fill keeps the path so that the outline can be drawn over it.
        if (m_fill)
            cairo_fill_preserve(m_cr);
        if (m_stroke) {
            // Measured in user-space units, so it is 2 pt where one unit is a point.
            cairo_set_line_width(m_cr, 2);
            cairo_stroke_preserve(m_cr);
        }
        cairo_new_path(m_cr);
        m_fill = m_stroke = m_open = false;
    }

    cairo_t* m_cr;
    bool m_fill = false;
    bool m_stroke = false;
    bool m_open = false;
};

} // namespace qvdraw_test
