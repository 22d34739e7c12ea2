/*
 * Runs the property sheet for the selected objects and carries the edited values back to them.
 * run_prop_sheet gathers the objects in an IMP_stub, whose show fills a set with the first
 * object's attributes and geometry and calls the sheet function with two COM faces: the stub, from
 * which pages read, and a catcher, into which they write. On the catcher's Update, or when the
 * sheet ends with 1 and nothing was marked applied, the callback receives the stub. Its
 * apply_changes then sends the collected attributes to each drawing and moves the objects through
 * their parents.
 */
#include "libs/qvow/sheet/PropertySheet.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/public/Drawings.h"

#include <bit>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What a property-sheet host offers the pages beyond IQVAttrSupport: values by name.
struct IQVAttrSupport2 : IQVAttrSupport {
    // S_OK when the name is known, S_FALSE when it is not.
    STDMETHOD(HasAttribute)(BSTR name) PURE;
    // Answers by type: S_OK when the named value is a boolean, whatever it holds, and E_INVALIDARG
    // otherwise.
    STDMETHOD(GetAttributeFlag)(BSTR name) PURE;
    STDMETHOD(GetAttributeValue)(BSTR name, VARIANT* value) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVAttrSupport2, "9C9C42DF-0122-40BB-B605-5D3C2DB704C0");

