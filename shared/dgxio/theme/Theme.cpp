/*
 * Turns DrawingML theme markup or a host's attribute sets into a colour scheme, fonts and style
 * lists, and writes a theme back as elements. Loading replaces only what the markup holds, while
 * building from attributes refills each list with three entries. Construction and loading both
 * make sure no list stays empty, because style lookups clamp a one-based index into it. A shape
 * style holds indices and colours; applying it finds the theme's entry and hands it the
 * reference's colour. Saving writes the current scheme and background fills, but takes the fonts
 * and other format lists from fixed markup.
 */
#include "shared/dgxio/theme/Theme.h"

#include "platform/richedit/public/RichEdit.h"

#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/props/Effects.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Outline.h"

#include "oxcomplex/dml/CT_BackgroundFillStyleList.h"
#include "oxcomplex/dml/CT_BaseStyles.h"
#include "oxcomplex/dml/CT_Color.h"
#include "oxcomplex/dml/CT_ColorScheme.h"
#include "oxcomplex/dml/CT_CustomColorList.h"
#include "oxcomplex/dml/CT_EffectList.h"
#include "oxcomplex/dml/CT_EffectStyleItem.h"
#include "oxcomplex/dml/CT_EffectStyleList.h"
#include "oxcomplex/dml/CT_FillStyleList.h"
#include "oxcomplex/dml/CT_FontCollection.h"
#include "oxcomplex/dml/CT_FontReference.h"
#include "oxcomplex/dml/CT_FontScheme.h"
#include "oxcomplex/dml/CT_LineProperties.h"
#include "oxcomplex/dml/CT_LineStyleList.h"
#include "oxcomplex/dml/CT_ObjectStyleDefaults.h"
#include "oxcomplex/dml/CT_OfficeArtExtensionList.h"
#include "oxcomplex/dml/CT_ColorSchemeList.h"
#include "oxcomplex/dml/CT_OfficeStyleSheet.h"
#include "oxcomplex/dml/CT_ShapeStyle.h"
#include "oxcomplex/dml/CT_StyleMatrix.h"
#include "oxcomplex/dml/CT_StyleMatrixReference.h"
#include "oxcomplex/dml/CT_SupplementalFont.h"
#include "oxcomplex/dml/CT_TextFont.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <string_view>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

// Goes in place of %NS% inside a start tag, which already has the space before it.
constexpr std::string_view k_ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Fixed content is kept as markup and read into elements of the scope.
template <class T>
T* from_markup(xmlbind::impl::IOSCOPE* io, std::string_view xml)
{
    // The elements are created in the element scope, so nothing can be built without one. Callers
    // get null for this as well as for a failed parse, and never a half-read element.
    if (!io || !io->ct_scope())
        return nullptr;
    T* root = T::create(io->ct_scope());
    if (!root)
        return nullptr;
    xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    if (!xmlbind::sax::load_element_here(io, nullptr, in, root))
        return nullptr;
    return root;
}

// The outer a:font only carries the content: Save() puts a collection read from this text in both
// the major and the minor slot. The escaped bytes must stay UTF-8, which XML assumes when no
// encoding is declared.
constexpr std::string_view k_default_fonts =
    "<a:font %NS%><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Jpan\" typeface=\"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\"/>"
    "<a:font script=\"Hang\" typeface=\"\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95\"/>"
    "<a:font script=\"Hans\" typeface=\"\xE5\xAE\x8B\xE4\xBD\x93\"/>"
    "<a:font script=\"Hant\" typeface=\"\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94\"/>"
    "<a:font script=\"Arab\" typeface=\"Times New Roman\"/><a:font script=\"Hebr\" typeface=\"Times New Roman\"/>"
    "<a:font script=\"Thai\" typeface=\"Angsana New\"/><a:font script=\"Ethi\" typeface=\"Nyala\"/>"
    "<a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" typeface=\"Shruti\"/>"
    "<a:font script=\"Khmr\" typeface=\"MoolBoran\"/><a:font script=\"Knda\" typeface=\"Tunga\"/>"
    "<a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" typeface=\"Euphemia\"/>"
    "<a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/><a:font script=\"Yiii\" typeface=\"Microsoft Yi Baiti\"/>"
    "<a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/><a:font script=\"Thaa\" typeface=\"MV Boli\"/>"
    "<a:font script=\"Deva\" typeface=\"Mangal\"/><a:font script=\"Telu\" typeface=\"Gautami\"/>"
    "<a:font script=\"Taml\" typeface=\"Latha\"/><a:font script=\"Syrc\" typeface=\"Estrangelo Edessa\"/>"
    "<a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" typeface=\"Kartika\"/>"
    "<a:font script=\"Laoo\" typeface=\"DokChampa\"/><a:font script=\"Sinh\" typeface=\"Iskoola Pota\"/>"
    "<a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/><a:font script=\"Viet\" typeface=\"Times New Roman\"/>"
    "<a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:font>";

