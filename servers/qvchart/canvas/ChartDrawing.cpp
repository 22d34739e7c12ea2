/*
 * Wraps one chart part's drawing as a shape of the drawing-object layer and assembles the object
 * around it. create_chart_object builds the shape through create_chart_drawing, then adds the
 * decorators and copies the drawing's box into the anchor. The shape keeps no geometry or
 * attributes itself: box, rotation and attribute set are asked of the held drawing on each call,
 * so changes made to the drawing elsewhere show up at once. Plain and styled drawing both end in
 * draw_through, the styled one after exchanging the drawing's attribute set for a moment. The
 * property pages are made once at construction, and the path of the part decides which are
 * offered.
 */
#include "servers/qvchart/canvas/ChartDrawing.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/AutoShape.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/AttributesWrapper.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "servers/qvchart/canvas/ChartText.h"
#include "servers/qvchart/public/QVChart.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace qvchart {

namespace {

constexpr LONG kAttrText = 128;
constexpr LONG kAttr260 = 260;
// The style that draw looks up in the style manager; render uses the drawing's own set instead.
constexpr LONG kNormalStyle = 0xB0002;

// The pages in their order; the last column says whether a new part offers them.
struct PageEntry {
    GUID id;
    bool enabled;
};
constexpr PageEntry kPages[] = {
    {qvcom::ParseGuidLiteral("93AC49FE-71C3-467D-A654-64A95F7D8337"), true},
    {qvcom::ParseGuidLiteral("4BE2278F-C41D-42BA-966E-711026326FE1"), true},
    {qvcom::ParseGuidLiteral("1D6BC7C0-0972-44F7-A6F3-8BDC389A18CD"), true},
    {qvcom::ParseGuidLiteral("8AA9810E-65F5-4AAC-87D9-353E527C3E93"), true},
    {qvcom::ParseGuidLiteral("9F933F30-3310-455D-B3AA-36D9344EA29E"), true},
    {qvcom::ParseGuidLiteral("0464289A-6DAF-434B-B5C3-56193BB48450"), true},
    {qvcom::ParseGuidLiteral("169C591C-036D-4971-B83C-02F18D8DFC5A"), false},
    {qvcom::ParseGuidLiteral("4835A737-FBAC-4C6A-BB0E-521FAB375BCF"), false},
    {qvcom::ParseGuidLiteral("A214C2FA-CBB1-4DF1-875D-F23D5857AF15"), true},
    {qvcom::ParseGuidLiteral("5CC3A53F-7C9C-4D4A-8F38-F3131BA65B15"), false},
    {qvcom::ParseGuidLiteral("957934B8-956A-4595-9C79-8D13E1C8FAE5"), false},
};
// The chart background offers neither of these.
constexpr GUID kNotOnBackground[] = {qvcom::ParseGuidLiteral("A214C2FA-CBB1-4DF1-875D-F23D5857AF15"),
                                     qvcom::ParseGuidLiteral("0464289A-6DAF-434B-B5C3-56193BB48450")};

// Orders ids by raw bytes, which is enough for set lookup. It has nothing to do with the order in
// which pages are shown; m_order keeps that.
struct GuidBytesLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Keeps two views of the page table: m_order with every page in table order, and m_enabled with
// the ids currently offered. GetPages walks the first and filters by the second, so switching a
// page off never disturbs the order of the rest.
class CSpecifyPropertyPages final : public ISpecifyPropertyPages {
public:
    CSpecifyPropertyPages()
    {
        for (const PageEntry& p : kPages) {
            m_order.push_back(p.id);
            if (p.enabled)
                m_enabled.insert(p.id);
        }
    }
    // Erasing an id that is not enabled changes nothing, so the caller need not know the table's
    // defaults.
    void Disable(const GUID& id) { m_enabled.erase(id); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_ISpecifyPropertyPages ? static_cast<ISpecifyPropertyPages*>(this)
                                                                        : nullptr;
        // An unsupported interface has already set the out pointer to null here, and no reference
        // is added.
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count goes into a local because the member may not be read once the object has
        // deleted itself.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // Returns the enabled ids in table order, in an array from the COM task allocator that the
    // caller frees with CoTaskMemFree. From the table as it stands, an ordinary part gets seven
    // ids and the background the first five entries.
    STDMETHODIMP GetPages(CAUUID* pages) override
    {
        if (!pages)
            return E_POINTER;
        // Cleared before anything can fail, so both the empty case and a failed allocation leave a
        // consistent empty array.
        pages->cElems = 0;
        pages->pElems = nullptr;
        const size_t count = m_enabled.size();
        if (count == 0)
            return S_OK;
        auto* ids = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
        if (!ids)
            return E_OUTOFMEMORY;
        ULONG n = 0;
        // The bound n < count keeps the writes inside the array, which was sized from the set and
        // not from the list.
        for (const GUID& id : m_order)
            if (m_enabled.count(id) && n < count)
                ids[n++] = id;
        pages->cElems = n;
        pages->pElems = ids;
        return S_OK;
    }

private:
    // Starts at zero: the creator has to call AddRef before handing the object out, as
    // CreateChartPropertyPages does.
    std::atomic<ULONG> m_refs{0};
    std::set<GUID, GuidBytesLess> m_enabled;
    std::vector<GUID> m_order;
};

// Looks at the part itself first and then at each enclosing one. The name must match exactly, case
// included; null names are skipped and a null path gives false.
bool under_root_group(const chart_part_path* path)
{
    for (; path; path = path->parent)
        if (path->name && std::u16string_view(path->name) == u"root group")
            return true;
    return false;
}

qvo::DRect widen(const _tagAARect_i& b) { return {b.Xmin, b.Ymin, b.Xmax, b.Ymax}; }

class IMP_chart_drawing : public qvo::O_entity_root, public I_chart_drawing {
public:
    ~IMP_chart_drawing() override
    {
        // The pages go before the drawing.
        m_pages.reset();
        m_drawing.reset();
    }

