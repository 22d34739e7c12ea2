#include "libs/qvow/tools/CurveGadget.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/core/Rotation.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace qvo::gadgets {

namespace {

constexpr LONG shape_type_line = 20;

LONG_PTR float_bits(float v)
{
    return static_cast<LONG_PTR>(std::bit_cast<UINT32>(v));
}

DPoint mirror(const DPoint& p, const DPoint& about)
{
    return {2 * about.x - p.x, 2 * about.y - p.y};
}

void grow(DRect& r, const DPoint& p)
{
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
}

struct CurveShape {
    TPtr<I_shape> shape;
    T_com_ptr_0<ICurve> curve;
    T_com_ptr_0<ISubpath> subpath;

    bool make(const ctx::c_ctx& c)
    {
        shape = create_curve_stub(c, TComPtr<IAttributeSet>(), 0);
        if (TPtr<I_old_shape> old = query<I_old_shape>(shape))
            (void)curve.query_from(old->native_drawing().get<TComPtr<IUnknown>>().get());
        return shape && curve;
    }
};

class IMP_curve : public O_entity_root,
                  public IMP_anchor,
                  public I_curve_record,
                  public I_gadget,
                  public I_draw,
                  public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx c)
    {
        // A gadget without its curves could show nothing: it is not made.
        if (!m_path.make(c) || !m_preview.make(c))
            return failed;
        T_com_ptr_0<IAttributeSet> look;
        if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                    reinterpret_cast<void**>(look.put()))) ||
            !look)
            return failed;
        // A dashed line 0.75 wide with round caps and oval heads at both ends.
        (void)look->SetAttribute(0x1FC, 1);
        (void)look->SetAttribute(0x1CB, float_bits(0.75f));
        (void)look->SetAttribute(0x1CE, 6);
        (void)look->SetAttribute(0x1D7, 0);
        (void)look->SetAttribute(0x1D0, 4);
        (void)look->SetAttribute(0x1D1, 4);
        m_guide = create_drwngs_stub(c, shape_type_line, TComPtr<IAttributeSet>(look.get()), 0);
        return m_guide ? ok : failed;
    }

    // ---- I_curve_record ----
    LONG count() override { return static_cast<LONG>(m_points.size()); }
    std::unique_ptr<DPoint[]> copy_points() override
    {
        auto out = std::make_unique<DPoint[]>(m_points.size());
        std::copy(m_points.begin(), m_points.end(), out.get());
        return out;
    }
    std::unique_ptr<LONG[]> copy_kinds() override
    {
        auto out = std::make_unique<LONG[]>(m_kinds.size());
        std::copy(m_kinds.begin(), m_kinds.end(), out.get());
        return out;
    }
    void start(const DPoint& p) override
    {
        const DPoint q = to_area(p);
        m_bounds = {q.x, q.y, q.x, q.y};
        append(q, point_start);
        m_end = m_control1 = m_control2 = m_anchor = q;
        m_path.subpath.reset();
        (void)m_path.curve->CreateSubpath(static_cast<float>(q.x), static_cast<float>(q.y), m_path.subpath.put());
    }
    void add_point(const DPoint& p) override
    {
        const DPoint q = to_area(p);
        m_control1 = m_anchor = q;
        grow(m_bounds, q);
        append(q, point_line);
        if (m_path.subpath)
            (void)m_path.subpath->AppendLineSegment1(static_cast<float>(q.x), static_cast<float>(q.y), 1);
        m_path.shape->set_bounds(ctx::c_ctx::local(), m_bounds);
    }
    void commit() override
    {
        append(m_control1, point_bezier);
        append(m_control2, point_bezier);
        append(m_end, point_bezier);
        grow(m_bounds, m_end);
        grow(m_bounds, m_control1);
        grow(m_bounds, m_control2);
        if (m_path.subpath)
            append_bezier(m_path.subpath.get());
        m_path.shape->set_bounds(ctx::c_ctx::local(), m_bounds);
        m_anchor = m_end;
        m_control1 = mirror(m_control2, m_anchor);
        m_guide->set_bounds(ctx::c_ctx::local(), {m_end.x, m_end.y, m_end.x, m_end.y});
    }
    void set_handle(const DPoint& p) override
    {
        m_control2 = to_area(p);
        rebuild_preview();
        const DPoint other = mirror(m_control2, m_end);
        m_guide->set_bounds(ctx::c_ctx::local(), {m_control2.x, m_control2.y, other.x, other.y});
    }
    void move_end(const DPoint& p) override
    {
        m_end = to_area(p);
        m_control2 = m_end;
        rebuild_preview();
        m_guide->set_bounds(ctx::c_ctx::local(), {m_end.x, m_end.y, m_end.x, m_end.y});
    }

    // ---- I_gadget ----
    void set_area(ctx::c_ctx, TPtr<I_layout_area> area) override { m_area = std::move(area); }
    TPtr<I_layout_area> area(ctx::c_ctx) override { return m_area; }
    result32 show(ctx::c_ctx c) override
    {
        TPtr<I_layers_manager> layers = c.entity<I_layers_manager>(ctx::keys::layers_manager);
        TPtr<I_layer> layer = layers ? layers->get_back_layer(c) : TPtr<I_layer>();
        if (!layer)
            return failed;
        return layer->add_item(c, query<I_layer_item>(outer_entity()));
    }

    // ---- I_draw ----
    result32 draw(ctx::c_ctx c) override
    {
        if (m_area)
            (void)m_area->prepare_gfx(c);
        for (const TPtr<I_shape>& s : {m_path.shape, m_preview.shape})
            if (TPtr<I_drawing_stub> stub = query<I_drawing_stub>(s))
                (void)stub->render_with_style(c, sty::style_curve);
        (void)m_guide->render(c);
        return ok;
    }

    // ---- I_anchor: the bounds, seen from the window ----
    DPoint get_center(ctx::c_ctx) override { return to_window({(m_bounds.x0 + m_bounds.x1) / 2, (m_bounds.y0 + m_bounds.y1) / 2}); }
    void set_center(ctx::c_ctx c, double x, double y) override
    {
        announce(c);
        const DPoint q = to_area({x, y});
        const double hw = (m_bounds.x1 - m_bounds.x0) / 2, hh = (m_bounds.y1 - m_bounds.y0) / 2;
        m_bounds = {q.x - hw, q.y - hh, q.x + hw, q.y + hh};
    }
    DRect get_rect(ctx::c_ctx) override { return window_rect(m_bounds); }
    void set_rect(ctx::c_ctx c, double x0, double y0, double x1, double y1) override
    {
        announce(c);
        const DPoint a = to_area({x0, y0}), b = to_area({x1, y1});
        m_bounds = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    float get_angle(ctx::c_ctx) override { return 0.0f; }
    void set_angle(ctx::c_ctx, float) override {}
    DRect get_bounds(ctx::c_ctx) override { return window_rect(m_bounds); }

private:
    D_rotation mapping() const { return m_area ? m_area->transform(ctx::c_ctx::local()) : D_rotation(); }
    DPoint to_area(const DPoint& p) const { return mapping().unapply(p); }
    DPoint to_window(const DPoint& p) const { return mapping().apply(p); }
    DRect window_rect(const DRect& r) const
    {
        const DPoint a = to_window({r.x0, r.y0}), b = to_window({r.x1, r.y1});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    void append(const DPoint& p, LONG kind)
    {
        m_points.push_back(p);
        m_kinds.push_back(kind);
    }
    void append_bezier(ISubpath* sub) const
    {
        (void)sub->AppendBezierSegment4(static_cast<float>(m_end.x), static_cast<float>(m_end.y),
                                        static_cast<float>(m_control1.x), static_cast<float>(m_control1.y),
                                        static_cast<float>(m_control2.x), static_cast<float>(m_control2.y), 1);
    }
    void rebuild_preview()
    {
        m_preview.subpath.reset();
        (void)m_preview.curve->Clear();
        (void)m_preview.curve->CreateSubpath(static_cast<float>(m_anchor.x), static_cast<float>(m_anchor.y),
                                             m_preview.subpath.put());
        if (m_preview.subpath)
            append_bezier(m_preview.subpath.get());
        DRect box{m_anchor.x, m_anchor.y, m_anchor.x, m_anchor.y};
        for (const DPoint& p : {m_end, m_control1, m_control2})
            grow(box, p);
        m_preview.shape->set_bounds(ctx::c_ctx::local(), box);
    }
    // The old place is repainted before the gadget moves.
    void announce(const ctx::c_ctx& c)
    {
        DRect r = get_bounds(c);
        r = {r.x0 - 30.0, r.y0 - 30.0, r.x1 + 30.0, r.y1 + 30.0};
        (void)signals::fire_view_change(c, r);
    }

    TPtr<I_layout_area> m_area;
    CurveShape m_path;
    CurveShape m_preview;
    TPtr<I_shape> m_guide;
    DPoint m_end{}, m_control1{}, m_control2{}, m_anchor{};
    DRect m_bounds{};
    std::vector<DPoint> m_points;
    std::vector<LONG> m_kinds;
};

} // namespace

TPtr<I_entity> curve(ctx::c_ctx ctx)
{
    return construct_entity<IMP_curve>(ctx);
}

} // namespace qvo::gadgets
