/*
 * Turns the drawing layer's shapes, curves, text art, text boxes and groups into VML for a
 * paragraph and, outside groups and except for text art, builds a matching drawing in the newer
 * markup. WriteShape works out size and place, has VmlGroupElement or VmlShapeElements build the
 * elements, and adds a run only once that has succeeded. SetShapeLook puts fill, shadow and line
 * on a VML element, and LookInto reads them back from it for the newer markup, so it has to run
 * second. The id counter, the set of written shape types, the picture store and shapeAnchor are
 * context state these steps share.
 */
#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxExporterInternal.h"

using docx::exporter::kWordNs;
using docx::exporter::kVmlNs;
using docx::exporter::VmlColour;
using docx::exporter::Points;
using docx::exporter::WrapKindOf;
using docx::exporter::WrapSideOf;
using docx::exporter::AddWrap;

namespace {

// picture: the relationship of a picture fill's picture (empty without one); tiled: tiled, not
// stretched over the shape.
template <class Element>
void SetShapeLook(Element* e, qvo::I_attributes_wrapper* a, const std::u16string& picture = {}, bool tiled = false)
{
    // Attribute ids of the drawing layer: fill on, fill colour, line on, line colour, width.
    constexpr LONG kFilled = 0x1BB, kFillColour = 0x181, kLineOn = 0x1FC, kLineColour = 0x1C0, kLineWidth = 0x1CB;
    // With a null the lookups made up front all come back missing. The later a->find calls without
    // a null test stand behind a !missing check on one of those results, so they are not reached
    // without attributes; a new lookup has to keep to that.
    const qvo::attribute_found filled = a ? a->find(kFilled, true) : qvo::attribute_found{};
    const qvo::attribute_found fill = a ? a->find(kFillColour, true) : qvo::attribute_found{};
    if (!filled.missing && filled.value == 0)
        e->set_filled(xmlbind::opt_bool(false));
    else if (!fill.missing)
        e->set_fillcolor(xmlbind::opt_string(VmlColour(fill.value)));
    // A linear shade (type 7) as a v:fill to its back colour; the drawing layer turns the other
    // way from VML.
    const qvo::attribute_found type = a ? a->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    // A missing fill switch counts as filled here and in the branches below; only an explicit 0
    // turns the fill off.
    if ((filled.missing || filled.value != 0) && !type.missing && type.value == 7)
        if (auto* shade = e->append_fill()) {
            // The number must agree with LookInto, which tells the kinds of fill apart by the same
            // positions: 2 linear, 3 radial, 4 tile, 5 pattern, 6 frame.
            constexpr std::uint32_t kGradient = 2; // fill type literal, by position
            shade->set_type(xmlbind::opt_u32(kGradient));
            if (const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true); !back.missing)
                shade->set_color2(xmlbind::opt_string(VmlColour(back.value)));
            if (const qvo::attribute_found angle = a->find(dgxio::attr::fill_angle, true); !angle.missing) {
                // The sign is turned before the angle is brought into one full turn, so 45 degrees
                // becomes -45 and then 315. It is written in whole degrees, and one that rounds to
                // 360, such as 359.7, becomes 0 through the remainder and is left out.
                const double degrees = dgxio::normalize_360(-double(dgxio::fixed_to_float(std::int32_t(angle.value))));
                if (std::isfinite(degrees) && std::llround(degrees) % 360 != 0)
                    shade->set_angle(xmlbind::opt_double(double(std::llround(degrees) % 360)));
            }
            // A focus of 0 or one beyond 100 either way leaves the attribute out. The sign is
            // kept, so -50 is written as "-50%".
            if (const qvo::attribute_found focus = a->find(dgxio::attr::fill_focus, true);
                !focus.missing && focus.value != 0 && std::labs(long(focus.value)) <= 100) {
                const std::string f = std::to_string(long(focus.value)) + "%";
                shade->set_focus(xmlbind::opt_string(std::u16string(f.begin(), f.end())));
            }
        }
    // A shade from a point (types 5 and 6) as VML's radial shade, its focus position the point.
    if ((filled.missing || filled.value != 0) && !type.missing && (type.value == 5 || type.value == 6))
        if (auto* shade = e->append_fill()) {
            constexpr std::uint32_t kRadial = 3; // fill type literal, by position
            shade->set_type(xmlbind::opt_u32(kRadial));
            if (const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true); !back.missing)
                shade->set_color2(xmlbind::opt_string(VmlColour(back.value)));
            const qvo::attribute_found focus = a->find(dgxio::attr::fill_focus, true);
            // Unlike the linear shade, the radial one always gets a focus: a missing one or one
            // outside -100 to 100 becomes 100, while 0 is written as "0%".
            const long percent = focus.missing || std::labs(long(focus.value)) > 100 ? 100 : long(focus.value);
            const std::string f = std::to_string(percent) + "%";
            shade->set_focus(xmlbind::opt_string(std::u16string(f.begin(), f.end())));
            // The point is a fraction of the shape's width or height. A missing or non-finite
            // value means the middle, 0.5, and others are held within 0 to 1.
            auto fraction = [&](std::int32_t id) {
                const qvo::attribute_found v = a->find(id, true);
                const double d = v.missing ? 0.5 : double(dgxio::fixed_to_float(std::int32_t(v.value)));
                return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.5;
            };
            // The pair is written as "x,y" with left first; LookInto splits it at the comma in
            // that order.
            shade->set_focusposition(xmlbind::opt_string(dgxio::format_number(fraction(dgxio::attr::fill_to_left)) + u"," +
                                                         dgxio::format_number(fraction(dgxio::attr::fill_to_top))));
        }
    // A pattern as VML's: its picture recoloured, the foreground the fill colour, the background
    // color2; its preset's name as the title, which the import reads back as the preset.
    if ((filled.missing || filled.value != 0) && !type.missing && type.value == 1) {
        if (auto* fill = e->append_fill()) {
            constexpr std::uint32_t kPattern = 5; // fill type literal, by position
            fill->set_type(xmlbind::opt_u32(kPattern));
            const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true);
            // Without a background colour the pattern's second colour is white, the same default
            // LookInto uses when it finds no color2.
            fill->set_color2(xmlbind::opt_string(VmlColour(back.missing ? 0xFFFFFF : back.value)));
            const qvo::attribute_found blip = a->find(dgxio::attr::fill_blip, true);
            // A missing index is looked up as 0. An index without a preset gives an empty name,
            // and then no title is written, which later makes LookInto take the pattern for a
            // tiled picture.
            const std::u16string_view preset = docx::PresetOfPatternIndex(blip.missing ? 0 : std::int32_t(blip.value));
            if (!preset.empty())
                fill->set_title(xmlbind::opt_string(std::u16string(preset)));
            // The pattern fill is written even when no picture could be exported; it then carries
            // just its colours and, if known, its preset.
            if (!picture.empty())
                fill->set_rel_id(xmlbind::opt_string(picture));
        }
    } else if ((filled.missing || filled.value != 0) && !picture.empty())
        if (auto* fill = e->append_fill()) {
            // LookInto sets its tiled flag from exactly this choice, so the two literals must stay
            // in step with the tests there.
            constexpr std::uint32_t kTile = 4, kFrame = 6; // fill type literals, by position
            fill->set_type(xmlbind::opt_u32(tiled ? kTile : kFrame));
            fill->set_rel_id(xmlbind::opt_string(picture));
        }
    // The shadow: on, colour, offsets as the bits of floats in points.
    constexpr LONG kShadowColour = 513, kShadowX = 517, kShadowY = 518, kShadowOn = 574;
    // The shadow is handled before the line because a switched-off line returns from the function
    // early.
    if (const qvo::attribute_found shadowOn = a ? a->find(kShadowOn, true) : qvo::attribute_found{};
        !shadowOn.missing && shadowOn.value == 1)
        if (auto* shadow = e->append_shadow()) {
            // A missing or non-finite offset falls back to 2 points, and the rest are clamped to
            // 1584 points either way, so the offset text always has two usable numbers.
            auto points = [&](LONG id) {
                const qvo::attribute_found v = a->find(id, true);
                const std::uint32_t bits = v.missing ? 0 : std::uint32_t(v.value);
                float f = 0;
                // The attribute holds the float's bit pattern, not a number to convert: 0x40400000
                // stands for 3.0. Copying the bytes reads it without breaking the aliasing rules,
                // which a pointer cast would do.
                std::memcpy(&f, &bits, sizeof f);
                return v.missing || !std::isfinite(f) ? 2.0 : std::clamp(double(f), -1584.0, 1584.0);
            };
            shadow->set_on(xmlbind::opt_bool(true));
            if (const qvo::attribute_found c = a->find(kShadowColour, true); !c.missing)
                shadow->set_color(xmlbind::opt_string(VmlColour(c.value)));
            // The offset is written even when both values are defaults. LookInto passes over a
            // shadow element that has no offset.
            shadow->set_offset(xmlbind::opt_string(dgxio::format_number(points(kShadowX)) + u"pt," +
                                                   dgxio::format_number(points(kShadowY)) + u"pt"));
            if (const qvo::attribute_found o = a->find(dgxio::attr::shadow_opacity, true); !o.missing) {
                const double opacity = double(dgxio::fixed_to_float(std::int32_t(o.value)));
                // Full opacity is left unsaid, and so is a value outside 0 to 1.
                if (std::isfinite(opacity) && opacity >= 0 && opacity < 1)
                    shadow->set_opacity(xmlbind::opt_string(dgxio::print_vml_fraction(opacity)));
            }
            // Its scale and skew as VML's matrix.
            docx::ShadowScale scale;
            // An entry that is missing or not finite keeps the default that ShadowScale was built
            // with, so a partly given matrix is still complete.
            for (size_t k = 0; k < scale.size(); ++k)
                if (const qvo::attribute_found v = a->find(docx::kShadowScaleFirst + LONG(k), true); !v.missing) {
                    const std::uint32_t bits = std::uint32_t(v.value);
                    float f = 0;
                    std::memcpy(&f, &bits, sizeof f);
                    if (std::isfinite(f))
                        scale[k] = f;
                }
            if (const std::u16string matrix = docx::VmlShadowMatrix(scale); !matrix.empty())
                shadow->set_matrix(xmlbind::opt_string(matrix));
        }
    const qvo::attribute_found on = a ? a->find(kLineOn, true) : qvo::attribute_found{};
    // An explicit 0 ends the work here: no colour, width, dash or arrowhead is written for a line
    // that is not drawn.
    if (!on.missing && on.value == 0) {
        e->set_stroked(xmlbind::opt_bool(false));
        return;
    }
    if (const qvo::attribute_found line = a ? a->find(kLineColour, true) : qvo::attribute_found{}; !line.missing)
        e->set_strokecolor(xmlbind::opt_string(VmlColour(line.value)));
    if (const qvo::attribute_found width = a ? a->find(kLineWidth, true) : qvo::attribute_found{}; !width.missing) {
        // The width is a float in points, held in the value's low 32 bits.
        const std::uint32_t bits = std::uint32_t(width.value);
        float points = 0;
        std::memcpy(&points, &bits, sizeof points);
        // Both bounds are exclusive, so a width of 0 or of 1000 points and more is not written and
        // the reader's default applies.
        if (std::isfinite(points) && points > 0 && points < 1000)
            e->set_strokeweight(xmlbind::opt_string(dgxio::format_number(points) + u"pt"));
    }
    // Dash and arrowheads go on a v:stroke, only where they are not the plain line's.
    auto code = [&](std::int32_t id) -> std::optional<std::int32_t> {
        // Gives nothing, not 0, for a missing attribute, so that the callers choose the default
        // themselves.
        const qvo::attribute_found v = a ? a->find(id, true) : qvo::attribute_found{};
        return v.missing ? std::nullopt : std::optional<std::int32_t>(std::int32_t(v.value));
    };
    const std::optional<std::int32_t> dash = code(dgxio::attr::line_dash);
    const std::optional<std::int32_t> start = code(dgxio::attr::line_start_arrow), end = code(dgxio::attr::line_end_arrow);
    // Missing and 0 both mean the plain look. Returning before append_stroke keeps an empty
    // v:stroke out of the file.
    if (dash.value_or(0) == 0 && start.value_or(0) == 0 && end.value_or(0) == 0)
        return;
    auto* stroke = e->append_stroke();
    if (!stroke)
        return;
    // A dash code without a VML name is passed over, but the stroke element stays for the
    // arrowheads.
    if (dash.value_or(0) != 0)
        if (const std::optional<std::u16string_view> name = dgxio::dash_name(*dash))
            stroke->set_dashstyle(xmlbind::opt_string(std::u16string(*name)));
    // Runs the map backward, from the drawing layer's code to the position of the VML literal.
    // Positions count from 1, so a result of 0 or none leaves the attribute unset.
    auto position = [&](const dgxio::CodeMap& map, std::int32_t id) -> xmlbind::opt_u32 {
        const std::optional<std::int32_t> c = code(id);
        const std::optional<std::int32_t> p = c ? map.backward(*c) : std::nullopt;
        return p && *p > 0 ? xmlbind::opt_u32(std::uint32_t(*p)) : xmlbind::opt_u32();
    };
    // Width and length are written only together with an arrowhead at that end; alone they would
    // not lead to a stroke element.
    if (start.value_or(0) != 0) {
        stroke->set_startarrow(position(dgxio::vml_arrow_type_codes, dgxio::attr::line_start_arrow));
        stroke->set_startarrowwidth(position(dgxio::vml_arrow_width_codes, dgxio::attr::line_start_width));
        stroke->set_startarrowlength(position(dgxio::vml_arrow_length_codes, dgxio::attr::line_start_length));
    }
    if (end.value_or(0) != 0) {
        stroke->set_endarrow(position(dgxio::vml_arrow_type_codes, dgxio::attr::line_end_arrow));
        stroke->set_endarrowwidth(position(dgxio::vml_arrow_width_codes, dgxio::attr::line_end_width));
        stroke->set_endarrowlength(position(dgxio::vml_arrow_length_codes, dgxio::attr::line_end_length));
    }
}

