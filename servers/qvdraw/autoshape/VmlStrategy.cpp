/*
 * Draws a shape from a preset definition kept as XML in the module's resources.
 * CreateDefinitionStrategy turns the shape type into a preset name, has PresetLibrary parse that
 * one element and builds a C_vml_0 on it. SetBox runs the engine's layout into a PartTape, whose
 * parts become the shape's; the handle, site and text queries run the layout again without a tape.
 * Layout works in an ordered box, and m_frame carries its results to the box as given. Adjust
 * values are converted to and from the preset's guides where the type has export rows, else they
 * are the definition's variables.
 */
#include "servers/qvdraw/autoshape/VmlStrategy.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "servers/qvdraw/shape-model/DomAccess.h"
#include "servers/qvdraw/shape-model/Ideal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvdraw {

using qvo::TDPoint;
using qvo::TPtr;

namespace {

// The three row types stand before the include of TypeMaps.inc because its tables are made of
// them.
struct TypePreset {
    LONG type;
    const char16_t* preset;
};

// Gives one guide of a type's preset its value: Calc of the adjust value at index, or the constant
// when index is -1. A type can have several rows, and one adjust value can feed several guides.
struct ExportStep {
    LONG type;
    const char16_t* guide;
    LONG index; // -1: a constant guide
    double scale, offset, minimum, maximum;
    LONG constant;
};

// The opposite direction, from guide to adjust value. These rows are looked up by preset name, not
// by type, so types that share a preset share them.
struct ImportStep {
    const char16_t* preset;
    LONG index;
    const char16_t* guide;
    double scale, offset, minimum, maximum;
};

#include "TypeMaps.inc"

// floor(x * scale + offset + 0.5), lowered to the maximum, then raised to the minimum.
LONG Calc(double x, double scale, double offset, double minimum, double maximum)
{
    // Halves go up on both sides of zero: with scale 1 and offset 0, 2.5 gives 3 and -2.5 gives
    // -2.
    double v = std::floor(x * scale + offset + 0.5);
    if (v > maximum)
        v = maximum;
    // Done last, so the minimum wins if a row's minimum is above its maximum.
    if (v < minimum)
        v = minimum;
    return LONG(v);
}

// The byte ranges of the elements right under the document's root element named root, each
// with its name (of names given twice, the first); empty when the bytes do not read as one
// such element with comments, instructions and character data around and inside it.
std::map<std::u16string, std::span<const BYTE>> ChildElements(std::span<const BYTE> xml, std::string_view root)
{
    // A view of the same bytes, so a position found in it is also an offset for xml.subspan. The
    // returned spans point into the caller's buffer, which must outlive them.
    const std::string_view s(reinterpret_cast<const char*>(xml.data()), xml.size());
    std::map<std::u16string, std::span<const BYTE>> out;
    int depth = 0;
    bool rootSeen = false;
    size_t childStart = 0;
    std::u16string childName;
    // The search for the next '<' steps over character data. Each branch below leaves pos just
    // past the markup it read, so nothing is read twice.
    for (size_t pos = s.find('<'); pos != std::string_view::npos; pos = s.find('<', pos)) {
        const size_t open = pos;
        std::string_view close;
        if (s.compare(pos, 4, "<!--") == 0)
            close = "-->";
        else if (s.compare(pos, 9, "<![CDATA[") == 0)
            close = "]]>";
        else if (s.compare(pos, 2, "<?") == 0)
            close = "?>";
        else if (s.compare(pos, 2, "<!") == 0)
            close = ">";
        if (!close.empty()) {
            // Skipping to the closing mark keeps tags written inside a comment or CDATA section
            // from changing the depth. One that is not closed fails the whole document.
            const size_t at = s.find(close, pos + 2);
            if (at == std::string_view::npos)
                return {};
            pos = at + close.size();
            continue;
        }
        // A tag ends at the first '>' outside its quoted values.
        size_t end = open + 1;
        // In <a b="x>y"> the first quote sets quote, so the '>' after x is passed over; the second
        // quote clears it and the last '>' ends the tag.
        for (char quote = 0; end < s.size() && (quote != 0 || s[end] != '>'); ++end)
            if (quote != 0 ? s[end] == quote : (s[end] == '"' || s[end] == '\''))
                quote = quote != 0 ? 0 : s[end];
        if (end >= s.size())
            return {};
        pos = end + 1;
        // End tags are matched by depth alone, their names are not compared. A child's end tag
        // takes the depth from 2 to 1 and completes its span, which includes both tags; a
        // grandchild's goes from 3 to 2 and records nothing.
        if (s[open + 1] == '/') {
            if (--depth < 0)
                return {};
            if (depth == 1)
                out.emplace(childName, xml.subspan(childStart, pos - childStart));
            continue;
        }
        // Looks at the character just before '>', so <a/> is empty while <a b="/"> is not, its
        // last character being the quote.
        const bool empty = s[end - 1] == '/';
        size_t nameEnd = open + 1;
        while (nameEnd < end && s[nameEnd] != '/' && s[nameEnd] != ' ' && s[nameEnd] != '\t' && s[nameEnd] != '\r' &&
               s[nameEnd] != '\n')
            ++nameEnd;
        const std::string_view name = s.substr(open + 1, nameEnd - open - 1);
        if (depth == 0) {
            // A second element at the top, another root name or a root without content all give
            // the empty map.
            if (rootSeen || name != root || empty)
                return {};
            rootSeen = true;
        } else if (depth == 1) {
            childStart = open;
            // Each byte becomes one UTF-16 unit, so ASCII names compare equal to the keys that
            // Find is given.
            childName.assign(name.begin(), name.end());
            // An empty child has no end tag to complete it, so it is recorded here and the depth
            // stays at 1.
            if (empty) {
                out.emplace(childName, xml.subspan(childStart, pos - childStart));
                continue;
            }
        }
        if (!empty)
            ++depth;
    }
    // A root or child left open ends with a depth above 0, and the children found so far are
    // dropped.
    return depth == 0 && rootSeen ? out : std::map<std::u16string, std::span<const BYTE>>{};
}

// The preset document of the module; a definition element is read from its own bytes when it
// is first asked for (the model of the whole document, 10 MB, took a fifth of a start that
// draws one shape).
class PresetLibrary {
public:
    static PresetLibrary& Get()
    {
        static PresetLibrary library;
        return library;
    }
    TPtr<qvo::xml::dom::I_node> Find(const std::u16string& name)
    {
        // One lock covers the indexing and the parsing, so two threads asking for the same preset
        // first do not parse it twice. Other callers wait while an element is read.
        std::lock_guard<std::mutex> hold(m_lock);
        // If the module or its resource was not found the map stays empty, and the next call tries
        // to index again.
        if (m_elements.empty())
            Index();
        auto it = m_elements.find(name);
        if (it == m_elements.end())
            return {};
        // A read that found nothing (the XML reader's class not registered yet) is tried again
        // at the next use, rather than leaving every shape of the process without its definition.
        if (!it->second.element)
            it->second.element = Read(it->second.bytes, name);
        return it->second.element;
    }

private:
    // The bytes stay valid because m_document is assigned only in Index, which runs only while
    // m_elements is empty and so no span into the old buffer exists.
    struct Element {
        std::span<const BYTE> bytes; // in m_document
        TPtr<qvo::xml::dom::I_node> element;
    };