// phClr stands for the colour that a shape's style reference supplies. Tints, shades and the like
// are in thousandths of a percent (50000 is 50%), angles in 60000ths of a degree (16200000 is
// 270), and line widths in EMU, 12700 to the point (9525 is 0.75 pt, 25400 is 2 pt). The
// background list is left empty because Save() writes that one from the theme's own fills.
constexpr std::string_view k_default_format_scheme =
    "<a:fmtScheme %NS%><a:fillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"35000\"><a:schemeClr val=\"phClr\"><a:tint val=\"37000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"15000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:lin ang=\"16200000\" scaled=\"1\"/></a:gradFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"51000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"80000\"><a:schemeClr val=\"phClr\"><a:tint val=\"93000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"94000\"/><a:satMod val=\"135000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:lin ang=\"16200000\" scaled=\"1\"/></a:gradFill>"
    "</a:fillStyleLst><a:lnStyleLst>"
    "<a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"95000\"/>"
    "<a:satMod val=\"105000\"/></a:schemeClr></a:solidFill><a:prstDash val=\"solid\"/></a:ln>"
    "<a:ln w=\"25400\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/></a:ln>"
    "<a:ln w=\"38100\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/></a:ln>"
    "</a:lnStyleLst><a:effectStyleLst>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"38000\"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "<a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" lon=\"0\" rev=\"0\"/></a:camera>"
    "<a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d>"
    "<a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d></a:effectStyle>"
    "</a:effectStyleLst><a:bgFillStyleLst/></a:fmtScheme>";

// The indices are one-based positions in the theme's lists, so each matrix reference here names
// the first entry. The font reference names a collection instead.
constexpr std::string_view k_default_style =
    "<a:style %NS%><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
    "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
    "<a:effectRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
    "<a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/></a:fontRef></a:style>";

// The markup must contain %NS%, since the result of find() goes to replace() untested. Only the
// first occurrence is replaced, so each constant carries it once, on its root.
std::string with_namespace(std::string_view markup)
{
    std::string s(markup);
    s.replace(s.find("%NS%"), 4, k_ns);
    return s;
}

// Looks up a one-based index, pulling it into range instead of failing. With three entries, 0 and
// 1 give the first, 3 gives the last, and 7 also gives the last. Null comes back only for an empty
// list or a null entry.
template <class L>
L* clamped(const std::vector<L*>& list, std::uint32_t index)
{
    if (list.empty())
        return nullptr;
    std::uint32_t i = index > 1 ? index : 1;
    if (list.size() <= i)
        i = static_cast<std::uint32_t>(list.size());
    return list[i - 1];
}

// Maps the theme font names, with or without the second hyphen, to one number. 0 to 2 are the
// minor collection and 3 to 5 the major one; the remainder by 3 picks latin, East Asian or complex
// script. Font::fill relies on this layout, so the order of the numbers matters.
constexpr std::pair<std::u16string_view, std::int32_t> k_theme_refs[] = {
    {u"+mn-lt", 0}, {u"+mnlt", 0}, {u"+mn-ea", 1}, {u"+mnea", 1}, {u"+mn-cs", 2}, {u"+mncs", 2},
    {u"+mj-lt", 3}, {u"+mjlt", 3}, {u"+mj-ea", 4}, {u"+mjea", 4}, {u"+mj-cs", 5}, {u"+mjcs", 5},
};

} // namespace