// A VML "#RRGGBB" colour as 0xRRGGBB.
std::optional<std::uint32_t> HexColour(const xmlbind::opt_string& text)
{
    // Only the seven-character form passes. A colour name or a short form such as "#F00" gives
    // nothing, and each caller then applies its own default.
    if (!text.has() || text.value.size() != 7 || text.value[0] != u'#')
        return std::nullopt;
    std::uint32_t v = 0;
    for (char16_t ch : std::u16string_view(text.value).substr(1)) {
        // Accepts both letter cases; -1 marks a character that is no hex digit and makes the whole
        // text unreadable.
        const int d = ch >= u'0' && ch <= u'9' ? ch - u'0' : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10
                    : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "#1A2B3C" gives 0x1, then 0x1A, and ends
        // as 0x1A2B3C. Six digits fit in 32 bits with room to spare.
        v = v << 4 | std::uint32_t(d);
    }
    return v;
}

// The fill and line the VML element was given, for the shape's newer markup.
template <class Element>
void LookInto(Element* e, docx::WpsShape& wps)
{
    // Reading the finished element, not the attributes again, keeps the two markups in agreement,
    // since the defaults and clamps of SetShapeLook are already in it. Only an explicit false
    // means no fill.
    if (e->get_filled().has() && !e->get_filled().value)
        wps.noFill = true;
    else
        wps.fill = HexColour(e->get_fillcolor());
    // If there are several fill children, a later one overwrites what an earlier one of the same
    // kind set. An unfilled shape skips them altogether.
    for (std::uint32_t k = 0; k < e->count() && !wps.noFill; ++k)
        if (auto* f = e->fill_at(k); f && f->get_type().has() && f->get_type().value == 2) {
            docx::WpsShape::Shade shade;
            shade.second = HexColour(f->get_color2()).value_or(0xFFFFFF);
            shade.angle = f->get_angle().has() && std::isfinite(f->get_angle().value) ? f->get_angle().value : 0;
            // The number is read from the start of the text, so "-50%" gives -50; the percent sign
            // is not needed.
            if (f->get_focus().has())
                if (const std::optional<double> focus = dgxio::read_leading_number(f->get_focus().value);
                    focus && std::isfinite(*focus))
                    shade.focus = int(std::clamp(std::lround(*focus), -100L, 100L));
            wps.shade = shade;
        } else if (f && f->get_type().has() && f->get_type().value == 3) {
            docx::WpsShape::Shade shade;
            shade.radial = true;
            shade.second = HexColour(f->get_color2()).value_or(0xFFFFFF);
            if (f->get_focusposition().has()) {
                const std::u16string& t = f->get_focusposition().value;
                // Without a comma, substr takes the whole text as x, and y keeps the default of
                // the Shade type.
                const size_t comma = t.find(u',');
                shade.x = dgxio::read_leading_number(std::u16string_view(t).substr(0, comma)).value_or(0.5);
                if (comma != std::u16string::npos)
                    shade.y = dgxio::read_leading_number(std::u16string_view(t).substr(comma + 1)).value_or(0.5);
            }
            wps.shade = shade;
        } else if (f && f->get_type().has() && f->get_type().value == 5) {
            // A pattern goes out as its preset, else (a picture as the pattern) as the tiled picture.
            if (f->get_title().has() && docx::PatternIndexOfPreset(f->get_title().value)) {
                docx::WpsShape::Pattern pattern;
                pattern.preset = f->get_title().value;
                pattern.background = HexColour(f->get_color2()).value_or(0xFFFFFF);
                wps.pattern = pattern;
            } else if (f->get_rel_id().has()) {
                wps.picture = f->get_rel_id().value;
                wps.tiled = true;
            }
        } else if (f && f->get_type().has() && (f->get_type().value == 4 || f->get_type().value == 6) &&
                   f->get_rel_id().has()) {
            wps.picture = f->get_rel_id().value;
            wps.tiled = f->get_type().value == 4;
        }
    // No test of the on attribute is made, as SetShapeLook appends a shadow only when it is on.
    // The offset is what marks a usable one.
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* shadow = e->shadow_at(k); shadow && shadow->get_offset().has()) {
            docx::WpsShape::Shadow look;
            look.rgb = HexColour(shadow->get_color()).value_or(look.rgb);
            if (shadow->get_opacity().has())
                if (const std::optional<double> o = dgxio::read_vml_fraction(shadow->get_opacity().value); o && std::isfinite(*o))
                    look.opacity = std::clamp(*o, 0.0, 1.0);
            if (shadow->get_matrix().has())
                look.scale = docx::ShadowScaleOfMatrix(shadow->get_matrix().value);
            const std::u16string& o = shadow->get_offset().value;
            const size_t comma = o.find(u',');
            // An unreadable offset becomes 2 points, the same fallback the writer uses.
            look.dx = dgxio::read_leading_number(std::u16string_view(o).substr(0, comma)).value_or(2);
            if (comma != std::u16string::npos)
                look.dy = dgxio::read_leading_number(std::u16string_view(o).substr(comma + 1)).value_or(2);
            wps.shadow = look;
        }
    // The return leaves colour, dash, line ends and width at the defaults of WpsShape, matching
    // the early return in SetShapeLook.
    if (e->get_stroked().has() && !e->get_stroked().value) {
        wps.noLine = true;
        return;
    }
    wps.line = HexColour(e->get_strokecolor());
    // The stroke's dash and arrowheads as the newer markup's literals.
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* stroke = e->stroke_at(k)) {
            // The three tables are indexed by literal position minus one, so their order is fixed
            // by the code maps: position 2 of the line ends is "triangle". Reordering a table
            // would silently change the markup.
            static constexpr const char* kDash[] = {"solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot",
                                                    "lgDashDotDot", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"};
            static constexpr const char* kEnd[] = {"none", "triangle", "stealth", "diamond", "oval", "arrow"};
            static constexpr const char* kSize[] = {"sm", "med", "lg"};
            // Goes from the drawing layer's code to the newer markup's position and then to its
            // name. No code, no position or a position past the table gives an empty string.
            auto literal = [](const dgxio::CodeMap& map, std::optional<std::int32_t> c, auto& names) -> std::string {
                const std::optional<std::int32_t> p = c ? map.backward(*c) : std::nullopt;
                return p && *p >= 1 && size_t(*p) <= std::size(names) ? names[*p - 1] : "";
            };
            // The other half of the way: a VML position goes forward to the drawing layer's code.
            // VML and the newer markup number their literals separately, so a position must pass
            // through that common code and cannot be used directly.
            auto vml = [](const dgxio::CodeMap& map, const xmlbind::opt_u32& v) -> std::optional<std::int32_t> {
                return v.has() ? map.forward(std::int32_t(v.value)) : std::nullopt;
            };
            if (stroke->get_dashstyle().has())
                wps.dash = literal(dgxio::dml_dash_codes, dgxio::dash_code(stroke->get_dashstyle().value), kDash);
            // Builds one end of the line from three attributes. An attribute SetShapeLook left
            // unset comes out as an empty string in its field.
            auto end = [&](const xmlbind::opt_u32& type, const xmlbind::opt_u32& w, const xmlbind::opt_u32& l) {
                docx::WpsShape::LineEnd out;
                out.type = literal(dgxio::dml_line_end_type_codes, vml(dgxio::vml_arrow_type_codes, type), kEnd);
                out.w = literal(dgxio::dml_line_end_width_codes, vml(dgxio::vml_arrow_width_codes, w), kSize);
                out.len = literal(dgxio::dml_line_end_length_codes, vml(dgxio::vml_arrow_length_codes, l), kSize);
                return out;
            };
            wps.head = end(stroke->get_startarrow(), stroke->get_startarrowwidth(), stroke->get_startarrowlength());
            wps.tail = end(stroke->get_endarrow(), stroke->get_endarrowwidth(), stroke->get_endarrowlength());
        }
    // The weight was written with its unit, so "1.5pt" is read as 1.5.
    if (e->get_strokeweight().has())
        if (const std::optional<double> points = dgxio::read_leading_number(e->get_strokeweight().value))
            wps.lineWidth = *points;
}

} // namespace

