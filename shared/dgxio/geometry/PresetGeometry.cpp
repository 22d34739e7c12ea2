/*
 * Moves a preset shape between its three forms: the DrawingML prstGeom element, the VML type and
 * adj attributes, and the drawing server's numbered attributes. The common state is the preset
 * number, the shape type spt, the named guides and the indexed adjust values. Reading fills the
 * guides first and then lets a converter row derive the adjust values; importing attributes goes
 * the other way. A preset that no table gives a shape type takes a custom geometry definition
 * instead, and build_curve draws that, or the plain frame rectangle when there is none.
 */
#include "shared/dgxio/tables/PresetGeometry.h"

#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/shapetypes/Shapetypes.h"
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"

#include "libs/qvo/parse/Parse.h"
#include "oxcomplex/dml/CT_AdjPoint2D.h"
#include "oxcomplex/dml/CT_CustomGeometry2D.h"
#include "oxcomplex/dml/CT_GeomGuide.h"
#include "oxcomplex/dml/CT_GeomGuideList.h"
#include "oxcomplex/dml/CT_Path2D.h"
#include "oxcomplex/dml/CT_Path2DClose.h"
#include "oxcomplex/dml/CT_Path2DLineTo.h"
#include "oxcomplex/dml/CT_Path2DList.h"
#include "oxcomplex/dml/CT_Path2DMoveTo.h"
#include "oxcomplex/dml/CT_PresetGeometry2D.h"
#include "oxcomplex/vml/CT_Shapetype.h"
#include "support/xmlbind/Scopes.h"

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

// Digits come out lowest first and are put in front of the earlier ones. The loop body runs once
// even for 0, which therefore gives "0" and not an empty text; -120 gives "-120".
std::u16string decimal(std::int64_t v)
{
    std::u16string digits;
    bool negative = v < 0;
    std::uint64_t u = negative ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
        u /= 10;
    } while (u);
    return negative ? u"-" + digits : digits;
}

// "val " (any case) followed by a base-10 integer read as far as it goes; 0 otherwise.
std::int32_t guide_value(std::u16string_view formula)
{
    if (formula.size() < 4)
        return 0;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (lower(formula[0]) != u'v' || lower(formula[1]) != u'a' || lower(formula[2]) != u'l' || formula[3] != u' ')
        return 0;
    std::size_t i = 4;
    bool negative = false;
    if (i < formula.size() && (formula[i] == u'+' || formula[i] == u'-'))
        negative = formula[i++] == u'-';
    std::int64_t v = 0;
    // The loop ends once v passes the 32-bit maximum, so one more digit cannot overflow 64 bits.
    // "val 9999999999" is then cut to 2147483647, and "val -50x" gives -50.
    while (i < formula.size() && formula[i] >= u'0' && formula[i] <= u'9' && v <= 0x7FFFFFFF)
        v = v * 10 + (formula[i++] - u'0');
    v = std::min<std::int64_t>(v, 0x7FFFFFFF);
    return static_cast<std::int32_t>(negative ? -v : v);
}

// Null when the item has no scope or the scope has no IO scope; the element makers below then
// return null too.
xmlbind::impl::CTSCOPE* ct(const AItem& item)
{
    xmlbind::impl::IOSCOPE* io = item.scope() ? item.scope()->ioscope() : nullptr;
    return io ? io->ct_scope() : nullptr;
}

// Whether the shape type has a preset in any table: a canonical reference to it keeps it.
bool has_preset(std::int32_t spt)
{
    return cnv::connector_type_to_preset.find(spt) || cnv::type_to_preset.find(spt) || cnv::p2x::shapes().find(spt);
}

// N of a canonical "#_x0000_tN" (digits only, no sign or leading zero).
std::optional<std::int32_t> canonical_number(std::u16string_view ref)
{
    constexpr std::u16string_view prefix = u"#_x0000_t";
    // At most nine digits are let through, so n cannot pass 999999999 and stays within 32 bits.
    if (!ref.starts_with(prefix) || ref.size() == prefix.size() || ref.size() > prefix.size() + 9)
        return std::nullopt;
    std::u16string_view digits = ref.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == u'0')
        return std::nullopt;
    std::int32_t n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// Splits an adj text into commas (kind 0), integers (kind 1) and blanks (kind 2); parse_adj keeps
// the integers alone.
class AdjTokenizer : public qvo::parse::C_base_tokenizer<char16_t> {
public:
    AdjTokenizer()
    {
        add(blanks(2));
        add(literals({{u",", 0, true, 0}}));
        add(integer(1));
    }
};

} // namespace