// ---- fonts ----

void Font::read(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_TextFont>() : nullptr;
    if (!e)
        return;
    xmlbind::opt_string face = e->get_typeface();
    typeface = face.absent ? std::u16string() : face.value;
    xmlbind::opt_i32 cs = e->get_charset(), pf = e->get_pitchFamily();
    // An absent attribute stays empty, so that fill() leaves the matching format field alone. The
    // markup's value is a signed byte, and the cast brings it to the unsigned one the format uses:
    // -128 becomes 128.
    charset = cs.absent ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(cs.value));
    pitch_family = pf.absent ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(pf.value));
    // Set before the search so that a font read a second time does not stay a theme reference.
    // When no name matches, theme_index keeps its old value, which fill() ignores for a plain
    // font.
    plain = true;
    for (auto [text, index] : k_theme_refs)
        if (typeface == text) {
            theme_index = index;
            plain = false;
            break;
        }
}

void Font::fill(const Theme* theme, CHARFORMAT2W* r) const
{
    if (!r)
        return;
    // A plain font describes itself. A theme reference is replaced by the theme's font where there
    // is one; otherwise the font's own fields are used, including the reference name as its face.
    const Font* source = this;
    if (!plain && theme) {
        // For "+mj-ea" the index is 4: not below 3, so the major collection, and 4 % 3 = 1, so its
        // East Asian font.
        const Fonts* collection = theme_index < 3 ? theme->minor : theme->major;
        const Font* named = nullptr;
        if (collection) {
            switch (theme_index % 3) {
            case 0:
                named = collection->latin;
                break;
            case 1:
                named = collection->east_asian;
                break;
            default:
                named = collection->complex_script;
                break;
            }
        }
        // The lookup goes one step only: the named font's fields are used directly, without asking
        // whether it is a theme reference too.
        if (named)
            source = named;
    }
    if (!source->typeface.empty()) {
        r->dwMask |= CFM_FACE;
        // Leaves room for the terminator written below; a longer name is cut to LF_FACESIZE - 1
        // units.
        std::size_t n = std::min<std::size_t>(source->typeface.size(), LF_FACESIZE - 1);
        std::copy_n(source->typeface.begin(), n, r->szFaceName);
        r->szFaceName[n] = 0;
    }
    if (source->charset) {
        r->dwMask |= CFM_CHARSET;
        r->bCharSet = *source->charset;
    }
    // No mask bit is raised for this field, which is why take() treats zero as not given.
    if (source->pitch_family)
        r->bPitchAndFamily = *source->pitch_family;
}

void Font::fill_fresh(const Theme* theme, CHARFORMAT2W* r) const
{
    if (!r)
        return;
    *r = CHARFORMAT2W{};
    // Rich edit tells the version of the structure by its size, and the reset above has just
    // cleared it.
    r->cbSize = sizeof(CHARFORMAT2W);
    fill(theme, r);
}

void Font::fill_missing(const Theme* theme, CHARFORMAT2W* r) const
{
    // The face alone decides. A format that already has one keeps its character set and pitch too,
    // while one without a face can have both overwritten.
    if (r && !(r->dwMask & CFM_FACE))
        fill(theme, r);
}

// Copies only what the mask marks as given, so the font's other fields keep their values. The
// theme is not consulted.
void Font::take(const Theme*, const CHARFORMAT2W* r)
{
    if (!r)
        return;
    if (r->dwMask & CFM_FACE) {
        std::size_t n = 0;
        // The bound matters when a name fills the whole array and leaves no terminator.
        while (n < LF_FACESIZE && r->szFaceName[n])
            ++n;
        typeface.assign(r->szFaceName, n);
    }
    if (r->dwMask & CFM_CHARSET)
        charset = r->bCharSet;
    if (r->bPitchAndFamily)
        pitch_family = r->bPitchAndFamily;
    // A taken face is literal. It is not compared with the theme names, so a later fill() does not
    // go to the theme.
    plain = true;
}