    void Index()
    {
        // GetModuleHandleW finds a module that is already loaded and adds no reference to it. Each
        // later step passes a null on, so one check of bytes covers them all.
        HMODULE module = GetModuleHandleW(u"qvdraw");
        HRSRC found = module ? FindResourceW(module, u"SHAPES", u"SCRIPTS") : nullptr;
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
        if (!bytes)
            return;
        m_document.assign(bytes, bytes + SizeofResource(module, found));
        // ChildElements compares the root name byte for byte with the one in the document; any
        // difference in spelling leaves the index empty.
        for (const auto& [name, span] : ChildElements(m_document, "presetShapeDefinitons"))
            m_elements.emplace(name, Element{span, {}});
    }

    // Parses one element as a document of its own, which works because its span runs from its
    // start tag through its end tag.
    static TPtr<qvo::xml::dom::I_node> Read(std::span<const BYTE> bytes, const std::u16string& name)
    {
        IStream* stream = nullptr;
        // TRUE lets the stream free its memory at the last release, so there is no handle to free
        // here.
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
            return {};
        ULONG written = 0;
        stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        LARGE_INTEGER zero{};
        // Writing leaves the position at the end of the stream; without the seek the loader would
        // start there and find no bytes.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        TPtr<qvo::xml::dom::I_node> doc = qvo::xml::dom::load_document(qvo::ctx::c_ctx::local(), stream);
        stream->Release();
        if (!doc)
            return {};
        // load_document gives the document node, so the definition element itself is looked up
        // among its children. The iterator is ours to delete.
        std::unique_ptr<qvo::xml::dom::node_iterator> children(doc->children());
        return children ? qvo::xml::dom::find_child(qvo::ctx::c_ctx::local(), children.get(), name)
                        : TPtr<qvo::xml::dom::I_node>();
    }