namespace qvo {

I_prop_sheet_callback::~I_prop_sheet_callback() = default;
STUB_prop_sheet::~STUB_prop_sheet() = default;

namespace {

// Attribute ids of the geometry. Pages see positions and sizes as floats divided by the view scale
// and the angle as a float in degrees; scales come back as whole percents.
constexpr LONG attr_left = 10001, attr_right = 10002, attr_top = 10003, attr_bottom = 10004;
constexpr LONG attr_width = 10005, attr_height = 10006, attr_scale_x = 10007, attr_scale_y = 10008;
constexpr LONG attr_angle = 10009;
constexpr UINT string_caption = 17328;
constexpr double degrees_per_radian = 57.29577951308238;
constexpr double radians_per_degree = 0.017453292519943278;
// Keep the angle when placing.
constexpr LONG pose_keep_angle = 2;

// When set, show calls this function and does not load the library.
prop_sheet_fn* g_sheet_for_testing = nullptr;

// Attribute values are integers, so a float travels as its 32-bit pattern: 1.0 becomes 0x3F800000.
// Converting the number itself would lose the fraction.
LONG_PTR float_bits(double v)
{
    return std::bit_cast<INT32>(static_cast<float>(v));
}

// Goes from the object to its shape and on to the shape's native COM object. The result is empty
// when a step on the way yields nothing, so callers test it before use.
T_com_ptr_0<IDrawing> drawing_of(TPtr<I_entity> object)
{
    T_com_ptr_0<IDrawing> d;
    TPtr<I_base_object> base = query<I_base_object>(object);
    TPtr<I_old_shape> shape = base ? query<I_old_shape>(base->get_shape(ctx::c_ctx::local())) : TPtr<I_old_shape>();
    if (!shape)
        return d;
    TComPtr<IUnknown> u = shape->native_object().get<TComPtr<IUnknown>>();
    if (u)
        (void)d.query_from(u.get());
    return d;
}

// Walks its own copy of the object list; the copied pointers are references, so the objects stay
// alive during the walk. current() may be called only while is_done() is false.
class vector_iterator final : public entity_iterator {
public:
    explicit vector_iterator(std::vector<TPtr<I_entity>> items) : m_items(std::move(items)) {}
    entity_iterator* clone() const override
    {
        auto* c = new vector_iterator(m_items);
        c->m_pos = m_pos;
        return c;
    }
    void reset() override { m_pos = 0; }
    void next() override
    {
        if (m_pos < m_items.size())
            ++m_pos;
    }
    bool is_done() const override { return m_pos >= m_items.size(); }
    void current(TPtr<I_entity>& out) const override { out = m_items[m_pos]; }

private:
    std::vector<TPtr<I_entity>> m_items;
    size_t m_pos = 0;
};

class IMP_stub;

// Collects what the pages write; Update applies it at once.
class IMP_attributes_catcher final : public IQVAttrSupport2 {
public:
    // Starts with an empty set, so that afterwards it holds only what the pages wrote. If creation
    // fails the set stays null, GetAttributtes answers E_FAIL and apply_changes does nothing.
    explicit IMP_attributes_catcher(IMP_stub* stub) : m_stub(stub)
    {
        (void)CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                               reinterpret_cast<void**>(m_set.put()));
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override;
    // Fixed counts: the stub owns the catcher through a unique_ptr, so a Release by a page must
    // not delete it. No page may use the pointer after the run.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // Hands out the live set, not a copy, so writes by the pages land directly in what
    // apply_changes later reads.
    STDMETHODIMP GetAttributtes(IUnknown** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!m_set)
            return E_FAIL;
        *out = m_set.get();
        (*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetCategoryName(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override;
    STDMETHODIMP TranslateColor(DWORD, LONG, DWORD color, DWORD* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = color;
        return S_OK;
    }
    STDMETHODIMP HasAttribute(BSTR name) override;
    STDMETHODIMP GetAttributeFlag(BSTR name) override;
    STDMETHODIMP GetAttributeValue(BSTR name, VARIANT* value) override;

    IAttributeSet* set() const { return m_set.get(); }

private:
    // Not counted; the stub owns the catcher and therefore outlives it.
    IMP_stub* m_stub;
    T_com_ptr_0<IAttributeSet> m_set;
};

class IMP_stub final : public STUB_prop_sheet, public IQVAttrSupport2, public ISpecifyPropertyPages {
public:
    IMP_stub(const ctx::c_ctx& c, I_prop_sheet_callback* callback) : m_ctx(ctx::c_ctx::method(c)), m_callback(callback)
    {
        (void)CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                               reinterpret_cast<void**>(m_current.put()));
    }
    ~IMP_stub() override
    {
        // VARIANT has no destructor, so the name's BSTR would leak if the map were simply
        // destroyed.
        for (auto& [name, value] : m_values)
            VariantClear(&value);
    }

    // Must be checked before show, which writes into m_current without testing it.
    bool ready() const { return static_cast<bool>(m_current); }
    void add(TPtr<I_entity> e) { m_objects.push_back(std::move(e)); }

    // ---- STUB_prop_sheet ----
    ctx::c_ctx context() const override { return m_ctx; }
    entity_iterator* objects() const override { return new vector_iterator(m_objects); }
    void mark_applied() override { m_applied = true; }

    void apply_changes() override
    {
        if (!m_catcher || !m_catcher->set())
            return;
        T_com_ptr_0<IAttributeSet> changes;
        // Works on a clone because the geometry is removed further down; the catcher keeps its
        // full set for a later apply.
        if (FAILED(m_catcher->set()->Clone(changes.put())) || !changes)
            return;
        struct {
            LONG id;
            bool given = false;
            double value = 0;
        } geometry[] = {{attr_angle}, {attr_left}, {attr_top}, {attr_width}, {attr_height}, {attr_scale_x}, {attr_scale_y}};
        const double f = scale();
        bool any = false;
        for (auto& g : geometry) {
            LONG_PTR v = 0;
            // An attribute that is absent, or whose low 32 bits are all ones, counts as not given
            // and leaves that part of the geometry alone.
            if (changes->GetAttribute1(g.id, &v) != S_OK || static_cast<UINT32>(v) == 0xFFFFFFFFu)
                continue;
            g.given = any = true;
            const INT32 bits = static_cast<INT32>(v);
            // Undoes the encoding by kind: a scale of 150 becomes 1.5, an angle of 90 degrees
            // becomes about -1.5708 radians, and a length of 50 at view scale 2 becomes 100.
            if (g.id == attr_scale_x || g.id == attr_scale_y)
                g.value = bits / 100.0;
            else if (g.id == attr_angle)
                g.value = -(std::bit_cast<float>(bits) * radians_per_degree);
            else
                g.value = std::bit_cast<float>(bits) * f;
        }
        // Geometry is applied through place, so it is taken out before the rest goes to
        // ManageAttributes. Right and bottom are dropped as well; position follows from left, top
        // and the size.
        for (LONG id : {attr_left, attr_right, attr_top, attr_bottom, attr_angle, attr_width, attr_height, attr_scale_x,
                        attr_scale_y})
            changes->RemoveAttribute(id);
        // The same values go to each object, so a given left edge lines them all up. An object
        // without a drawing skips the attributes but can still be placed.
        for (const TPtr<I_entity>& object : m_objects) {
            T_com_ptr_0<IDrawing> d = drawing_of(object);
            T_com_ptr_0<I_attributes_management> manage;
            if (d && SUCCEEDED(manage.query_from(d.get())) && manage)
                manage->ManageAttributes(0x20000, 0, 0, changes.get(), nullptr);
            // Without any given geometry the objects are not touched, which avoids a needless pose
            // change.
            if (any)
                place(object, geometry[0], geometry[1], geometry[2], geometry[3], geometry[4], geometry[5], geometry[6]);
        }
    }

    // Returns failed when there is no object or the first one offers no pages, 1 when the sheet
    // function returned 1, and 2 for its other answers or when no sheet function is found.
    result32 show(LONG_PTR owner)
    {
        m_applied = false;
        if (m_objects.empty())
            return failed;
        // The first object stands for the whole selection: its pages and its values are the ones
        // shown.
        T_com_ptr_0<IDrawing> first = drawing_of(m_objects.front());
        T_com_ptr_0<ISpecifyPropertyPages> specify;
        CAUUID pages{};
        if (!first || FAILED(specify.query_from(first.get())) || !specify || FAILED(specify->GetPages(&pages)))
            return failed;
        // Copied before the COM array is freed; the stub's own GetPages serves the list from here.
        m_pages.assign(pages.pElems, pages.pElems + pages.cElems);
        CoTaskMemFree(pages.pElems);

        m_catcher = std::make_unique<IMP_attributes_catcher>(this);
        // The stub inherits IUnknown along two paths, so a direct conversion would be ambiguous;
        // going through IQVAttrSupport picks one of them.
        IUnknown* faces[2] = {static_cast<IQVAttrSupport*>(static_cast<IQVAttrSupport2*>(this)),
                              static_cast<IQVAttrSupport*>(m_catcher.get())};

        T_com_ptr_0<IAttributeSet> own;
        if (SUCCEEDED(first->GetAttributes(own.put())) && own) {
            T_com_ptr_0<IAttributeSet> copy;
            // A clone, so that the geometry added below does not end up in the drawing's own
            // attributes. If cloning fails, the empty set made in the constructor is used.
            if (SUCCEEDED(own->Clone(copy.put())) && copy)
                m_current = copy;
            if (TPtr<I_anchor> a = query<I_anchor>(m_objects.front())) {
                const DRect r = a->get_rect(m_ctx);
                const double f = scale();
                // With x0 = 100, x1 = 300 and a view scale of 2 the pages see left 50, right 150
                // and width 100; apply_changes multiplies by the same scale on the way back.
                m_current->SetAttribute(attr_left, float_bits(r.x0 / f));
                m_current->SetAttribute(attr_right, float_bits(r.x1 / f));
                m_current->SetAttribute(attr_top, float_bits(r.y0 / f));
                m_current->SetAttribute(attr_bottom, float_bits(r.y1 / f));
                // The sign is turned here and again in apply_changes, so an angle that was not
                // edited comes back unchanged.
                m_current->SetAttribute(attr_angle, float_bits(-(a->get_angle(m_ctx) * degrees_per_radian)));
                // The absolute value keeps sizes positive for a rectangle whose edges are swapped.
                m_current->SetAttribute(attr_width, float_bits(std::abs(r.x1 - r.x0) / f));
                m_current->SetAttribute(attr_height, float_bits(std::abs(r.y1 - r.y0) / f));
            }
        }
        named_values();

        prop_sheet_fn* sheet = g_sheet_for_testing;
        if (!sheet) {
            // The shared UI library is the suite's own, found beside the programs.
            HMODULE module = LoadLibraryW(u"qvshare.dll");
            sheet = module ? reinterpret_cast<prop_sheet_fn*>(GetProcAddress(module, "OlePropSheetSH")) : nullptr;
        }
        if (!sheet)
            return result32{2};
        const std::u16string caption = caption_text();
        const result32 r = sheet(caption.c_str(), 0, owner, 2, faces) == 1 ? result32{1} : result32{2};
        // Skipped when an earlier Update already led the callback to call mark_applied; otherwise
        // the same changes would be applied a second time.
        if (r == result32{1} && !m_applied && m_callback)
            m_callback->apply(*this);
        return r;
    }

    // Reached from the catcher's Update, so the changes take effect during the call a page makes.
    void update_from_catcher()
    {
        if (m_callback)
            m_callback->apply(*this);
    }

    // ---- COM: the stub lives for one run ----
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        // IUnknown yields the same pointer on each call, as COM's identity rule demands. The pages
        // interface sits in another base and needs its own cast. No reference is added, since the
        // counts are fixed.
        if (iid == IID_IUnknown || iid == IID_IQVAttrSupport || iid == IID_IQVAttrSupport2)
            *pp = static_cast<IQVAttrSupport2*>(this);
        else if (iid == IID_ISpecifyPropertyPages)
            *pp = static_cast<ISpecifyPropertyPages*>(this);
        else {
            *pp = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetAttributtes(IUnknown** out) override
    {
        if (!out)
            return E_NOTIMPL;
        if (!m_current)
            return E_FAIL;
        // QueryInterface adds the reference that the caller has to release.
        return m_current->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }
    STDMETHODIMP GetCategoryName(REFCLSID, UINT*) override { return E_NOTIMPL; }
    // Nothing to do on the reading side; changes go through the catcher's Update.
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP TranslateColor(DWORD, LONG, DWORD color, DWORD* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = color;
        return S_OK;
    }
    STDMETHODIMP HasAttribute(BSTR name) override { return name && m_values.count(name) ? S_OK : S_FALSE; }
    STDMETHODIMP GetAttributeFlag(BSTR name) override
    {
        // A null name would be invalid input for the map's string key, so it is treated as not
        // found.
        auto it = name ? m_values.find(name) : m_values.end();
        return it != m_values.end() && it->second.vt == VT_BOOL ? S_OK : E_INVALIDARG;
    }
    STDMETHODIMP GetAttributeValue(BSTR name, VARIANT* value) override
    {
        auto it = name ? m_values.find(name) : m_values.end();
        if (it == m_values.end() || !value)
            return E_INVALIDARG;
        // The caller gets its own copy and clears it. VariantCopy first clears the destination, so
        // the caller must pass an initialized VARIANT.
        return VariantCopy(value, &it->second);
    }
    STDMETHODIMP GetPages(CAUUID* out) override
    {
        if (!out || m_pages.empty())
            return E_FAIL;
        // The caller frees the array with CoTaskMemFree, hence the COM allocator.
        auto* ids = static_cast<GUID*>(CoTaskMemAlloc(m_pages.size() * sizeof(GUID)));
        if (!ids)
            return E_FAIL;
        std::copy(m_pages.begin(), m_pages.end(), ids);
        out->cElems = static_cast<ULONG>(m_pages.size());
        out->pElems = ids;
        return S_OK;
    }

private:
    double scale() const
    {
        const double f = m_ctx.get<double>(ctx::keys::view_scale, 1.0);
        // A zero or negative scale falls back to 1, because show divides by this value.
        return f > 0 ? f : 1.0;
    }

    std::u16string caption_text() const
    {
        TPtr<rsrc::I_mgr> strings = m_ctx.entity<rsrc::I_mgr>(rsrc::key_manager);
        rsrc::I_str* s = strings ? strings->get_str(string_caption) : nullptr;
        // Uses the fixed text when the context has no string manager or the id cannot be loaded.
        return s && s->text() ? std::u16string(s->text()) : std::u16string(u"Object properties");
    }

    // Sets all three values or none: without a unit name and a factor in the context the map stays
    // empty and HasAttribute answers S_FALSE.
    void named_values()
    {
        for (auto& [name, value] : m_values)
            VariantClear(&value);
        m_values.clear();
        TPtr<rsrc::I_str> unit = m_ctx.entity<rsrc::I_str>(key_unit_name);
        const c_variant factor = m_ctx.get_raw(key_points_to_unit);
        if (!unit || !factor.has<double>())
            return;
        VARIANT name{};
        name.vt = VT_BSTR;
        name.bstrVal = SysAllocString(unit->text() ? unit->text() : u"");
        // The map takes over the BSTR, so the local VARIANT is not cleared here.
        m_values[u"UnitName"] = name;
        VARIANT to_unit{};
        to_unit.vt = VT_R8;
        to_unit.dblVal = factor.get<double>(0);
        m_values[u"Pt2Unit"] = to_unit;
        VARIANT no_slide{};
        no_slide.vt = VT_BOOL;
        no_slide.boolVal = 1; // 1, not VARIANT_TRUE: what the pages expect
        m_values[u"PositionNoSlide"] = no_slide;
    }

    // A template because the geometry entries have a local, unnamed type. Steps run in a fixed
    // order: size first, then position, so that a given left or top holds for the final rectangle.
    template <class G>
    void place(const TPtr<I_entity>& object, const G& angle, const G& left, const G& top, const G& width,
               const G& height, const G& scale_x, const G& scale_y)
    {
        TPtr<I_anchor> a = query<I_anchor>(object);
        TPtr<I_node> node = query<I_node>(object);
        TPtr<I_root_group> parent = node ? query<I_root_group>(node->get_parent()) : TPtr<I_root_group>();
        // The pose is set through the parent group, so an object without one is left where it is.
        if (!a || !parent)
            return;
        D_pose pose{};
        pose.rect = a->get_rect(m_ctx);
        pose.angle = a->get_angle(m_ctx);
        // When no angle is given the current one is still filled in, and the flag asks for it to
        // be kept.
        if (angle.given)
            pose.angle = static_cast<float>(angle.value);
        else
            pose.flags |= pose_keep_angle;
        DRect& r = pose.rect;
        const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        // A scale works about the centre and wins over a width; a width alone keeps x0 in place.
        // For 100 to 300 and a scale of 0.5, the centre 200 gives 150 to 250.
        if (scale_x.given) {
            r.x0 = cx + (r.x0 - cx) * scale_x.value;
            r.x1 = cx + (r.x1 - cx) * scale_x.value;
        } else if (width.given) {
            r.x1 = r.x0 + width.value;
        }
        if (scale_y.given) {
            r.y0 = cy + (r.y0 - cy) * scale_y.value;
            r.y1 = cy + (r.y1 - cy) * scale_y.value;
        } else if (height.given) {
            r.y1 = r.y0 + height.value;
        }
        if (left.given) {
            // Measures from the smaller edge, so swapped edges work too, and moves both so the
            // width is kept: 150 to 250 with left 50 shifts by -100 to 50 to 150.
            const double d = left.value - std::min(r.x0, r.x1);
            r.x0 += d;
            r.x1 += d;
        }
        if (top.given) {
            const double d = top.value - std::min(r.y0, r.y1);
            r.y0 += d;
            r.y1 += d;
        }
        parent->apply_pose(m_ctx, query<I_base_object>(object), &pose);
    }

    ctx::c_ctx m_ctx;
    // The order of selection is kept; the first entry supplies the pages and the initial values.
    std::vector<TPtr<I_entity>> m_objects;
    std::vector<CLSID> m_pages;
    // What the pages read through the stub; edits go to the catcher's set instead.
    T_com_ptr_0<IAttributeSet> m_current;
    std::unique_ptr<IMP_attributes_catcher> m_catcher;
    I_prop_sheet_callback* m_callback;
    // Cleared by show and set by mark_applied.
    bool m_applied = false;
    std::map<std::u16string, VARIANT> m_values;
};

STDMETHODIMP IMP_attributes_catcher::QueryInterface(REFIID iid, void** pp)
{
    if (!pp)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IQVAttrSupport || iid == IID_IQVAttrSupport2) {
        *pp = static_cast<IQVAttrSupport2*>(this);
        return S_OK;
    }
    *pp = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP IMP_attributes_catcher::Update()
{
    m_stub->update_from_catcher();
    return S_OK;
}
// Named values live in the stub, so both faces give the same answers.
STDMETHODIMP IMP_attributes_catcher::HasAttribute(BSTR name) { return m_stub->HasAttribute(name); }
STDMETHODIMP IMP_attributes_catcher::GetAttributeFlag(BSTR name) { return m_stub->GetAttributeFlag(name); }
STDMETHODIMP IMP_attributes_catcher::GetAttributeValue(BSTR name, VARIANT* value)
{
    return m_stub->GetAttributeValue(name, value);
}

} // namespace

result32 run_prop_sheet(ctx::c_ctx ctx, I_prop_sheet_callback* callback, entity_iterator* selected, LONG_PTR owner)
{
    // Takes ownership of the iterator at once, so it is freed on the early return as well. A null
    // iterator leaves the stub empty, and show then answers failed.
    std::unique_ptr<entity_iterator> owned(selected);
    auto stub = std::make_unique<IMP_stub>(ctx, callback);
    if (!stub->ready())
        return failed;
    for (; selected && !selected->is_done(); selected->next())
        stub->add(selected->current());
    // The stub and its catcher are destroyed on return, so the sheet function must be done with
    // both faces by then.
    return stub->show(owner);
}

// Passing null brings back the lookup in the shared library.
void set_prop_sheet_function_for_testing(prop_sheet_fn* fn)
{
    g_sheet_for_testing = fn;
}

} // namespace qvo