    // Construction fails unless the object really offers IDrawing, because the other methods use
    // m_drawing without a check. Missing property pages do not fail it; property_pages then
    // answers with an empty pointer.
    qvo::result32 final_construct(qvo::ctx::c_ctx, const chart_part_path* path, IDrawing* drawing)
    {
        if (!drawing)
            return qvo::failed;
        m_drawing.query_from(drawing);
        if (!m_drawing)
            return qvo::failed;
        (void)CreateChartPropertyPages(under_root_group(path), m_pages.put());
        return qvo::ok;
    }

    // ---- the chart shape's own operations ----
    qvo::DPoint get_center(qvo::ctx::c_ctx ctx) override
    {
        const qvo::DRect b = get_box(ctx);
        return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    }
    void move_to(qvo::ctx::c_ctx ctx, const qvo::DPoint& p) override
    {
        // Shifts both corners by the same amount, so the size is kept: a box (10, 20, 30, 50)
        // moved to (0, 0) gets dx = -10 and dy = -20 and becomes (0, 0, 20, 30).
        qvo::DRect b = get_box(ctx);
        const double dx = p.x - b.x0, dy = p.y - b.y0;
        set_box(ctx, {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy});
    }
    qvo::DRect get_box(qvo::ctx::c_ctx) override
    {
        // Zeroed first, so a GetBox that fails without writing gives an empty box at the origin
        // instead of stray values.
        _tagAARect_i b{};
        (void)m_drawing->GetBox(&b);
        return widen(b);
    }
    void set_box(qvo::ctx::c_ctx, const qvo::DRect& r) override
    {
        // The drawing stores floats, so the doubles are narrowed here and a later get_box can
        // differ in the last digits.
        _tagAARect_i b{float(r.x0), float(r.y0), float(r.x1), float(r.y1)};
        (void)m_drawing->SetBox(&b);
    }
    float get_rotation(qvo::ctx::c_ctx) override
    {
        float a = 0.0f;
        // A NaN or infinite angle is treated like a failed call, since it would spread through the
        // sine and cosine in get_outer_box to all four edges.
        if (FAILED(m_drawing->GetRotationA(&a)) || !std::isfinite(a))
            return 0.0f;
        return a;
    }
    void set_rotation(qvo::ctx::c_ctx, float angle) override { (void)m_drawing->SetRotationA(angle); }
    qvo::DRect get_outer_box(qvo::ctx::c_ctx ctx) override
    {
        // The angle goes straight into cos and sin, so it is in radians. Each corner is turned
        // about the centre and the extremes are collected. A box (0, 0, 4, 2) at a quarter turn
        // has its centre at (2, 1) and gives (1, -1, 3, 3).
        const float a = get_rotation(ctx);
        const qvo::DRect b = get_box(ctx);
        const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        const double c = std::cos(a), s = std::sin(a);
        const qvo::DPoint corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
        qvo::DRect out{};
        for (int i = 0; i < 4; ++i) {
            const double x = corners[i].x - cx, y = corners[i].y - cy;
            const double px = cx + float(c) * x - float(s) * y, py = cy + float(s) * x + float(c) * y;
            // The first corner seeds the bounds; starting from the zeroed rectangle would pull the
            // origin into every result.
            if (i == 0) {
                out = {px, py, px, py};
                continue;
            }
            out.x0 = std::min(out.x0, px);
            out.y0 = std::min(out.y0, py);
            out.x1 = std::max(out.x1, px);
            out.y1 = std::max(out.y1, py);
        }
        return out;
    }
    qvo::result32 render_styled(qvo::ctx::c_ctx ctx, LONG style) override
    {
        qvo::TPtr<qvo::sty::I_mgr> mgr = qvo::sty::manager_of(ctx);
        if (!mgr)
            return qvo::failed;
        // All lookups and checks come before the drawing is touched, so a failing return leaves
        // its attributes as they were.
        const qvo::c_variant found = mgr->lookup(ctx, style);
        if (found.is_empty())
            return found.status();
        qvo::T_com_ptr_0<IAttributeSet> set;
        if (FAILED(set.query_from(found.get<qvo::TComPtr<IUnknown>>().get())) || !set)
            return qvo::failed;
        // The drawing's own set must be fetched before the style's set replaces it, and is put
        // back right after drawing. No return may be placed between the two, or the style would
        // stay on the drawing.
        qvo::T_com_ptr_0<IAttributeSet> own;
        (void)m_drawing->GetAttributes(own.put());
        (void)m_drawing->SetAttributes(set.get());
        // Gives no result, so ok below means that the style was found and applied, not that
        // something reached a device.
        draw_through(ctx);
        (void)m_drawing->SetAttributes(own.get());
        return qvo::ok;
    }
    qvo::c_variant property_pages() override
    {
        // Still answers with an IUnknown variant, only holding a null pointer, so the kind of the
        // result is the same in both cases.
        if (!m_pages)
            return qvo::c_variant::make(qvo::TComPtr<IUnknown>());
        return qvo::c_variant::make(qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(m_pages.get())));
    }