    std::mutex m_lock;
    std::vector<BYTE> m_document;
    std::map<std::u16string, Element> m_elements;
};

// Records the engine's paths as shape parts: a part a path, fill modes as shades, fill-only
// parts first.
class PartTape final : public qvo::shapes::I_tape {
public:
    // The map is copied, but the attribute set is kept as a plain pointer with no reference taken,
    // so it must outlive the tape. It may be null, when the strategy has no owner.
    PartTape(IAttributeSet* parent, const CFrameMap& map) : m_parent(parent), m_map(map) {}
    // Deletes the parts that were not handed over. TakeParts clears both lists, so parts that were
    // are not touched here.
    ~PartTape() override
    {
        delete m_current;
        for (SASPart* p : m_unstroked)
            delete p;
        for (SASPart* p : m_stroked)
            delete p;
    }
    void begin_path(qvo::shapes::path_draw_state& state, INT32 fill, bool, bool stroke) override
    {
        // A new path also ends the one before it, so a part is kept even when no end call came in
        // between.
        Finish();
        m_current = new SASPart;
        static constexpr LONG kShade[] = {0, 0, 4, 3, 0, 2, 1};
        // The fill mode is the index: mode 2 gives shade 4 and mode 6 gives shade 1. A mode
        // outside 0 to 6 gives shade 0 and still counts as filled, since only mode 1 turns filling
        // off.
        m_current->shade = fill >= 0 && fill <= 6 ? kShade[fill] : 0;
        m_current->filled = fill != 1;
        m_current->stroked = stroke;
        m_current->AttachAttributes(m_parent);
        // Lines and curves are ignored until move_to opens a subpath in the new part.
        m_subpath = nullptr;
        (void)state;
    }
    void move_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& p) override
    {
        if (!m_current)
            return;
        float x, y;
        Map(s, p, x, y);
        m_subpath = new SSubpath(x, y);
        // The part's list holds the subpath; m_subpath merely points at the one being extended and
        // is never deleted by the tape.
        m_current->subpaths.push_back(m_subpath);
    }
    void line_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& p) override
    {
        if (!m_subpath)
            return;
        float x, y;
        Map(s, p, x, y);
        m_subpath->LineTo(x, y, m_current->stroked ? 1 : 0);
    }
    // The end point comes before the two control points, in this call and in CubicTo alike.
    void curve_to(qvo::shapes::path_draw_state& s, const TDPoint<double>& e, const TDPoint<double>& c1,
                  const TDPoint<double>& c2) override
    {
        if (!m_subpath)
            return;
        float x, y, x1, y1, x2, y2;
        Map(s, e, x, y);
        Map(s, c1, x1, y1);
        Map(s, c2, x2, y2);
        m_subpath->CubicTo(x, y, x1, y1, x2, y2, m_current->stroked ? 1 : 0);
    }
    void close_figure(qvo::shapes::path_draw_state&) override
    {
        if (!m_subpath || m_subpath->segments.empty())
            return;
        const SNode* last = m_subpath->segments.back()->end;
        // Adds the closing line only when the figure does not already end at its start. From (0,0)
        // through (10,0) to (10,10) a line back to (0,0) is added; a figure whose last point is
        // (0,0) gets none.
        if (last->x != m_subpath->start->x || last->y != m_subpath->start->y)
            m_subpath->LineTo(m_subpath->start->x, m_subpath->start->y, m_current->stroked ? 1 : 0);
        m_subpath->Close();
        // After closing, further lines are dropped until the next move_to.
        m_subpath = nullptr;
    }
    void end_drawing(qvo::shapes::path_draw_state&) override { Finish(); }

    // The finished parts, fill-only first; the tape keeps nothing.
    void TakeParts(std::vector<SASPart*>& out)
    {
        Finish();
        out.insert(out.end(), m_unstroked.begin(), m_unstroked.end());
        out.insert(out.end(), m_stroked.begin(), m_stroked.end());
        m_unstroked.clear();
        m_stroked.clear();
    }

