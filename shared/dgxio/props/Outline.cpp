/*
 * Carries one line style between three forms: DrawingML ln, VML strokes and Word borders, and the
 * attributes of a drawing object. On import, read_line or the VML readers fill the ShapeOutline
 * fields and apply writes them to an attribute set. On export, read_attributes fills the same
 * fields from a set, and make_line or build_stroke turns them into an element. The width field
 * changes unit with the direction: the import readers and apply use points, while read_attributes
 * and the two builders use EMU, so a reader must be paired with the writer of its own direction.
 * An empty optional means not given, and apply skips it so that the set keeps what it has.
 */
#include "shared/dgxio/props/Outline.h"

#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/theme/Theme.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"

#include "oxcomplex/dml/CT_Color.h"
#include "oxcomplex/dml/CT_DashStopList.h"
#include "oxcomplex/dml/CT_GradientFillProperties.h"
#include "oxcomplex/dml/CT_LineEndProperties.h"
#include "oxcomplex/dml/CT_LineJoinBevel.h"
#include "oxcomplex/dml/CT_LineJoinMiterProperties.h"
#include "oxcomplex/dml/CT_LineJoinRound.h"
#include "oxcomplex/dml/CT_LineProperties.h"
#include "oxcomplex/dml/CT_NoFillProperties.h"
#include "oxcomplex/dml/CT_PatternFillProperties.h"
#include "oxcomplex/dml/CT_PresetLineDashProperties.h"
#include "oxcomplex/dml/CT_SolidColorFillProperties.h"
#include "oxcomplex/vml/CT_Stroke.h"
#include "oxcomplex/vmlw/CT_Border.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

#include <bit>
#include <cmath>
#include <map>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

using LineFillDispatch = xmlbind::utils::DISPATCH_BY_TYPE<int, ShapeOutline>;

// Maps the type id of a fill child to the handler that stores it in the outline. The table is a
// function-local static, so it is built on the first call and shared by later ones.
const LineFillDispatch& line_fill_dispatch()
{
    static const LineFillDispatch table = [] {
        LineFillDispatch::registrations r;
        LineFillDispatch::add(r, dml::C_CT_NoFillProperties::k_type_id, &ShapeOutline::on_no_fill);
        LineFillDispatch::add(r, dml::C_CT_SolidColorFillProperties::k_type_id, &ShapeOutline::on_solid_fill);
        LineFillDispatch::add(r, dml::C_CT_PatternFillProperties::k_type_id, &ShapeOutline::on_pattern_fill);
        LineFillDispatch::add(r, dml::C_CT_GradientFillProperties::k_type_id, &ShapeOutline::on_gradient_fill);
        return LineFillDispatch(r);
    }();
    return table;
}

// An absent XML attribute and a code the map does not know both come back empty, so callers cannot
// tell the two apart.
std::optional<std::int32_t> forward(const CodeMap& map, const xmlbind::opt_u32& v)
{
    if (v.absent)
        return std::nullopt;
    return map.forward(static_cast<std::int32_t>(v.value));
}

// The reverse of forward: an empty field or a code without a counterpart gives an absent value, so
// the attribute is left unset.
xmlbind::opt_u32 backward(const CodeMap& map, const std::optional<std::int32_t>& v)
{
    if (!v)
        return {};
    auto member = map.backward(*v);
    return member ? xmlbind::opt_u32(static_cast<std::uint32_t>(*member)) : xmlbind::opt_u32();
}

// Reads an attribute from the set itself, without the inherited value that passing true would
// allow. Export relies on this to write out just what the shape overrides.
std::optional<std::int32_t> own(IAttributeSet* set, std::int32_t id)
{
    return get_attribute(set, id, false);
}

// Attributes are 32-bit integers, and the line width is stored as the bit pattern of a float in
// points. The bits are reinterpreted, not converted: 0.75 is held as 0x3F400000.
float float_of(std::int32_t bits)
{
    return std::bit_cast<float>(bits);
}

std::int32_t bits_of(float v)
{
    return std::bit_cast<std::int32_t>(v);
}