    // ---- I_render, I_draw ----
    qvo::result32 render(qvo::ctx::c_ctx ctx) override
    {
        draw_through(ctx);
        return qvo::ok;
    }
    qvo::result32 draw(qvo::ctx::c_ctx ctx) override { return render_styled(ctx, kNormalStyle); }

    // ---- I_hit_test ----
    bool is_hit(qvo::ctx::c_ctx, const qvo::DPoint& p) override
    {
        _tagPoint_i pt{float(p.x), float(p.y)};
        // Starts at 0 so that a failed query which writes nothing counts as a miss.
        ULONG result = 0;
        (void)m_drawing->QueryHitPoint(&pt, 5.0f, &result);
        return result != 0;
    }
    qvo::c_variant hit_object(qvo::ctx::c_ctx ctx, const qvo::DPoint& p) override
    {
        return is_hit(ctx, p) ? qvo::c_variant::of_entity(outer_entity()) : qvo::c_variant();
    }
    // The layer gets the bounds of the turned box, not the box as the drawing stores it.
    qvo::DRect get_aabounds(qvo::ctx::c_ctx ctx) override { return get_outer_box(ctx); }

    // ---- I_shape ----
    // A chart part is rebuilt from the chart model, never copied.
    qvo::TPtr<qvo::I_shape> clone(qvo::ctx::c_ctx) override { return {}; }
    void draw_mode(qvo::ctx::c_ctx ctx, LONG mode) override { (void)render_styled(ctx, mode); }
    void set_bounds(qvo::ctx::c_ctx ctx, const qvo::DRect& rect) override { set_box(ctx, rect); }
    LONG get_shape_type() override
    {
        LONG type = 0;
        // Type 1 stands in when the drawing cannot tell its type.
        return SUCCEEDED(m_drawing->get_ShapeType(&type)) ? type : 1;
    }
    void set_shape_type(LONG type) override { (void)m_drawing->put_ShapeType(type); }
    qvo::smart_pointer<qvo::I_attributes_wrapper> get_attributes() override
    {
        qvo::T_com_ptr_0<IAttributeSet> own = own_set();
        return qvo::shared_create_attributes_wrapper(qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(own.get())));
    }
    void set_attributes(qvo::smart_pointer<qvo::I_attributes_wrapper> attrs) override
    {
        // The incoming attributes are merged into the set the drawing hands out; without
        // attributes or without a set nothing happens.
        qvo::T_com_ptr_0<IAttributeSet> own = own_set();
        if (attrs && own)
            attrs->combine_into(qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(own.get())), 0);
    }
    qvo::smart_pointer<qvo::I_attributes_wrapper> get_extra_attributes() override { return get_attributes(); }
    void set_extra_attributes(qvo::smart_pointer<qvo::I_attributes_wrapper> attrs) override
    {
        set_attributes(std::move(attrs));
    }
    LONG get_handle_count() override { return 0; }
    qvo::DPoint get_handle_position(LONG) override { return {}; }
    void set_handle_position(LONG, const qvo::DPoint&) override {}
    // Attribute 260 of the drawing's own set; 0 when absent.
    LONG get_marker() override
    {
        qvo::T_com_ptr_0<IAttributeSet> own = own_set();
        LONG_PTR v = 0;
        // Needs exactly S_OK: another success code also counts as absent.
        return own && own->GetAttribute(kAttr260, 0, &v) == S_OK ? LONG(v) : 0;
    }
    void set_marker(LONG value) override
    {
        if (qvo::T_com_ptr_0<IAttributeSet> own = own_set())
            (void)own->SetAttribute(kAttr260, value);
    }
    bool is_curve() override { return false; }
    qvo::result32 status(qvo::ctx::c_ctx) override { return qvo::ok; }
    bool bool_attribute(qvo::ctx::c_ctx, LONG id, bool fallback) override
    {
        qvo::T_com_ptr_0<IAttributeSet> own = own_set();
        LONG_PTR v = 0;
        // The fallback covers both a drawing without a set and a set without the attribute; a
        // stored 0 is a real false and does not take the fallback.
        if (!own || own->GetAttribute(id, 1, &v) != S_OK)
            return fallback;
        return v != 0;
    }

    // ---- I_old_shape ----
    qvo::c_variant native_drawing() override
    {
        return qvo::c_variant::make(qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(m_drawing.get())));
    }
    qvo::c_variant native_attributes() override
    {
        qvo::T_com_ptr_0<IAttributeSet> own = own_set();
        if (!own)
            return qvo::c_variant();
        return qvo::c_variant::make(qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(own.get())));
    }
    // The layer's property sheet reaches the drawing through this.
    qvo::c_variant native_object() override { return native_drawing(); }

