/*
 * Presents a drawing of the drawing server as a shape of the object layer. The factories fill a
 * StubSetup, and final_construct turns it into a stub by obtaining the drawing, styling it and
 * fixing its box. From then on the stub keeps rectangle, box, angle and style id itself, while
 * type, handles and attributes stay in the drawing and are fetched on demand. Rendering maps the
 * box onto the rectangle and turns it by the angle, whereas hit tests turn the point back instead.
 * Attribute edits go straight into the drawing's own set, and some need a refresh before the
 * drawing takes them up.
 */
#include "libs/qvow/zoo/ShapeStub.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/core/Rotation.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/sty/DefaultUndo.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/AttributesWrapper.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <memory>

namespace qvo {

namespace {

constexpr LONG attr_picture = 0x104;
constexpr LONG attr_line_on = 0x1FC;
constexpr LONG shape_type_picture_frame = 75;
constexpr LONG attr_text_art_text = 0xC0;
constexpr LONG shape_type_curve = 20;

// Decides where the drawing comes from and what is read from it: create makes a new server object,
// adopt takes box and rotation over into the stub, wrap reads neither, and clone brings the
// geometry along in the setup.
enum class Origin { create, adopt, wrap, clone };

// The pointers are borrowed. They must stay valid until create_entity returns; the factories
// ensure this by holding counted references in their parameters or locals.
struct StubSetup {
    Origin origin = Origin::create;
    const CLSID* server = nullptr; // for Origin::create
    IDrawing* drawing = nullptr;   // for the other origins
    LONG kind = 0;                 // shape type to set; 0 leaves the drawing's
    IAttributeSet* attributes = nullptr;
    LONG style = 0;
    LONG default_style = sty::style_shape;
    bool text_art = false;
    const WCHAR* text = nullptr;
    bool segment = false;
    // Copied from the source stub by a clone.
    DRect rect{-1, -1, 1, 1};
    DRect box{-100, -100, 100, 100};
    float angle = 0;
};

_tagAARect_i aa(const DRect& r)
{
    return {static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1), static_cast<float>(r.y1)};
}

// The style's set: ok when found, nothing_done when there is no manager or no such style,
// failed when the entry is not an attribute set.
result32 find_style(const ctx::c_ctx& ctx, LONG id, T_com_ptr_0<IAttributeSet>& out)
{
    // Cleared first, so that a caller that ignores the result code can test the pointer alone, as
    // apply_style does.
    out.reset();
    TPtr<sty::I_mgr> mgr = sty::manager_of(ctx);
    if (!mgr)
        return nothing_done;
    c_variant v = mgr->lookup(ctx, id);
    if (v.is_empty())
        return nothing_done;
    TComPtr<IUnknown> unk = v.get<TComPtr<IUnknown>>();
    if (FAILED(out.query_from(unk.get())) || !out)
        return failed;
    return ok;
}

// The drawing is present for the whole life of a constructed stub, because final_construct fails
// without one; the methods therefore use m_drawing unchecked. Optional interfaces and the
// attribute set can be absent and are tested at each use.
class WRAP_drawing : public O_entity_root, public I_drawing_stub {
public:
    result32 final_construct(ctx::c_ctx ctx, const StubSetup& s)
    {
        m_rect = s.rect;
        m_box = s.box;
        m_angle = s.angle;
        m_drawing.reset();
        if (s.origin == Origin::create) {
            if (FAILED(CoCreateInstance(*s.server, nullptr, CLSCTX_ALL, IID_IDrawing,
                                        reinterpret_cast<void**>(m_drawing.put()))))
                m_drawing.reset();
        } else {
            (void)m_drawing.query_from(s.drawing);
        }
        // A stub without its drawing would answer nothing useful: the factory fails instead.
        if (!m_drawing)
            return failed;
        // The type is set before any styling, and 0 skips the call, so adopted, wrapped and cloned
        // drawings keep theirs.
        if (s.kind != 0)
            (void)m_drawing->put_ShapeType(s.kind);
        // A clone takes its source's style again, with the source's own values over it so that
        // the copy looks like its source.
        T_com_ptr_0<IAttributeSet> kept;
        // The copy has to be taken before apply_style, which combines the style into this very set
        // and would overwrite the source's own values.
        if (s.origin == Origin::clone)
            if (T_com_ptr_0<IAttributeSet> own = own_set())
                (void)own->Clone(kept.put());
        apply_style(ctx, s.style ? s.style : s.default_style, kept ? kept.get() : s.attributes);
        // Runs after apply_style, so that a line setting from the style or the caller is already
        // in the set and is respected.
        if (s.origin == Origin::create && s.kind == shape_type_picture_frame)
            picture_line_default();
        // Box and rotation must be read before the calls below overwrite them. A server rotation
        // of 0.5 gives an angle of -0.5; if a read fails, the setup's value stays.
        if (s.origin == Origin::adopt) {
            _tagAARect_i b{};
            if (SUCCEEDED(m_drawing->GetBox(&b)))
                m_rect = {b.Xmin, b.Ymin, b.Xmax, b.Ymax};
            float a = 0;
            if (SUCCEEDED(m_drawing->GetRotationA(&a)))
                m_angle = -a;
        }
        // The drawing gets the stub's standard box, whatever box it came with. A clone is left
        // out: its m_box is the source's, and the copied drawing is taken to have that box
        // already.
        if (s.origin != Origin::clone) {
            _tagAARect_i b = aa(m_box);
            (void)m_drawing->SetBox(&b);
        }
        // The angle now lives in m_angle and is applied by the transform in draw_drawing. Left in
        // the drawing as well, the rotation would be applied twice.
        if (s.origin == Origin::adopt)
            (void)m_drawing->SetRotationA(0.0f);
        if (s.text_art) {
            if (T_com_ptr_0<IAttributeSet> own = own_set()) {
                // The set stores a copy of its own, so the string stays the stub's to free.
                BSTR text = SysAllocString(s.text ? s.text : u"...");
                (void)own->SetAttribute(attr_text_art_text, reinterpret_cast<LONG_PTR>(text));
                SysFreeString(text);
            }
            (void)m_drawing->DoAttributeSet(1, nullptr);
        }
        // A drawing without the curve interface fails the whole construction here. The line runs
        // from corner to corner of the box, from (-100, -100) to (100, 100) with the default
        // setup.
        if (s.segment) {
            T_com_ptr_0<ICurve> curve;
            if (FAILED(curve.query_from(m_drawing.get())) || !curve)
                return failed;
            T_com_ptr_0<ISubpath> sub;
            (void)curve->CreateSubpath(static_cast<float>(m_box.x0), static_cast<float>(m_box.y0), sub.put());
            if (sub)
                (void)sub->AppendLineSegment1(static_cast<float>(m_box.x1), static_cast<float>(m_box.y1), 1);
        }
        return ok;
    }