// A VML line width in points. A bare number is EMU, as the Office writers and LibreOffice give a
// stroke weight.
std::optional<double> vml_points(std::u16string_view text)
{
    // Exactly one measure with a real value is accepted, so an empty text, a list or an automatic
    // value yields nothing. A bare 9525 becomes 9525 / 12700 = 0.75 points.
    std::vector<Measure> m;
    parse_measures(text, m);
    if (m.size() != 1 || m[0].unset || m[0].automatic)
        return std::nullopt;
    if (m[0].unit == Measure::none)
        return m[0].value * (1.0 / 12700.0);
    return m[0].points();
}

} // namespace

// ---- DrawingML ----

int ShapeOutline::on_no_fill(dml::C_CT_NoFillProperties*)
{
    // Kind 0 makes apply switch the line off and make_line write a lone noFill.
    kind = 0;
    return 0;
}

int ShapeOutline::on_solid_fill(dml::C_CT_SolidColorFillProperties* fill)
{
    // Only the colour reference is kept here. It is resolved in apply, where the scheme and the
    // placeholder colour are known.
    colour = XML_color(manager()).load(colour_choice(fill));
    kind = 1;
    return 0;
}

int ShapeOutline::on_pattern_fill(dml::C_CT_PatternFillProperties* fill)
{
    XML_color xc(manager());
    // The foreground becomes the main line colour and the background the second one, which apply
    // writes to line_back_color.
    colour = xc.load(colour_choice(fill->get_fgClr()));
    second_colour = xc.load(colour_choice(fill->get_bgClr()));
    kind = 2;
    return 0;
}

int ShapeOutline::on_gradient_fill(dml::C_CT_GradientFillProperties*)
{
    // Records the kind alone. The gradient's stops are not read, and colour keeps whatever it held
    // before.
    kind = 2;
    return 0;
}

// Fills the outline from an ln element, leaving width in points. Fields whose element or attribute
// is missing keep their earlier values, so a line can be read on top of another.
void read_line(ShapeOutline& o, const xmlbind::impl::A_CT_base* element)
{
    // The type id is checked first because the static_cast below performs no check of its own.
    if (!element || element->type_id() != dml::C_CT_LineProperties::k_type_id)
        return;
    const auto* ln = static_cast<const dml::C_CT_LineProperties*>(element);
    // The first child that the table handles decides the fill and ends the search. The handlers'
    // int results carry nothing, hence the ignored variable.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(ln)) {
        int ignored = 0;
        if (c.object && line_fill_dispatch().dispatch(ignored, &o, c.object))
            break;
    }
    xmlbind::opt_i32 w = ln->get_w();
    // The attribute is in EMU, 12700 to the point, so w="25400" gives a width of 2.0.
    if (!w.absent)
        o.width = w.value * (1.0 / 12700.0);
    // Cap and compound are replaced only when the code is known, whereas a prstDash below assigns
    // dash even if its value is missing or unknown, which clears an earlier dash.
    if (auto v = forward(dml_cap_codes, ln->get_cap()))
        o.cap = v;
    if (auto v = forward(dml_compound_codes, ln->get_cmpd()))
        o.compound = v;
    if (const auto* prst = ln->get_prstDash())
        o.dash = forward(dml_dash_codes, prst->get_val());
    else if (ln->get_custDash())
        o.dash = 5;
    // The join codes are 0 for bevel, 1 for miter and 2 for round, and make_line uses the same
    // numbers. The miter limit is read as a fraction, so 800% is stored as 8.0.
    if (ln->get_bevel()) {
        o.join = 0;
    } else if (ln->get_round()) {
        o.join = 2;
    } else if (const auto* miter = ln->get_miter()) {
        o.join = 1;
        xmlbind::opt_percent lim = miter->get_lim();
        if (!lim.absent)
            o.miter = lim.value.fraction;
    }
    // An end element that is present replaces all three parts of that end, so a part it omits
    // becomes empty. A missing element leaves the end untouched.
    auto ends = [](const dml::C_CT_LineEndProperties* e, std::optional<std::int32_t>& length,
                   std::optional<std::int32_t>& style, std::optional<std::int32_t>& width) {
        if (!e)
            return;
        length = forward(dml_line_end_length_codes, e->get_len());
        style = forward(dml_line_end_type_codes, e->get_type());
        width = forward(dml_line_end_width_codes, e->get_w());
    };
    ends(ln->get_headEnd(), o.start_length, o.start_style, o.start_width);
    ends(ln->get_tailEnd(), o.end_length, o.end_style, o.end_width);
}