// Takes the face alone; the script is not kept in the font but becomes its key in Fonts::read.
void Font::read_supplemental(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_SupplementalFont>() : nullptr;
    if (!e)
        return;
    xmlbind::opt_string face = e->get_typeface();
    typeface = face.absent ? std::u16string() : face.value;
}

void Fonts::read(const dml::C_CT_FontCollection* e)
{
    if (!e)
        return;
    // A missing child leaves the slot as it was, while a present one gets a new font instead of
    // changing the old one, which others may still point to.
    auto one = [this](const xmlbind::impl::A_CT_base* child, Font*& into) {
        if (!child)
            return;
        into = new Font(scope());
        into->read(child);
    };
    one(e->get_latin(), latin);
    one(e->get_ea(), east_asian);
    one(e->get_cs(), complex_script);
    for (std::uint32_t i = 0; i < e->font_count(); ++i) {
        const auto* f = e->font_at(i);
        if (!f)
            continue;
        auto* made = new Font(scope());
        made->read_supplemental(f);
        xmlbind::opt_string script = f->get_script();
        // For a script listed twice the later font wins. An entry without a script is filed under
        // the empty string, and scripts from an earlier read stay unless they are named again.
        scripts[script.absent ? std::u16string() : script.value] = made;
    }
}

// Writes the fixed default collection, not the fonts held here; the object supplies only its
// scope. Null comes back when there is no scope or the markup cannot be read.
dml::C_CT_FontCollection* Fonts::write_default() const
{
    return from_markup<dml::C_CT_FontCollection>(scope() ? scope()->ioscope() : nullptr,
                                                 with_namespace(k_default_fonts));
}

// ---- the theme ----

Theme::Theme(AScope* scope) : AItem(scope)
{
    color::ManagerRef m;
    if (scope)
        scope->color_manager(m);
    // Without a manager the theme makes a scheme of its own, because Load and Save call through
    // scheme_ without testing it.
    scheme_ = m ? m->CreateScheme() : color::SchemeRef(qvo::make_counted<color::Scheme>());
    major = new Fonts(scope);
    minor = new Fonts(scope);
    // From here on each list has an entry, so a style lookup on a new theme finds a blank style,
    // not null.
    fill_empty_lists();
}

// Touches only lists that are empty, so it can run after a load without disturbing what was read.
// It is needed because clamped() has nothing to return from an empty list.
void Theme::fill_empty_lists()
{
    if (fills.empty())
        fills.push_back(new ShapeFill(scope()));
    if (lines.empty())
        lines.push_back(new ShapeOutline(scope()));
    if (effects.empty())
        effects.push_back(new ShapeEffect(scope()));
    if (background_fills.empty())
        background_fills.push_back(new ShapeFill(scope()));
}

ShapeFill* Theme::FillStyle(std::uint32_t index) const
{
    return clamped(fills, index);
}
ShapeOutline* Theme::LineStyle(std::uint32_t index) const
{
    return clamped(lines, index);
}
ShapeEffect* Theme::EffectStyle(std::uint32_t index) const
{
    return clamped(effects, index);
}
// Expects the index with the 1000 offset of background references already taken off, as
// apply_style does.
ShapeFill* Theme::BackgroundFillStyle(std::uint32_t index) const
{
    return clamped(background_fills, index);
}

void Theme::Load()
{
    xmlbind::impl::IOSCOPE* io = scope() ? scope()->ioscope() : nullptr;
    pkgzip::Part* part = scope() ? scope()->part() : nullptr;
    // With no part to read, the theme simply keeps what the constructor gave it.
    if (!io || !io->ct_scope() || !part)
        return;
    xmlbind::stream_ptr in = part->stream();
    auto* root = dml::C_CT_OfficeStyleSheet::create(io->ct_scope());
    if (!in || !root)
        return;
    // The parser gets its own copy of the bytes, so it does not read through the part's stream.
    xmlbind::Stream copy(std::vector<std::uint8_t>(in->content().begin(), in->content().end()));
    (void)xmlbind::sax::load_element_here(io, nullptr, copy, root);
    // Runs whatever the parser returned: pieces that did not get into the tree are null and keep
    // their earlier values.
    Load(root);
}