    // ---- I_render, I_draw ----
    result32 render(ctx::c_ctx ctx) override
    {
        draw_drawing(ctx);
        return ok;
    }
    // Feedback drawing borrows a style for one pass; the drawing's own attributes are back in
    // place afterwards.
    result32 draw(ctx::c_ctx ctx) override { return render_with_style(ctx, sty::style_feedback); }

    // ---- I_hit_test ----
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override
    {
        // The server knows nothing of the stub's angle, so the point is turned by the opposite
        // angle about the box centre. With an angle of a quarter turn, an offset of (0, 10)
        // becomes (10, 0). The point is taken in box coordinates, which equal the rectangle's once
        // set_bounds has run.
        const double cx = (m_box.x0 + m_box.x1) / 2, cy = (m_box.y0 + m_box.y1) / 2;
        const double c = std::cos(-m_angle), s = std::sin(-m_angle);
        const double dx = p.x - cx, dy = p.y - cy;
        _tagPoint_i pt{static_cast<float>(dx * c - dy * s + cx), static_cast<float>(dx * s + dy * c + cy)};
        // The tolerance follows the view scale: 10 without one in the context, 5 at a scale of
        // 0.5.
        const double tolerance = 10.0 * ctx.get<double>(ctx::keys::view_scale, 1.0);
        ULONG result = 0;
        if (FAILED(m_drawing->QueryHitPoint(&pt, static_cast<float>(tolerance), &result)))
            return false;
        return result != 0;
    }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        return is_hit(ctx, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return rotated_bounds(m_rect, m_angle); }