// Saves one element as if it were the root and returns its text for embedding in other XML. A null
// element, a failed save or a counted failure gives an empty string, which VmlShapeElements takes
// as the sign to keep the VML alone.
std::string DocxExportContext::ElementXml(A_CT_base* element, std::u16string_view local)
{
    xmlbind::impl::IOCONTEXT ctx;
    const xmlbind::impl::qname name{kWordNs, u"w", local};
    xmlbind::Stream out;
    if (!element || !xmlbind::sax::save_element(io, &ctx, &name, element, out) || ctx.failures)
        return {};
    std::string text(out.content().begin(), out.content().end());
    // The element alone, without the document's declaration.
    if (text.rfind("<?xml", 0) == 0) {
        // A declaration without its closing mark empties the text, and the search below then
        // returns an empty string.
        const size_t end = text.find("?>");
        text.erase(0, end == std::string::npos ? text.size() : end + 2);
    }
    // Cuts what stands before the first tag, such as a line break after the declaration.
    const size_t start = text.find('<');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Builds a temporary text body from the RTF and has WriteBody write it into content. It tries the
// text services first and falls back to RtfToRuns when they give no text. False comes back only
// when RtfToRuns cannot read the RTF, and nothing has been written to content by then.
bool DocxExportContext::WriteShapeText(wml::C_CT_TxbxContent* content, const std::string& rtf, bool* words)
{
    // Set before the work starts, so that the failing return also leaves a defined value.
    if (words)
        *words = false;
    CTextBody text(document, CTextBody::FrameBody);
    // The text services read the RTF into text and character-format runs (face, size, colour,
    // effects); a text that does not read there keeps the effects its words carry.
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(document->context);
    // One byte more than the text, because the terminating zero from c_str is copied along.
    qvo::smart_pointer<qvo::arg::I_buff> rich(qvo::arg::create_buff(nullptr, UINT32(rtf.size() + 1), true));
    std::memcpy(rich->data(), rtf.c_str(), rtf.size() + 1);
    if (helper)
        helper->set_rtf(rich.get());
    qvo::smart_pointer<qvo::arg::I_buff> plain = helper && SUCCEEDED(helper->last_result()) ? helper->get_text()
                                                                                         : qvo::smart_pointer<qvo::arg::I_buff>();
    // The size is in bytes. Less than one UTF-16 unit counts as no text and sends the RTF to the
    // fallback.
    if (plain && plain->data() && plain->size() >= sizeof(char16_t)) {
        std::u16string shown(static_cast<const char16_t*>(plain->data()), plain->size() / sizeof(char16_t));
        // The text ends at the first zero, so a terminator or padding in the buffer is not
        // inserted.
        shown = shown.substr(0, shown.find(u'\0'));
        // Only the body's own breaks reach it; a kept length keeps the runs' positions.
        for (char16_t& ch : shown)
            if (ch < 32 && ch != 9 && ch != 13)
                ch = ch == 11 ? 10 : 32;
        // Spaces, tabs and breaks do not count as words, so a text of blanks alone leaves the flag
        // false.
        if (words)
            *words = std::any_of(shown.begin(), shown.end(), [](char16_t ch) { return ch > 32; });
        text.InsertText(0, shown, nullptr, FALSE);
        // The upper limit for run positions below. It is taken from the body after the insertion
        // and never falls under 0, which the clamps rely on.
        const int length = std::max(0, text.GetTextLength() - 3);
        qvo::smart_pointer<qvo::arg::I_buff> runs = helper->get_char_format_runs();
        const auto* bytes = runs ? static_cast<const BYTE*>(runs->data()) : nullptr;
        // A missing buffer counts as size 0. The count then stays 0 and the text goes out without
        // run formats.
        const size_t size = runs && bytes ? runs->size() : 0;
        UINT32 count = 0;
        if (size >= qvo::rtf::char_list_header)
            std::memcpy(&count, bytes, 4);
        for (UINT32 i = 0; i < count; ++i) {
            // The offset is worked out in size_t, and the record must fit before it is read. A
            // count larger than the buffer holds therefore ends the loop and does not read past
            // the data.
            const size_t at = qvo::rtf::char_list_header + size_t(i) * qvo::rtf::char_run_size;
            if (at + qvo::rtf::char_run_size > size)
                break;
            // A record is the start at byte 0, the end at byte 4 and the character format from
            // byte 8. The copies avoid reading through pointers that may not be aligned.
            LONG from = 0, to = 0;
            CHARFORMAT2W cf{};
            std::memcpy(&from, bytes + at, 4);
            std::memcpy(&to, bytes + at + 4, 4);
            std::memcpy(&cf, bytes + at + 8, sizeof cf);
            // The end is clamped from the start upwards, so a range can become empty but not
            // reversed. With a length of 10, a run of 8 to 15 becomes 8 to 10, and one of 12 to 15
            // becomes empty and is skipped.
            from = std::clamp<LONG>(from, 0, length);
            to = std::clamp<LONG>(to, from, length);
            if (from == to)
                continue;
            GFontStyle f;
            // A field of the format is used only when its mask bit says it is set; otherwise the
            // body's own style stays in force.
            if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
                // Forces an end on the name, as the fixed array from the buffer need not be
                // terminated.
                cf.szFaceName[LF_FACESIZE - 1] = 0;
                f.SetFaceName(cf.szFaceName);
            }
            // Twips, 1440 to the inch, become tenths of a millimetre, 254 to the inch: 12 points
            // are 240 twips, giving 42.33 and so 42.
            if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0 && cf.yHeight < 32000)
                f.SetSize(INT(std::lround(cf.yHeight * 254.0 / 1440)));
            // An automatic colour is not turned into a fixed one, and the mask keeps the three
            // colour bytes.
            if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR))
                f.SetColor(cf.crTextColor & 0xFFFFFF);
            const std::pair<WORD, DWORD> effects[] = {{GFontStyle::Bold, CFE_BOLD},
                                                      {GFontStyle::Italic, CFE_ITALIC},
                                                      {GFontStyle::Underline, CFE_UNDERLINE},
                                                      {GFontStyle::StrikeOut, CFE_STRIKEOUT},
                                                      {GFontStyle::Superscript, CFE_SUPERSCRIPT},
                                                      {GFontStyle::Subscript, CFE_SUBSCRIPT}};
            // Each of the six effects is set to 1 or 0, so a run also clears what it does not
            // have.
            for (const auto& [bit, effect] : effects)
                f.SetEffect(bit, (cf.dwEffects & effect) ? 1 : 0);
            text.ApplyFontStyle(from, to, f);
        }
    } else {
        std::vector<RtfRun> runs;
        if (!RtfToRuns(rtf, runs))
            return false;
        // Insertion point of the next run; it moves to the end of each one so that the runs keep
        // their order.
        int at = 0;
        for (RtfRun& run : runs) {
            // Control characters other than tab and the two breaks are removed here, not replaced.
            // That is possible because each run brings its own text and no positions from outside
            // refer to it.
            std::erase_if(run.text, [](char16_t ch) { return ch < 32 && ch != 9 && ch != 10 && ch != 13; });
            if (run.text.empty())
                continue;
            const int before = text.GetTextLength();
            text.InsertText(at, run.text, nullptr, FALSE);
            // The end comes from how much the body grew, not from the run's own length, so the
            // style covers exactly what InsertText added.
            const int end = at + text.GetTextLength() - before;
            GFontStyle change;
            for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                             GFontStyle::Superscript, GFontStyle::Subscript})
                change.SetEffect(bit, (run.effects & bit) ? 1 : 0);
            if (end > at)
                text.ApplyFontStyle(at, end, change);
            at = end;
        }
    }
    // The context's current hyperlink belongs to the paragraph around the shape. It is put back
    // after the nested body, so whatever WriteBody does to it ends there.
    wml::C_CT_Hyperlink* const outer = link;
    WriteBody(content, &text, false);
    link = outer;
    return true;
}