void PresetGeometry::read(const dml::C_CT_PresetGeometry2D* element)
{
    if (!element)
        return;
    // Without a prst attribute the preset is 0 and not empty, which lets the lookups below
    // dereference it.
    preset = 0;
    xmlbind::opt_u32 prst = element->get_prst();
    if (!prst.absent) {
        auto p = static_cast<std::int32_t>(prst.value);
        // Lines and connectors keep their preset too, so that they are written back as read.
        preset = p;
        if (auto t = cnv::connector_preset_to_type.find(p))
            spt = *t;
        else if (auto f = cnv::preset_to_type.find(p))
            spt = *f;
    }
    if (const auto* av = element->get_avLst()) {
        for (std::uint32_t i = 0; i < av->gd_count(); ++i) {
            const dml::C_CT_GeomGuide* gd = av->gd_at(i);
            if (!gd)
                continue;
            Guide g;
            xmlbind::opt_string name = gd->get_name(), fmla = gd->get_fmla();
            if (!name.absent)
                g.name = name.value;
            if (!fmla.absent)
                g.formula = fmla.value;
            // Only a "val N" formula gives a number here, any other gives 0; the text itself is
            // kept and is what gets written back.
            g.value = guide_value(g.formula);
            guides.push_back(std::move(g));
        }
    }
    // The adjust values are reset before the converter row runs, and the row needs the guides read
    // above, so this order must stay.
    adjust.assign(10, AdjustValue{});
    if (cnv::ShapeRef c = cnv::x2p::shapes().find(*preset)) {
        c->convert_all(*this, 1);
        // The row's target replaces a type found in the plain tables above.
        spt = c->target();
    } else if (!spt) {
        // The definition takes its adjust guides from this geometry, so they must already be read;
        // otherwise it would be drawn with its own defaults.
        if ((definition = preset_geometry(scope(), *preset)))
            definition->take_guides(*this);
    }
}

bool PresetGeometry::build_curve(IDrawing* drawing, const GeometryFrame& frame)
{
    return definition ? definition->build_curve(drawing, frame) : draw_frame_rectangle(drawing, frame);
}

void PresetGeometry::apply(AShapePropsContext&, IAttributeSet* set) const
{
    // Index 0 to 9 goes to attributes 327 to 336, the range import_attributes reads back; entries
    // with another index are left out.
    for (const AdjustValue& a : adjust)
        if (a.index >= 0 && a.index < 10)
            set_attribute(set, 327 + a.index, a.value);
}

std::int32_t PresetGeometry::import_attributes(std::int32_t n, IAttributeSet* set)
{
    // 202 is handled as 1 from here on, for the converter rows as well as for the tables.
    spt = n == 202 ? 1 : n;
    adjust.clear();
    for (std::int32_t i = 0; i < 10; ++i) {
        // Reading ends at the first attribute without a value: with 327 and 329 set but not 328,
        // only index 0 is taken.
        auto v = get_attribute(set, 327 + i, false);
        if (!v)
            break;
        adjust.push_back({i, *v});
    }
    guides.clear();
    // Direction 0 derives the guides from the adjust values just read, the reverse of the 1 used
    // in read, hence the cleared list.
    if (cnv::ShapeRef c = cnv::p2x::shapes().find(*spt)) {
        c->convert_all(*this, 0);
        preset = c->target();
    } else if (auto p = cnv::connector_type_to_preset.find(*spt)) {
        preset = *p;
    } else if (auto f = cnv::type_to_preset.find(*spt)) {
        preset = *f;
    }
    return preset ? 0 : 2;
}

dml::C_CT_PresetGeometry2D* PresetGeometry::make_prst_geom() const
{
    xmlbind::impl::CTSCOPE* s = ct(*this);
    auto* e = s ? dml::C_CT_PresetGeometry2D::create(s) : nullptr;
    if (!e)
        return nullptr;
    // An unknown preset, or none (0), is written as a rectangle.
    std::int32_t p = preset.value_or(0);
    e->set_prst(xmlbind::opt_u32(static_cast<std::uint32_t>(p > 0 ? p : 5)));
    auto* av = e->new_avLst();
    for (const Guide& g : guides) {
        auto* gd = av ? av->append_gd() : nullptr;
        if (!gd)
            continue;
        gd->set_name(xmlbind::opt_string(g.name));
        // A guide without a formula is written from its number, so 50000 becomes "val 50000".
        gd->set_fmla(xmlbind::opt_string(g.formula.empty() ? u"val " + decimal(g.value) : g.formula));
    }
    return e;
}

xmlbind::impl::A_CT_base* PresetGeometry::write() const
{
    auto* e = make_prst_geom();
    if (e)
        e->set_element_name(k_dml_uri, u"dml", u"prstGeom");
    return e;
}

