/*
 * Converts VML colour, opacity and dash texts to the colour model and back, and reaches attributes
 * and children of bound elements by name. Reading a colour first turns the opacity into a modifier
 * list, which is then attached to the RGB value made from the colour text; writing visits the
 * value and collects colour and opacity into one record. The element functions share a walk
 * through the descriptor and its bases, so one caller can serve different element types. Text that
 * cannot be read mostly gives an empty result and raises no error. The functions keep no state
 * between calls.
 */
#include "shared/dgxio/vml/Colors.h"

#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Parsers.h"

#include "support/xmlbind/DataObject.h"

#include <array>
#include <cmath>

namespace dgxio {

namespace {

// Builds the value four bits at a time: "1a" gives 1, then 1 * 16 + 10 = 26. One character that is
// not a hex digit rejects the whole text.
std::optional<std::uint32_t> hex_number(std::u16string_view digits)
{
    // Eight digits fill the 32 bits exactly; a ninth would push the first one out.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char16_t c : digits) {
        std::uint32_t d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        v = v << 4 | d;
    }
    return v;
}

// Like _wtoi: optional blanks and sign, then digits; 0 without digits.
std::int32_t leading_int(std::u16string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    std::int64_t v = 0;
    // Stops taking digits once the value has passed the 32-bit range, so the 64-bit sum cannot
    // overflow however long the text is. "99999999999" stops at 9999999999 and is then clamped to
    // 2147483647.
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v < 0x80000000LL)
        v = v * 10 + (s[i++] - u'0');
    v = negative ? -v : v;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Bits above the low 24 are ignored, so of an eight-digit number just the last six digits count.
// Alpha is 1 here; opacity travels as a modifier.
color::RGBA from_rrggbb(std::uint32_t v)
{
    return color::RGBA{static_cast<float>(((v >> 16) & 255) / 255.0), static_cast<float>(((v >> 8) & 255) / 255.0),
                       static_cast<float>((v & 255) / 255.0), 1.0f};
}

// Cuts off the fraction instead of rounding: 0.5 gives 127.5 and so 127. Negative channels become
// 0.
std::uint32_t byte_of(float c)
{
    float v = static_cast<float>(c * 255.0);
    // Written as a negated comparison so that NaN ends up here too and never reaches the integer
    // cast, which would be undefined for it.
    if (!(v < 255.0f))
        return 255;
    return v > 0 ? static_cast<std::uint32_t>(v) : 0;
}

// The position in this array is the dash code, so entries must not be reordered. They must be
// lower case, because dash_code lowers the text before comparing.
constexpr std::array<std::u16string_view, 11> k_dash_names = {
    u"solid", u"shortdash", u"3 1", u"shortdashdot", u"shortdashdotdot", u"1 1",
    u"dash", u"longdash", u"dashdot", u"longdashdot", u"longdashdotdot"};

// Searches the type itself before its bases, so an attribute declared again in a derived type
// hides the inherited one. Attributes with a namespace are skipped.
const xmlbind::impl::attr_desc* find_attribute(const xmlbind::impl::ct_desc* desc, std::u16string_view local)
{
    for (; desc; desc = desc->base)
        for (std::uint16_t i = 0; i < desc->attr_count; ++i)
            if (desc->attrs[i].uri.empty() && desc->attrs[i].local == local)
                return &desc->attrs[i];
    return nullptr;
}

} // namespace

std::optional<double> read_vml_fraction(std::u16string_view text)
{
    // Blanks at the end go first, since the suffix is looked for in the last character. "32768f"
    // gives 32768 / 65536 = 0.5, as does "50%".
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    double scale = 1;
    if (!text.empty() && (text.back() == u'f' || text.back() == u'F')) {
        scale = 1.0 / 65536.0;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == u'%') {
        scale = 0.01;
        text.remove_suffix(1);
    }
    std::optional<double> v = read_number(text);
    // The number reader accepts words such as "nan" and "infinity", which must not become an
    // opacity.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return *v * scale;
}

std::u16string print_vml_fraction(double value)
{
    // Whole 65536ths keep the value exact and are what Office writes.
    double f = std::round(value * 65536.0);
    // Keeps the cast to an integer within range, and NaN fails the comparison as well. Such
    // values, from 32768 upwards in size, are written as plain numbers with two decimals. Below
    // that, 0.5 becomes "32768f".
    if (std::fabs(f) < 2147483648.0) {
        std::int64_t n = static_cast<std::int64_t>(f);
        std::u16string digits;
        bool negative = n < 0;
        std::uint64_t u = negative ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
        // The body runs at least once, so that zero is written as "0f" and not as a bare "f".
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
            u /= 10;
        } while (u);
        return (negative ? u"-" : u"") + digits + u"f";
    }
    return format_number(value);
}

color::C_mod_list make_vml_colour(color::Manager& manager, std::u16string_view opacity)
{
    color::C_mod_list list;
    if (!opacity.empty())
        if (auto v = read_vml_fraction(opacity))
            list.append(manager.CreateMod("alpha", static_cast<float>(*v)));
    return list;
}