namespace {

// Whether the shape's fill is a picture tiled over it (fill type 2), not stretched (3).
bool FillTiled(qvo::I_attributes_wrapper* look)
{
    // Missing attributes or a missing type count as not tiled.
    const qvo::attribute_found type = look ? look->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    return !type.missing && type.value == 2;
}

} // namespace

// Exports the fill's picture for one part and returns the id of its relationship there; an id from
// one part means nothing in another. An empty result tells SetShapeLook to write no picture.
std::u16string DocxExportContext::FillPicture(qvo::I_attributes_wrapper* look, pkgzip::Part* part)
{
    const qvo::attribute_found type = look ? look->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    const qvo::attribute_found blip = look ? look->find(dgxio::attr::fill_blip, true) : qvo::attribute_found{};
    // A pattern's picture is the pool's (its index names it), set bits black: VML recolours it.
    const bool pattern = !type.missing && type.value == 1;
    // Pattern indexes start at 0 while picture indexes start at 1. The upper limit keeps the cast
    // to 32 bits below from changing the value.
    if (type.missing || (type.value != 1 && type.value != 2 && type.value != 3) || (!pattern && blip.missing) ||
        blip.value < (pattern ? 0 : 1) || blip.value > LONG_PTR(0xFFFFFFFF) || !part)
        return {};
    // Created at the first picture and then kept, so later shapes use the same store.
    if (!images)
        images = dgxio::create_images(u"/word/media/img");
    pkgzip::Relationship* r = images ? images->export_image(std::uint32_t(blip.value), part) : nullptr;
    return r ? r->id() : std::u16string();
}

