// The exchange root, the drawing-group container and drawing-group wrappers, and the shape
// and group wrappers through which the filter reads and writes the library's objects.
#include "libs/qvow/impex/Escher.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/TextArtObject.h"
#include "libs/qvow/zoo/TextItem.h"
#include "libs/qvow/zoo/TextObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace qvo::impex::escher {

namespace {

// Keys of the exchange's own context. The root puts the mode and the next free base, each drawing
// group takes a base and moves the next one on, and a group base is present while a drawing group
// commits its children.
constexpr LONG key_mode = 0x601;
constexpr LONG key_next_base = 0x605;
constexpr LONG key_group_base = 0x606;
// Saving is the mode that makes a difference to the wrappers: GetOleObject then clears the
// object's dirty state, while a copy leaves it as it was.
constexpr LONG mode_copy = 0, mode_paste = 1, mode_save = 2, mode_load = 3;

constexpr LONG attr_rotation = 4;
constexpr LONG attr_text_art = 192;
constexpr LONG attr_text_anchor = 135;
constexpr LONG attr_new_text_box = 447;
// Two marks the library adds to what it writes: the identity an object had at export, and a flag
// on groups that were written from a root group, so that import makes a canvas of them again.
constexpr LONG attr_identity = 960;
constexpr LONG attr_canvas = 961;

constexpr LONG prop_chart_frame = 0x43003;
// The position is an object's place among the siblings that were really made, counted from 0; the
// shape number is its stream id less the base of its drawing group.
constexpr LONG prop_position = 0x43004;
constexpr LONG prop_shape_number = 0x43005;
constexpr LONG prop_marked = 0x4D001;

// Commit picks the factory by these types, and CreateShape uses the group type to choose between a
// group wrapper and a shape wrapper.
constexpr LONG type_curve = 20;
constexpr LONG type_picture_frame = 75;
constexpr LONG type_custom = 100;
constexpr LONG type_chart = 201;
constexpr LONG type_text_box = 202;
constexpr LONG type_group = 203;

// Degrees on the filter's side, radians with the opposite sign in the library.
constexpr double degrees_to_radians = 0.017453292519943278;
constexpr double radians_to_degrees = 57.29577951308238;

// Custom geometry attributes: single values or blocks, in the order they are copied.
constexpr struct {
    LONG id;
    // Tells copy_geometry which pair of calls moves the value: the complex-property calls for a
    // block, the plain ones for a single LONG.
    bool block;
} geometry_attributes[] = {{320, false}, {321, false}, {322, false}, {323, false}, {325, true}, {326, true},
                           {337, true},  {338, true},  {341, true},  {342, true},  {343, true}, {324, false}};

inline constexpr GUID IID_IQVChart_ = qvcom::ParseGuidLiteral("F6420A82-6144-4B2D-9D95-343773419099");

class node;

// What every wrapper of one exchange shares.
struct exchange {
    explicit exchange(const ctx::c_ctx& c) : ctx(c) {}
    ctx::c_ctx ctx;
    LONG mode = 0;
    // The Excel flavour: no identity is added to exported attributes, and an OLE object that
    // answers the chart interface is exported as type 201.
    bool excel = false;
    // From a face the filter hands back to the wrapper behind it (not counted).
    std::map<const void*, node*> table;
    // What a load returns; the wrappers add their objects to it as they commit.
    TPtr<I_node_map> map;
};

// Gives the receiver a reference of its own. Null may be passed as the value, but out is written
// without a test, so callers check it first.
template <class T>
void set_out(T** out, T* value)
{
    if (value)
        value->AddRef();
    *out = value;
}

// Empty when the class cannot be created; the wrappers then report themselves as not valid and are
// dropped by their makers.
T_com_ptr_0<IAttributeSet> new_attribute_set()
{
    T_com_ptr_0<IAttributeSet> set;
    (void)CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_INPROC_SERVER, IID_IAttributeSet,
                           reinterpret_cast<void**>(set.put()));
    return set;
}

// A null pointer is accepted, and a missing interface is no error here, so the result has to be
// tested before use.
template <class I>
T_com_ptr_0<I> query_com(IUnknown* unknown)
{
    T_com_ptr_0<I> p;
    if (unknown)
        (void)p.query_from(unknown);
    return p;
}

double scale_of(const ctx::c_ctx& c)
{
    // Zero, negative, infinite and NaN scales all become 1 (a NaN fails the first comparison), so
    // GetBox can divide by the result without a check.
    const double s = c.get<double>(ctx::keys::view_scale, 1.0);
    return s > 0 && std::isfinite(s) ? s : 1.0;
}

// A copy up to the first zero unit; a rich-text block of odd length keeps its last byte.
BSTR copy_text(BSTR text)
{
    // Five bytes count as two whole units, so the search for a zero does not see the fifth byte,
    // but the byte-length copy below still takes all five.
    const std::u16string_view units(text, SysStringLen(text));
    const size_t zero = units.find(u'\0');
    if (zero != std::u16string_view::npos)
        return SysAllocStringLen(text, static_cast<UINT>(zero));
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
}

// The base of every wrapper: a plain COM count and the link to its exchange.
class node {
public:
    // Keeps a reference, not a copy: the exchange must outlive every wrapper made for it.
    explicit node(exchange& x) : m_x(x) {}
    virtual ~node() = default;
    node(const node&) = delete;
    node& operator=(const node&) = delete;

    // The count starts at 0, so a new wrapper belongs to nobody until the first holder adds its
    // reference; makers put it into a node_ref straight away.
    ULONG add_ref() { return ++m_refs; }
    ULONG release()
    {
        // Kept in a local because the member no longer exists after the delete.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // Import: makes the library objects from what the filter gave.
    virtual result32 commit() = 0;
    // For export this is the source object from the start; for import it stays empty until commit
    // has made something, which is how a parent recognises a child to skip.
    virtual TPtr<I_entity> object() = 0;
    // Not add-referenced; null for a drawing group.
    virtual IDrawing* drawing_face() = 0;
    // Not add-referenced either; used as the starting point for asking a wrapper for one of its
    // other interfaces.
    virtual IUnknown* unknown_face() = 0;

protected:
    exchange& m_x;

private:
    ULONG m_refs = 0;
};

// Counted holder of a wrapper.
class node_ref {
public:
    node_ref() = default;
    explicit node_ref(node* n) : m_n(n)
    {
        if (m_n)
            m_n->add_ref();
    }
    node_ref(const node_ref& o) : node_ref(o.m_n) {}
    // The argument arrives as a counted copy and leaves with the old pointer, so the previous
    // wrapper is released at the end of the call and assigning a holder to itself is harmless.
    node_ref& operator=(node_ref o) noexcept
    {
        std::swap(m_n, o.m_n);
        return *this;
    }
    ~node_ref()
    {
        if (m_n)
            m_n->release();
    }
    node* get() const { return m_n; }
    node* operator->() const { return m_n; }
    explicit operator bool() const { return m_n != nullptr; }

private:
    node* m_n = nullptr;
};

// Each concrete wrapper repeats these two, because every COM interface it inherits declares them;
// they all lead to the one count in node, whichever face is being counted.
#define QVOW_COUNTING                                                        \
    STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }           \
    STDMETHODIMP_(ULONG) Release() override { return release(); }

// ---- the drawing face shared by shapes and groups ----

class W_drawing;
class W_group;

// The lookup goes by exact address. One wrapper's faces lie at different addresses, so a face is
// found if it was registered itself; null or a foreign pointer gives null.
node* find_node(exchange& x, const void* face)
{
    auto it = x.table.find(face);
    return it == x.table.end() ? nullptr : it->second;
}

