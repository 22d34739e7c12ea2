/*
 * Turns one definition element into a record of values, names, handles, sites, paths and a text
 * rectangle. read_definition drives a short-lived XML_shape through init, read and copy_to, in
 * that order. Attribute text is resolved by XML_fmla objects that share one name set and one value
 * set, so guides defined in the early lists are there for the later ones. A definition_failure
 * thrown at any depth unwinds to read_definition before copy_to runs.
 */
#include "servers/qvdraw/shape-model/ShapeReader.h"

#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/ConnectionSite.h"
#include "servers/qvdraw/shape-model/GuideFormula.h"
#include "servers/qvdraw/shape-model/Handles.h"
#include "servers/qvdraw/shape-model/Paths.h"
#include "servers/qvdraw/shape-model/Values.h"

#include <optional>
#include <vector>

namespace qvo::shapes::xml {

using qvo::xml::dom::I_node;

// The result is the table index plus one, so the table must keep the order of the fill_mode enum:
// "darkenLess" at index 2 gives 3, which is fill_darken_less. The match is exact, including case.
INT32 fill_mode_of(std::u16string_view text)
{
    static constexpr std::u16string_view names[] = {u"none", u"darken", u"darkenLess", u"norm", u"lightenLess",
                                                    u"lighten"};
    for (INT32 i = 0; i < 6; ++i)
        if (text == names[i])
            return i + 1;
    return fill_norm;
}

// These codes are the case labels of read_path_command, so the table and that switch must change
// together. "arcTo" at index 2 gives 3, the arc case.
INT32 path_command_of(std::u16string_view name)
{
    static constexpr std::u16string_view names[] = {u"moveTo", u"lnTo", u"arcTo", u"cubicBezTo", u"quadBezTo",
                                                    u"close"};
    for (INT32 i = 0; i < 6; ++i)
        if (name == names[i])
            return i + 1;
    return -1;
}

namespace {

// Raised inside one definition; read_definition turns it into a failure for that element.
struct definition_failure {};

// Good for one element only: handles and sites are appended, so a second read would add to those
// of the first.
class XML_shape {
public:
    explicit XML_shape(const ctx::c_ctx& context) : m_context(context) {}

    // Must run before read, because the formula objects and the frame step both use these two
    // sets.
    void init()
    {
        m_names = create_names();
        m_values = create_values();
    }

    void read(const TPtr<I_node>& element)
    {
        m_name = element->name();
        TPtr<I_node> node = element->first_child();
        using reader = void (XML_shape::*)(const TPtr<I_node>&);
        static constexpr std::pair<const char16_t*, reader> lists[] = {
            {u"avLst", &XML_shape::read_adjust_list},     {u"gdLst", &XML_shape::read_guide_list},
            {u"ahLst", &XML_shape::read_handle_list},     {u"cxnLst", &XML_shape::read_connection_list},
            {u"rect", &XML_shape::read_text_rect},        {u"pathLst", &XML_shape::read_path_list}};
        // The node moves on only after a match, so the lists are expected in table order. An
        // absent list is passed over, but an element that matches no remaining entry stops the
        // walk: with gdLst before avLst, gdLst is read and nothing after it.
        for (const auto& [list, read_list] : lists) {
            if (node && node->name() == list) {
                (this->*read_list)(node);
                node = node->next_sibling();
            }
        }
        // The default frame, 100 by 100.
        const std::pair<INT32, double> frame[] = {{guide_h, 100}, {guide_b, 100}, {guide_w, 100},
                                                  {guide_r, 100}, {guide_t, 0},   {guide_l, 0}};
        // get_or_create makes a built-in guide that does not exist yet. The query is empty for a
        // guide that is not a variable, which is then left as it is. Each set also drops cached
        // formula results, so nothing computed with an earlier frame survives.
        for (const auto& [id, v] : frame)
            if (TPtr<I_variable> var = query<I_variable>(m_values->get_or_create(id)))
                var->set(v);
    }

    // Hands over pointers, not deep copies: the record and the reader refer to the same sets and
    // paths. Array slots past the two counts are not written, so users of the record must go by
    // the counts.
    void copy_to(IDEAL_parts& record) const
    {
        record.values = m_values;
        record.names = m_names;
        record.paths = m_paths;
        record.name = m_name;
        record.text_rect = m_text_rect;
        // Clipped to the fixed array: 12 handles give a count of 10, and the last two are dropped
        // without a failure.
        record.handle_count = static_cast<INT32>(std::min<size_t>(m_handles.size(), IDEAL_parts::max_handles));
        for (INT32 i = 0; i < record.handle_count; ++i)
            record.handles[i] = m_handles[i];
        record.site_count = static_cast<INT32>(std::min<size_t>(m_sites.size(), IDEAL_parts::max_sites));
        for (INT32 i = 0; i < record.site_count; ++i)
            record.sites[i] = m_sites[i];
    }

private:
    template <class F>
    static void each_child(const TPtr<I_node>& parent, F&& f)
    {
        for (TPtr<I_node> c = parent->first_child(); c; c = c->next_sibling())
            f(c);
    }