private:
    void Map(const qvo::shapes::path_draw_state& s, const TDPoint<double>& p, float& x, float& y) const
    {
        // First from path units to the ordered box, then through the frame map to the box as
        // given. With unit_x 0.5, frame_left 10 and p.x 100, dx is 60 before the map, which can
        // mirror it.
        double dx = s.unit_x * p.x + s.frame_left, dy = s.unit_y * p.y + s.frame_top;
        m_map.Map(dx, dy);
        x = float(dx);
        y = float(dy);
    }
    // Files the current part by its stroke and forgets it; a part without subpaths is deleted.
    // Paths A stroked, B unstroked and C stroked come out of TakeParts as B, A, C, so order
    // changes only between the two groups. Calling it again with no current part does nothing.
    void Finish()
    {
        if (!m_current)
            return;
        if (m_current->subpaths.empty())
            delete m_current;
        else
            (m_current->stroked ? m_stroked : m_unstroked).push_back(m_current);
        m_current = nullptr;
        m_subpath = nullptr;
    }

    IAttributeSet* m_parent;
    CFrameMap m_map;
    // Owned by the tape until Finish moves it to one of the lists.
    SASPart* m_current = nullptr;
    SSubpath* m_subpath = nullptr;
    std::vector<SASPart*> m_unstroked, m_stroked;
};

using PointArray = qvo::shapes::point_array;

// Works in one of two modes, fixed in the constructor. With m_rows set, m_adjusts holds the type's
// own adjust values and the import and export steps keep them and the guides in line; without it,
// adjust index i is simply the definition's variable i. Positions are not cached between calls:
// each query lays the shape out again, so it reflects the current adjust values.
class C_vml_0 final : public CAutoShapeStrategy {
public:
    // The preset must not be null, as it initialises a string. The order matters: the variables
    // are collected before ImportAdjusts, which finds guides among them.
    C_vml_0(LONG type, const char16_t* preset, TPtr<qvo::xml::dom::I_node> element) : m_type(type), m_preset(preset)
    {
        qvo::shapes::xml::read_definition(qvo::ctx::c_ctx::local(), element, m_def);
        m_ideal = qvo::shapes::create_ideal(m_def);
        if (m_def.values) {
            std::unique_ptr<qvo::shapes::variable_iterator> it(m_def.values->variables());
            for (; !it->is_done(); it->next()) {
                TPtr<qvo::shapes::I_variable> v;
                it->current(v);
                m_variables.push_back(v);
            }
        }
        for (const ExportStep& s : kExportRows)
            if (s.type == m_type && s.index >= 0)
                m_rows = true, m_adjusts.resize(std::max<size_t>(m_adjusts.size(), size_t(s.index) + 1), 0);
        if (m_rows)
            ImportAdjusts();
    }
    ~C_vml_0() override = default;

