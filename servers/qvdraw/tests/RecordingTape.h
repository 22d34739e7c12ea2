// A tape that writes each operation it receives as one line of text.
#pragma once

#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvdraw_test {

struct RecordingTape : qvo::shapes::I_tape {
    struct Op {
        char kind;
        std::vector<qvo::TDPoint<double>> points;
    };
    std::vector<Op> ops;
    std::string text;

    static std::string fmt(const qvo::TDPoint<double>& p)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %.6g,%.6g", p.x, p.y);
        return buf;
    }
    void begin_path(qvo::shapes::path_draw_state&, INT32 fill, bool ext, bool stroke) override
    {
        ops.push_back({'B', {}});
        text += "begin " + std::to_string(fill) + (ext ? " ext" : "") + (stroke ? " stroke" : "") + "\n";
    }
    void move_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>& p) override
    {
        ops.push_back({'M', {p}});
        text += "M" + fmt(p) + "\n";
    }
    void line_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>& p) override
    {
        ops.push_back({'L', {p}});
        text += "L" + fmt(p) + "\n";
    }
    void curve_to(qvo::shapes::path_draw_state&, const qvo::TDPoint<double>& e, const qvo::TDPoint<double>& c1,
                  const qvo::TDPoint<double>& c2) override
    {
        ops.push_back({'C', {e, c1, c2}});
        text += "C" + fmt(e) + fmt(c1) + fmt(c2) + "\n";
    }
    void close_figure(qvo::shapes::path_draw_state&) override
    {
        ops.push_back({'Z', {}});
        text += "Z\n";
    }
    void end_drawing(qvo::shapes::path_draw_state&) override
    {
        ops.push_back({'E', {}});
        text += "E\n";
    }
    size_t count(char kind) const
    {
        size_t n = 0;
        for (const Op& op : ops)
            n += op.kind == kind;
        return n;
    }
};

} // namespace qvdraw_test