    // Tells an absent attribute (no value) from one that is present with empty text. A node
    // without an attribute map fails the whole definition.
    static std::optional<std::u16string> attribute(const TPtr<I_node>& node, const char16_t* name)
    {
        TPtr<qvo::xml::dom::I_node_map> map = node->attributes();
        if (!map)
            throw definition_failure{};
        TPtr<I_node> a = map->named_item(name);
        if (!a)
            return std::nullopt;
        return a->value();
    }

    // A new object for each use, so no parse state passes from one attribute to the next; what has
    // been defined lives on in the shared sets.
    XML_fmla fmla() { return XML_fmla(m_context, m_names, m_values); }

    // An absent attribute gives an empty value.
    TPtr<I_value> token(const TPtr<I_node>& node, const char16_t* name)
    {
        const std::optional<std::u16string> text = attribute(node, name);
        return text ? fmla().value_of(*text) : TPtr<I_value>();
    }
    TPtr<I_value> required_token(const TPtr<I_node>& node, const char16_t* name)
    {
        const std::optional<std::u16string> text = attribute(node, name);
        if (!text)
            throw definition_failure{};
        return fmla().value_of(*text);
    }
    // Empty when the attribute is absent or names a guide that is not a variable; the handle is
    // then created with no variable on that axis.
    TPtr<I_variable> guide_variable(const TPtr<I_node>& node, const char16_t* name)
    {
        const std::optional<std::u16string> text = attribute(node, name);
        return text ? query<I_variable>(fmla().guide_of(*text)) : TPtr<I_variable>();
    }

    void read_adjust_list(const TPtr<I_node>& list) { read_guides(list, true); }
    void read_guide_list(const TPtr<I_node>& list) { read_guides(list, false); }
    void read_guides(const TPtr<I_node>& list, bool adjust)
    {
        each_child(list, [&](const TPtr<I_node>& c) {
            if (c->name() == u"gd")
                read_guide(c, adjust);
        });
    }
    // A guide without a name or formula, or with a formula that does not parse, is skipped and the
    // rest of the definition is still read.
    void read_guide(const TPtr<I_node>& gd, bool adjust)
    {
        const std::optional<std::u16string> name = attribute(gd, u"name");
        const std::optional<std::u16string> text = attribute(gd, u"fmla");
        if (!name || !text)
            return;
        XML_fmla f = fmla();
        if (!f.parse(*text))
            return;
        // index_of registers a name it does not know, so it is called only after the parse has
        // succeeded.
        const INT32 index = m_names->index_of(name->c_str());
        adjust ? f.define_adjust_value(index) : f.define_guide(index);
    }

    void read_handle_list(const TPtr<I_node>& list)
    {
        each_child(list, [&](const TPtr<I_node>& c) {
            const std::u16string n = c->name();
            if (n == u"ahXY")
                m_handles.push_back(read_xy_handle(c));
            else if (n == u"ahPolar")
                m_handles.push_back(read_polar_handle(c));
        });
    }
    // The position element has to be the first child, otherwise the definition fails. Limits and
    // guide references are optional and are passed on as empty values.
    TPtr<I_adjh> read_xy_handle(const TPtr<I_node>& h)
    {
        TPtr<C_point> pos = read_position(h->first_child());
        return create_xy_handle(m_values, pos, guide_variable(h, u"gdRefX"), token(h, u"minX"), token(h, u"maxX"),
                                guide_variable(h, u"gdRefY"), token(h, u"minY"), token(h, u"maxY"));
    }
    TPtr<I_adjh> read_polar_handle(const TPtr<I_node>& h)
    {
        TPtr<C_point> pos = read_position(h->first_child());
        return create_polar_handle(m_values, pos, guide_variable(h, u"gdRefAng"), token(h, u"minAng"),
                                   token(h, u"maxAng"), guide_variable(h, u"gdRefR"), token(h, u"minR"),
                                   token(h, u"maxR"));
    }
    TPtr<C_point> read_position(const TPtr<I_node>& node)
    {
        if (!node || node->name() != u"pos")
            throw definition_failure{};
        return read_point(node);
    }
    // Takes any element that has x and y, whatever its name. The null test lets callers pass
    // first_child() or next_sibling() unchecked, and lets them use the node afterwards, since a
    // null one has already thrown.
    TPtr<C_point> read_point(const TPtr<I_node>& node)
    {
        if (!node)
            throw definition_failure{};
        TPtr<I_value> x = required_token(node, u"x");
        TPtr<I_value> y = required_token(node, u"y");
        return create_point(x, y);
    }