// Builds the ln for export from fields in EMU, as read_attributes leaves them. The result belongs
// to no parent yet, and it is null for kind -1 or when there is no scope to create it in.
dml::C_CT_LineProperties* ShapeOutline::make_line() const
{
    if (kind && *kind == -1)
        return nullptr;
    xmlbind::impl::IOSCOPE* io_scope = io();
    auto* ln = io_scope && io_scope->ct_scope() ? dml::C_CT_LineProperties::create(io_scope->ct_scope()) : nullptr;
    if (!ln)
        return nullptr;
    // With no line there is nothing else to describe, so width, dash and ends are left out.
    if (kind && *kind == 0) {
        ln->new_noFill();
        return ln;
    }
    // Kinds other than -1 and 0, an unset kind included, are written as a solid fill of the main
    // colour.
    if (auto* solid = ln->new_solidFill(); solid && colour)
        put_colour_choice(solid, XML_color(manager()).save(io_scope, colour));
    // Width is already in EMU here. It is clamped before the cast because converting a double
    // outside the int32 range is undefined behaviour, then truncated, so 9525.9 goes out as 9525.
    if (width)
        ln->set_w(xmlbind::opt_i32(static_cast<std::int32_t>(std::trunc(std::clamp(*width, -2147483648.0, 2147483647.0)))));
    ln->set_cap(backward(dml_cap_codes, cap));
    ln->set_cmpd(backward(dml_compound_codes, compound));
    if (auto* prst = ln->new_prstDash())
        prst->set_val(backward(dml_dash_codes, dash));
    if (join) {
        if (*join == 0)
            ln->new_bevel();
        else if (*join == 2)
            ln->new_round();
        else if (*join == 1)
            if (auto* m = ln->new_miter(); m && miter)
                m->set_lim(xmlbind::opt_percent(xmlbind::percent_value{*miter, false}));
    }
    auto ends = [](dml::C_CT_LineEndProperties* e, const std::optional<std::int32_t>& length,
                   const std::optional<std::int32_t>& style, const std::optional<std::int32_t>& width) {
        if (!e)
            return;
        e->set_len(backward(dml_line_end_length_codes, length));
        e->set_type(backward(dml_line_end_type_codes, style));
        e->set_w(backward(dml_line_end_width_codes, width));
    };
    // An end element is created only if at least one of its parts is known, so an outline without
    // arrow data gets no empty headEnd or tailEnd.
    if (start_length || start_style || start_width)
        ends(ln->new_headEnd(), start_length, start_style, start_width);
    if (end_length || end_style || end_width)
        ends(ln->new_tailEnd(), end_length, end_style, end_width);
    return ln;
}

// ---- attributes ----

void ShapeOutline::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    // The colour goes first because it is handed line_opacity as well. The explicit opacity field
    // is written further down so that it has the last word on that attribute.
    apply_colour(colour, ctx, set, placeholder, attr::line_color, attr::line_opacity);
    if (second_colour)
        set_colour_attribute(second_colour->Resolve(ctx.scheme(), placeholder), set, attr::line_back_color);
    // Pattern and gradient lines count as on, just like solid ones: kinds 1 and 2 both give 1.
    if (kind)
        set_attribute(set, attr::line_on, *kind != 0 ? 1 : 0);
    if (opacity)
        set_attribute(set, attr::line_opacity, float_to_fixed(static_cast<float>(*opacity)));
    // Expects points, and stores the bits of the float, which read_attributes decodes again.
    if (width)
        set_attribute(set, attr::line_width, bits_of(static_cast<float>(*width)));
    auto put = [&](std::int32_t id, const std::optional<std::int32_t>& v) {
        if (v)
            set_attribute(set, id, *v);
    };
    put(attr::line_cap, cap);
    put(attr::line_join, join);
    if (miter)
        set_attribute(set, attr::line_miter, float_to_fixed(static_cast<float>(*miter)));
    put(attr::line_compound, compound);
    put(attr::line_dash, dash);
    put(attr::line_start_length, start_length);
    put(attr::line_start_arrow, start_style);
    put(attr::line_start_width, start_width);
    put(attr::line_end_length, end_length);
    put(attr::line_end_arrow, end_style);
    put(attr::line_end_width, end_width);
}