// Replaces piece by piece. A colour, list or font collection that is absent keeps its present
// value, and an element without themeElements changes nothing but empty lists.
void Theme::Load(const dml::C_CT_OfficeStyleSheet* element)
{
    const dml::C_CT_BaseStyles* base = element ? element->get_themeElements() : nullptr;
    if (base) {
        color::ManagerRef m;
        scope()->color_manager(m);
        XML_color xc(m);
        if (const auto* cs = base->get_clrScheme()) {
            // These slot numbers must agree with the ones in Save(), or colours would change
            // places between reading and writing. Note the jump from 11 to 13.
            const std::pair<const xmlbind::impl::A_CT_base*, color::SchemeIndex> slots[] = {
                {cs->get_dk1(), 13},     {cs->get_lt1(), 14},     {cs->get_dk2(), 15},     {cs->get_lt2(), 16},
                {cs->get_accent1(), 4},  {cs->get_accent2(), 5},  {cs->get_accent3(), 6},  {cs->get_accent4(), 7},
                {cs->get_accent5(), 8},  {cs->get_accent6(), 9},  {cs->get_hlink(), 10},   {cs->get_folHlink(), 11},
            };
            // A colour that is missing or cannot be loaded leaves the scheme's value for that slot
            // in place.
            for (auto [child, slot] : slots)
                if (child)
                    if (color::ValueRef v = xc.load(colour_choice(child)))
                        scheme_->SetValue(slot, v);
        }
        if (const auto* fmt = base->get_fmtScheme()) {
            // No list element means keep the old fills. A list that is present but has no children
            // clears them, and fill_empty_lists() then supplies one blank fill.
            auto read_fills = [this](const xmlbind::impl::A_CT_base* list, std::vector<ShapeFill*>& into) {
                if (!list)
                    return;
                into.clear();
                for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(list)) {
                    // Each child gets an entry in document order, since style references find
                    // fills by position.
                    auto* f = new ShapeFill(scope());
                    read_fill_element(*f, c.object);
                    into.push_back(f);
                }
            };
            read_fills(fmt->get_fillStyleLst(), fills);
            read_fills(fmt->get_bgFillStyleLst(), background_fills);
            if (const auto* ln = fmt->get_lnStyleLst()) {
                lines.clear();
                for (std::uint32_t i = 0; i < ln->ln_count(); ++i) {
                    auto* o = new ShapeOutline(scope());
                    read_line(*o, ln->ln_at(i));
                    lines.push_back(o);
                }
            }
            if (const auto* ef = fmt->get_effectStyleLst()) {
                effects.clear();
                for (std::uint32_t i = 0; i < ef->effectStyle_count(); ++i) {
                    auto* e = new ShapeEffect(scope());
                    // An effect style without content still gets its entry, or the ones after it
                    // would move down an index. Only the effect list is read from the style, not
                    // its 3-D settings.
                    if (const auto* style = ef->effectStyle_at(i))
                        read_effects(*e, style->get_effectLst());
                    effects.push_back(e);
                }
            }
        }
        if (const auto* fs = base->get_fontScheme()) {
            if (const auto* f = fs->get_majorFont())
                major->read(f);
            if (const auto* f = fs->get_minorFont())
                minor->read(f);
        }
    }
    // Has to come last, after lists may have been cleared above without gaining an entry.
    fill_empty_lists();
}

// Fills in the three lists that do not depend on the theme's contents. The background list is left
// to the caller, and the element stays unchanged when the fixed markup cannot be read.
void Theme::WriteDefaultFormatScheme(dml::C_CT_StyleMatrix* element)
{
    if (!element)
        return;
    auto* fixed = from_markup<dml::C_CT_StyleMatrix>(scope() ? scope()->ioscope() : nullptr,
                                                     with_namespace(k_default_format_scheme));
    if (!fixed)
        return;
    element->put_fillStyleLst(fixed->get_fillStyleLst());
    element->put_lnStyleLst(fixed->get_lnStyleLst());
    element->put_effectStyleLst(fixed->get_effectStyleLst());
}