    void read_connection_list(const TPtr<I_node>& list)
    {
        each_child(list, [&](const TPtr<I_node>& c) {
            if (c->name() == u"cxn")
                m_sites.push_back(read_connection(c));
        });
    }
    TPtr<I_connection_site> read_connection(const TPtr<I_node>& cxn)
    {
        TPtr<C_point> pos = read_position(cxn->first_child());
        return query<I_connection_site>(create_connection_site(m_values, pos, token(cxn, u"ang")));
    }

    // A missing edge is kept as an empty value and is no failure. Note that the edges are read as
    // l, r, t, b but stored as l, t, r, b.
    void read_text_rect(const TPtr<I_node>& rect)
    {
        TPtr<I_value> l = token(rect, u"l");
        TPtr<I_value> r = token(rect, u"r");
        TPtr<I_value> t = token(rect, u"t");
        TPtr<I_value> b = token(rect, u"b");
        m_text_rect = create_rect(l, t, r, b);
    }

    void read_path_list(const TPtr<I_node>& list)
    {
        // Made only when the element is present, so the record's paths stay empty for a definition
        // without pathLst.
        m_paths = create_path_list();
        each_child(list, [&](const TPtr<I_node>& c) {
            if (c->name() == u"path")
                read_path(c);
        });
    }
    // Defaults differ by attribute: without extrusionOk extrusion is off, without stroke the
    // outline is on, without fill the mode is fill_norm, and a missing w or h is passed as 0.
    void read_path(const TPtr<I_node>& node)
    {
        const auto ext = attribute(node, u"extrusionOk");
        const auto stroke = attribute(node, u"stroke");
        const auto fill = attribute(node, u"fill");
        const auto w = attribute(node, u"w");
        const auto h = attribute(node, u"h");
        TPtr<I_path> path = create_path(fill ? fill_mode_of(*fill) : fill_norm, ext && *ext == u"true",
                                        !stroke || *stroke == u"true", w ? number_of(*w) : 0, h ? number_of(*h) : 0);
        m_paths->add_path(path);
        // Children are not filtered by name here as in the other lists, so one unknown element
        // fails the definition. The path is already in the list at this point, but after a failure
        // that list is never handed over.
        each_child(node, [&](const TPtr<I_node>& c) { path->add_command(read_path_command(c)); });
    }
    TPtr<I_draw_command> read_path_command(const TPtr<I_node>& node)
    {
        switch (path_command_of(node->name())) {
        case 1:
            return create_moveto(read_point(node->first_child()));
        case 2:
            return create_lineto(read_point(node->first_child()));
        case 3: {
            TPtr<I_value> hr = required_token(node, u"hR");
            TPtr<I_value> st = required_token(node, u"stAng");
            TPtr<I_value> sw = required_token(node, u"swAng");
            TPtr<I_value> wr = required_token(node, u"wR");
            return create_arcto(wr, hr, st, sw);
        }
        // The points come as control 1, control 2, end, while create_bezierto takes the end first:
        // children A, B, C become create_bezierto(C, A, B). Fewer than three points fail in
        // read_point; further ones are ignored.
        case 4: {
            TPtr<I_node> n1 = node->first_child();
            TPtr<C_point> c1 = read_point(n1);
            TPtr<I_node> n2 = n1->next_sibling();
            TPtr<C_point> c2 = read_point(n2);
            TPtr<C_point> e = read_point(n2->next_sibling());
            return create_bezierto(e, c1, c2);
        }
        // Same reordering for the quadratic curve: the control point is the first child and the
        // end the second.
        case 5: {
            TPtr<I_node> n1 = node->first_child();
            TPtr<C_point> q = read_point(n1);
            TPtr<C_point> e = read_point(n1->next_sibling());
            return create_quadbezto(e, q);
        }
        case 6:
            return create_close();
        default:
            throw definition_failure{};
        }
    }

    ctx::c_ctx m_context;
    TPtr<I_names> m_names;
    TPtr<I_values> m_values;
    TPtr<I_path_list> m_paths;
    std::vector<TPtr<I_adjh>> m_handles;
    std::vector<TPtr<I_connection_site>> m_sites;
    std::u16string m_name;
    TPtr<C_rect> m_text_rect;
};

} // namespace

// The record is touched only by copy_to, after the whole element has been read. Only
// definition_failure becomes a failed result; any other exception passes through to the caller.
result32 read_definition(const ctx::c_ctx& context, TPtr<I_node> element, IDEAL_parts& record)
{
    if (!element)
        return failed;
    XML_shape reader(context);
    reader.init();
    try {
        reader.read(element);
    } catch (const definition_failure&) {
        return failed;
    }
    reader.copy_to(record);
    return ok;
}

} // namespace qvo::shapes::xml