    // ---- I_shape ----
    TPtr<I_shape> clone(ctx::c_ctx ctx) override
    {
        // This local reference keeps the copied drawing alive until the new stub has taken its own
        // in final_construct.
        T_com_ptr_0<IDrawing> copy;
        if (FAILED(m_drawing->Clone(copy.put())) || !copy)
            return {};
        StubSetup s;
        s.origin = Origin::clone;
        s.drawing = copy.get();
        s.style = m_style;
        s.rect = m_rect;
        s.box = m_box;
        s.angle = m_angle;
        return create_entity<I_shape, WRAP_drawing>(ctx, s);
    }
    void draw_mode(ctx::c_ctx ctx, LONG mode) override { (void)render_with_style(ctx, mode); }
    void set_bounds(ctx::c_ctx, const DRect& rect) override
    {
        // A side shorter than 1e-7 is widened to 0.1 at its far edge, so x from 5 to 5 becomes 5
        // to 5.1 and box and rectangle keep a usable extent. Reversed rectangles pass unchanged,
        // since the test uses the absolute difference.
        m_rect = rect;
        if (std::fabs(m_rect.x1 - m_rect.x0) < 1e-7)
            m_rect.x1 = m_rect.x0 + 0.1;
        if (std::fabs(m_rect.y1 - m_rect.y0) < 1e-7)
            m_rect.y1 = m_rect.y0 + 0.1;
        // From here on box and rectangle are equal, so the transform in draw_drawing has only the
        // angle left to apply.
        m_box = m_rect;
        _tagAARect_i b = aa(m_box);
        (void)m_drawing->SetBox(&b);
    }
    LONG get_shape_type() override
    {
        LONG type = 0;
        return SUCCEEDED(m_drawing->get_ShapeType(&type)) ? type : 1;
    }
    void set_shape_type(LONG type) override { (void)m_drawing->put_ShapeType(type); }
    smart_pointer<I_attributes_wrapper> get_attributes() override
    {
        T_com_ptr_0<IAttributeSet> own = own_set();
        if (!own)
            return {};
        return shared_create_attributes_wrapper(TComPtr<IUnknown>(static_cast<IUnknown*>(own.get())));
    }
    void set_attributes(smart_pointer<I_attributes_wrapper> attrs) override { apply_attributes(std::move(attrs), 0); }
    // Reading and writing differ here: the getter answers the effective attributes, while the
    // setter combines into the drawing's own set and refreshes.
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return effective_attributes(); }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper> attrs) override
    {
        apply_attributes_and_refresh(std::move(attrs), 0);
    }
    // A drawing without the handle interface counts 0, which makes both position methods below
    // reject every index.
    LONG get_handle_count() override
    {
        T_com_ptr_0<IDrawingCtrls> ctrls = controls();
        LONG n = 0;
        if (ctrls && SUCCEEDED(ctrls->GetCtrlCount(&n)))
            return n;
        return 0;
    }
    DPoint get_handle_position(LONG index) override
    {
        DPoint p{m_rect.x0, m_rect.y0};
        // An index the drawing has no handle for reads as the rectangle's corner.
        if (index < 0 || index >= get_handle_count())
            return p;
        if (T_com_ptr_0<IDrawingCtrls> ctrls = controls())
            (void)ctrls->GetCtrlPos(index, 0, &p.x, &p.y);
        return p;
    }
    void set_handle_position(LONG index, const DPoint& p) override
    {
        if (index < 0 || index >= get_handle_count())
            return;
        if (T_com_ptr_0<IDrawingCtrls> ctrls = controls())
            (void)ctrls->SetCtrlPos(index, 0, p.x, p.y);
    }
    LONG get_marker() override
    {
        T_com_ptr_0<IAttributeSet> own = own_set();
        LONG_PTR v = 0;
        // Compared with S_OK exactly, because S_FALSE also passes as success but means that the
        // attribute is missing.
        if (own && own->GetAttribute1(attr_picture, &v) == S_OK)
            return static_cast<LONG>(v);
        return 0;
    }
    void set_marker(LONG image) override
    {
        // Going through ULONG prevents sign extension where LONG_PTR has 64 bits: -1 is stored as
        // 0xFFFFFFFF, and get_marker narrows it back to -1.
        if (T_com_ptr_0<IAttributeSet> own = own_set())
            (void)own->SetAttribute(attr_picture, static_cast<LONG_PTR>(static_cast<ULONG>(image)));
    }
    // Decided by the interface the drawing offers, not by its shape type.
    bool is_curve() override { return static_cast<bool>(curve()); }
    result32 status(ctx::c_ctx) override { return ok; }
    bool bool_attribute(ctx::c_ctx, LONG id, bool fallback) override
    {
        T_com_ptr_0<IAttributeSet> own = own_set();
        LONG_PTR v = 0;
        // A missing attribute reads as S_FALSE: the default holds then too.
        if (!own || own->GetAttribute(id, 1, &v) != S_OK)
            return fallback;
        return v != 0;
    }

    // ---- I_old_shape ----
    c_variant native_drawing() override
    {
        return c_variant::make(TComPtr<IUnknown>(static_cast<IUnknown*>(m_drawing.get())));
    }
    c_variant native_attributes() override
    {
        T_com_ptr_0<IAttributeSet> own = own_set();
        if (!own)
            return c_variant();
        return c_variant::make(TComPtr<IUnknown>(static_cast<IUnknown*>(own.get())));
    }
    c_variant native_object() override { return native_drawing(); }

    // ---- I_drawing_stub ----
    DRect get_rect(ctx::c_ctx) override { return m_rect; }
    result32 render_with_style(ctx::c_ctx ctx, LONG style) override
    {
        T_com_ptr_0<IAttributeSet> set;
        const result32 found = find_style(ctx, style, set);
        if (found == nothing_done)
            return ok;
        if (!found.succeeded())
            return failed;
        // The own set is fetched before the swap and put back after drawing. A return added
        // between the two SetAttributes calls would leave the drawing wearing the borrowed style.
        T_com_ptr_0<IAttributeSet> kept = own_set();
        (void)m_drawing->SetAttributes(set.get());
        draw_drawing(ctx);
        (void)m_drawing->SetAttributes(kept.get());
        return ok;
    }
    void apply_attributes(smart_pointer<I_attributes_wrapper> attrs, LONG operation) override
    {
        if (!attrs)
            return;
        T_com_ptr_0<IAttributeSet> own = own_set();
        T_com_ptr_0<IAttributeSet> source;
        if (own && SUCCEEDED(source.query_from(attrs->get_set().get())) && source)
            (void)own->Combine(source.get(), operation);
    }
    void apply_attributes_and_refresh(smart_pointer<I_attributes_wrapper> attrs, LONG operation) override
    {
        // The refresh follows even when the wrapper is empty and nothing was combined.
        apply_attributes(std::move(attrs), operation);
        (void)m_drawing->DoAttributeSet(1, nullptr);
    }
    smart_pointer<I_attributes_wrapper> effective_attributes() override
    {
        T_com_ptr_0<IAttributeSet> set;
        if (FAILED(m_drawing->DoAttributeSet(2, set.put())) || !set)
            return {};
        return shared_create_attributes_wrapper(TComPtr<IUnknown>(static_cast<IUnknown*>(set.get())));
    }
    bool is_straight_line() override
    {
        // Not the opposite of is_multi_segment: a shape of another type answers false here, and a
        // drawing without the curve interface answers false there. A curve-type drawing lacking
        // that interface counts as straight.
        if (get_shape_type() != shape_type_curve)
            return false;
        T_com_ptr_0<ICurve> c = curve();
        LONG n = 0;
        return !c || (SUCCEEDED(c->get_SegmentCount(&n)) && n == 1);
    }
    bool is_multi_segment() override
    {
        T_com_ptr_0<ICurve> c = curve();
        LONG n = 0;
        // Any count other than 1 qualifies, including a curve with no segments yet.
        return c && SUCCEEDED(c->get_SegmentCount(&n)) && n != 1;
    }
    result32 save_as_style_default(ctx::c_ctx ctx) override
    {
        T_com_ptr_0<IAttributeSet> set;
        const result32 found = find_style(ctx, m_style, set);
        if (found == nothing_done)
            return ok;
        if (!found.succeeded())
            return nothing_done;
        // The change is opened before the set is touched and closed after the new values are in,
        // so both states fall within the bracket. Clear comes before Combine so that values the
        // drawing lacks do not linger in the style.
        std::unique_ptr<undo::I_op> op = sty::begin_default_change(ctx, set.get());
        (void)set->Clear();
        if (T_com_ptr_0<IAttributeSet> own = own_set())
            (void)set->Combine(own.get(), 0);
        sty::end_default_change(ctx, std::move(op));
        return done;
    }
    float get_angle() override { return m_angle; }
    LONG style_id() override { return m_style; }

