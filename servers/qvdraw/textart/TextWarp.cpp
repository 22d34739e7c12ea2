/*
 * Lays a text warp out on a rectangle and yields its guide paths and movable handles. A warp looks
 * its definition up by kind in a process-wide table read from a module resource, and builds a
 * layout object and adjust variables from it. SetRect runs the layout, during which WarpTape
 * records the drawing calls as subpaths. Handles are fed back into the next layout, except after
 * SetAdjust, when the next SetRect starts from the adjust values. SetHandle and SetAdjust leave
 * the guides as they are, so SetRect must follow them.
 */
#include "servers/qvdraw/textart/TextWarp.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "servers/qvdraw/module/Module.h"
#include "servers/qvdraw/shape-model/DomAccess.h"
#include "servers/qvdraw/shape-model/Ideal.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

namespace qvdraw {

using qvo::TDPoint;
using qvo::TPtr;

namespace {

struct WarpName {
    const char16_t* name;
    LONG kind;
};

// Ordered by name.
constexpr WarpName kWarps[] = {
    {u"textArchDown", 145}, {u"textArchDownPour", 149}, {u"textArchUp", 144}, {u"textArchUpPour", 148},
    {u"textButton", 147}, {u"textButtonPour", 151}, {u"textCanDown", 175}, {u"textCanUp", 174},
    {u"textCascadeDown", 155}, {u"textCascadeUp", 154}, {u"textChevron", 140}, {u"textChevronInverted", 141},
    {u"textCircle", 146}, {u"textCirclePour", 150}, {u"textCurveDown", 153}, {u"textCurveUp", 152},
    {u"textDeflate", 161}, {u"textDeflateBottom", 163}, {u"textDeflateInflate", 166},
    {u"textDeflateInflateDeflate", 167}, {u"textDeflateTop", 165}, {u"textDoubleWave1", 158},
    {u"textFadeDown", 171}, {u"textFadeLeft", 169}, {u"textFadeRight", 168}, {u"textFadeUp", 170},
    {u"textInflate", 160}, {u"textInflateBottom", 162}, {u"textInflateTop", 164}, {u"textPlain", 136},
    {u"textRingInside", 142}, {u"textRingOutside", 143}, {u"textSlantDown", 173}, {u"textSlantUp", 172},
    {u"textStop", 137}, {u"textTriangle", 138}, {u"textTriangleInverted", 139}, {u"textWave1", 156},
    {u"textWave2", 157}, {u"textWave4", 159},
};

// The warp definitions of the module, by kind; read once per process, when first found.
class WarpDefinitions {
public:
    static WarpDefinitions& Get()
    {
        static WarpDefinitions table;
        return table;
    }
    // The lock covers both loading and lookup, so two threads cannot fill the map at once. A kind
    // without a definition gives a null pointer.
    TPtr<qvo::xml::dom::I_node> Find(LONG kind)
    {
        // A read that found nothing (the XML reader's class not registered yet) is tried again
        // at the next use, rather than leaving every shape of the process without its definition.
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_elements.empty())
            Load();
        auto it = m_elements.find(kind);
        return it == m_elements.end() ? TPtr<qvo::xml::dom::I_node>() : it->second;
    }

private:
    void Load()
    {
        // Each step needs the one before; a null at one of them is carried down to the single test
        // of bytes.
        HMODULE module = GetModuleHandleW(u"qvdraw");
        HRSRC found = module ? FindResourceW(module, u"TEXTWARPS", u"SCRIPTS") : nullptr;
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes)
            return;
        IStream* stream = nullptr;
        // TRUE lets the stream free its memory with the last Release.
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
            return;
        ULONG written = 0;
        stream->Write(bytes, SizeofResource(module, found), &written);
        LARGE_INTEGER zero{};
        // Writing leaves the position at the end, so the reader would find nothing without going
        // back to the start.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        TPtr<qvo::xml::dom::I_node> doc = qvo::xml::dom::load_document(qvo::ctx::c_ctx::local(), stream);
        stream->Release();
        if (!doc)
            return;
        for (TPtr<qvo::xml::dom::I_node> root = doc->first_child(); root; root = root->next_sibling()) {
            // Other nodes can stand beside the root element, such as comments, and are passed
            // over.
            if (root->node_type() != qvo::xml::dom::element_node || root->name() != u"presetTextWarpDefinitions")
                continue;
            for (TPtr<qvo::xml::dom::I_node> e = root->first_child(); e; e = e->next_sibling()) {
                if (e->node_type() != qvo::xml::dom::element_node)
                    continue;
                const LONG kind = WarpKindOfName(e->name().c_str());
                // Names absent from kWarps give -1 and are left out; if a name occurs twice, the
                // later element wins.
                if (kind >= 0)
                    m_elements[kind] = e;
            }
        }
        DebugOutput(u"}END\n");
    }

    std::mutex m_lock;
    std::map<LONG, TPtr<qvo::xml::dom::I_node>> m_elements;
};