// Splits the place into three pieces of style text. Left and top end with a semicolon because they
// stand before the width, while each part of the tail begins with one because it follows the
// height. Callers must join them in that order.
DocxExportContext::VmlPlace DocxExportContext::VmlPlaceOf(const GFieldAnchor& anchor, const qvo::DRect& r)
{
    // The rectangle's corners may come in either order, as a line keeps its direction in them.
    const double x = std::min(r.x0, r.x1), y = std::min(r.y0, r.y1);
    const double w = std::fabs(r.x1 - r.x0), h = std::fabs(r.y1 - r.y0);
    // Without a kept placement the shape is placed by its offsets from the page, with no wrap
    // distances, visibility or flip.
    const FileWrap* kept = docx::KeptPlacementOf(&anchor);
    if (!kept)
        return {u"margin-left:" + Points(x) + u";", u"margin-top:" + Points(y) + u";",
                u";mso-position-horizontal-relative:page;mso-position-vertical-relative:page"};
    const docx::KeptBase base = docx::BaseOf(*document, anchor, kept, x, y, w, h);
    // The four tables are indexed by the numbers in KeptBase, so their order must follow its
    // values. The third and fourth names differ between the two directions.
    static constexpr const char16_t* hFrom[] = {u"margin", u"page", u"text", u"char"};
    static constexpr const char16_t* vFrom[] = {u"margin", u"page", u"text", u"line"};
    static constexpr const char16_t* hAlign[] = {u"left", u"right", u"center"};
    static constexpr const char16_t* vAlign[] = {u"top", u"bottom", u"center"};
    VmlPlace out;
    // An offset and an alignment exclude each other in each direction: with an alignment the
    // margin piece stays empty and the tail names the side instead.
    if (!base.alignH)
        out.left = u"margin-left:" + Points(base.dx) + u";";
    if (!base.alignV)
        out.top = u"margin-top:" + Points(base.dy) + u";";
    if (base.alignH)
        out.tail += std::u16string(u";mso-position-horizontal:") + hAlign[*base.alignH];
    out.tail += std::u16string(u";mso-position-horizontal-relative:") + hFrom[base.fromH];
    if (base.alignV)
        out.tail += std::u16string(u";mso-position-vertical:") + vAlign[*base.alignV];
    out.tail += std::u16string(u";mso-position-vertical-relative:") + vFrom[base.fromV];
    static constexpr const char16_t* distances[] = {u"top", u"bottom", u"left", u"right"};
    // The distances are in EMU, 12700 to a point, so 114300 is written as 9pt. Their order is top,
    // bottom, left, right, and the name table allows at most four.
    for (size_t k = 0; k < kept->distance.size(); ++k)
        if (kept->distance[k])
            out.tail += std::u16string(u";mso-wrap-distance-") + distances[k] + u":" +
                        dgxio::format_number(double(*kept->distance[k]) / 12700) + u"pt";
    // The hidden value decides when present, then shownHidden; with neither the shape is visible.
    if (kept->hidden.value_or(kept->shownHidden.value_or(false)))
        out.tail += u";visibility:hidden";
    if (kept->flipX || kept->flipY)
        out.tail += kept->flipX && kept->flipY ? u";flip:xy" : kept->flipX ? u";flip:x" : u";flip:y";
    return out;
}

// False means the paragraph was not touched, because the run is made only after the elements
// exist.
bool DocxExportContext::WriteShape(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                   const GFontStyle& base, const CharRun& run)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_entity> entity = anchor.impl ? anchor.impl->object() : qvo::TPtr<qvo::I_entity>();
    qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(entity);
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(entity);
    // A group is no single object: it has members instead.
    const LONG kind = qvo::query<qvo::I_group>(entity) ? 0 : object ? object->get_kind(c) : -1;
    if (!placed || kind < 0)
        return false;
    const bool floating = anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine;
    // An object in the line uses wrap kind 1, and no wrap element is added for it.
    const int wrapKind = floating ? WrapKindOf(*anchor.impl->holder) : 1;
    // Size and place: floating objects stand where their bases put them, others in the line.
    const qvo::DRect r = placed->get_rect(c);
    const VmlPlace place = floating ? VmlPlaceOf(anchor, r) : VmlPlace{};
    std::u16string style;
    if (floating)
        style = u"position:absolute;" + place.left + place.top;
    // This piece ends without a semicolon; the tail, the rotation and the text anchor each bring
    // their own.
    style += u"width:" + Points(std::fabs(r.x1 - r.x0)) + u";height:" + Points(std::fabs(r.y1 - r.y0));
    style += place.tail;
    std::vector<A_CT_base*> elements;
    if (kind == 0) {
        qvo::TPtr<qvo::I_group> group = qvo::query<qvo::I_group>(entity);
        auto* e = group ? VmlGroupElement(group, r, style, 0) : nullptr;
        if (!e)
            return false;
        if (floating)
            AddWrap(e, Ct(), wrapKind, WrapSideOf(*anchor.impl->holder));
        elements.push_back(e);
    } else {
        // Lets VmlShapeElements reach the anchor for wrap side, stacking height and kept
        // placement. It is cleared at once, on failure too, since the pointer must not outlive
        // this call and shapes inside a group are built without one.
        shapeAnchor = &anchor;
        const bool made = VmlShapeElements(object, placed, style, floating, wrapKind, false, elements);
        shapeAnchor = nullptr;
        if (!made)
            return false;
    }
    // One run holds all the elements, in the order they were made, so a shape type comes before
    // the shape that refers to it.
    auto* pict = NewRun(p, format, base, run)->append_pict();
    for (A_CT_base* e : elements)
        pict->add_any(e);
    return true;
}