private:
    T_com_ptr_0<IAttributeSet> own_set() const
    {
        // Empty when the server hands out no set, so callers test it. Edits through the result are
        // not written back with SetAttributes; the code relies on it being the drawing's live set.
        T_com_ptr_0<IAttributeSet> own;
        (void)m_drawing->GetAttributes(own.put());
        return own;
    }
    T_com_ptr_0<IDrawingCtrls> controls() const
    {
        T_com_ptr_0<IDrawingCtrls> ctrls;
        (void)ctrls.query_from(m_drawing.get());
        return ctrls;
    }
    T_com_ptr_0<ICurve> curve() const
    {
        T_com_ptr_0<ICurve> c;
        (void)c.query_from(m_drawing.get());
        return c;
    }

    void apply_style(const ctx::c_ctx& ctx, LONG id, IAttributeSet* attributes)
    {
        T_com_ptr_0<IAttributeSet> style;
        // The id is recorded only when its set was found; otherwise m_style stays 0, and a later
        // clone falls back to the default style.
        if (find_style(ctx, id, style) == ok)
            m_style = id;
        T_com_ptr_0<IAttributeSet> own = own_set();
        // Order matters: the caller's attributes are combined second so that they prevail over the
        // style's.
        if (style && own)
            (void)own->Combine(style.get(), 0);
        if (attributes && own)
            (void)own->Combine(attributes, 0);
    }

    // A picture frame is drawn without an outline unless its style or its caller turns the line
    // on. Without a style (a context without the style manager) nothing would say so, and the
    // renderer's default line in the view's default colour and width would frame the picture.
    void picture_line_default()
    {
        T_com_ptr_0<IAttributeSet> own = own_set();
        // The value starts at -1, so a read that succeeds yet leaves or returns -1 also counts as
        // unset.
        LONG_PTR v = -1;
        if (own && (own->GetAttribute2(attr_line_on, &v) != S_OK || v == -1))
            (void)own->SetAttribute(attr_line_on, 0);
    }

    // The drawing box onto the rectangle, turned by the angle, under the view's graphics.
    void draw_drawing(const ctx::c_ctx& ctx)
    {
        TPtr<gfx::I_old_gfx> gfx = ctx.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
        if (!gfx)
            return;
        // Push and pop must stay paired, so a missing graphics interface skips only the drawing
        // and still reaches the pop.
        gfx->push_and_load_transform(m_rect, m_box, m_angle);
        T_com_ptr_0<IGraphics> graphics;
        if (TPtr<gfx::I_old_gfx_x> x = query<gfx::I_old_gfx_x>(gfx))
            (void)graphics.query_from(x->native_graphics().get<TComPtr<IUnknown>>().get());
        if (graphics) {
            (void)m_drawing->Draw(graphics.get());
            (void)graphics->SetAttributes(nullptr);
        }
        gfx->pop_transform();
    }

    T_com_ptr_0<IDrawing> m_drawing;
    // Where the object lies; together with m_angle it determines the bounds.
    DRect m_rect{-1, -1, 1, 1};
    // The drawing's extent in its own coordinates. Until set_bounds runs, the default 200-unit box
    // is mapped onto a 2-unit rectangle, a scale of 0.01.
    DRect m_box{-100, -100, 100, 100};
    // In radians, with the sign opposite to the server's rotation.
    float m_angle = 0;
    LONG m_style = 0;
};

