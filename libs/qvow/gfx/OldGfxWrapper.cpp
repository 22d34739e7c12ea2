/*
 * Wraps the graphics COM object behind the drawing interface of the object core and keeps its own
 * record of the mappings. A caller sets a scale and a target, begins a viewport and then pushes
 * mappings; each push composes with the current one and saves it for the matching pop. The record
 * answers transform queries, and push_and_load_transform also sends it to the graphics object as a
 * matrix. Creating a wrapper starts GDI+ first if the session has not done so yet.
 */
#include "libs/qvow/gfx/OldGfxWrapper.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/session/Session.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/GdiPlus.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <bit>
#include <deque>

namespace qvo::gfx {

namespace {

// Narrows the corners to float, which is what the graphics object takes.
_tagAARect_i box(const DRect& r)
{
    return {static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1), static_cast<float>(r.y1)};
}

// The matrix of the record's own mapping, in the graphics object's row-vector form, so that
// what is drawn and what the record maps for hit tests agree.
_tagMatrix_i matrix_of(const D_rotation& t)
{
    // Scale comes first, then rotation. With sx 2, sy 3 and a quarter turn (cos 0, sin 1), a is 0,
    // b is 2, c is -3 and d is 0, so a step of 1 along x becomes 2 along y.
    const double a = t.sx * t.cos, b = t.sx * t.sin, c = -t.sy * t.sin, d = t.sy * t.cos;
    _tagMatrix_i m{};
    m.M[0][0] = static_cast<float>(a);
    m.M[0][1] = static_cast<float>(b);
    m.M[1][0] = static_cast<float>(c);
    m.M[1][1] = static_cast<float>(d);
    // The last row makes the centre (cx, cy) land on (ox, oy). Without rotation, sx 2, cx 10 and
    // ox 100 give 100 - 20 = 80, and x = 10 then maps to 20 + 80 = 100.
    m.M[2][0] = static_cast<float>(t.ox - a * t.cx - c * t.cy);
    m.M[2][1] = static_cast<float>(t.oy - b * t.cx - d * t.cy);
    m.M[2][2] = 1;
    return m;
}

// Attributes are passed as integers, so a float travels as its bit pattern: 1.0 becomes
// 0x3F800000, not 1.
LONG_PTR float_bits(float v)
{
    return static_cast<LONG_PTR>(std::bit_cast<UINT32>(v));
}

class WRAP_graphics : public O_entity_root, public I_old_gfx_x {
public:
    result32 final_construct(ctx::c_ctx ctx)
    {
        m_graphics.reset();
        // The graphics object is required, so a failure here ends construction. COM must be
        // initialised on this thread beforehand.
        if (FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphics,
                                    reinterpret_cast<void**>(m_graphics.put()))) ||
            !m_graphics)
            return failed;
        m_scale = ctx.get<double>(ctx::keys::view_scale, 1.0);
        // The hint attributes are optional and are made once; failing to create them does not fail
        // the wrapper.
        if (!m_hint &&
            SUCCEEDED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                       reinterpret_cast<void**>(m_hint.put()))) &&
            m_hint) {
            (void)m_hint->SetAttribute(0x1BB, 0);
            (void)m_hint->SetAttribute(0x1FC, 1);
            (void)m_hint->SetAttribute(0x1CB, float_bits(1.0f));
            (void)m_hint->SetAttribute(0x1C0, 255);
            (void)m_hint->SetAttribute(0x181, 255);
        }
        return ok;
    }

    // The object core's names for the same operations.
    void set_scale(double scale) override { m_scale = scale; }
    void set_mapping(const DRect& from, const DRect& to) override { begin_viewport(from, to); }
    void bind_target(c_variant target) override { set_hdc(std::move(target)); }
    c_variant query_value(LONG id) override { return get_dc(id); }

    c_variant native_graphics() override
    {
        return c_variant::make(TComPtr<IUnknown>(static_cast<IUnknown*>(m_graphics.get())));
    }
    double get_scale() override { return m_scale; }

    void begin_viewport(const DRect& device, const DRect& logical) override
    {
        // The base mapping has no rotation and is kept apart from the pushed ones, which this call
        // leaves as they are. The scale is handed over here, so a later set_scale reaches the
        // graphics object at the next viewport.
        m_base = D_rotation::from_rects(device, logical, 0.0f);
        const _tagAARect_i d = box(device), l = box(logical);
        (void)m_graphics->SetupViewportExU(&d, &l, static_cast<float>(m_scale));
        (void)m_graphics->LoadIdentity();
        // A graphics object without its own attribute set keeps its defaults.
        T_com_ptr_0<IAttributeSet> own;
        if (SUCCEEDED(own.query_from(m_graphics.get())) && own) {
            (void)own->SetAttribute(0x181, 0xFFCC99);
            (void)own->SetAttribute(0x1C0, 0);
            (void)own->SetAttribute(0x1CB, float_bits(3.0f));
        }
    }

    void push_transform(const DRect& target, const DRect& source, float angle) override
    {
        // Saves the outer mapping before it is replaced, as pop_transform has nothing else to go
        // back to. This changes the record alone.
        m_stack.push_back(m_current);
        m_current = D_rotation::compose(m_current, D_rotation::from_rects(target, source, angle));
    }
    void push_and_load_transform(const DRect& target, const DRect& source, float angle) override
    {
        push_transform(target, source, angle);
        // The composed mapping already contains the outer ones, so the matrix is reset before it
        // is applied; otherwise they would count twice.
        const _tagMatrix_i m = matrix_of(m_current);
        (void)m_graphics->LoadIdentity();
        (void)m_graphics->ModifyTransform(&m, 1);
    }
    void pop_transform() override
    {
        // A pop without a push leaves the current mapping unchanged.
        if (m_stack.empty())
            return;
        m_current = m_stack.back();
        m_stack.pop_back();
    }

    void set_hdc(c_variant hdc) override
    {
        // A variant of another kind is ignored, and the target set before stays in use.
        if (hdc.has<void*>())
            (void)m_graphics->SetHDC(static_cast<HDC>(hdc.get<void*>()));
    }
    c_variant get_dc(LONG flags) override
    {
        // Starts as null, so the variant holds a defined value even if GetDC writes nothing.
        HDC dc = nullptr;
        (void)m_graphics->GetDC(static_cast<DWORD>(flags), &dc);
        return c_variant::make<void*>(static_cast<void*>(dc));
    }
    void release_dc(c_variant hdc) override
    {
        if (hdc.has<void*>())
            (void)m_graphics->ReleaseDC(static_cast<HDC>(hdc.get<void*>()));
    }

    HRESULT draw_hint_frame(const DRect& r) override
    {
        // The frame runs down the left side, along y1, up the right side and back to its start.
        // The hint attributes are pushed around the drawing and popped after it, so later drawing
        // does not inherit them.
        const float l = static_cast<float>(r.x0), t = static_cast<float>(r.y0);
        const float rt = static_cast<float>(r.x1), b = static_cast<float>(r.y1);
        (void)m_graphics->ClearPath();
        (void)m_graphics->CreateSubpath(l, t);
        (void)m_graphics->PutLineSegment(l, b, 1);
        (void)m_graphics->PutLineSegment(rt, b, 1);
        (void)m_graphics->PutLineSegment(rt, t, 1);
        (void)m_graphics->PutLineSegment(l, t, 1);
        (void)m_graphics->CloseSubpath();
        (void)m_graphics->PushAttributes();
        (void)m_graphics->SetAttributes(m_hint.get());
        (void)m_graphics->Draw();
        return m_graphics->PopAttributes();
    }

    D_rotation get_base_transform() override { return m_base; }
    D_rotation get_transform() override { return m_current; }

private:
    double m_scale = 1.0;
    T_com_ptr_0<IGraphics> m_graphics;
    std::deque<D_rotation> m_stack;
    D_rotation m_current;
    D_rotation m_base;
    T_com_ptr_0<IAttributeSet> m_hint;
};

} // namespace

TPtr<I_old_gfx> create_old(ctx::c_ctx ctx)
{
    // A reference to the session's token, so GDI+ is started once for all wrappers. After a failed
    // start it is zero again and the next call tries once more; the wrapper is created either way.
    ULONG_PTR& token = session::gdiplus_token();
    if (token == 0) {
        Gdiplus::GdiplusStartupInput input;
        if (GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
            token = 0;
    }
    return create_entity<I_old_gfx, WRAP_graphics>(ctx);
}

TPtr<I_old_gfx> shared_create_old(ctx::c_ctx ctx)
{
    // Adds nothing of its own: the startup check and the creation are those of create_old.
    return create_old(ctx);
}

} // namespace qvo::gfx