private:
    qvo::T_com_ptr_0<IAttributeSet> own_set() const
    {
        qvo::T_com_ptr_0<IAttributeSet> own;
        (void)m_drawing->GetAttributes(own.put());
        return own;
    }
    // The drawing's own coordinates reach the device through the view transform alone.
    void draw_through(const qvo::ctx::c_ctx& ctx)
    {
        // Without a graphics wrapper in the context this returns before the push, so push and pop
        // stay paired.
        qvo::TPtr<qvo::gfx::I_old_gfx> gfx = ctx.entity<qvo::gfx::I_old_gfx>(qvo::ctx::keys::old_gfx);
        if (!gfx)
            return;
        // Mapping the unit square onto itself without rotation adds no placement of its own; the
        // drawing's coordinates already include its position.
        const qvo::DRect unit{0, 0, 1, 1};
        gfx->push_and_load_transform(unit, unit, 0.0f);
        qvo::T_com_ptr_0<IGraphics> graphics;
        if (qvo::TPtr<qvo::gfx::I_old_gfx_x> x = qvo::query<qvo::gfx::I_old_gfx_x>(gfx))
            (void)graphics.query_from(x->native_graphics().get<qvo::TComPtr<IUnknown>>().get());
        // Drawing is skipped when the wrapper yields no IGraphics, but the pop below still has to
        // run. Afterwards the graphics' attribute set is cleared so that none stays set for the
        // next user.
        if (graphics) {
            (void)m_drawing->Draw(graphics.get());
            (void)graphics->SetAttributes(nullptr);
        }
        gfx->pop_transform();
    }

    // Not null once final_construct has succeeded.
    qvo::T_com_ptr_0<IDrawing> m_drawing;
    qvo::T_com_ptr_0<ISpecifyPropertyPages> m_pages;
};

} // namespace