    void SetBox(const _tagAARect_i& box) override
    {
        ClearParts();
        m_box = box;
        // A box can come with its corners swapped. For Xmin 100 and Xmax 20 the layout sees 20 to
        // 100, and FromRects gets 20 and 100 against 100 and 20, so the mirroring is left to the
        // map.
        const _tagAARect_i r{std::min(box.Xmin, box.Xmax), std::min(box.Ymin, box.Ymax), std::max(box.Xmin, box.Xmax),
                             std::max(box.Ymin, box.Ymax)};
        m_norm = r;
        m_frame = CFrameMap::FromRects(r.Xmin, r.Ymin, r.Xmax, r.Ymax, box.Xmin, box.Ymin, box.Xmax, box.Ymax);
        *m_map = m_frame;
        // m_norm and m_frame must be set by now: Layout reads the first, and the tape copies the
        // second.
        PartTape tape(m_owner ? m_owner->GetShapeAttributes() : nullptr, m_frame);
        Layout(&tape, nullptr);
        tape.TakeParts(m_parts);
    }
    LONG GetHandleCount() override { return m_def.handle_count; }
    _tagPoint_i GetHandle(LONG index) override
    {
        // Refreshes m_handles for the current adjust values before the index is checked against
        // it; a bad index gives (0, 0).
        Layout(nullptr, nullptr);
        if (index < 0 || size_t(index) >= m_handles.size())
            return {0, 0};
        double x = m_handles[size_t(index)].x, y = m_handles[size_t(index)].y;
        m_frame.Map(x, y);
        return {float(x), float(y)};
    }
    void SetHandle(_tagPoint_i point, LONG index) override
    {
        // The first layout gives the present positions of all handles, since the second is handed
        // the whole set with just one of them changed.
        Layout(nullptr, nullptr);
        if (index < 0 || size_t(index) >= m_handles.size())
            return;
        double x = point.x, y = point.y;
        // The point arrives in the box as given, while m_handles is in the ordered box, so the map
        // is undone first.
        m_frame.Unmap(x, y);
        std::vector<TDPoint<double>> moved = m_handles;
        moved[size_t(index)] = {x, y};
        Layout(nullptr, &moved);
        // Reads the guides again, so that m_adjusts follows what the layout made of the move. This
        // does not record new parts; SetBox does that.
        if (m_rows)
            ImportAdjusts();
    }
    LONG GetAdjustCount() override { return m_rows ? LONG(m_adjusts.size()) : LONG(m_variables.size()); }
    float GetAdjust(LONG) override { return 0.0f; }
    float SetAdjust(LONG, float) override { return 0.0f; }
    LONG GetAdjustInt(LONG index) override
    {
        if (index < 0 || index >= GetAdjustCount())
            return 0;
        if (m_rows)
            return m_adjusts[size_t(index)];
        // Cuts toward zero, unlike the rounding in Calc: 2.7 gives 2 and -2.7 gives -2.
        return LONG(std::trunc(m_variables[size_t(index)]->evaluate()));
    }
    LONG SetAdjustInt(LONG index, LONG value) override
    {
        if (index < 0 || index >= GetAdjustCount())
            return 0;
        if (m_rows) {
            // Stored as given. The limits of the export row apply to the guide, so the value read
            // back below is the caller's even when the guide was limited.
            m_adjusts[size_t(index)] = value;
            ExportAdjusts();
        } else {
            m_variables[size_t(index)]->set(double(value));
            // Drops computed values that depend on the variable, so the next layout works them out
            // again. The values pointer is not null here, as a valid index means the constructor
            // took variables from it.
            m_def.values->invalidate_all();
        }
        return GetAdjustInt(index);
    }
    bool GetTextRect(_tagAARect_i& rect) override
    {
        Layout(nullptr, nullptr);
        double x0 = m_text.x0, top = m_text.y0, x1 = m_text.x1, bottom = m_text.y1;
        // A rectangle that is empty or not finite gives false and leaves rect as it was.
        if (!std::isfinite(x0) || !std::isfinite(top) || !std::isfinite(x1) || !std::isfinite(bottom) || x1 <= x0 ||
            bottom <= top)
            return false;
        m_frame.Map(x0, top);
        m_frame.Map(x1, bottom);
        // The map can swap the corners, so they are ordered again: x from 20 to 40 in a box 0 to
        // 100 that is mirrored becomes 80 and 60, and is returned as 60 to 80.
        rect = {float(std::min(x0, x1)), float(std::min(top, bottom)), float(std::max(x0, x1)), float(std::max(top, bottom))};
        return true;
    }
    LONG GetSiteCount() override { return m_def.site_count; }
    _tagPoint_i GetSite(LONG index) override
    {
        Layout(nullptr, nullptr);
        if (index < 0 || size_t(index) >= m_sites.size())
            return {0, 0};
        double x = m_sites[size_t(index)].x, y = m_sites[size_t(index)].y;
        m_frame.Map(x, y);
        return {float(x), float(y)};
    }

private:
    // Lays the definition out in the ordered box; with `moved`, the handles go there first.
    void Layout(qvo::shapes::I_tape* tape, const std::vector<TDPoint<double>>* moved)
    {
        qvo::shapes::layout_request rq;
        rq.frame = {m_norm.Xmin, m_norm.Ymin, m_norm.Xmax, m_norm.Ymax};
        rq.reference = rq.frame;
        rq.tape = tape;
        PointArray* held = nullptr;
        // Handle and site positions are relative to the frame's corner.
        const double ox = rq.frame.x0, oy = rq.frame.y0;
        if (moved) {
            std::vector<TDPoint<double>> local;
            // With the box corner at (20, 10), a handle at (50, 30) goes in as (30, 20); the loops
            // after the layout add the corner back.
            for (const TDPoint<double>& p : *moved)
                local.push_back({p.x - ox, p.y - oy});
            held = new qvo::arg::imp_arr::IMP_simple<PointArray>(local.begin(), local.end());
            // Our own reference keeps the array until the release below, after its points have
            // been read.
            held->add_ref();
            rq.handles = held;
        }
        m_ideal->layout(rq);
        m_text = rq.text_rect;
        m_handles.clear();
        m_sites.clear();
        if (rq.handles)
            for (UINT32 i = 0; i < rq.handles->count(); ++i) {
                const TDPoint<double> p = rq.handles->at(i);
                m_handles.push_back({p.x + ox, p.y + oy});
            }
        if (rq.sites)
            for (UINT32 i = 0; i < rq.sites->count(); ++i) {
                const TDPoint<double> p = rq.sites->at(i);
                m_sites.push_back({p.x + ox, p.y + oy});
            }
        // The layout may leave a different array in rq.handles, which is ours to delete. If it is
        // still the one passed in, the release below deals with it, and deleting it here as well
        // would free it twice.
        if (rq.handles != held)
            delete rq.handles;
        if (held)
            held->release();
        delete rq.sites;
    }