// The IDrawing operations the filter uses; the rest are not offered.
class BASE_drawing : public IDrawing {
public:
    STDMETHODIMP Draw(IGraphics*) override { return E_NOTIMPL; }
    STDMETHODIMP ToolDraw(IGraphics*) override { return E_NOTIMPL; }
    STDMETHODIMP GetNaturalInterface(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IDrawingContainer**) override { return E_NOTIMPL; }
    STDMETHODIMP SetContainer(IDrawingContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP GetId(LONG_PTR* id) override
    {
        *id = static_cast<LONG_PTR>(m_identity);
        return S_OK;
    }
    STDMETHODIMP SetId(LONG_PTR) override { return E_NOTIMPL; }
    // Hands out the live set, not a copy: what the filter writes into it during import is what
    // commit later merges into the library object.
    STDMETHODIMP GetAttributes(IAttributeSet** set) override
    {
        set_out(set, m_set.get());
        return S_OK;
    }
    // Merges into the existing set instead of replacing it, so attributes the argument lacks keep
    // their values.
    STDMETHODIMP SetAttributes(IAttributeSet* set) override
    {
        if (set && m_set)
            m_set->Combine(set, 0);
        return S_OK;
    }
    STDMETHODIMP GetTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAbsTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyTransform(_tagMatrix_i*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP ScaleXY(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP Scale(float) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutBox(_tagAARect_i*) override { return E_NOTIMPL; }
    // The box is held in the view's scaled units and the filter works without the scale. At a
    // scale of 2 a left edge of 144 is reported as 72, and SetBox turns 72 back into 144.
    STDMETHODIMP GetBox(_tagAARect_i* box) override
    {
        if (!box)
            return E_POINTER;
        const double s = scale_of(m_ctx);
        *box = {static_cast<float>(m_box.x0 / s), static_cast<float>(m_box.y0 / s), static_cast<float>(m_box.x1 / s),
                static_cast<float>(m_box.y1 / s)};
        return S_OK;
    }
    STDMETHODIMP GetControlPoints(IControlPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP SetBox(_tagAARect_i* box) override
    {
        if (!box)
            return E_POINTER;
        const double s = scale_of(m_ctx);
        m_box = {box->Xmin * s, box->Ymin * s, box->Xmax * s, box->Ymax * s};
        return S_OK;
    }
    STDMETHODIMP GetTextBoundingBox(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryHitPoint(_tagPoint_i*, float, ULONG*) override { return E_NOTIMPL; }
    // Turns the direction as well as the unit: 90 degrees are stored as about -1.5708 radians, and
    // GetRotationA gives 90 again.
    STDMETHODIMP SetRotationA(float degrees) override
    {
        m_rotation = static_cast<float>(-(degrees * degrees_to_radians));
        return S_OK;
    }
    STDMETHODIMP SetRotationT(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP GetRotationA(float* degrees) override
    {
        if (!degrees)
            return E_POINTER;
        *degrees = static_cast<float>(-(m_rotation * radians_to_degrees));
        return S_OK;
    }
    STDMETHODIMP GetRotationT(float*, float*) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyRotationA(float) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyRotationT(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP SetClientObjectSink(IClientObjectSink*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClientObjectSink(IClientObjectSink**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Zorder(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Zorder(INT) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShapeType(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_FlipX() override { return E_NOTIMPL; }
    STDMETHODIMP get_FlipY() override { return E_NOTIMPL; }
    STDMETHODIMP put_FlipX() override { return E_NOTIMPL; }
    STDMETHODIMP put_FlipY() override { return E_NOTIMPL; }
    STDMETHODIMP get_MSAnchor(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IDrawing**) override { return E_NOTIMPL; }

    // flags 1 (import, attributes set): the identity comes from attribute 960. flags 2
    // (export): the set to write, with the identity unless the Excel flavour is written.
    STDMETHODIMP DoAttributeSet(DWORD flags, IAttributeSet** out) override
    {
        // A set without the attribute leaves the identity at 0, and enter_node then falls back on
        // the identity of the new object.
        if (flags == 1) {
            LONG_PTR v = 0;
            if (m_set && m_set->GetAttribute(attr_identity, 1, &v) == S_OK)
                m_identity = static_cast<ULONG>(v);
        } else if (flags == 2) {
            if (m_set && !m_excel)
                m_set->SetAttribute(attr_identity, static_cast<LONG_PTR>(m_identity));
            if (out)
                set_out(out, m_set.get());
            return S_OK;
        }
        if (out)
            *out = nullptr;
        return S_OK;
    }

protected:
    explicit BASE_drawing(const exchange& x) : m_ctx(x.ctx), m_excel(x.excel), m_set(new_attribute_set()) {}
    virtual ~BASE_drawing() = default;

    // The export direction. An object that offers no anchor keeps the defaults, a unit box and no
    // rotation.
    void take_anchor(const ctx::c_ctx& c, TPtr<I_entity> object)
    {
        if (TPtr<I_anchor> anchor = query<I_anchor>(object)) {
            m_box = anchor->get_rect(c);
            m_rotation = anchor->get_angle(c);
        }
    }
    // The import direction, used for groups and canvases once their members are in place. Single
    // shapes receive the box at creation and just the angle afterwards.
    void place(const ctx::c_ctx& c, TPtr<I_entity> object) const
    {
        if (TPtr<I_anchor> anchor = query<I_anchor>(object)) {
            anchor->set_rect(c, m_box.x0, m_box.y0, m_box.x1, m_box.y1);
            anchor->set_angle(c, m_rotation);
        }
    }
    // Tells whether the attribute is present, not what it holds: a canvas flag with the value 0
    // would still count.
    bool has_own(LONG id) const
    {
        LONG_PTR v = 0;
        return m_set && m_set->GetAttribute1(id, &v) == S_OK;
    }

    ctx::c_ctx m_ctx;
    bool m_excel;
    // The attributes the filter reads at export and fills at import; empty if the class could not
    // be created.
    T_com_ptr_0<IAttributeSet> m_set;
    DRect m_box{0, 0, 1, 1};
    float m_rotation = 0;
    LONG m_shape_type = 1;
    // 0 means that no identity is known.
    ULONG m_identity = 0;
    LONG m_shape_id = 0;
};

// A stream may carry one identity twice (records joined by hand): the first object keeps it,
// the others stay reachable through their groups.
void enter_node(exchange& x, ULONG identity, TPtr<I_entity> object)
{
    TPtr<I_node> node = query<I_node>(object);
    if (!x.map || !node)
        return;
    // Shapes carrying 7, 7 and nothing give the map two keys: 7 for the first shape, and the third
    // shape's own identity. The second shape gets no entry.
    const ULONG key = identity ? identity : identity_of(object);
    if (!x.map->find_node(x.ctx, key))
        x.map->set_node(x.ctx, key, node);
}

void number_shape(const ctx::c_ctx& c, TPtr<I_entity> object, LONG shape_id)
{
    // With a group base of 1024, stream id 1027 becomes number 3. Outside a drawing group's commit
    // no base is set, and the id would be stored unchanged.
    if (TPtr<I_properties> p = query<I_properties>(object))
        p->set_property(c, prop_shape_number,
                        c_variant::make<LONG>(shape_id - c.get<LONG>(key_group_base, 0)));
}

// ---- the IDrawingGroup face shared by drawing groups and groups ----

class FACE_group : public IDrawingGroup {
public:
    // The position argument is ignored: children stay in the order of the calls, which later
    // becomes their order in the library. A face that is not in the table adds nothing, and the
    // call still succeeds.
    STDMETHODIMP Add(IDrawing* drawing, INT) override
    {
        if (node* n = find_node(m_gx, drawing))
            m_children.emplace_back(n);
        return S_OK;
    }
    STDMETHODIMP Get(INT pos, IDrawing** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The sign is tested before the cast, since a negative position would turn into a huge
        // unsigned one.
        if (pos < 0 || static_cast<size_t>(pos) >= m_children.size())
            return E_INVALIDARG;
        set_out(out, m_children[static_cast<size_t>(pos)]->drawing_face());
        return S_OK;
    }
    STDMETHODIMP GetById(LONG_PTR, IDrawing**) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(INT) override { return E_NOTIMPL; }
    STDMETHODIMP Replace(INT, IDrawing*) override { return E_NOTIMPL; }
    STDMETHODIMP Count(INT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<INT>(m_children.size());
        return S_OK;
    }
    STDMETHODIMP MergeTransform() override { return E_NOTIMPL; }
    STDMETHODIMP RemoveById(LONG_PTR, IDrawing**) override { return E_NOTIMPL; }

protected:
    explicit FACE_group(exchange& x) : m_gx(x) {}
    virtual ~FACE_group() = default;

    // The same exchange that node refers to; this face does not derive from node, so it needs its
    // own reference.
    exchange& m_gx;
    std::vector<node_ref> m_children;
};

// ---- shapes ----

class W_drawing final : public node,
                        public BASE_drawing,
                        public IDrawingsIODrawing,
                        public IQVPPTText,
                        public ICurveIO,
                        public ICustomGeometry {
public:
    // Import: an empty shape of the type.
    W_drawing(exchange& x, LONG type) : node(x), BASE_drawing(x), m_import(true) { m_shape_type = type; }
    // Export: a copy of the object's geometry, attributes and text.
    W_drawing(exchange& x, TPtr<I_the_object> object) : node(x), BASE_drawing(x), m_object(object)
    {
        // The import flag stays false here, so QueryInterface will not offer the interface that
        // assigns shape ids.
        const ctx::c_ctx& c = m_x.ctx;
        m_identity = identity_of(object);
        take_anchor(c, object);
        // An object without an old-style shape keeps shape type 1 and the empty attribute set made
        // by the base.
        if (TPtr<I_old_shape> shape = query<I_old_shape>(object->get_shape(c))) {
            m_shape_type = shape->get_shape_type();
            TComPtr<IUnknown> unknown = shape->native_drawing().get<TComPtr<IUnknown>>();
            if (T_com_ptr_0<IDrawing> d = query_com<IDrawing>(unknown.get())) {
                T_com_ptr_0<IAttributeSet> effective;
                // The drawing answers the set it wants written. If it gives none, or the clone
                // fails, the export goes on with the empty set.
                if (SUCCEEDED(d->DoAttributeSet(2, effective.put())) && effective) {
                    // A copy of our own: the export adds its identity to it.
                    T_com_ptr_0<IAttributeSet> copy;
                    if (SUCCEEDED(effective->Clone(copy.put())) && copy)
                        m_set = copy;
                }
                // Fills this wrapper's own geometry holder from the drawing, so the filter reads
                // the path from the holder and not from the user's object.
                if (m_shape_type == type_custom)
                    copy_geometry(query_com<ICustomGeometry>(d.get()).get(), geometry());
            }
        }
        if (TPtr<I_properties> p = query<I_properties>(object); p && m_set) {
            // The four fixed values are written after the clone has replaced the set; done earlier
            // they would be lost with the old set.
            if (p->get_property(c, prop_marked).get<LONG>(0) != 0) {
                m_set->SetAttribute(128, 0);
                m_set->SetAttribute(344, 0);
                m_set->SetAttribute(191, 0x80008);
                m_set->SetAttribute(959, 0x20002);
            }
        }
        if (TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(object->find_decorator(c, u"text"))) {
            smart_pointer<arg::I_buff> rtf = text->get_rich_text(c);
            // The rich text is stored by byte length, not as converted characters, so the string
            // holds raw bytes, possibly an odd number of them.
            if (rtf && rtf->data() && rtf->size())
                m_text = SysAllocStringByteLen(static_cast<const char*>(rtf->data()), rtf->size());
            const LONG align = text->get_valign(c);
            // Alignments 0 and 2 are written as they are and anything else as 1; take_text reads
            // these three values back to the same alignments.
            if (m_set)
                m_set->SetAttribute(attr_text_anchor, align == 0 ? 0 : align == 2 ? 2 : 1);
        }
        if (m_excel) {
            TPtr<zoo::ole::I_ole_object> ole = query<zoo::ole::I_ole_object>(object->find_decorator(c, u"ole"));
            if (IOleObject* o = ole ? ole->get_com_object() : nullptr) {
                IUnknown* chart = nullptr;
                // The query is just a test for the interface, so the reference it yields is given
                // back at once.
                if (SUCCEEDED(reinterpret_cast<IUnknown*>(o)->QueryInterface(IID_IQVChart_,
                                                                              reinterpret_cast<void**>(&chart))) &&
                    chart) {
                    chart->Release();
                    m_shape_type = type_chart;
                }
            }
        }
    }
    ~W_drawing() override
    {
        if (m_text)
            SysFreeString(m_text);
        // Reached with an item when commit never ran or could not make the frame; after a
        // successful hand-over the pointer is null and the item is left alone.
        if (m_item)
            m_item->destroy();
    }

    // Asked by the makers before they register the faces, so a wrapper without an attribute set
    // leaves no entry in the table.
    bool valid() const { return static_cast<bool>(m_set); }
    void register_faces() { m_x.table[static_cast<IDrawing*>(this)] = this; }

    // Takes over the item; an item held before is destroyed.
    void set_item(zoo::ole::I_client_item* item)
    {
        // The comparison keeps a repeated call with the same item from destroying the item it is
        // about to hold.
        if (m_item && m_item != item)
            m_item->destroy();
        m_item = item;
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        // IUnknown is always answered with the IDrawing face, as COM requires one stable identity
        // pointer. Asking for the geometry interface creates the holder at first request, and the
        // answer is E_NOINTERFACE if that fails.
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDrawing)
            *pp = static_cast<IDrawing*>(this);
        else if (iid == IID_IQVPPTText)
            *pp = static_cast<IQVPPTText*>(this);
        else if (iid == IID_ICurveIO)
            *pp = static_cast<ICurveIO*>(this);
        else if (iid == IID_ICustomGeometry && geometry())
            *pp = static_cast<ICustomGeometry*>(this);
        else if (iid == IID_IDrawingsIODrawing && m_import)
            *pp = static_cast<IDrawingsIODrawing*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    QVOW_COUNTING

    // ---- IDrawing ----
    STDMETHODIMP GetType(LONG_PTR* type) override
    {
        if (!type)
            return E_INVALIDARG;
        *type = 3;
        return S_OK;
    }
    STDMETHODIMP get_ShapeType(LONG* type) override
    {
        if (!type)
            return E_POINTER;
        *type = m_shape_type;
        return S_OK;
    }

    // ---- IDrawingsIODrawing ----
    STDMETHODIMP SetShapeId(LONG id) override
    {
        // Only remembered; number_shape turns it into a number within the drawing group at commit.
        m_shape_id = id;
        return S_OK;
    }

    // ---- IQVPPTText: the rich-text block travels as the text's bytes ----
    STDMETHODIMP SetText(ULONG flags, BSTR text) override
    {
        // Without the lowest flag bit the call is refused and the text held so far stays.
        if (!(flags & 1))
            return E_NOTIMPL;
        if (m_text)
            SysFreeString(m_text);
        // Cleared before the copy, so that passing a null text removes the old one and leaves no
        // dangling pointer for the destructor.
        m_text = nullptr;
        if (text)
            m_text = copy_text(text);
        return S_OK;
    }
    STDMETHODIMP GetText(ULONG flags, BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        if (!(flags & 1))
            return E_NOTIMPL;
        // The filter gets a copy it has to free itself. A shape without text answers success with
        // a null string.
        if (m_text)
            *text = copy_text(m_text);
        return S_OK;
    }
    STDMETHODIMP SetType(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetType(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ClearFormat(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetParaformat(ParaFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCharformat(CharFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParaformat(LONG*, LONG*, ParaFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCharformat(LONG*, LONG*, CharFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP SetParaformats(LONG, ParaFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCharformats(LONG, CharFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParaformats(LONG*, ParaFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCharformats(LONG*, CharFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP SetFieldPosition(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetSpecInfo(LONG, SpecInfoChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSpecInfo(LONG* count, SpecInfoChunk** chunks) override
    {
        // Both outputs are cleared although the call is refused, so a caller that reads them
        // anyway finds an empty list.
        if (count)
            *count = 0;
        if (chunks)
            *chunks = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetRulerInfo(RulerInfo*) override { return E_NOTIMPL; }
    STDMETHODIMP GetRulerInfo(RulerInfo**) override { return E_NOTIMPL; }

    // ---- ICurveIO: a curve of the drawing server takes the path ----
    STDMETHODIMP CreateMSGeoPath(LONG vertices, void* vertex_bytes, LONG segments, void* segment_bytes) override
    {
        // Dropped first, so when no new curve can be created commit does not use an old one and
        // makes the object from the shape type instead.
        m_curve.reset();
        T_com_ptr_0<ICurveIO> curve;
        if (FAILED(CoCreateInstance(CLSID_Curve, nullptr, CLSCTX_ALL, IID_ICurveIO,
                                    reinterpret_cast<void**>(curve.put()))) ||
            !curve)
            return E_FAIL;
        if (T_com_ptr_0<IDrawing> d = query_com<IDrawing>(curve.get())) {
            T_com_ptr_0<IAttributeSet> own;
            // The attributes gathered so far go into the curve before the path is built; commit
            // merges the complete set once more into the finished object.
            if (SUCCEEDED(d->GetAttributes(own.put())) && own && m_set)
                own->Combine(m_set.get(), 0);
        }
        m_curve = curve;
        return m_curve->CreateMSGeoPath(vertices, vertex_bytes, segments, segment_bytes);
    }

    // ---- ICustomGeometry: forwarded to the holder ----
    STDMETHODIMP BuildShape(LONG reserved) override { return geometry() ? geometry()->BuildShape(reserved) : E_FAIL; }
    STDMETHODIMP HasProperty(LONG id) override { return geometry() ? geometry()->HasProperty(id) : E_FAIL; }
    STDMETHODIMP SetProperty(LONG id, LONG value) override
    {
        return geometry() ? geometry()->SetProperty(id, value) : E_FAIL;
    }
    STDMETHODIMP GetProperty(LONG id, LONG* value) override
    {
        return geometry() ? geometry()->GetProperty(id, value) : E_FAIL;
    }
    STDMETHODIMP SetComplexProperty(LONG id, LONG count, BYTE* data) override
    {
        // The receiver of this call owns the data block. With no holder to pass it to, it has to
        // be freed here, or it would leak.
        if (!geometry()) {
            CoTaskMemFree(data);
            return E_FAIL;
        }
        return geometry()->SetComplexProperty(id, count, data);
    }
    STDMETHODIMP GetComplexProperty(LONG id, LONG* count, BYTE** data) override
    {
        return geometry() ? geometry()->GetComplexProperty(id, count, data) : E_FAIL;
    }

    // ---- node ----
    result32 commit() override
    {
        // An export wrapper has its object from the constructor, and an import wrapper after its
        // first commit, so a repeated call creates nothing.
        if (m_object)
            return ok;
        const ctx::c_ctx& c = m_x.ctx;
        LONG_PTR art = 0;
        TPtr<I_the_object> object;
        // The cases are tried in order of precedence: text art, an OLE item, a chart or picture
        // frame, a text box, a curve, then any other type as an autoshape. A type 201 shape that
        // holds an item, for example, takes the item branch.
        if (m_set && m_set->GetAttribute1(attr_text_art, &art) == S_OK && art) {
            // The attribute's value is the address of the UTF-16 text, hence the cast from an
            // integer type.
            const auto* text = reinterpret_cast<const char16_t*>(art);
            object = zoo::create_text_art(c, m_box, m_shape_type, u"");
            if (object)
                object->add_decorator(c, zoo::textart::create_object(c, text));
        } else if (m_item) {
            object = zoo::create_pic_frame(c, m_box, sty::style_picture);
            // If the frame could not be made, the item stays with this wrapper and its destructor
            // destroys it.
            if (object) {
                object->add_decorator(c, zoo::ole::create_object(c, m_item));
                m_item = nullptr; // the host document owns the item from now on
            }
        } else if (m_shape_type == type_chart || m_shape_type == type_picture_frame) {
            object = zoo::create_pic_frame(c, m_box, sty::style_picture);
        } else if (m_shape_type == type_text_box) {
            object = zoo::create_text_box(c, m_box, nullptr);
            // Written into the wrapper's set; it reaches the object with the merge of the two sets
            // further down.
            if (m_set)
                m_set->SetAttribute(attr_new_text_box, 1);
        } else if (m_curve) {
            object = zoo::create_autoshape(c, m_box, TComPtr<IUnknown>(static_cast<IUnknown*>(m_curve.get())),
                                           sty::style_curve);
        } else {
            object = zoo::create_autoshape(c, m_box, m_shape_type, TComPtr<IUnknown>());
        }
        if (!object)
            return failed;
        m_object = object;
        if (m_shape_type == type_chart)
            if (TPtr<I_properties> p = query<I_properties>(object))
                p->set_property(c, prop_chart_frame, c_variant::make<ULONG>(0));
        if (m_text)
            take_text(c, object);
        // The factories above were given the box but not the rotation, so the angle is set
        // separately.
        if (TPtr<I_anchor> anchor = query<I_anchor>(object))
            anchor->set_angle(c, m_rotation);
        if (TPtr<I_old_shape> shape = query<I_old_shape>(object->get_shape(c))) {
            TComPtr<IUnknown> own = shape->native_attributes().get<TComPtr<IUnknown>>();
            // Attributes are merged first, then custom geometry is copied, and the drawing's two
            // DoAttributeSet calls follow, so that they run with both already in place.
            if (T_com_ptr_0<IAttributeSet> set = query_com<IAttributeSet>(own.get()); set && m_set)
                set->Combine(m_set.get(), 0);
            TComPtr<IUnknown> unknown = shape->native_drawing().get<TComPtr<IUnknown>>();
            if (T_com_ptr_0<IDrawing> d = query_com<IDrawing>(unknown.get())) {
                if (m_shape_type == type_custom)
                    copy_geometry(geometry(), query_com<ICustomGeometry>(d.get()).get());
                d->DoAttributeSet(1, nullptr);
                d->DoAttributeSet(8, nullptr);
            }
        }
        // The object is entered once it is complete. A failure before this point leaves neither a
        // map entry nor an object for the parent to insert.
        enter_node(m_x, m_identity, object);
        number_shape(c, object, m_shape_id);
        return ok;
    }
    TPtr<I_entity> object() override { return query<I_entity>(m_object); }
    IDrawing* drawing_face() override { return static_cast<IDrawing*>(this); }
    IUnknown* unknown_face() override { return static_cast<IDrawing*>(this); }

    // The library object's OLE decorator, when it has one.
    TPtr<zoo::ole::I_ole_object> ole() const
    {
        // During import this stays empty until commit has made the object; the filter asks for it
        // when exporting.
        return m_object ? query<zoo::ole::I_ole_object>(m_object->find_decorator(m_x.ctx, u"ole"))
                        : TPtr<zoo::ole::I_ole_object>();
    }
    bool has_text_item() const
    {
        return m_object && query<zoo::text::I_text_item>(m_object->find_decorator(m_x.ctx, u"text"));
    }

private:
    ICustomGeometry* geometry()
    {
        // The flag is set before the attempt, so a class that cannot be created is tried once per
        // shape; later calls return null straight away.
        if (!m_geometry_made) {
            m_geometry_made = true;
            (void)CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_ALL, IID_ICustomGeometry,
                                   reinterpret_cast<void**>(m_geometry.put()));
        }
        return m_geometry.get();
    }

    static void copy_geometry(ICustomGeometry* from, ICustomGeometry* to)
    {
        // Either side may be missing, for instance when the drawing has no geometry interface; the
        // shape then goes on without custom geometry.
        if (!from || !to)
            return;
        for (const auto& g : geometry_attributes) {
            // A property the source does not have is skipped, so the target keeps its own default
            // for it.
            if (from->HasProperty(g.id) != S_OK)
                continue;
            if (g.block) {
                LONG n = 0;
                BYTE* data = nullptr;
                if (SUCCEEDED(from->GetComplexProperty(g.id, &n, &data)) && data)
                    to->SetComplexProperty(g.id, n, data); // the target takes the block
            } else {
                LONG v = 0;
                if (SUCCEEDED(from->GetProperty(g.id, &v)))
                    to->SetProperty(g.id, v);
            }
        }
    }

    // The bytes of the text become the object's rich text; the anchoring its alignment.
    void take_text(const ctx::c_ctx& c, const TPtr<I_the_object>& object)
    {
        TPtr<zoo::text::I_text_item> item = query<zoo::text::I_text_item>(object->find_decorator(c, u"text"));
        // An object made without a text decorator gets one now, and the lookup is repeated to
        // reach its text interface.
        if (!item && object->add_decorator(c, zoo::text::create_object(c, u"")).succeeded())
            item = query<zoo::text::I_text_item>(object->find_decorator(c, u"text"));
        if (!item)
            return;
        LONG_PTR anchor = 0;
        // When the set has no anchoring attribute the alignment the object was created with is
        // kept.
        if (m_set && m_set->GetAttribute(attr_text_anchor, 1, &anchor) == S_OK) {
            const LONG a = static_cast<LONG>(anchor);
            LONG code = 1;
            // The values 0 to 9 fold into three: 6 becomes 0, 5 becomes 2, 1 and 4 become 1. Since
            // export writes just 0, 1 or 2, a stream value of 6 comes back as 0 when the object is
            // saved again.
            if (a == 0 || a == 3 || a == 6 || a == 8)
                code = 0;
            else if (a == 2 || a == 5 || a == 7 || a == 9)
                code = 2;
            item->set_valign(c, code);
        }
        // Records hold whole characters: a block of odd length comes back with a zero byte added.
        UINT bytes = SysStringByteLen(m_text);
        // A block of seven bytes that returns as eight with a zero at the end shrinks to seven
        // again. The loop removes each trailing zero, so a text made of zeros alone ends as an
        // empty buffer.
        while (bytes && reinterpret_cast<const BYTE*>(m_text)[bytes - 1] == 0)
            --bytes;
        smart_pointer<arg::I_buff> rtf(arg::create_buff(nullptr, bytes, true));
        if (bytes)
            std::memcpy(rtf->data(), m_text, bytes);
        item->set_rich_text(c, rtf);
    }

    // Selects the interfaces QueryInterface offers: an imported wrapper lets the filter assign its
    // shape id, an exported one does not.
    bool m_import = false;
    // The source object at export, the created one after commit; while it is empty there is still
    // something to commit.
    TPtr<I_the_object> m_object;
    // Owned by the wrapper, and to be read by byte length, because the content is a block of bytes
    // and not characters.
    BSTR m_text = nullptr;
    T_com_ptr_0<ICurveIO> m_curve;
    T_com_ptr_0<ICustomGeometry> m_geometry;
    bool m_geometry_made = false;
    // Owned until commit passes it to the OLE decorator; null afterwards.
    zoo::ole::I_client_item* m_item = nullptr;
};

// ---- groups and canvases ----

node_ref make_shape(exchange& x, TPtr<I_the_object> object);
// Declared ahead because walk calls the makers and the group wrapper's constructor calls walk
// again for its members, which is how nested groups are exported.
node_ref make_group(exchange& x, TPtr<I_entity> group);

// The export walk: groups and canvases become group wrappers, objects shape wrappers.
void walk(exchange& x, object_iterator* objects, std::vector<node_ref>& out)
{
    if (!objects)
        return;
    // Ownership is taken here, so the iterator is deleted on return, also when nothing was
    // exported.
    std::unique_ptr<object_iterator> owned(objects);
    for (; !objects->is_done(); objects->next()) {
        TPtr<I_base_object> o = objects->current();
        node_ref n;
        // The group test comes first, so an entity that also answers the plain object interface is
        // still written with its members. Anything that is neither is left out.
        if (query<I_group>(o) || query<I_root_group>(o))
            n = make_group(x, query<I_entity>(o));
        else if (TPtr<I_the_object> shell = query<I_the_object>(o))
            n = make_shape(x, shell);
        // Empty when the wrapper had no attribute set; that object is missing from the export and
        // its siblings are still written.
        if (n)
            out.push_back(n);
    }
}

class W_group final : public node, public BASE_drawing, public IDrawingsIODrawing, public FACE_group {
public:
    explicit W_group(exchange& x) : node(x), BASE_drawing(x), FACE_group(x), m_import(true) { m_shape_type = 203; }
    W_group(exchange& x, TPtr<I_entity> group) : node(x), BASE_drawing(x), FACE_group(x)
    {
        const ctx::c_ctx& c = m_x.ctx;
        m_shape_type = type_group;
        m_object = query<I_base_object>(group);
        m_identity = identity_of(group);
        take_anchor(c, group);
        // A root group met inside the walk is a canvas. Its frame object goes in as the first
        // child and the members after it, and import relies on this order to find the frame again.
        if (TPtr<I_root_group> root = query<I_root_group>(group)) {
            if (TPtr<I_canvas_object> canvas = query<I_canvas_object>(root))
                if (TPtr<I_the_object> frame = query<I_the_object>(canvas->get_object(c)))
                    if (node_ref n = make_shape(x, frame))
                        m_children.push_back(n);
            walk(x, root->iterate(), m_children);
            if (m_set)
                m_set->SetAttribute(attr_canvas, 1);
        } else if (TPtr<I_group> g = query<I_group>(group)) {
            walk(x, g->iterate(), m_children);
        }
    }

    bool valid() const { return static_cast<bool>(m_set); }
    void register_faces()
    {
        // The filter may hand back either face, the drawing when the group is added to a parent or
        // the group face for its members, and each has its own address.
        m_x.table[static_cast<IDrawing*>(this)] = this;
        m_x.table[static_cast<IDrawingGroup*>(this)] = this;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // This is also how a reader gets from a drawing to its children: the drawing face of a
        // group answers IDrawingGroup, that of a shape does not.
        if (iid == IID_IUnknown || iid == IID_IDrawing)
            *pp = static_cast<IDrawing*>(this);
        else if (iid == IID_IDrawingGroup)
            *pp = static_cast<IDrawingGroup*>(this);
        else if (iid == IID_IDrawingsIODrawing && m_import)
            *pp = static_cast<IDrawingsIODrawing*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    QVOW_COUNTING

    STDMETHODIMP GetType(LONG_PTR* type) override
    {
        if (!type)
            return E_INVALIDARG;
        *type = 0;
        return S_OK;
    }
    STDMETHODIMP get_ShapeType(LONG* type) override
    {
        if (!type)
            return E_POINTER;
        *type = type_group;
        return S_OK;
    }
    STDMETHODIMP SetShapeId(LONG id) override
    {
        m_shape_id = id;
        return S_OK;
    }

    result32 commit() override
    {
        if (m_object)
            return ok;
        const ctx::c_ctx& c = m_x.ctx;
        std::vector<TPtr<I_entity>> objects;
        LONG position = 0;
        // Children are committed first, because the group or canvas is created from finished
        // objects. Nested groups are resolved by the same call, depth first.
        for (node_ref& child : m_children) {
            child->commit();
            TPtr<I_entity> o = child->object();
            if (!o)
                continue;
            // Numbers are given out to objects that exist: if the second of three children fails,
            // the other two get positions 0 and 1.
            if (TPtr<I_properties> p = query<I_properties>(o))
                p->set_property(c, prop_position, c_variant::make<LONG>(position++));
            objects.push_back(o);
        }
        // The presence of the canvas mark, written at export, decides between a plain group and a
        // canvas.
        if (!has_own(attr_canvas)) {
            std::vector<TPtr<I_base_object>> members;
            for (const auto& o : objects)
                if (TPtr<I_base_object> b = query<I_base_object>(o))
                    members.push_back(b);
            TPtr<I_group> group = create_group_object(c, new_iterator(std::move(members)));
            m_object = query<I_base_object>(group);
        } else if (!objects.empty()) {
            // The first object becomes the canvas's frame, as export wrote it, so the insertion
            // below starts with the second and appends each one to keep the order.
            TPtr<I_root_group> canvas = create_canvas_object(c, m_box, query<I_the_object>(objects.front()));
            if (canvas) {
                for (size_t i = 1; i < objects.size(); ++i)
                    canvas->insert(c, query<I_base_object>(objects[i]), canvas->count());
            }
            m_object = query<I_base_object>(canvas);
        }
        // A canvas without children ends here, as does a factory that returned nothing. The parent
        // looks at the empty object, not at this result, and skips the group.
        if (!m_object)
            return failed;
        // Placed after assembly, so that the box and angle read from the stream are applied to the
        // group as a whole.
        place(c, query<I_entity>(m_object));
        number_shape(c, query<I_entity>(m_object), m_shape_id);
        // The members have entered themselves before this, so if a child and its group carry the
        // same identity the child keeps the key.
        enter_node(m_x, m_identity, query<I_entity>(m_object));
        return ok;
    }
    TPtr<I_entity> object() override { return query<I_entity>(m_object); }
    IDrawing* drawing_face() override { return static_cast<IDrawing*>(this); }
    IUnknown* unknown_face() override { return static_cast<IDrawing*>(this); }

private:
    // An iterator that owns its elements.
    class vector_iterator final : public object_iterator {
    public:
        explicit vector_iterator(std::vector<TPtr<I_base_object>> items) : m_items(std::move(items)) {}
        object_iterator* clone() const override
        {
            // The clone gets its own copy of the elements and the current position, so the two can
            // be advanced independently.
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
        // There is no range check: the caller asks is_done first.
        void current(TPtr<I_base_object>& out) const override { out = m_items[m_pos]; }

    private:
        std::vector<TPtr<I_base_object>> m_items;
        size_t m_pos = 0;
    };
    static object_iterator* new_iterator(std::vector<TPtr<I_base_object>> items)
    {
        return new vector_iterator(std::move(items));
    }

    bool m_import = false;
    TPtr<I_base_object> m_object;
};

node_ref make_shape(exchange& x, TPtr<I_the_object> object)
{
    auto* w = new W_drawing(x, object);
    // The holder raises the count from 0 to 1 at once, so returning early for a wrapper that is
    // not valid also deletes it.
    node_ref n(w);
    if (!w->valid())
        return {};
    w->register_faces();
    return n;
}

node_ref make_group(exchange& x, TPtr<I_entity> group)
{
    auto* w = new W_group(x, group);
    node_ref n(w);
    if (!w->valid())
        return {};
    w->register_faces();
    return n;
}

// ---- drawing groups ----

class W_dg final : public node, public IQVImpExDrawingGroup, public IDrawingsIODrawingGroup, public FACE_group {
public:
    W_dg(exchange& x, TPtr<I_root_group> root) : node(x), FACE_group(x), m_root(std::move(root))
    {
        // Each drawing group reserves 1024 numbers: the first of an exchange gets base 1024, the
        // second 2048, the third 3072. An import may replace the value through SetShapeId.
        m_base = x.ctx.get<LONG>(key_next_base, 0);
        x.ctx.put_value(key_next_base, m_base + 1024);
        // Both faces are registered: the filter names the group by the first one when it asks for
        // anchors, and page_of has to find the wrapper from it.
        x.table[static_cast<IQVImpExDrawingGroup*>(this)] = this;
        x.table[static_cast<IDrawingGroup*>(this)] = this;
    }

    // The iterator is handed on to walk, which deletes it; the caller must not use it again.
    void export_objects(object_iterator* objects) { walk(m_x, objects, m_children); }
    LONG base() const { return m_base; }

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (iid == IID_IUnknown || iid == IID_IQVImpExDrawingGroup)
            *pp = static_cast<IQVImpExDrawingGroup*>(this);
        else if (iid == IID_IDrawingGroup)
            *pp = static_cast<IDrawingGroup*>(this);
        else if (iid == IID_IDrawingsIODrawingGroup)
            *pp = static_cast<IDrawingsIODrawingGroup*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    QVOW_COUNTING

    // ---- IQVImpExDrawingGroup ----
    STDMETHODIMP GetDrawingGroup(IDrawingGroup** out) override
    {
        if (!out)
            return E_POINTER;
        set_out(out, static_cast<IDrawingGroup*>(this));
        return S_OK;
    }
    STDMETHODIMP GetBackground(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateShape(INT type, ULONG, IDrawing** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (type == type_group) {
            auto* w = new W_group(m_x);
            // The wrapper is not in any group yet. This holder ends with the call, and from then
            // on the reference given to the filter keeps the wrapper alive until Add puts it under
            // a parent.
            node_ref hold(w);
            if (!w->valid())
                return E_FAIL;
            w->register_faces();
            set_out(out, w->drawing_face());
        } else {
            auto* w = new W_drawing(m_x, static_cast<LONG>(type));
            node_ref hold(w);
            if (!w->valid())
                return E_FAIL;
            w->register_faces();
            set_out(out, w->drawing_face());
        }
        return S_OK;
    }
    STDMETHODIMP AddClientTextBox(IDrawing* drawing, IQVPPTText** text) override
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        // A group wrapper is found here too, but it does not answer the text interface, so the
        // filter gets E_NOINTERFACE for it.
        node* n = find_node(m_x, drawing);
        if (!n)
            return E_INVALIDARG;
        return n->unknown_face()->QueryInterface(IID_IQVPPTText, reinterpret_cast<void**>(text));
    }
    STDMETHODIMP AddOleObject(IDrawing* drawing, GUID* clsid, ULONG flags, IStorage* storage) override
    {
        // The cast yields null both for a drawing that is unknown and for a group, so an OLE
        // object can be attached to a shape wrapper only.
        auto* shape = dynamic_cast<W_drawing*>(find_node(m_x, drawing));
        if (!shape || !clsid)
            return E_INVALIDARG;
        using factory = zoo::ole::I_client_item*(ctx::c_ctx);
        // The item factory is looked up in the context instead of being linked; if nothing was
        // registered there, the call fails without touching the shape.
        factory* create = late_bind_as<factory>(m_x.ctx, names::shared_create_ole_client_item);
        zoo::ole::I_client_item* item = create ? create(m_x.ctx) : nullptr;
        if (!item)
            return E_FAIL;
        bool made = true;
        // The two lowest bits choose the kind of item and the four lowest are passed on as the
        // draw aspect: flags of 5 make a link (5 & 3 = 1) with aspect 5. The value 3 loads nothing
        // from the storage and carries on.
        switch (flags & 3) {
        case 0: made = item->create_stored_item_embed(*clsid, storage); break;
        case 1: made = item->create_stored_item_link(*clsid, storage); break;
        case 2: made = item->create_stored_item_ctrl(*clsid, storage); break;
        default: break;
        }
        // Nobody else owns the item yet, so it is destroyed here. S_FALSE tells the filter that
        // the shape remains without an object.
        if (!made) {
            item->destroy();
            return S_FALSE;
        }
        item->draw_aspect(flags & 0xF);
        item->init(m_x.ctx);
        // From here the shape owns the item, until its commit hands it to the library object.
        shape->set_item(item);
        return S_OK;
    }
    STDMETHODIMP SetPlaceholderInfo(IDrawing*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetRecolorInfo(IDrawing*, LONG, unsigned char*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClientTextBox(IDrawing* drawing, IQVPPTText** text) override
    {
        if (!text)
            return E_INVALIDARG;
        *text = nullptr;
        node* n = find_node(m_x, drawing);
        if (!n)
            return E_INVALIDARG;
        auto* shape = dynamic_cast<W_drawing*>(n);
        // Asked before the interface, since every shape wrapper would answer the text interface;
        // groups and shapes without a text item report S_FALSE.
        if (!shape || !shape->has_text_item())
            return S_FALSE;
        return n->unknown_face()->QueryInterface(IID_IQVPPTText, reinterpret_cast<void**>(text));
    }
    STDMETHODIMP GetOleObject(IDrawing* drawing, GUID* clsid, ULONG* flags, IOleObject** object) override
    {
        if (!object)
            return E_INVALIDARG;
        *object = nullptr;
        auto* shape = dynamic_cast<W_drawing*>(find_node(m_x, drawing));
        if (!shape)
            return E_INVALIDARG;
        TPtr<zoo::ole::I_ole_object> ole = shape->ole();
        // A shape with no OLE decorator, or one whose decorator has no client item, is an ordinary
        // case and not an error.
        if (!ole || !ole->client_item())
            return S_FALSE;
        if (clsid) {
            *clsid = GUID{};
            ole->get_clsid(clsid);
        }
        // A save brings the stored state up to date, so the object stops counting as changed; a
        // copy to another stream must not have that effect.
        if (m_x.mode == mode_save)
            ole->clear_dirty();
        IOleObject* o = ole->get_com_object();
        // The pointer is used uncounted inside the library, so the caller's reference is added
        // here.
        if (o)
            reinterpret_cast<IUnknown*>(o)->AddRef();
        *object = o;
        if (flags)
            *flags = ole->draw_aspect();
        return S_OK;
    }
    STDMETHODIMP GetPlaceholderInfo(IDrawing*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ApplySolverRule(LONG, LONG, unsigned char*) override { return E_NOTIMPL; }
    STDMETHODIMP HasSolverRule(LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolverRule(LONG, LONG, LONG*, LONG*, unsigned char**) override { return E_NOTIMPL; }

    // ---- IDrawingsIODrawingGroup ----
    STDMETHODIMP SetShapeId(LONG id) override
    {
        // The base read from the stream replaces the reserved one, and the children's numbers are
        // then relative to it: base 2048 and shape id 2051 give number 3.
        m_base = id;
        return S_OK;
    }

    // ---- node ----
    result32 commit() override
    {
        const ctx::c_ctx& c = m_x.ctx;
        // Put into the context before the children commit, because number_shape reads it there, at
        // whatever depth the shape is nested.
        c.put_value(key_group_base, m_base);
        LONG position = 0;
        for (node_ref& child : m_children) {
            // A child's failure shows in its empty object. It is left out without taking a
            // position, and the drawing group itself still reports success.
            child->commit();
            TPtr<I_entity> o = child->object();
            if (!o)
                continue;
            if (TPtr<I_properties> p = query<I_properties>(o))
                p->set_property(c, prop_position, c_variant::make<LONG>(position++));
            // Appending at the current count puts the new objects after those the root already
            // holds, which is what a paste needs.
            if (m_root)
                m_root->insert(c, query<I_base_object>(o), m_root->count());
        }
        // Removed so that the base does not carry over to anything numbered outside this drawing
        // group.
        c.remove(key_group_base);
        return ok;
    }
    // The root group stands for the drawing group; page_of queries it for the host's anchor page.
    // It may be empty when loose objects are exported.
    TPtr<I_entity> object() override { return query<I_entity>(m_root); }
    IDrawing* drawing_face() override { return nullptr; }
    IUnknown* unknown_face() override { return static_cast<IQVImpExDrawingGroup*>(this); }

    TPtr<I_root_group> root() const { return m_root; }

private:
    TPtr<I_root_group> m_root;
    LONG m_base = 0;
};

// ---- the drawing-group container ----

class W_dgc final : public node, public IQVImpExDrawingGroupContainer2 {
public:
    explicit W_dgc(exchange& x) : node(x) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (iid == IID_IUnknown || iid == IID_IQVImpExDrawingGroupContainer ||
            iid == IID_IQVImpExDrawingGroupContainer2)
            *pp = static_cast<IQVImpExDrawingGroupContainer2*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    QVOW_COUNTING

    STDMETHODIMP AddImage(BSTR name, LONG type, LONG* id) override
    {
        if (!id)
            return E_INVALIDARG;
        T_com_ptr_0<IImageSource> pool = image_pool();
        if (!pool)
            return E_FAIL;
        const HRESULT hr = pool->AddFileImage(name, type | QVIMAGE_TYPED, id);
        // The lock is taken after success alone, as the id has no meaning otherwise.
        if (SUCCEEDED(hr))
            pool->LockImage(*id, 1);
        return hr;
    }
    STDMETHODIMP GetImageData(LONG id, LONG type, LONG* got, LONG* size, unsigned char** bits) override
    {
        T_com_ptr_0<IImageSource> pool = image_pool();
        if (!pool)
            return E_FAIL;
        return pool->SaveImageBits(id, type, got, size, bits);
    }
    STDMETHODIMP GetDefaultAttributes(IAttributeSet** out, LONG) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        T_com_ptr_0<IAttributeSet> style = default_style();
        if (!style)
            return E_FAIL;
        // A clone is handed out, so the filter may change what it receives without altering the
        // library's default shape style.
        return style->Clone(out);
    }
    STDMETHODIMP SetDefaultAttributes(IAttributeSet* set, LONG) override
    {
        if (!set)
            return E_INVALIDARG;
        // The other direction works on the style itself: the stream's defaults are merged into it,
        // so they also apply to shapes that take this style later. With no style available nothing
        // happens and the call still succeeds.
        if (T_com_ptr_0<IAttributeSet> style = default_style())
            style->Combine(set, 0);
        return S_OK;
    }

    // Nothing to make: the container offers images and defaults and holds no shapes of its own.
    result32 commit() override { return ok; }
    TPtr<I_entity> object() override { return {}; }
    IDrawing* drawing_face() override { return nullptr; }
    IUnknown* unknown_face() override { return static_cast<IQVImpExDrawingGroupContainer2*>(this); }

private:
    static T_com_ptr_0<IImageSource> image_pool()
    {
        T_com_ptr_0<IImageSource> pool;
        (void)CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                               reinterpret_cast<void**>(pool.put()));
        return pool;
    }
    // The style manager is looked up at each call; without one the result is empty, which the two
    // callers handle differently.
    T_com_ptr_0<IAttributeSet> default_style() const
    {
        TPtr<sty::I_mgr> manager = sty::manager_of(m_x.ctx);
        if (!manager)
            return {};
        TComPtr<IUnknown> set = manager->lookup(m_x.ctx, sty::style_shape).get<TComPtr<IUnknown>>();
        return query_com<IAttributeSet>(set.get());
    }
};

// ---- the exchange root ----

class ROOT final : public IDrawingsIOHost2, public IDrawingsIOParams2 {
public:
    // Works in a context below the caller's, where the mode and the numbering are put. The Excel
    // flag is read from the caller, the node map starts empty, and the container comes last
    // because it refers to the exchange.
    ROOT(const ctx::c_ctx& caller, LONG mode) : m_x(ctx::c_ctx::sub_of(caller, ctx::level_none))
    {
        m_x.mode = mode;
        m_x.excel = caller.get<LONG>(key_excel_flavour, 0) == 1;
        m_x.map = create_node_map(m_x.ctx);
        m_x.ctx.put_value(key_mode, mode);
        m_x.ctx.put_value(key_next_base, LONG{1024});
        m_container = node_ref(new W_dgc(m_x));
    }
    ~ROOT()
    {
        // The wrappers refer to the exchange, so they are released while it still exists.
        m_groups.clear();
        m_container = {};
    }
    ROOT(const ROOT&) = delete;
    ROOT& operator=(const ROOT&) = delete;

    // The root lives on the caller's stack; the filter's references never outlive the call.
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDrawingsIOHost || iid == IID_IDrawingsIOHost2)
            *pp = static_cast<IDrawingsIOHost2*>(this);
        else if (iid == IID_IDrawingsIOParams || iid == IID_IDrawingsIOParams2)
            *pp = static_cast<IDrawingsIOParams2*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // Fixed answers instead of a count: the object has automatic storage, so no Release may ever
    // lead to a delete.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // ---- IDrawingsIOHost ----
    STDMETHODIMP GetDrawingGroupContainer(IQVImpExDrawingGroupContainer** out) override
    {
        if (!out)
            return E_INVALIDARG;
        set_out(out, static_cast<IQVImpExDrawingGroupContainer*>(
                         static_cast<W_dgc*>(m_container.get())));
        return S_OK;
    }
    STDMETHODIMP GetDrawingGroupCount(LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = static_cast<LONG>(std::min<size_t>(m_groups.size(), 2147483647));
        return S_OK;
    }
    STDMETHODIMP GetDrawingGroup(LONG index, IQVImpExDrawingGroup** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_groups.size())
            return E_INVALIDARG;
        set_out(out, static_cast<IQVImpExDrawingGroup*>(static_cast<W_dg*>(m_groups[size_t(index)].get())));
        return S_OK;
    }
    STDMETHODIMP AddDrawingGroup(LONG* index, IQVImpExDrawingGroup** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // For a stream with more drawing groups than the caller supplied root groups for: each
        // extra one gets a stand-alone root.
        TPtr<I_root_group> root = create_dummy_root_group(m_x.ctx);
        if (!root)
            return E_FAIL;
        // Read before the group is added, so the size is the index of the new group: with two
        // present it is 2.
        if (index)
            *index = static_cast<LONG>(m_groups.size());
        W_dg* dg = add_group(root);
        set_out(out, static_cast<IQVImpExDrawingGroup*>(dg));
        return S_OK;
    }
    STDMETHODIMP ClientAnchorToBox(IQVImpExDrawingGroup* group, IDrawing*, DrawingsIOBlob* anchor,
                                   DrawingsIOBox* box) override
    {
        if (!anchor || !box)
            return E_INVALIDARG;
        // Cleared before anything can fail, so an error leaves the filter with an empty box and
        // nothing to free.
        box->cb = 0;
        box->box = nullptr;
        TPtr<I_page> page = page_of(group);
        // Bytes may be null if the size is 0; a null pointer with a size is refused before the
        // copy below would read from it.
        if (!page || (!anchor->bytes && anchor->cb))
            return E_FAIL;
        smart_pointer<arg::I_buff> in(arg::create_buff(nullptr, anchor->cb, true));
        if (anchor->cb)
            std::memcpy(in->data(), anchor->bytes, anchor->cb);
        smart_pointer<arg::I_buff> out = page->decode_client_anchor(m_x.ctx, in.get());
        // Four LONGs are 16 bytes. A shorter answer from the page is rejected, a longer one is
        // used up to its sixteenth byte.
        if (!out || out->size() < 4 * sizeof(LONG))
            return E_FAIL;
        // Allocated with the COM task allocator because the memory passes to the filter, which
        // frees it with CoTaskMemFree.
        box->box = static_cast<LONG*>(CoTaskMemAlloc(4 * sizeof(LONG)));
        if (!box->box)
            return E_OUTOFMEMORY;
        std::memcpy(box->box, out->data(), 4 * sizeof(LONG));
        box->cb = 4 * sizeof(LONG);
        return S_OK;
    }
    STDMETHODIMP GetClientAnchor(IQVImpExDrawingGroup* group, IDrawing* drawing, DrawingsIOBlob* anchor) override
    {
        if (!anchor)
            return E_INVALIDARG;
        anchor->cb = 0;
        anchor->bytes = nullptr;
        TPtr<I_page> page = page_of(group);
        node* n = find_node(m_x, drawing);
        // At export the wrapper already has its source object, and that object is what the page
        // computes the anchor from.
        TPtr<I_node> object = n ? query<I_node>(n->object()) : TPtr<I_node>();
        if (!page || !object)
            return E_FAIL;
        smart_pointer<arg::I_buff> out = page->encode_client_anchor(m_x.ctx, object);
        if (!out)
            return E_FAIL;
        // At least one byte is requested, so an anchor of size 0 still has a valid pointer and
        // differs from the cleared blob of a failure.
        anchor->bytes = static_cast<BYTE*>(CoTaskMemAlloc(out->size() ? out->size() : 1));
        if (!anchor->bytes)
            return E_OUTOFMEMORY;
        if (out->size())
            std::memcpy(anchor->bytes, out->data(), out->size());
        // The size is written last; if the allocation fails it is still 0.
        anchor->cb = out->size();
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }

    // ---- IDrawingsIOParams ----
    STDMETHODIMP CheckParam(BSTR name) override
    {
        // One parameter name is known. For it S_OK means yes and S_FALSE no, both of which pass a
        // SUCCEEDED test, so the filter has to compare the exact value.
        if (!name || std::u16string_view(name) != u"excel")
            return E_INVALIDARG;
        return m_x.excel ? S_OK : S_FALSE;
    }

    W_dg* add_group(TPtr<I_root_group> root)
    {
        auto* dg = new W_dg(m_x, std::move(root));
        // The list holds the reference, so the returned pointer is borrowed. It stays valid when
        // the vector grows, since that moves the holders and not the wrappers.
        m_groups.emplace_back(dg);
        return dg;
    }
    exchange& x() { return m_x; }
    const std::vector<node_ref>& groups() const { return m_groups; }

    // The filter, or null when it is not registered.
    static T_com_ptr_0<IDrawingsIO> filter()
    {
        T_com_ptr_0<IDrawingsIO> io;
        (void)CoCreateInstance(CLSID_DrawingsImpEx, nullptr, CLSCTX_ALL, IID_IDrawingsIO,
                               reinterpret_cast<void**>(io.put()));
        return io;
    }

    // The parameter interface is passed when root groups are saved but not for loose objects, so
    // the filter can ask for the Excel flavour in the first case alone.
    bool write(IStream* stream, bool with_params)
    {
        T_com_ptr_0<IDrawingsIO> io = filter();
        if (!io || !stream)
            return false;
        return SUCCEEDED(io->Save(stream, this, with_params ? static_cast<IDrawingsIOParams*>(this) : nullptr));
    }
    bool read(IStream* stream)
    {
        T_com_ptr_0<IDrawingsIO> io = filter();
        if (!io || !stream)
            return false;
        // Loading builds wrappers and their children through the callbacks of this class; no
        // library object exists until the commits below.
        const HRESULT hr = io->Load(stream, this, 0);
        m_result = hr;
        m_committed = true;
        // Runs even when the load failed, so that what was read before the damage still becomes
        // objects, and goes on after a group that fails, so the others are made too.
        for (node_ref& g : m_groups)
            if (!g->commit().succeeded())
                m_committed = false;
        return SUCCEEDED(hr) && m_committed;
    }
    // After a read that failed: whether the filter stopped at damaged records after handing
    // over what came before (every group committed).
    bool damaged_after_some() const { return m_result == STG_E_DOCFILECORRUPT && m_committed; }

private:
    TPtr<I_page> page_of(IQVImpExDrawingGroup* group)
    {
        // Goes from the filter's face to the wrapper and on to its root group. The page is empty
        // for a host whose root group does not answer anchors.
        node* n = find_node(m_x, group);
        return n ? query<I_page>(n->object()) : TPtr<I_page>();
    }

    // Declared before the container and the groups: it has to be constructed ahead of the wrappers
    // that refer to it.
    exchange m_x;
    node_ref m_container;
    std::vector<node_ref> m_groups;
    // Starts as a general failure, so a read that found no filter or no stream is not mistaken for
    // one that stopped at damaged records.
    HRESULT m_result = E_FAIL;
    bool m_committed = false;
};

// Looks at the first object without advancing the iterator, so the export that follows still
// begins with it. An object nested in a group has no root group as its direct parent and gives an
// empty result.
TPtr<I_root_group> root_of_first(object_iterator* objects)
{
    if (!objects || objects->is_done())
        return {};
    TPtr<I_base_object> first = objects->current();
    TPtr<I_node> n = query<I_node>(first);
    return n ? query<I_root_group>(n->get_parent()) : TPtr<I_root_group>();
}

bool save_objects(const ctx::c_ctx& c, IStream* stream, object_iterator* objects, LONG mode)
{
    // Owns the iterator for the early return: an empty selection writes nothing, answers false and
    // still deletes the iterator.
    std::unique_ptr<object_iterator> owned(objects);
    if (!objects || objects->is_done())
        return false;
    ROOT root(c, mode);
    // The root group of the first object stands for the whole selection and is needed for its
    // page; it is not itself exported.
    W_dg* dg = root.add_group(root_of_first(objects));
    // Released here because walk takes ownership; keeping it would delete the iterator twice.
    dg->export_objects(owned.release());
    return root.write(stream, false);
}

} // namespace

bool copy(ctx::c_ctx ctx, TComPtr<IStream> stream, object_iterator* objects)
{
    return save_objects(ctx, stream.get(), objects, mode_copy);
}

bool save(ctx::c_ctx ctx, TComPtr<IStream> stream, object_iterator* objects)
{
    return save_objects(ctx, stream.get(), objects, mode_save);
}

bool save(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups)
{
    std::unique_ptr<root_iterator> owned(groups);
    ROOT root(ctx, mode_save);
    for (; groups && !groups->is_done(); groups->next()) {
        TPtr<I_root_group> g = groups->current();
        // A null root group still adds an empty drawing group, so the groups in the stream keep
        // the caller's numbering.
        W_dg* dg = root.add_group(g);
        if (g)
            dg->export_objects(g->iterate());
    }
    return root.write(stream.get(), true);
}

bool paste(ctx::c_ctx ctx, TComPtr<IStream> stream, TPtr<I_root_group> target)
{
    ROOT root(ctx, mode_paste);
    // The target is the first drawing group, so the objects the filter puts there are appended to
    // it. They stay in it even if the read then reports failure.
    root.add_group(std::move(target));
    return root.read(stream.get());
}

TPtr<I_node_map> load(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups)
{
    std::unique_ptr<root_iterator> owned(groups);
    ROOT root(ctx, mode_load);
    // The groups have to be in place before the read, because the filter asks for their count and
    // fetches them by index.
    for (; groups && !groups->is_done(); groups->next())
        root.add_group(groups->current());
    if (!root.read(stream.get()))
        return {};
    // The map is counted by itself and so outlives the exchange, which ends with this function.
    return root.x().map;
}

TPtr<I_node_map> load_intact(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups, bool& damaged)
{
    std::unique_ptr<root_iterator> owned(groups);
    // Set first, so that it is false after a complete load and also when the result is empty; it
    // becomes true together with a returned map only.
    damaged = false;
    ROOT root(ctx, mode_load);
    for (; groups && !groups->is_done(); groups->next())
        root.add_group(groups->current());
    if (!root.read(stream.get())) {
        // Separates the two failures: a missing filter or any other error gives nothing, while a
        // stop at damaged records returns the map with the objects committed so far.
        if (!root.damaged_after_some())
            return {};
        damaged = true;
    }
    return root.x().map;
}

TPtr<I_node_map> load(ctx::c_ctx ctx, TComPtr<IStream> stream)
{
    ROOT root(ctx, mode_load);
    // One stand-alone root group takes the first drawing group; further ones come through
    // AddDrawingGroup. The caller reaches the loaded objects through the map.
    root.add_group(create_dummy_root_group(ctx));
    if (!root.read(stream.get()))
        return {};
    return root.x().map;
}

} // namespace qvo::impex::escher