// Sets kind to -1, 0 or 1 and fills the other fields only for kind 1. Colours and width are filled
// in even where the set lacks its own, while cap, join, dash and the ends come from the set alone.
void ShapeOutline::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    kind = -1;
    // The line is off, possibly by inheritance. Only a 0 held by the set itself becomes kind 0 and
    // is written out. An inherited 0 leaves kind at -1, for which make_line returns null and so
    // adds no override.
    if (auto on = get_attribute(set, attr::line_on, true); on && *on == 0) {
        if (auto mine = own(set, attr::line_on); mine && *mine == 0)
            kind = 0;
        return;
    }
    // One attribute of its own from this list is enough for the outline to be exported.
    bool local = false;
    for (std::int32_t id : {attr::line_on, attr::line_color, attr::line_back_color, attr::line_width, attr::line_cap,
                            attr::line_join, attr::line_miter, attr::line_compound, attr::line_dash,
                            attr::line_start_length, attr::line_start_arrow, attr::line_start_width,
                            attr::line_end_length, attr::line_end_arrow, attr::line_end_width})
        local = local || own(set, id).has_value();
    if (!local)
        return;
    kind = 1;
    TranslatorRef t = ctx.translator();
    color::ManagerRef m = manager();
    // Without a translator, or when it yields no colour, a scheme entry stands in: 4 for the line
    // and 0 for its background. Thus an exported line has a colour as long as a manager exists.
    colour = t ? t->Translate(attr::line_color, attr::line_opacity, set) : color::ValueRef();
    if (!colour && m)
        colour = m->CreateSchemeEntry(4);
    second_colour = t ? t->Translate(attr::line_back_color, set) : color::ValueRef();
    if (!second_colour && m)
        second_colour = m->CreateSchemeEntry(0);
    // Inherited widths count here, and the stored points become EMU: 0.75 * 12700 = 9525.
    if (auto w = get_attribute(set, attr::line_width, true))
        width = static_cast<double>(float_of(*w)) * 12700.0;
    cap = own(set, attr::line_cap);
    join = own(set, attr::line_join);
    if (auto v = own(set, attr::line_miter))
        miter = fixed_to_float(*v);
    compound = own(set, attr::line_compound);
    dash = own(set, attr::line_dash);
    start_length = own(set, attr::line_start_length);
    start_style = own(set, attr::line_start_arrow);
    start_width = own(set, attr::line_start_width);
    end_length = own(set, attr::line_end_length);
    end_style = own(set, attr::line_end_arrow);
    end_width = own(set, attr::line_end_width);
}


// Reads a set as one of the numbered line styles, with a width fixed by the style number. The
// caller's set is not modified, as the changes go to a local copy.
void ShapeOutline::read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set)
{
    // The attributes the outline reads, copied from the set (as Combine would) into a set of
    // its own, with the style's default width.
    LocalAttributeSet copy;
    for (std::int32_t id : {attr::line_color, attr::line_opacity, attr::line_back_color, attr::line_width,
                            attr::line_miter, attr::line_compound, attr::line_dash, attr::line_start_arrow,
                            attr::line_end_arrow, attr::line_start_width, attr::line_start_length,
                            attr::line_end_width, attr::line_end_length, attr::line_join, attr::line_cap,
                            attr::line_on})
        if (auto v = get_attribute(set, id, false))
            copy.values[id] = *v;
    // Style 0x102 gives 25400 EMU or 2 points, 0x103 gives 38100 or 3 points, and other numbers
    // give 9525 or 0.75 points.
    double emu = style == 0x102 ? 25400.0 : style == 0x103 ? 38100.0 : 9525.0;
    // This replaces a width copied from the set, so it must follow the loop. It is stored as float
    // points because read_attributes expects that form and turns it back into EMU. It also gives
    // the copy at least one line attribute of its own.
    copy.values[attr::line_width] = bits_of(static_cast<float>(emu * (1.0 / 12700.0)));
    read_attributes(ctx, &copy);
}