namespace {

// Whole points of a length of 0.1 mm, as a group's coordinates count them.
LONG GroupPoints(double mm10)
{
    // The fraction is cut, the rest scaled by 72/254 and rounded by adding a half: 100 gives
    // 28.35, then 28.85, then 28. The clamp keeps the result within a LONG.
    return LONG(std::trunc(std::trunc(std::clamp(mm10, -1e9, 1e9)) * 0.28346456692913385 + 0.5));
}

} // namespace

// Gives the size of a group's coordinate space as "width, height". Each edge is rounded before the
// subtraction, as for the members in VmlGroupElement, so a member that fills the group gets
// exactly its size. A box of 0 to 100 by 0 to 254 gives 28 and 72 points, written as "3556, 9144".
std::u16string docx::GroupCoordSize(double left, double top, double right, double bottom)
{
    const double x0 = std::min(left, right), x1 = std::max(left, right);
    const double y0 = std::min(top, bottom), y1 = std::max(top, bottom);
    const std::string w = std::to_string(std::int64_t(GroupPoints(x1) - GroupPoints(x0)) * 127);
    const std::string h = std::to_string(std::int64_t(GroupPoints(y1) - GroupPoints(y0)) * 127);
    return std::u16string(w.begin(), w.end()) + u", " + std::u16string(h.begin(), h.end());
}

// Builds a v:group and calls itself for groups inside it. The bounds come from the caller, not
// from the group's own anchor, because an inner group's place has to be scaled along with the
// outer one first.
msox::vml::C_CT_Group* DocxExportContext::VmlGroupElement(qvo::TPtr<qvo::I_group> group, const qvo::DRect& bounds,
                                                          const std::u16string& style, int depth)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(group);
    auto* e = msox::vml::C_CT_Group::create(Ct());
    // The outermost group has depth 0, so nesting ends after depth 16 and the recursion stays
    // bounded.
    if (!e || !group || !placed || depth > 16)
        return nullptr;
    // The counter is shared with VmlShapeElements, so groups and shapes do not get the same id.
    const std::string number = std::to_string(1024 + ++vmlShapes);
    e->set_element_name(kVmlNs, u"v", u"group");
    e->set_id(xmlbind::opt_string(u"_x0000_s" + std::u16string(number.begin(), number.end())));
    std::u16string own = style;
    // The factor is 180 divided by pi, so a quarter turn of the layer becomes -90. Turns under
    // 0.005 degrees are dropped as none.
    const double turn = -double(placed->get_angle(c)) * 57.29577951308232;
    if (std::fabs(turn) >= 0.005)
        own += u";rotation:" + dgxio::format_general(turn);
    e->set_style(xmlbind::opt_string(own));
    const qvo::DRect& b = bounds;
    e->set_coordsize(xmlbind::opt_string(docx::GroupCoordSize(b.x0, b.y0, b.x1, b.y1)));
    // Members keep the places they had when the group was last mapped (its reference); the
    // group's own box may have moved or been scaled since.
    const qvo::DRect ref = group->get_reference_rect();
    const double rw = ref.x1 - ref.x0, rh = ref.y1 - ref.y0;
    // A reference without extent in a direction gets scale 1 there, which avoids a division by
    // zero and only moves the members.
    const double sx = std::fabs(rw) > 1e-9 ? (b.x1 - b.x0) / rw : 1, sy = std::fabs(rh) > 1e-9 ? (b.y1 - b.y0) / rh : 1;
    // Carries a member from the reference box to the present one. With a reference of 0 to 100 and
    // a box of 200 to 400 the scale is 2, and a member at 10 to 30 lands at 220 to 260.
    auto mapped = [&](const qvo::DRect& m) {
        return qvo::DRect{b.x0 + (m.x0 - ref.x0) * sx, b.y0 + (m.y0 - ref.y0) * sy, b.x0 + (m.x1 - ref.x0) * sx,
                          b.y0 + (m.y1 - ref.y0) * sy};
    };
    // Members are placed in the group's units: 127 to a whole point from its top-left corner.
    const LONG gx = GroupPoints(std::min(b.x0, b.x1)), gy = GroupPoints(std::min(b.y0, b.y1));
    std::unique_ptr<qvo::object_iterator> members(group->iterate());
    for (; members && !members->is_done(); members->next()) {
        qvo::TPtr<qvo::I_base_object> member = members->current();
        qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(member);
        qvo::TPtr<qvo::I_anchor> at = qvo::query<qvo::I_anchor>(member);
        qvo::TPtr<qvo::I_group> inner = qvo::query<qvo::I_group>(member);
        // A member needs an anchor and must be an object or a group; others are passed over.
        if ((!object && !inner) || !at)
            continue;
        const qvo::DRect m = mapped(at->get_rect(c));
        // The edges are rounded first and the sizes taken from the rounded edges, so members that
        // touch in the drawing also touch in the group's units.
        const LONG x0 = GroupPoints(std::min(m.x0, m.x1)), y0 = GroupPoints(std::min(m.y0, m.y1));
        const LONG x1 = GroupPoints(std::max(m.x0, m.x1)), y1 = GroupPoints(std::max(m.y0, m.y1));
        auto units = [](std::int64_t v) {
            const std::string text = std::to_string(v * 127);
            return std::u16string(text.begin(), text.end());
        };
        // With the group starting at 0, a member from 100 to 200 has its edges at 28 and 57
        // points, giving a left of 3556 and a width of 29 times 127, which is 3683. The style has
        // no unit because these numbers count in the coordsize.
        const std::u16string place = u"position:absolute;left:" + units(std::int64_t(x0) - gx) + u";top:" +
                                     units(std::int64_t(y0) - gy) + u";width:" + units(std::int64_t(x1) - x0) +
                                     u";height:" + units(std::int64_t(y1) - y0) +
                                     u";mso-position-horizontal:absolute;mso-position-vertical:absolute";
        std::vector<A_CT_base*> written;
        const LONG kind = inner ? 0 : object->get_kind(c);
        if (kind == 0) {
            if (auto* g = VmlGroupElement(inner, m, place, depth + 1))
                written.push_back(g);
        } else if (!VmlShapeElements(object, at, place, false, 1, true, written)) {
            // The group is still written without this member; the note records what was left out.
            leftOut.push_back(kind == 6 ? u"a picture inside a drawn group" : u"an object inside a drawn group");
        }
        for (A_CT_base* w : written) {
            // The group has its own push method for each element type, so each one is found out
            // here. A v:line needs no case, as VmlShapeElements makes one only outside a group.
            if (auto* x = w->as<msox::vml::C_CT_Group>())
                e->push_group(x);
            else if (auto* x = w->as<msox::vml::C_CT_Shapetype>())
                e->push_shapetype(x);
            else if (auto* x = w->as<msox::vml::C_CT_Shape>())
                e->push_shape(x);
            else if (auto* x = w->as<msox::vml::C_CT_Rect>())
                e->push_rect(x);
            else if (auto* x = w->as<msox::vml::C_CT_RoundRect>())
                e->push_roundrect(x);
            else if (auto* x = w->as<msox::vml::C_CT_Oval>())
                e->push_oval(x);
        }
    }
    return e;
}