TPtr<I_shape> make(ctx::c_ctx ctx, const StubSetup& s)
{
    return create_entity<I_shape, WRAP_drawing>(ctx, s);
}

} // namespace

TPtr<I_shape> create_drwngs_stub(ctx::c_ctx ctx, LONG kind, TComPtr<IAttributeSet> attributes, LONG style)
{
    StubSetup s;
    s.server = &CLSID_AutoShape;
    s.kind = kind;
    s.attributes = attributes.get();
    s.style = style;
    return make(ctx, s);
}

TPtr<I_shape> create_drwngs_stub(ctx::c_ctx ctx, TComPtr<IDrawing> drawing)
{
    if (!drawing)
        return {};
    StubSetup s;
    s.origin = Origin::adopt;
    s.drawing = drawing.get();
    return make(ctx, s);
}

TPtr<I_shape> create_stub_from(ctx::c_ctx ctx, TComPtr<IDrawing> drawing, LONG style)
{
    if (!drawing)
        return {};
    // The rectangle starts at its default, the angle is 0, and a rotation within the drawing stays
    // there. The style, or the default for 0, is still combined into the drawing's own set.
    StubSetup s;
    s.origin = Origin::wrap;
    s.drawing = drawing.get();
    s.style = style;
    return make(ctx, s);
}