// ---- VML ----

void ShapeOutline::read_vml_attributes(const xmlbind::impl::A_CT_base* element)
{
    // The stroke data held in attributes of the shape element itself. Missing ones leave their
    // fields alone, and a strokeweight that cannot be parsed does not disturb the present width.
    if (auto text = attribute_text(element, u"strokecolor"))
        if (color::ManagerRef m = manager())
            colour = read_vml_colour(*m, u"", *text);
    if (auto stroked = attribute_bool(element, u"stroked"))
        kind = *stroked ? 1 : 0;
    if (auto text = attribute_text(element, u"strokeweight"))
        if (auto pt = vml_points(*text))
            width = *pt;
}

// Feeds matching children to one shared outline in document order, so a later border or stroke
// overrides what an earlier one set.
void ShapeOutline::read_vml_children(const xmlbind::impl::A_CT_base* element)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(element)) {
        if (!c.object)
            continue;
        if (c.local == u"stroke")
            read_stroke(c.object->as<msox::vml::C_CT_Stroke>());
        else if (c.local == u"borderleft" || c.local == u"borderright" || c.local == u"bordertop" ||
                 c.local == u"borderbottom")
            read_border(c.object->as<msox::office::word::C_CT_Border>());
    }
}

// Takes over a stroke element, with width in points. Join, cap, compound and both ends are
// assigned without a presence test, so attributes missing here clear values read earlier. Colour,
// opacity, kind, width and dash change only if their attribute is given.
void ShapeOutline::read_stroke(const msox::vml::C_CT_Stroke* s)
{
    if (!s)
        return;
    xmlbind::opt_string opacity_text = s->get_opacity();
    // The view points into opacity_text, which therefore has to stay a named local for as long as
    // op is used.
    std::u16string_view op = opacity_text.absent ? std::u16string_view() : std::u16string_view(opacity_text.value);
    if (xmlbind::opt_string c = s->get_color(); !c.absent && !c.value.empty())
        if (color::ManagerRef m = manager())
            colour = read_vml_colour(*m, op, c.value);
    if (!op.empty())
        if (auto v = read_vml_fraction(op))
            opacity = *v;
    if (xmlbind::opt_bool on = s->get_on(); !on.absent)
        kind = on.value ? 1 : 0;
    if (xmlbind::opt_string w = s->get_weight(); !w.absent && !w.value.empty())
        width = vml_points(w.value);
    xmlbind::opt_u32 js = s->get_joinstyle();
    join = forward(vml_join_codes, js);
    // The limit matters only for mitered joins, and its fraction is dropped: 8.7 becomes 8.
    if (!js.absent && js.value == 3) // miter
        if (xmlbind::opt_double lim = s->get_miterlimit(); !lim.absent)
            miter = std::trunc(lim.value);
    cap = forward(vml_endcap_codes, s->get_endcap());
    compound = forward(vml_linestyle_codes, s->get_linestyle());
    // A dash style that dash_code does not recognise falls back to code 0.
    if (xmlbind::opt_string d = s->get_dashstyle(); !d.absent && !d.value.empty())
        dash = dash_code(d.value).value_or(0);
    end_style = forward(vml_arrow_type_codes, s->get_endarrow());
    end_length = forward(vml_arrow_length_codes, s->get_endarrowlength());
    end_width = forward(vml_arrow_width_codes, s->get_endarrowwidth());
    start_style = forward(vml_arrow_type_codes, s->get_startarrow());
    start_length = forward(vml_arrow_length_codes, s->get_startarrowlength());
    start_width = forward(vml_arrow_width_codes, s->get_startarrowwidth());
}