// The guide x1 works out as 0 * 1 / 1 = 0, so the path is a triangle from the top at x 0 to the
// bottom right corner, on to the bottom left and closed. When the path cannot be made, the element
// is returned with its guides alone.
xmlbind::impl::A_CT_base* PresetGeometry::make_fallback_geometry() const
{
    xmlbind::impl::CTSCOPE* s = ct(*this);
    auto* e = s ? dml::C_CT_CustomGeometry2D::create(s) : nullptr;
    if (!e)
        return nullptr;
    auto guide = [](dml::C_CT_GeomGuideList* list, const char16_t* name, const char16_t* fmla) {
        if (auto* gd = list ? list->append_gd() : nullptr) {
            gd->set_name(xmlbind::opt_string(name));
            gd->set_fmla(xmlbind::opt_string(fmla));
        }
    };
    guide(e->new_avLst(), u"auxgd1", u"val 0");
    guide(e->new_gdLst(), u"x1", u"*/ auxgd1 1 1");
    auto* paths = e->new_pathLst();
    auto* path = paths ? paths->append_path() : nullptr;
    if (!path)
        return e;
    auto point = [](dml::C_CT_AdjPoint2D* pt, const char16_t* x, const char16_t* y) {
        if (pt) {
            pt->set_x(xmlbind::opt_string(x));
            pt->set_y(xmlbind::opt_string(y));
        }
    };
    if (auto* m = path->append_moveTo()) {
        m->set_element_name(k_dml_uri, u"dml", u"moveTo");
        point(m->new_pt(), u"x1", u"t");
    }
    for (auto [x, y] : {std::pair{u"r", u"b"}, std::pair{u"l", u"b"}})
        if (auto* l = path->append_lnTo()) {
            l->set_element_name(k_dml_uri, u"dml", u"lnTo");
            point(l->new_pt(), x, y);
        }
    if (auto* c = path->append_close())
        c->set_element_name(k_dml_uri, u"dml", u"close");
    return e;
}

void parse_adj(std::u16string_view text, PresetGeometry& geometry)
{
    static const AdjTokenizer tokenizer;
    std::int32_t i = 0;
    // Values are gathered apart and appended at the end, so a parse exception leaves the
    // geometry's list as it was. Indexes start at 0 on each call, whatever the list already holds.
    std::vector<AdjustValue> found;
    for (const auto& t : tokenizer.run(text))
        if (t.kind == 1)
            found.push_back({i++, t.value.value_or(0)});
    geometry.adjust.insert(geometry.adjust.end(), found.begin(), found.end());
}

bool read_vml_type(PresetGeometry& geometry, const xmlbind::impl::A_CT_base* shape)
{
    if (!shape)
        return true;
    auto type = attribute_text(shape, u"type");
    if (!type)
        return true;
    // Some writers (LibreOffice) name the shape type without the "#" of a reference; it is put
    // in front, as for a shapetype's own id.
    std::u16string ref(*type);
    if (!ref.empty() && ref.front() != u'#')
        ref.insert(ref.begin(), u'#');
    std::int32_t n = shapetype_from_ref(ref);
    // A result of 1 is checked again: when the reference is itself canonical and its number stands
    // in a preset table, that number is taken instead.
    if (n == 1)
        if (auto canonical = canonical_number(ref); canonical && has_preset(*canonical))
            n = *canonical;
    geometry.spt = n;
    if (auto adj = attribute_text(shape, u"adj")) {
        // Only an adj text that does not parse gives false, and spt is already set by then.
        // Without a type attribute adj is not looked at.
        try {
            parse_adj(*adj, geometry);
        } catch (const qvo::parse::parse_exception&) {
            return false;
        }
    }
    return true;
}

std::u16string write_adj(const PresetGeometry& geometry)
{
    if (geometry.adjust.empty())
        return {};
    // Values are placed by index and not by list order, with 0 in the gaps: entries (1, 7) and (0,
    // 5) give "5,7".
    std::vector<std::int32_t> values(geometry.adjust.size(), 0);
    for (const AdjustValue& a : geometry.adjust)
        if (a.index >= 0 && static_cast<std::size_t>(a.index) < values.size())
            values[static_cast<std::size_t>(a.index)] = a.value;
    std::u16string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += u",";
        out += decimal(values[i]);
    }
    return out;
}

std::u16string shape_type_id(const PresetGeometry& geometry)
{
    // Type 5 gives "_x0000_t5"; with the "#" put on below it is the form that canonical_number
    // accepts.
    return u"_x0000_t" + decimal(geometry.shape_type());
}

std::u16string shape_type_reference(const PresetGeometry& geometry)
{
    return u"#" + shape_type_id(geometry);
}

xmlbind::impl::A_CT_base* write_shapetype(const PresetGeometry& geometry)
{
    std::int32_t n = geometry.shape_type();
    // These types get no shapetype element, so null is an ordinary result for the caller and not
    // only a sign of a scope without IO scope.
    if (n == 1 || n == 2 || n == 3 || n == 19 || n == 20)
        return nullptr;
    msox::vml::C_CT_Shapetype* out = nullptr;
    xmlbind::impl::IOSCOPE* io = geometry.scope() ? geometry.scope()->ioscope() : nullptr;
    if (!io)
        return nullptr;
    return make_shapetype(n, io, out);
}

} // namespace dgxio