// Writes the guide paths into the warp's list.
class WarpTape final : public qvo::shapes::I_tape {
public:
    // The list is held by reference and must outlive the tape.
    explicit WarpTape(std::vector<SSubpath*>& out) : m_out(out) {}
    // A path without stroke is recorded all the same; its segments just carry the flag 0.
    void begin_path(qvo::shapes::path_draw_state&, INT32, bool, bool stroke) override { m_stroke = stroke; }
    void move_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& p) override
    {
        // The list keeps each subpath and the tape remembers only the newest. Until the first
        // move_to there is none, and lines and curves are dropped.
        m_current = new SSubpath(X(s, p), Y(s, p));
        m_out.push_back(m_current);
    }
    void line_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& p) override
    {
        if (m_current)
            m_current->LineTo(X(s, p), Y(s, p), m_stroke ? 1 : 0);
    }
    void curve_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& e, const TDPoint<double>& c1,
                  const TDPoint<double>& c2) override
    {
        // The end point comes first, before the two control points, here as in the parameters.
        if (m_current)
            m_current->CubicTo(X(s, e), Y(s, e), X(s, c1), Y(s, c1), X(s, c2), Y(s, c2), m_stroke ? 1 : 0);
    }
    void close_figure(qvo::shapes::path_draw_state&) override
    {
        if (!m_current)
            return;
        // The closing line has flag 0 whatever the path's stroke setting.
        m_current->LineTo(m_current->start->x, m_current->start->y, 0);
        m_current->Close();
    }
    void end_drawing(qvo::shapes::path_draw_state&) override {}

private:
    static float X(const qvo::shapes::path_draw_state& s, const TDPoint<double>& p)
    {
        // Scale first, then offset: with unit_x 0.5 and frame_left 10, an x of 200 becomes 110.
        return float(s.unit_x * p.x + s.frame_left);
    }
    static float Y(const qvo::shapes::path_draw_state& s, const TDPoint<double>& p)
    {
        return float(s.unit_y * p.y + s.frame_top);
    }
    std::vector<SSubpath*>& m_out;
    SSubpath* m_current = nullptr;
    bool m_stroke = true;
};

} // namespace

LONG WarpKindOfName(const char16_t* name)
{
    if (!name)
        return -1;
    const std::u16string_view n(name);
    // A linear, case-sensitive search, so the result does not depend on the table's order.
    for (const WarpName& w : kWarps)
        if (n == w.name)
            return w.kind;
    return -1;
}

struct C_text_warp_shape::IMPL {
    LONG kind = 136;
    // 0 at first, 1 when SetAdjust has been called since the last SetRect, 2 once SetRect has
    // taken that up.
    LONG state = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    qvo::shapes::IDEAL_parts parts;
    TPtr<qvo::shapes::I_ideal> definition;
    std::vector<TPtr<qvo::shapes::I_variable>> variables;
    std::vector<TDPoint<double>> handles; // fractions of the rectangle
    // Owned here through bare pointers, and cleared before each layout and in the destructor.
    std::vector<SSubpath*> guides;

    // Runs once per object, from the constructors; a second run would append the variables again.
    // On failure the definition stays null and the warp has no guides.
    void Fetch()
    {
        TPtr<qvo::xml::dom::I_node> element = WarpDefinitions::Get().Find(kind);
        if (!element || !qvo::shapes::xml::read_definition(qvo::ctx::c_ctx::local(), element, parts).succeeded())
            return;
        definition = qvo::shapes::create_ideal(parts);
        if (parts.values) {
            std::unique_ptr<qvo::shapes::variable_iterator> it(parts.values->variables());
            for (; !it->is_done(); it->next()) {
                TPtr<qvo::shapes::I_variable> v;
                it->current(v);
                variables.push_back(v);
            }
        }
    }

    // Lays the definition out on the rectangle: from the stored handles, or (fromAdjusts) from
    // the adjust values as they stand.
    void Evaluate(bool fromAdjusts)
    {
        // The old guides go before the size is tested, so a rectangle less than 1 wide or high has
        // none. The handles stay, ready for a later, larger size.
        ClearSubpaths(guides);
        const double w = x1 - x0, h = y1 - y0;
        if (!definition || std::fabs(w) < 1 || std::fabs(h) < 1)
            return;
        qvo::shapes::layout_request rq;
        rq.frame = {0, 0, w, h};
        rq.reference = rq.frame;
        WarpTape tape(guides);
        rq.tape = &tape;
        qvo::shapes::point_array* held = nullptr;
        // Stored fractions become positions in the frame: 0.25 of a width of 400 is 100. Without
        // stored handles the request carries none, as it does when starting from the adjusts.
        if (!fromAdjusts && !handles.empty()) {
            std::vector<TDPoint<double>> pts;
            for (const TDPoint<double>& f : handles)
                pts.push_back({f.x * w, f.y * h});
            held = new qvo::arg::imp_arr::IMP_simple<qvo::shapes::point_array>(pts.begin(), pts.end());
            // This reference keeps the array alive through the layout and up to the comparison and
            // release below.
            held->add_ref();
            rq.handles = held;
        }
        definition->layout(rq);
        handles.clear();
        // The handles the layout leaves in the request replace the stored ones. As fractions they
        // follow a change of size: 100 of 400 is 0.25 and becomes 200 on a width of 800.
        if (rq.handles)
            for (UINT32 i = 0; i < rq.handles->count(); ++i) {
                const TDPoint<double> p = rq.handles->at(i);
                handles.push_back({p.x / w, p.y / h});
            }
        // An array other than held came from the layout and is deleted here; held goes by its
        // reference count instead.
        if (rq.handles != held)
            delete rq.handles;
        if (held)
            held->release();
        delete rq.sites;
    }
};