    // Goes from the name to its id and then to the variable with that id. Gives an empty pointer
    // when the preset has no such name or the name is not a variable, and callers skip the row.
    TPtr<qvo::shapes::I_variable> Guide(const char16_t* name)
    {
        if (!m_def.names || !m_def.names->contains(name))
            return {};
        const INT32 id = m_def.names->index_of(name);
        for (auto& v : m_variables)
            if (v->id() == id)
                return v;
        return {};
    }

    // The type's adjust values from the preset's guides: the import row, else the export row
    // solved for the adjust value.
    void ImportAdjusts()
    {
        // A single import row for the preset turns off solving the export rows altogether; the two
        // are not mixed.
        bool imported = false;
        for (const ImportStep& s : kImportRows)
            imported = imported || std::u16string_view(s.preset) == m_preset;
        if (!imported) {
            for (const ExportStep& s : kExportRows) {
                // A constant guide has no adjust value behind it, and a scale of 0 cannot be
                // divided by.
                if (s.type != m_type || s.index < 0 || s.scale == 0 || size_t(s.index) >= m_adjusts.size())
                    continue;
                if (TPtr<qvo::shapes::I_variable> g = Guide(s.guide))
                    m_adjusts[size_t(s.index)] = LONG(std::floor((g->evaluate() - s.offset) / s.scale + 0.5));
            }
            return;
        }
        for (const ImportStep& s : kImportRows) {
            if (std::u16string_view(s.preset) != m_preset || s.index < 0 || size_t(s.index) >= m_adjusts.size())
                continue;
            if (TPtr<qvo::shapes::I_variable> g = Guide(s.guide))
                m_adjusts[size_t(s.index)] = Calc(g->evaluate(), s.scale, s.offset, s.minimum, s.maximum);
        }
    }