TPtr<I_shape> create_text_art_stub(ctx::c_ctx ctx, LONG kind, TComPtr<IAttributeSet> attributes, LONG style,
                                   const WCHAR* text)
{
    StubSetup s;
    s.server = &CLSID_TextArt;
    s.kind = kind;
    s.attributes = attributes.get();
    s.style = style;
    s.text_art = true;
    s.text = text;
    return make(ctx, s);
}

TPtr<I_shape> create_curve_stub(ctx::c_ctx ctx, TComPtr<IAttributeSet> attributes, LONG style)
{
    StubSetup s;
    s.server = &CLSID_Curve;
    s.kind = shape_type_curve;
    s.attributes = attributes.get();
    s.style = style;
    s.default_style = sty::style_curve;
    return make(ctx, s);
}

TPtr<I_shape> create_segment_stub(ctx::c_ctx ctx, TComPtr<IAttributeSet> attributes, LONG style)
{
    // The kind stays 0, so no type is set; the line added during construction gives the curve its
    // form.
    StubSetup s;
    s.server = &CLSID_Curve;
    s.attributes = attributes.get();
    s.style = style;
    s.default_style = sty::style_curve;
    s.segment = true;
    return make(ctx, s);
}

TPtr<I_shape> clone_shape(ctx::c_ctx ctx, TPtr<I_shape> shape)
{
    return shape ? shape->clone(ctx) : TPtr<I_shape>();
}

TPtr<I_shape, TRACKRC, I_render> shared_create_shape(ctx::c_ctx ctx, LONG kind)
{
    TPtr<I_shape> shape = create_drwngs_stub(ctx, kind, TComPtr<IAttributeSet>(), 0);
    return TPtr<I_shape, TRACKRC, I_render>(shape.get());
}

void give_interior_hit(const ctx::c_ctx& ctx, const TPtr<I_base_object>& object)
{
    // A group is finished after its members: it gets no rule itself, and nested groups come back
    // through the same branch.
    if (TPtr<I_base_object_holder> group = query<I_base_object_holder>(object)) {
        std::unique_ptr<object_iterator> it(iterate_deep(group, true));
        for (; it && !it->is_done(); it->next())
            give_interior_hit(ctx, it->current());
        return;
    }
    constexpr LONG kHitFillRule = 1000, kEvenOdd = 1;
    TPtr<I_the_object> shell = query<I_the_object>(object);
    // An object without a shell, or whose shape is not a stub, ends up with no effective
    // attributes and is left alone below.
    TPtr<I_drawing_stub> stub = query<I_drawing_stub>(shell ? shell->get_shape(ctx) : TPtr<I_shape>());
    smart_pointer<I_attributes_wrapper> effective =
        stub ? stub->effective_attributes() : smart_pointer<I_attributes_wrapper>();
    // The effective attributes are consulted, so a rule that is already in force is kept, wherever
    // it came from.
    if (!effective || !effective->find(kHitFillRule, true).missing)
        return;

    // A fresh set holding just the rule keeps the combine from changing any other attribute of the
    // drawing.
    T_com_ptr_0<IAttributeSet> rule;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                reinterpret_cast<void**>(rule.put()))) ||
        !rule)
        return;
    rule->SetAttribute(kHitFillRule, kEvenOdd);
    stub->apply_attributes_and_refresh(
        shared_create_attributes_wrapper(TComPtr<IUnknown>(static_cast<IUnknown*>(rule.get()))), 0);
}

} // namespace qvo