// A border that is present means a visible line unless its type says none. Its type code sets both
// dash and compound, since Word folds the two into one value.
void ShapeOutline::read_border(const msox::office::word::C_CT_Border* b)
{
    if (!b)
        return;
    kind = 1;
    xmlbind::opt_u32 type = b->get_type();
    if (!type.absent) {
        if (type.value == 1) { // none
            kind = 0;
        } else {
            dash = border_dash_codes.forward(static_cast<std::int32_t>(type.value)).value_or(0);
        }
        compound = border_compound_codes.forward(static_cast<std::int32_t>(type.value));
    }
    // Word gives border widths in eighths of a point, so 4 becomes 0.5 points.
    if (xmlbind::opt_i64 w = b->get_width(); !w.absent)
        width = static_cast<double>(w.value) * 0.125;
}

// Builds an unnamed stroke from fields in EMU, or returns null when there is no scope to create it
// in. Arrow parts without a value are passed on as absent.
msox::vml::C_CT_Stroke* ShapeOutline::build_stroke() const
{
    xmlbind::impl::IOSCOPE* io_scope = io();
    auto* s = io_scope && io_scope->ct_scope() ? msox::vml::C_CT_Stroke::create(io_scope->ct_scope()) : nullptr;
    if (!s)
        return nullptr;
    if (colour) {
        // Colour and opacity come from the same colour reference, as VML keeps them in separate
        // attributes. Either may be missing from the record.
        VmlColourRecord r = write_vml_colour(colour);
        if (r.colour)
            s->set_color(xmlbind::opt_string(*r.colour));
        if (r.opacity)
            s->set_opacity(xmlbind::opt_string(*r.opacity));
    }
    // The width (EMU after an export) goes out in points, which every reader takes.
    if (width)
        s->set_weight(xmlbind::opt_string(format_number(std::trunc(*width) / 12700.0) + u"pt"));
    // The on flag is written in both cases, and only kind 0 turns it off. An unset kind or -1
    // counts as on.
    s->set_on(xmlbind::opt_bool(!(kind && *kind == 0)));
    if (join) {
        xmlbind::opt_u32 js = backward(vml_join_codes, join);
        s->set_joinstyle(js);
        // The test is on the mapped VML code, where 3 is miter, and not on the join field, whose
        // own code for miter is 1.
        if (!js.absent && js.value == 3 && miter)
            s->set_miterlimit(xmlbind::opt_double(std::trunc(*miter)));
    }
    s->set_endcap(backward(vml_endcap_codes, cap));
    s->set_linestyle(backward(vml_linestyle_codes, compound));
    if (dash)
        s->set_dashstyle(xmlbind::opt_string(std::u16string(dash_name(*dash).value_or(u"solid"))));
    s->set_endarrow(backward(vml_arrow_type_codes, end_style));
    s->set_endarrowlength(backward(vml_arrow_length_codes, end_length));
    s->set_endarrowwidth(backward(vml_arrow_width_codes, end_width));
    s->set_startarrow(backward(vml_arrow_type_codes, start_style));
    s->set_startarrowlength(backward(vml_arrow_length_codes, start_length));
    s->set_startarrowwidth(backward(vml_arrow_width_codes, start_width));
    return s;
}

xmlbind::impl::A_CT_base* ShapeOutline::make_vml_element()
{
    // Naming is kept apart from building, so a caller of build_stroke can give the element another
    // name.
    auto* s = build_stroke();
    if (s)
        s->set_element_name(k_vml_uri, u"vml", u"stroke");
    return s;
}

// ---- themeable outlines ----

void ThemeableOutline::apply(AShapePropsContext& ctx, IAttributeSet* set, const color::ValueRef& placeholder)
{
    // A direct outline wins outright: the theme style is not consulted, even for fields the direct
    // one leaves empty.
    if (direct) {
        direct->apply(ctx, set, placeholder);
        return;
    }
    if (!index)
        return;
    if (Theme* theme = ctx.theme())
        if (ShapeOutline* style = theme->LineStyle(*index))
            style->apply(ctx, set, placeholder_colour);
}

} // namespace dgxio