C_text_warp_shape::C_text_warp_shape(LONG kind) : m_impl(std::make_unique<IMPL>())
{
    m_impl->kind = kind;
    m_impl->Fetch();
}

// The definition is fetched anew so that the copy has variables of its own, and the current values
// are then carried over. The state comes along, so a pending SetAdjust still takes effect in the
// copy. Guides are not copied: the copy has none until its own SetRect.
C_text_warp_shape::C_text_warp_shape(const C_text_warp_shape& other) : m_impl(std::make_unique<IMPL>())
{
    m_impl->kind = other.m_impl->kind;
    m_impl->Fetch();
    m_impl->state = other.m_impl->state;
    m_impl->x0 = other.m_impl->x0;
    m_impl->y0 = other.m_impl->y0;
    m_impl->x1 = other.m_impl->x1;
    m_impl->y1 = other.m_impl->y1;
    m_impl->handles = other.m_impl->handles;
    for (size_t i = 0; i < m_impl->variables.size() && i < other.m_impl->variables.size(); ++i)
        m_impl->variables[i]->set(other.m_impl->variables[i]->evaluate());
}

C_text_warp_shape::~C_text_warp_shape() { ClearSubpaths(m_impl->guides); }

LONG C_text_warp_shape::GetKind() const { return m_impl->kind; }

bool C_text_warp_shape::HasDefinition() const { return bool(m_impl->definition); }

void C_text_warp_shape::SetRect(float x0, float y0, float x1, float y1)
{
    // Only the size is kept. A rectangle from 50 to 250 is stored as 0 to 200, so guides and
    // handle points are relative to its first corner.
    m_impl->x0 = 0;
    m_impl->y0 = 0;
    m_impl->x1 = double(x1) - x0;
    m_impl->y1 = double(y1) - y0;
    // Adjust values are applied once; later calls start from the handles, so a handle moved
    // afterwards is not overwritten. One moved between SetAdjust and SetRect is replaced.
    const bool apply = m_impl->state == 1;
    if (apply)
        m_impl->state = 2;
    m_impl->Evaluate(apply);
}

void C_text_warp_shape::GetGuidePaths(std::vector<SSubpath*>& list) const
{
    // Appends to the list without clearing it. The subpaths still belong to the warp, and the
    // pointers hold only until the next SetRect or the warp's end.
    list.insert(list.end(), m_impl->guides.begin(), m_impl->guides.end());
}

LONG C_text_warp_shape::GetHandleCount() const { return LONG(m_impl->handles.size()); }

bool C_text_warp_shape::GetHandle(LONG index, _tagPoint_i& point) const
{
    const IMPL& m = *m_impl;
    if (index < 0 || size_t(index) >= m.handles.size())
        return false;
    point = {float(m.x0 + (m.x1 - m.x0) * m.handles[size_t(index)].x),
             float(m.y0 + (m.y1 - m.y0) * m.handles[size_t(index)].y)};
    return true;
}

bool C_text_warp_shape::SetHandle(LONG index, const _tagPoint_i& point)
{
    IMPL& m = *m_impl;
    // A rectangle without width or height is refused, since the fraction divides by both.
    if (index < 0 || size_t(index) >= m.handles.size() || m.x1 == m.x0 || m.y1 == m.y0)
        return false;
    m.handles[size_t(index)] = {(point.x - m.x0) / (m.x1 - m.x0), (point.y - m.y0) / (m.y1 - m.y0)};
    return true;
}

LONG C_text_warp_shape::GetAdjustCount() { return LONG(m_impl->variables.size()); }

bool C_text_warp_shape::GetAdjust(LONG index, LONG& value)
{
    if (index < 0 || size_t(index) >= m_impl->variables.size())
        return false;
    // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
    value = LONG(std::trunc(m_impl->variables[size_t(index)]->evaluate()));
    return true;
}

bool C_text_warp_shape::SetAdjust(LONG index, LONG value)
{
    // Makes the next SetRect lay out from the adjust values instead of the stored handles.
    m_impl->state = 1;
    if (index < 0 || size_t(index) >= m_impl->variables.size())
        return false;
    m_impl->variables[size_t(index)]->set(double(value));
    // A valid index implies that parts.values is set, because Fetch fills the variables from
    // nowhere else.
    m_impl->parts.values->invalidate_all();
    return true;
}

} // namespace qvdraw