// Builds a new element tree in the scope and returns its root, or null without a scope to build
// in. The theme's own fill, line and effect lists and its loaded fonts do not reach the output.
dml::C_CT_OfficeStyleSheet* Theme::Save()
{
    xmlbind::impl::IOSCOPE* io = scope() ? scope()->ioscope() : nullptr;
    if (!io || !io->ct_scope())
        return nullptr;
    auto* root = dml::C_CT_OfficeStyleSheet::create(io->ct_scope());
    if (!root)
        return nullptr;
    auto* base = root->new_themeElements();
    color::ManagerRef m;
    scope()->color_manager(m);
    XML_color xc(m);
    if (auto* cs = base->new_clrScheme()) {
        cs->set_name(xmlbind::opt_string(u"Office"));
        dml::C_CT_Color* slots[] = {cs->new_accent1(), cs->new_accent2(), cs->new_accent3(), cs->new_accent4(),
                                    cs->new_accent5(), cs->new_accent6(), cs->new_hlink(),   cs->new_folHlink(),
                                    cs->new_dk1(),     cs->new_lt1(),     cs->new_dk2(),     cs->new_lt2()};
        // Pairs with slots by position: the accents and links come first here, then the dark and
        // light colours, unlike the order in Load.
        const color::SchemeIndex indices[] = {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};
        for (std::size_t i = 0; i < std::size(indices); ++i)
            if (color::ValueRef v = scheme_->GetValue(indices[i]))
                put_colour_choice(slots[i], xc.save(io, v));
    }
    if (auto* fs = base->new_fontScheme()) {
        fs->set_name(xmlbind::opt_string(u"Office"));
        fs->put_majorFont(major->write_default());
        fs->put_minorFont(minor->write_default());
    }
    if (auto* fmt = base->new_fmtScheme()) {
        fmt->set_name(xmlbind::opt_string(u"Office"));
        WriteDefaultFormatScheme(fmt);
        // Only the background fills the theme has are written.
        auto* bg = fmt->new_bgFillStyleLst();
        // Stops after three, so a theme loaded with more background fills writes only the first
        // ones.
        for (std::size_t i = 0; bg && i < background_fills.size() && i < 3; ++i) {
            xmlbind::impl::A_CT_base* e = background_fills[i]->make_element();
            if (!e)
                continue;
            std::u16string_view local = e->info().local_name();
            // The position of a name is the choice number given to clist_push, so the order must
            // not change: a gradFill element is pushed with k = 2. An element with a name outside
            // this list is not written.
            const char16_t* names[] = {u"noFill", u"solidFill", u"gradFill", u"blipFill", u"pattFill", u"grpFill"};
            for (std::uint32_t k = 0; k < std::size(names); ++k)
                if (local == names[k])
                    bg->clist_push(0, k, e);
        }
    }
    // Both are created with no content, as the theme holds nothing to put in them.
    root->new_objectDefaults();
    root->new_extraClrSchemeLst();
    root->set_element_name(k_dml_uri, u"dml", u"theme");
    return root;
}

// Rebuilds the theme from a host's attributes. The present scheme stays unless the translator
// supplies one, but the four lists are always replaced.
void Theme::BuildFromAttributes(TranslatorRef translator, IAttributeSet* set, IAttributeSet* background)
{
    translator_ = std::move(translator);
    if (translator_)
        if (color::SchemeRef s = translator_->GetScheme())
            scheme_ = s;
    fills.clear();
    background_fills.clear();
    lines.clear();
    effects.clear();
    // All the entries exist before the first one is filled. The loops below hand *this to each
    // entry, so the theme already has three of everything while they read.
    for (std::int32_t i = 1; i <= 3; ++i) {
        fills.push_back(new ShapeFill(scope()));
        background_fills.push_back(new ShapeFill(scope()));
        lines.push_back(new ShapeOutline(scope()));
        effects.push_back(new ShapeEffect(scope()));
    }
    for (std::int32_t i = 0; i < 3; ++i)
        fills[i]->make_style_fill(0x001 + i, *this, set);
    for (std::int32_t i = 0; i < 3; ++i)
        background_fills[i]->make_style_fill(0x201 + i, *this, background);
    for (std::int32_t i = 0; i < 3; ++i)
        lines[i]->read_attributes_as_style(0x101 + i, *this, set);
    for (std::int32_t i = 0; i < 3; ++i)
        effects[i]->read_attributes_as_style(0x301 + i, *this, set);
    // The attributes bring no fonts, so both collections start anew and earlier pointers to them
    // no longer lead to the theme's fonts.
    major = new Fonts(scope());
    minor = new Fonts(scope());
}