    // The preset's guides from the type's adjust values (the export row).
    void ExportAdjusts()
    {
        for (const ExportStep& s : kExportRows) {
            if (s.type != m_type)
                continue;
            TPtr<qvo::shapes::I_variable> g = Guide(s.guide);
            if (!g)
                continue;
            if (s.index < 0)
                g->set(double(s.constant));
            else if (size_t(s.index) < m_adjusts.size())
                g->set(double(Calc(m_adjusts[size_t(s.index)], s.scale, s.offset, s.minimum, s.maximum)));
        }
        // One invalidation after all the guides are set, so that nothing is computed from a mix of
        // old and new ones.
        m_def.values->invalidate_all();
    }

    // The type whose rows are used; it is 1 when the shape fell back to that type's preset.
    LONG m_type;
    std::u16string m_preset;
    qvo::shapes::IDEAL_parts m_def;
    TPtr<qvo::shapes::I_ideal> m_ideal;
    // In the order the definition lists them, which is the adjust index order when m_rows is
    // false.
    std::vector<TPtr<qvo::shapes::I_variable>> m_variables;
    bool m_rows = false;
    std::vector<LONG> m_adjusts;
    CFrameMap m_frame;
    // Refilled by each Layout, in ordered-box coordinates; callers apply m_frame before returning
    // them.
    std::vector<TDPoint<double>> m_handles, m_sites;
    qvo::TDRect<double> m_text{};
};

} // namespace

const char16_t* PresetOfShapeType(LONG shapeType)
{
    // The first matching row decides, so the order of the table matters if a type is in it twice.
    for (const TypePreset& t : kTypePresets)
        if (t.type == shapeType)
            return t.preset;
    return nullptr;
}

std::unique_ptr<CAutoShapeStrategy> CreateDefinitionStrategy(LONG shapeType)
{
    // Type 75 is drawn with the preset and rows of type 1.
    LONG type = shapeType == 75 ? 1 : shapeType;
    const char16_t* preset = PresetOfShapeType(type);
    TPtr<qvo::xml::dom::I_node> element = preset ? PresetLibrary::Get().Find(preset) : TPtr<qvo::xml::dom::I_node>();
    if (!element) {
        // Type, preset and element change together, because the strategy picks its export rows by
        // type and its import rows by preset; keeping the old type would apply another shape's
        // rows to this definition.
        type = 1;
        preset = PresetOfShapeType(1);
        element = preset ? PresetLibrary::Get().Find(preset) : TPtr<qvo::xml::dom::I_node>();
    }
    if (!element)
        return nullptr;
    return std::make_unique<C_vml_0>(type, preset, element);
}

} // namespace qvdraw
