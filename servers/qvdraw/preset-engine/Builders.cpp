/*
 * Collects a shape's formulas and path commands piece by piece and draws the result onto a
 * drawing's curve. The v11 builder takes named text attributes, while the v12 builder takes single
 * guides and path commands with ids. In both, build compiles the formulas, creates a drawing
 * context and runs the commands in order, and their output reaches the curve through
 * C_tape_on_curve. Outcomes are kept in m_status, and set_box gives the drawing its frame at the
 * end.
 */
#include "servers/qvdraw/preset-engine/Builders.h"

#include "servers/qvdraw/preset-engine/Prefactory.h"
#include "servers/qvdraw/preset-engine/V11Shape.h"
#include "servers/qvdraw/preset-engine/V12Formula.h"
#include "platform/win/Utf.h"

namespace qvo::shp::imp {

// The tape holds its own reference, apart from the one build gets from curve_of. A null curve is
// accepted, and move_to then records E_POINTER.
C_tape_on_curve::C_tape_on_curve(ICurve* curve) : m_curve(curve)
{
    if (m_curve)
        m_curve->AddRef();
}

C_tape_on_curve::~C_tape_on_curve()
{
    finish();
}

void C_tape_on_curve::drop_subpath()
{
    if (m_subpath)
        m_subpath->Release();
    m_subpath = nullptr;
}

void C_tape_on_curve::move_to(I_draw_ctx& ctx, const TDPoint<double>& p)
{
    // The old subpath must go first, because CreateSubpath writes its result into the same
    // pointer.
    drop_subpath();
    m_current = p;
    ctx.set_current_point(p);
    m_last = m_curve ? m_curve->CreateSubpath(float(p.x), float(p.y), &m_subpath) : E_POINTER;
    // With the pointer null, later lines and curves only move the current point, and m_last keeps
    // the failure until the next move or end.
    if (FAILED(m_last))
        drop_subpath();
}

void C_tape_on_curve::line_to(I_draw_ctx& ctx, const TDPoint<double>& p)
{
    m_current = p;
    ctx.set_current_point(p);
    if (m_subpath)
        m_last = m_subpath->AppendLineSegment1(float(p.x), float(p.y), 1);
}

void C_tape_on_curve::curve_to(I_draw_ctx& ctx, const TDPoint<double>& e, const TDPoint<double>& c1,
                               const TDPoint<double>& c2)
{
    m_current = e;
    ctx.set_current_point(e);
    if (m_subpath)
        m_last = m_subpath->AppendBezierSegment4(float(e.x), float(e.y), float(c1.x), float(c1.y), float(c2.x),
                                                 float(c2.y), 1);
}

void C_tape_on_curve::close(I_draw_ctx& ctx)
{
    // SSubpath::Close moves the last segment's end onto the start. Where the curve closes that
    // way, this zero-length line is the segment that gets moved: after (0,0), (5,0), (5,5) it
    // becomes the edge from (5,5) to (0,0), and the drawn one keeps its end.
    line_to(ctx, m_current);
    if (m_subpath)
        m_last = m_subpath->Close(1);
}

void C_tape_on_curve::end(I_draw_ctx&)
{
    drop_subpath();
    m_last = S_OK;
}

// May run twice, once from build and once from the destructor: the pointers are null after the
// first run, so nothing is released again.
bool C_tape_on_curve::finish()
{
    drop_subpath();
    if (m_curve)
        m_curve->Release();
    m_curve = nullptr;
    return SUCCEEDED(m_last);
}

namespace {

// The drawing's curve, or null.
ICurve* curve_of(IDrawing* drawing)
{
    ICurve* curve = nullptr;
    // A successful query hands over a reference, which the caller has to release.
    if (!drawing || FAILED(drawing->QueryInterface(&curve)))
        return nullptr;
    return curve;
}

void set_box(IDrawing* drawing, const TDRect<double>& frame)
{
    _tagAARect_i box{float(frame.x0), float(frame.y0), float(frame.x1), float(frame.y1)};
    drawing->SetBox(&box);
}

// Narrow texts are UTF-8 whatever the process locale.
std::string narrow(const std::u16string& s)
{
    return qvwin::ToUtf8(s);
}

} // namespace

namespace v11 {

C_cgbuild::C_cgbuild()
{
    m_geometry.builder = create_build_2003();
}

C_cgbuild::~C_cgbuild() = default;

void C_cgbuild::set_attribute(const std::string& name, const std::string& text)
{
    try {
        if (name == "path")
            N_path::parse_path(m_geometry, text);
        else if (name == "eqn")
            N_fmla::parse_formulas(m_geometry, text);
        else if (name == "connectlocs")
            N_cite::parse_points(m_geometry, text);
        else if (name != "connecttype" && name != "textboxrect") {
            // The two names excluded by the test above are accepted without being stored. For
            // other names the early return keeps this status from being overwritten with
            // status_ok.
            m_status = status_unknown_attribute;
            return;
        }
        m_status = status_ok;
    } catch (const parse_exception&) {
        m_status = status_bad_formula;
    }
}

void C_cgbuild::set_integer(const std::string&, INT32)
{
    m_status = status_ok;
}

void C_cgbuild::set_real(const std::string&, double)
{
    m_status = status_ok;
}

INT32 C_cgbuild::build(IDrawing* drawing, const TDRect<double>& frame)
{
    ICurve* curve = curve_of(drawing);
    // The return value is 0 here too, so only m_status tells the caller that nothing was drawn.
    if (!curve) {
        m_status = status_no_curve;
        return 0;
    }
    INT32 result = 0;
    try {
        // The context is given the tape's address, so the tape is declared first and destroyed
        // after it.
        C_tape_on_curve tape(curve);
        m_calc = m_geometry.builder->compile();
        ref<DRAW_CTX> ctx = create_draw_ctx(m_calc, &tape, create_limo(frame), frame);
        for (const auto& c : m_geometry.commands)
            if (c)
                c->draw(*ctx.get());
        if (!tape.finish())
            result = status_curve_failed;
        set_box(drawing, frame);
    } catch (const std::exception&) {
        result = status_exception;
    }
    // Reached with or without an exception. The tape has already dropped its own reference when
    // the try block ended, and this gives back the one from curve_of.
    curve->Release();
    m_status = result;
    return result;
}

} // namespace v11

namespace v12 {

C_cgbuild::C_cgbuild()
{
    m_geometry.builder = create_build_2007();
}

C_cgbuild::~C_cgbuild() = default;

INT32 C_cgbuild::add_guide(const std::u16string& name, const std::u16string& formula)
{
    const std::string text = narrow(formula);
    if (text.empty()) {
        m_status = status_empty_formula;
        return -1;
    }
    try {
        const INT32 id = N_fmla::parse_formula(m_geometry, text);
        const std::string n = narrow(name);
        // The guide is registered under its UTF-8 and its wide name, and find_guide looks up the
        // wide one. An unnamed guide can be reached only by the returned id.
        if (!name.empty() && id != -1) {
            m_geometry.builder->set_name(id, n);
            m_geometry.builder->set_wide_name(id, name);
        }
        return id;
    } catch (const parse_exception&) {
        m_status = status_bad_formula;
        return -1;
    }
}

void C_cgbuild::mark(INT32 id, INT32 flag)
{
    m_geometry.builder->mark_builtin(id, flag);
}

INT32 C_cgbuild::find_guide(const std::u16string& name)
{
    const INT32 id = m_geometry.builder->find_wide_name(name);
    if (id == -1)
        m_status = status_guide_not_found;
    return id;
}

void C_cgbuild::add_path_extent(const double* width, const double* height)
{
    if (!width || !height)
        return;
    // Draw commands take ids rather than numbers, so both sizes become constants first.
    const UINT32 w = m_geometry.builder->add_constant(*width);
    const UINT32 h = m_geometry.builder->add_constant(*height);
    m_geometry.commands.push_back(create_draw_cmd(cmd_x_extent, {w, h}));
}

void C_cgbuild::add_path_command(INT32 kind, const UINT32* ids, UINT32 count)
{
    // Indexed by the caller's kind, so the order is part of the interface: kind 3 is a line. A
    // longer table also needs a higher bound in the check below.
    static constexpr UINT32 kCodes[] = {cmd_x_arcto, cmd_close, cmd_curveto, cmd_lineto, cmd_moveto, cmd_qb};
    if (kind < 0 || kind > 5) {
        m_status = status_bad_path_kind;
        return;
    }
    std::vector<UINT32> args;
    // With null ids the command gets no arguments, whatever count says.
    if (ids)
        args.assign(ids, ids + count);
    m_geometry.commands.push_back(create_draw_cmd(kCodes[kind], std::move(args)));
}

INT32 C_cgbuild::build(IDrawing* drawing, const TDRect<double>& frame)
{
    ICurve* curve = curve_of(drawing);
    if (!curve) {
        m_status = status_no_curve;
        return 0;
    }
    INT32 result = 0;
    try {
        A_build& b = *m_geometry.builder.get();
        const INT32 bottom = b.builtin(pre_b), top = b.builtin(pre_t), left = b.builtin(pre_l),
                    right = b.builtin(pre_r);
        C_tape_on_curve tape(curve);
        m_calc = b.compile();
        const double W = frame.x1 - frame.x0;
        const double H = frame.y1 - frame.y0;
        // The shape is drawn from (0, 0), and only set_box gets the real position. A frame from
        // (100, 50) to (300, 150) gives W = 200 and H = 100.
        const TDRect<double> local{0, 0, W, H};
        ref<DRAW_CTX> ctx = create_draw_ctx(m_calc, &tape, create_limo(local), local);
        // The edge values can be set only once m_calc exists, and must be in place before a
        // command draws with formulas that use them.
        m_calc->set_value(UINT32(top), 0);
        m_calc->set_value(UINT32(left), 0);
        m_calc->set_value(UINT32(bottom), H);
        m_calc->set_value(UINT32(right), W);
        // Each move creates a subpath without segments, so the four corners of the box come before
        // the shape in the curve. The last one, at (W, H), stays current until the first command
        // moves elsewhere.
        for (const TDPoint<double>& corner :
             {TDPoint<double>{0, 0}, TDPoint<double>{W, 0}, TDPoint<double>{0, H}, TDPoint<double>{W, H}})
            tape.move_to(*ctx.get(), corner);
        for (const auto& c : m_geometry.commands)
            if (c)
                c->draw(*ctx.get());
        // Finishing before set_box releases the tape's subpath and curve first. A failed curve
        // call gives status_curve_failed, but the frame is still set.
        if (!tape.finish())
            result = status_curve_failed;
        set_box(drawing, frame);
    } catch (const std::exception&) {
        result = status_exception;
    }
    curve->Release();
    m_status = result;
    return result;
}

} // namespace v12
} // namespace qvo::shp::imp