// ---- the shape style ----

namespace {
// Reads the index and colour common to the references. A missing element leaves the target alone,
// but an element without an index clears the old one. The colour is replaced only when the element
// has a colour choice.
void read_ref(AItem& owner, const xmlbind::impl::A_CT_base* e, std::uint32_t idx_value, bool has_idx,
              StyleReference& into)
{
    if (!e)
        return;
    into.index = has_idx ? std::optional<std::uint32_t>(idx_value) : std::nullopt;
    if (xmlbind::impl::A_CT_base* c = colour_choice(e)) {
        color::ManagerRef m;
        owner.scope()->color_manager(m);
        into.colour = XML_color(m).load(c);
    }
}
} // namespace

void ShapeStyle::read_reference(const dml::C_CT_StyleMatrixReference* e)
{
    if (e)
        read_ref(*this, e, e->get_idx().value, !e->get_idx().absent, fill);
}

// Each reference is optional, and one that is missing keeps what the style already had.
void ShapeStyle::read_style(const dml::C_CT_ShapeStyle* e)
{
    if (!e)
        return;
    if (const auto* r = e->get_lnRef())
        read_ref(*this, r, r->get_idx().value, !r->get_idx().absent, line);
    read_reference(e->get_fillRef());
    if (const auto* r = e->get_effectRef())
        read_ref(*this, r, r->get_idx().value, !r->get_idx().absent, effect);
    // This index names a font collection, not a position in a list, so it is not passed through
    // clamped().
    if (const auto* r = e->get_fontRef())
        read_ref(*this, r, r->get_idx().value, !r->get_idx().absent, font);
}

// Applies fill, line and effect from the theme to the set; without a theme nothing is written. The
// font reference is not used here, as text takes it separately when a body is put.
void apply_style(const ShapeStyle& style, AShapePropsContext& ctx, IAttributeSet* set)
{
    Theme* theme = ctx.theme();
    if (!theme)
        return;
    // Zero means no style. It has to be caught here because the lookup would turn it into the
    // first entry.
    if (style.fill.index && *style.fill.index != 0) {
        std::uint32_t i = *style.fill.index;
        // Indices above 1000 point into the background fills: 2 is the second fill, 1002 the
        // second background fill.
        ShapeFill* f = i < 1000 ? theme->FillStyle(i) : theme->BackgroundFillStyle(i - 1000);
        if (f)
            f->apply(ctx, set, style.fill.colour);
    }
    // Lines and effects have no background range, so their index goes to the lookup as it is.
    if (style.line.index && *style.line.index != 0)
        if (ShapeOutline* o = theme->LineStyle(*style.line.index))
            o->apply(ctx, set, style.line.colour);
    if (style.effect.index && *style.effect.index != 0)
        if (ShapeEffect* e = theme->EffectStyle(*style.effect.index))
            e->apply(ctx, set, style.effect.colour);
}

// Only the scope is taken from the style; its own references are not written. The result is null
// when the markup cannot be built.
dml::C_CT_ShapeStyle* write_default_style(const ShapeStyle& style)
{
    auto* e = from_markup<dml::C_CT_ShapeStyle>(style.scope() ? style.scope()->ioscope() : nullptr,
                                                with_namespace(k_default_style));
    // The element was read under the name used in the fixed markup, so it is named explicitly for
    // its place in the output.
    if (e)
        e->set_element_name(k_dml_uri, u"dml", u"style");
    return e;
}

} // namespace dgxio