color::ValueRef read_vml_colour(color::Manager& manager, std::u16string_view opacity, std::u16string_view colour)
{
    color::C_mod_list mods = make_vml_colour(manager, opacity);
    if (colour.empty())
        return {};
    if (colour.front() == u'#') {
        std::u16string digits(colour.substr(1));
        // Each digit is doubled, so "#f80" reads as "ff8800".
        if (digits.size() == 3)
            digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        // After a "#", unreadable digits give black and not an empty value.
        return manager.CreateRGB(from_rrggbb(hex_number(digits).value_or(0)), mods);
    }
    if (colour.back() == u']') {
        auto open = colour.find(u'[');
        // The length leaves out both brackets: in "x [3]" the "[" is at 2 and one character is
        // taken from position 3. The entry is created without the opacity modifiers.
        if (open != std::u16string_view::npos)
            return manager.CreateSchemeEntry(leading_int(colour.substr(open + 1, colour.size() - open - 2)));
    }
    // Names may carry a trailing system-colour index ("red [10]" is handled above).
    if (auto ref = vml_colors.find(colour))
        return manager.CreateRGB(color::rgba_from_colorref(static_cast<std::uint32_t>(*ref)), mods);
    return {};
}

// One object visits both the value and its modifiers: the value callback sets the colour and then
// sends the modifier list through VisitMod. An empty value leaves both fields of the record unset.
VmlColourRecord write_vml_colour(const color::ValueRef& value)
{
    struct Visitor final : color::AValueVisitor, color::AModVisitor {
        VmlColourRecord out;
        void VisitSchemeEntry(color::SchemeIndex, color::C_mod_list mods) override
        {
            out.colour = u"#000000";
            color::C_mod_list::ForEach(mods, *this);
        }
        void VisitSystemColor(std::int32_t, color::C_mod_list mods) override
        {
            out.colour = u"#000000";
            color::C_mod_list::ForEach(mods, *this);
        }
        void VisitRGB(const color::RGBA* c, color::C_mod_list mods) override
        {
            static constexpr char16_t hex[] = u"0123456789abcdef";
            std::u16string text = u"#";
            for (float ch : {c->r, c->g, c->b}) {
                std::uint32_t b = byte_of(ch);
                text += hex[b >> 4];
                text += hex[b & 15];
            }
            out.colour = text;
            color::C_mod_list::ForEach(mods, *this);
        }
        void VisitMod(color::ModRef mod) override
        {
            // Modifiers other than alpha are passed over. With several alphas the last one visited
            // stays.
            if (mod && std::string_view(mod->Name()) == "alpha")
                out.opacity = print_vml_fraction(mod->Value());
        }
    } visitor;
    if (value)
        value->Accept(visitor);
    return visitor.out;
}

std::optional<std::int32_t> dash_code(std::u16string_view name)
{
    std::u16string lower(name);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (std::size_t i = 0; i < k_dash_names.size(); ++i)
        if (k_dash_names[i] == lower)
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

std::optional<std::u16string_view> dash_name(std::int32_t code)
{
    // Checked before the cast to an unsigned index, where a negative code would turn into a huge
    // one.
    if (code < 0 || code >= static_cast<std::int32_t>(k_dash_names.size()))
        return std::nullopt;
    return k_dash_names[static_cast<std::size_t>(code)];
}

std::optional<std::u16string> attribute_text(const xmlbind::impl::A_CT_base* element, std::u16string_view local)
{
    if (!element)
        return std::nullopt;
    const xmlbind::impl::attr_desc* a = find_attribute(element->descriptor(), local);
    // The offset is valid only for a field of the declared form, so an attribute of another type
    // counts as not found.
    if (!a || a->form != xmlbind::value_form::string)
        return std::nullopt;
    // An attribute that is present but empty gives an empty text, which callers can tell from an
    // absent one.
    xmlbind::opt_string v = element->get_string(a->offset);
    if (v.absent)
        return std::nullopt;
    return v.value;
}

std::optional<bool> attribute_bool(const xmlbind::impl::A_CT_base* element, std::u16string_view local)
{
    if (!element)
        return std::nullopt;
    const xmlbind::impl::attr_desc* a = find_attribute(element->descriptor(), local);
    if (!a || a->form != xmlbind::value_form::boolean)
        return std::nullopt;
    xmlbind::opt_bool v = element->get_bool(a->offset);
    if (v.absent)
        return std::nullopt;
    return v.value != 0;
}

// Does nothing when the element is null or has no string attribute of that name, and the caller is
// not told.
void set_attribute_text(xmlbind::impl::A_CT_base* element, std::u16string_view local, std::u16string_view text)
{
    if (!element)
        return;
    if (const xmlbind::impl::attr_desc* a = find_attribute(element->descriptor(), local))
        if (a->form == xmlbind::value_form::string)
            element->set_string(a->offset, xmlbind::opt_string(std::u16string(text)));
}

bool push_child(xmlbind::impl::A_CT_base* element, std::u16string_view local, xmlbind::impl::A_CT_base* child)
{
    if (!element || !child)
        return false;
    for (const xmlbind::impl::ct_desc* d = element->descriptor(); d; d = d->base)
        for (std::uint16_t p = 0; p < d->particle_count; ++p) {
            const xmlbind::impl::particle_desc& part = d->particles[p];
            if (part.kind != xmlbind::impl::particle_kind::choice_list)
                continue;
            // The content list is given k, the position within this particle, while the name is
            // looked up at first_alt + k in the table of the type that declares the particle.
            for (std::uint16_t k = 0; k < part.alt_count; ++k)
                if (d->alts[part.first_alt + k].local == local) {
                    element->clist_push(part.offset, k, child);
                    return true;
                }
        }
    return false;
}

} // namespace dgxio