// Builds the VML of one object and appends it to out, with a shape type ahead of it if the part
// still needs one. It picks the element by preset, and the finish step fills it in. False means
// nothing was appended.
bool DocxExportContext::VmlShapeElements(qvo::TPtr<qvo::I_the_object> object, qvo::TPtr<qvo::I_anchor> placed,
                                         std::u16string style, bool floating, int wrapKind, bool inGroup,
                                         std::vector<A_CT_base*>& out)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(c) : qvo::TPtr<qvo::I_shape>();
    // Shapes, curves, text art and text boxes; pictures and embedded objects have other forms.
    const LONG kind = object ? object->get_kind(c) : -1;
    // Only kinds 2 to 5 are taken: 2 a shape, 3 a curve, 4 text art, 5 a text box.
    if (!shape || !placed || (kind != 2 && kind != 3 && kind != 4 && kind != 5))
        return false;
    // Text art: its words and face as the shape's text path, which the part has no shape type for.
    qvo::TPtr<qvo::zoo::text::I_text_item> words =
        kind == 4 ? qvo::query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"textart"))
                  : qvo::TPtr<qvo::zoo::text::I_text_item>();
    const std::u16string artWords =
        words ? qvo::zoo::text::buffer_text(words->get_plain_text(c).get()) : std::u16string();
    // Text art without words has nothing to draw along its path and is refused.
    if (kind == 4 && artWords.empty())
        return false;
    // A curve is a VML shape drawn by its own path, in the curve's own units.
    const docx::CurvePath curve = kind == 3 ? docx::VmlPathOfCurve(c, object) : docx::CurvePath();
    if (kind == 3 && curve.path.empty())
        return false;
    // A text box always uses preset 202 and a curve the value 0, which selects the path case in
    // the switch below.
    LONG type = kind == 5 ? 202 : kind == 3 ? 0 : shape->get_shape_type();
    // A straight line is VML's own element between two ends (a group's members keep the shape).
    const bool line = kind == 2 && type == 20 && !inGroup;
    // A preset without a shape type description becomes a plain rectangle, so the object keeps its
    // place and text. Curves and text art keep their number, since they do not go by this list.
    if (kind != 3 && kind != 4 && type != 1 && type != 2 && type != 3 && !line && !dgxio::has_shapetype(type))
        type = 1;
    // Relationships and shape types belong to a part, so they must go to the one being written;
    // main is used when no other is current.
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();

    const qvo::DRect r = placed->get_rect(c);
    const double width = std::fabs(r.x1 - r.x0), height = std::fabs(r.y1 - r.y0);
    // The drawing layer turns counter-clockwise in radians, VML clockwise in degrees.
    const double degrees = -double(placed->get_angle(c)) * 57.29577951308232;
    if (std::fabs(degrees) >= 0.005)
        style += u";rotation:" + dgxio::format_general(degrees);
    qvo::TPtr<qvo::zoo::text::I_text_item> text =
        qvo::query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"text"));
    // Value 1 is the middle and 2 the bottom; others add nothing and leave the reader's default.
    if (text && text->get_valign(c) == 1)
        style += u";v-text-anchor:middle";
    else if (text && text->get_valign(c) == 2)
        style += u";v-text-anchor:bottom";

    // The same id later ties the VML element to its twin in wpsChoices.
    const std::string number = std::to_string(1024 + ++vmlShapes);
    const std::u16string id = u"_x0000_s" + std::u16string(number.begin(), number.end());
    qvo::smart_pointer<qvo::I_attributes_wrapper> look = shape->get_attributes();
    // The text box of the shape, from its rich text.
    auto textbox = [&]() -> msox::vml::C_CT_Textbox* {
        qvo::smart_pointer<qvo::arg::I_buff> rich = text ? text->get_rich_text(c) : qvo::smart_pointer<qvo::arg::I_buff>();
        if (!rich || !rich->data() || rich->size() == 0)
            return nullptr;
        const auto* bytes = static_cast<const char*>(rich->data());
        std::string rtf(bytes, rich->size());
        // Cuts at the first zero byte, as the buffer may carry a terminator after the RTF.
        rtf = rtf.substr(0, rtf.find('\0'));
        auto* box = msox::vml::C_CT_Textbox::create(scope);
        bool words = false;
        if (!box || !WriteShapeText(box->new_txbxContent(), rtf, &words))
            return nullptr;
        // A drawn shape without words goes out without a box: readers take an uncoloured
        // rectangle with a box for a text box.
        if (!words && kind != 5)
            return nullptr; // the scope owns the box
        box->set_element_name(kVmlNs, u"v", u"textbox");
        return box;
    };
    // Filled by the default case of the switch before it calls finish, which reads it through its
    // reference capture.
    std::vector<std::pair<std::u16string, std::int32_t>> guides;
    // Common end of the cases: it names the element, sets look and text, appends it to out and,
    // where possible, builds the twin. The order matters, as LookInto reads what SetShapeLook and
    // the steps after it have put on the element.
    auto finish = [&](auto* e, std::u16string_view local) {
        // Presets without an element of their own refer to a shape type of the part, written once.
        if (type > 3 && !line && shapetypes.insert({part, type}).second) {
            msox::vml::C_CT_Shapetype* shapetype = nullptr;
            if (dgxio::make_shapetype(std::int32_t(type), io, shapetype) && shapetype) {
                shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
                out.push_back(shapetype);
            }
        }
        e->set_element_name(kVmlNs, u"v", local);
        e->set_id(xmlbind::opt_string(id));
        e->set_style(xmlbind::opt_string(style));
        SetShapeLook(e, look.get(), FillPicture(look.get(), part), FillTiled(look.get()));
        // Text art keeps its words in the text path, so it gets no box.
        msox::vml::C_CT_Textbox* box = kind == 4 ? nullptr : textbox();
        if (box)
            e->push_textbox(box);
        // This lambda is compiled for each element type it is called with. The compile-time test
        // keeps the calls below to the one type meant for them.
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(e)>, msox::vml::C_CT_Shape>)
            if (kind == 4) {
                // The whole description on the shape itself: its type names no shape type of the part.
                e->set_spt(xmlbind::opt_double(double(type)));
                if (auto* path = e->template append_path<msox::vml::C_CT_Path>()) {
                    path->set_element_name(kVmlNs, u"v", u"path");
                    path->set_textpathok(xmlbind::opt_bool(true));
                }
                if (auto* art = e->template append_textpath<msox::vml::C_CT_TextPath>()) {
                    art->set_element_name(kVmlNs, u"v", u"textpath");
                    art->set_on(xmlbind::opt_bool(true));
                    art->set_fitshape(xmlbind::opt_bool(true));
                    const std::u16string face = docx::TextArtFace(c, object);
                    // Without a known face no style is written and the reader chooses the font.
                    if (!face.empty())
                        art->set_style(xmlbind::opt_string(u"font-family:\"" + face + u"\""));
                    art->set_string(xmlbind::opt_string(artWords));
                }
            }
        // A drawn shape with words but neither fill nor line names its fill colour all the same:
        // readers take an uncoloured rectangle with a box for a text box, so it came back a frame.
        if (box && kind == 2 && type == 1 && e->get_filled().has() && !e->get_filled().value &&
            e->get_stroked().has() && !e->get_stroked().value && !e->get_fillcolor().has() && !e->get_strokecolor().has()) {
            const qvo::attribute_found colour = look ? look->find(dgxio::attr::fill_color, true) : qvo::attribute_found{};
            e->set_fillcolor(xmlbind::opt_string(colour.missing ? u"#FFFFFF" : VmlColour(colour.value)));
        }
        // Only a floating shape reaches the wrap; without an anchor no side is given.
        if (floating)
            AddWrap(e, scope, wrapKind, shapeAnchor ? WrapSideOf(*shapeAnchor->impl->holder) : std::nullopt);
        out.push_back(e);
        // A group's members are VML alone: the newer markup's twin stands for whole drawings.
        // Text art is VML alone too.
        if (inGroup || kind == 4)
            return true;
        // A curve's outline is a custom geometry of the newer markup.
        const std::string geometry = kind == 3 ? docx::CustomGeometryXmlOfCurve(c, object) : std::string();
        if (kind == 3 && geometry.empty())
            return true; // the VML alone carries it
        // The same shape in the newer markup, chosen over the VML by the readers that know it.
        docx::WpsShape wps;
        // Takes over the preset after any change to a rectangle above, so both markups show the
        // same form.
        wps.type = std::int32_t(type);
        wps.floating = floating;
        wps.wrapKind = wrapKind;
        wps.x = std::min(r.x0, r.x1);
        wps.y = std::min(r.y0, r.y1);
        wps.w = width;
        wps.h = height;
        wps.degrees = std::fabs(degrees) >= 0.005 ? degrees : 0;
        // The vertical alignment matters only with a text box; without one it stays 0.
        wps.valign = box && text ? int(text->get_valign(c)) : 0;
        wps.guides = guides;
        wps.geometry = geometry;
        LookInto(e, wps);
        // A picture as the pattern (no preset) is tiled in the newer markup, which does not
        // recolour it: that picture is drawn in the pattern's two colours.
        if (wps.tiled && !wps.picture.empty() && images && look)
            if (const qvo::attribute_found type = look->find(dgxio::attr::fill_type, true); !type.missing && type.value == 1) {
                const qvo::attribute_found blip = look->find(dgxio::attr::fill_blip, true);
                const qvo::attribute_found fore = look->find(dgxio::attr::fill_color, true);
                const qvo::attribute_found back = look->find(dgxio::attr::fill_back_color, true);
                // The index must lie in the 32-bit range before the cast. Missing colours count as
                // black for the foreground and white for the background.
                pkgzip::Relationship* r =
                    !blip.missing && blip.value >= 0 && blip.value <= LONG_PTR(0xFFFFFFFF)
                        ? images->export_pattern(std::uint32_t(blip.value), fore.missing ? 0 : std::uint32_t(fore.value),
                                                 back.missing ? 0xFFFFFF : std::uint32_t(back.value), part)
                        : nullptr;
                // If the coloured picture cannot be exported, the picture that LookInto took from
                // the VML fill stays in use.
                if (r)
                    wps.picture = r->id();
            }
        if (box && box->get_txbxContent()) {
            // The twin gets the text as finished XML, taken from the content already written for
            // the VML box, so the words are not built twice.
            wps.content = ElementXml(box->get_txbxContent(), u"txbxContent");
            if (wps.content.empty())
                return true; // the VML alone carries the shape
        }
        // The id is taken only here, after the last early return, so no number is used up by a
        // shape without a twin.
        wps.id = drawings.nextId++;
        // Without an anchor there is no stacking height to ask for, and the rising id serves as
        // the order.
        wps.order = shapeAnchor ? docx::StackingHeight(*document, shapeAnchor) : wps.id;
        wps.kept = docx::KeptPlacementOf(shapeAnchor);
        // Kept by part under the VML id, which lets the two forms of one shape be matched.
        wpsChoices[part].emplace_back(id, docx::WpsDrawingXml(wps));
        return true;
    };
    switch (type) {
    case 0:
        if (auto* e = msox::vml::C_CT_Shape::create(scope)) {
            // The path counts in the curve's own units, so the coordinate size must be the curve's
            // and not the shape's width and height; the style scales one to the other.
            const std::string size =
                std::to_string(std::llround(curve.width)) + "," + std::to_string(std::llround(curve.height));
            e->set_coordsize(xmlbind::opt_string(std::u16string(size.begin(), size.end())));
            e->set_path_attr(xmlbind::opt_string(curve.path));
            return finish(e, u"shape");
        }
        break;
    case 1:
        if (auto* e = msox::vml::C_CT_Rect::create(scope))
            return finish(e, u"rect");
        break;
    case 2:
        if (auto* e = msox::vml::C_CT_RoundRect::create(scope))
            return finish(e, u"roundrect");
        break;
    case 3:
        if (auto* e = msox::vml::C_CT_Oval::create(scope))
            return finish(e, u"oval");
        break;
    case 20:
        if (!line)
            break;
        // A line has a from and a to in place of a box, measured from the corner the style sets.
        if (auto* e = msox::vml::C_CT_Line::create(scope)) {
            // The ends from the box's corner the style places; the rectangle's own order says
            // which corner each end is at.
            const double x = std::min(r.x0, r.x1), y = std::min(r.y0, r.y1);
            auto point = [&](double px, double py) {
                return Points(px - x) + u"," + Points(py - y);
            };
            // For a line from (100, 254) up to (354, 0) the corner is (100, 0), so from lies at 0
            // and 254 and to at 254 and 0. Sorting the corners here would lose that direction.
            e->set_from(xmlbind::opt_string(point(r.x0, r.y0)));
            e->set_to(xmlbind::opt_string(point(r.x1, r.y1)));
            return finish(e, u"line");
        }
        break;
    default:
        if (auto* e = msox::vml::C_CT_Shape::create(scope)) {
            const std::string n = std::to_string(type);
            // Refers to the shape type by number, for example "#_x0000_t5" for preset 5; the
            // finish step sees to it that the part holds that type.
            e->set_type(xmlbind::opt_string(u"#_x0000_t" + std::u16string(n.begin(), n.end())));
            // The drawing's adjust values (attributes 327 and up), as VML's adj and as the
            // preset's guides of the newer markup.
            dgxio::PresetGeometry geometry;
            geometry.spt = std::int32_t(type);
            qvo::smart_pointer<qvo::I_attributes_wrapper> effective = shape->get_extra_attributes();
            // At most ten values are read, and the first missing one ends the list, so the indexes
            // run from 0 without gaps.
            for (std::int32_t i = 0; effective && i < 10; ++i) {
                const qvo::attribute_found v = effective->find(327 + i, true);
                if (v.missing)
                    break;
                geometry.adjust.push_back({i, std::int32_t(v.value)});
            }
            if (!geometry.adjust.empty()) {
                // The VML text is written before the conversion and from the values as read; the
                // guides serve the newer markup alone.
                e->set_adj(xmlbind::opt_string(dgxio::write_adj(geometry)));
                // A preset without a converter leaves the guides empty, and the twin then goes out
                // without adjusted values. The name c stands for the converter inside this
                // statement, not for the drawing context.
                if (dgxio::cnv::ShapeRef c = dgxio::cnv::p2x::shapes().find(std::int32_t(type)))
                    c->convert_all(geometry, 0);
                for (const dgxio::Guide& g : geometry.guides)
                    guides.emplace_back(g.name, g.value);
            }
            return finish(e, u"shape");
        }
        break;
    }
    // Reached when an element could not be created or the case does not apply; out is still as the
    // caller passed it.
    return false;
}