HRESULT CreateChartPropertyPages(bool background, ISpecifyPropertyPages** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto* pages = new (std::nothrow) CSpecifyPropertyPages();
    if (!pages)
        return E_OUTOFMEMORY;
    // Pages are switched off before the object is handed out, so the caller sees the final
    // selection from the start.
    if (background)
        for (const GUID& id : kNotOnBackground)
            pages->Disable(id);
    // Raises the count from 0 to 1; that reference belongs to the caller.
    pages->AddRef();
    *out = pages;
    return S_OK;
}

qvo::TPtr<qvo::I_old_shape> create_chart_drawing(qvo::ctx::c_ctx ctx, const chart_part_path* path, IDrawing* drawing)
{
    return qvo::create_entity<qvo::I_old_shape, IMP_chart_drawing>(ctx, path, drawing);
}

// Any failing step returns empty, and the smart pointers release what was built so far.
qvo::TPtr<qvo::I_the_object> create_chart_object(qvo::ctx::c_ctx ctx, IUnknown* drawing, const chart_part_path* path)
{
    if (!drawing)
        return {};
    qvo::T_com_ptr_0<IDrawing> d;
    if (FAILED(d.query_from(drawing)) || !d)
        return {};
    qvo::TPtr<qvo::I_old_shape> shape = create_chart_drawing(ctx, path, d.get());
    if (!shape)
        return {};
    qvo::TPtr<qvo::I_the_object> object = qvo::create_the_object(ctx);
    if (!object)
        return {};
    // The shape goes in before the decorators: the text decorator, on being attached, reads its
    // text through the object's shape.
    object->set_shape(ctx, shape);
    if (!object->add_decorator(ctx, qvo::create_autoshape_object(ctx, true)).succeeded())
        return {};
    qvo::T_com_ptr_0<IAttributeSet> own;
    LONG_PTR text = 0;
    // A missing set or attribute is no failure here: the part simply gets no text decorator.
    if (SUCCEEDED(d->GetAttributes(own.put())) && own && own->GetAttribute(kAttrText, 0, &text) == S_OK) {
        qvo::TPtr<qvo::I_decorator> decorator = qvo::query<qvo::I_decorator>(create_chart_text(ctx));
        if (!object->add_decorator(ctx, decorator).succeeded())
            return {};
    }
    // The anchor receives the box as it is now; the text decorator lays its text out in this
    // rectangle. An object without an anchor is still returned.
    if (qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(object)) {
        _tagAARect_i b{};
        (void)d->GetBox(&b);
        anchor->set_rect(ctx, b.Xmin, b.Ymin, b.Xmax, b.Ymax);
        anchor->set_angle(ctx, 0.0f);
    }
    return object;
}

} // namespace qvchart
