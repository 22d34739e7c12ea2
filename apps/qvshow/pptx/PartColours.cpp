/*
 * Turns DrawingML colour elements into a 0x00BBGGRR value and an opacity. The public constructor
 * loads the theme's colours into a context and lays a colour mapping over it; WithMap makes a
 * further object over the same context with its own mapping, so the theme is read once. Resolve
 * and Slot look colours up through that mapping. ReadDrawingColour tries the forms that need no
 * theme first and turns to Resolve for the others. A colour that cannot be had is an empty
 * optional.
 */
#include "apps/qvshow/pptx/PartColours.h"

#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/Tables.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Dispatch.h"

#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <utility>

namespace dml = msox::ooxml::dml::_2006::main;

namespace msoxie {

namespace {

// The theme's scheme slots (as the colour values name them): bg1 tx1 bg2 tx2 come through the map.
constexpr dgxio::color::SchemeIndex kBg1 = 0, kTx1 = 1, kBg2 = 2, kTx2 = 3, kDk1 = 13, kLt1 = 14, kDk2 = 15, kLt2 = 16;

} // namespace

// Shared by an object and those made from it with WithMap. The formats pointer leads into the
// theme's element tree, which is not owned here and has to outlive them.
struct PartColours::Context {
    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef scheme;
    const dml::C_CT_StyleMatrix* formats = nullptr;
};

struct PartColoursMapping {
    dgxio::color::SchemeRef mapping;
};

PartColours::PartColours(const dml::C_CT_OfficeStyleSheet* theme, const dml::C_CT_ColorMapping* map)
    : m_shared(std::make_shared<Context>())
{
    Context& c = *m_shared;
    c.manager = dgxio::color::create_manager();
    if (c.manager)
        c.scheme = c.manager->CreateScheme();
    const dml::C_CT_BaseStyles* base = theme ? theme->get_themeElements() : nullptr;
    if (base)
        c.formats = base->get_fmtScheme();
    if (const auto* cs = base ? base->get_clrScheme() : nullptr; cs && c.scheme) {
        const dgxio::XML_color xc(c.manager);
        // Slots 0 to 3 are missing from the table because they hold no colours of their own: Map
        // points them at slots 13 to 16.
        const std::pair<const xmlbind::impl::A_CT_base*, dgxio::color::SchemeIndex> slots[] = {
            {cs->get_dk1(), kDk1},    {cs->get_lt1(), kLt1},    {cs->get_dk2(), kDk2},   {cs->get_lt2(), kLt2},
            {cs->get_accent1(), 4},   {cs->get_accent2(), 5},   {cs->get_accent3(), 6},  {cs->get_accent4(), 7},
            {cs->get_accent5(), 8},   {cs->get_accent6(), 9},   {cs->get_hlink(), 10},   {cs->get_folHlink(), 11},
        };
        // A colour that is absent or cannot be loaded leaves its slot without a value.
        for (const auto& [element, slot] : slots)
            if (element)
                if (dgxio::color::ValueRef v = xc.load(dgxio::colour_choice(element)))
                    c.scheme->SetValue(slot, v);
    }
    Map(map);
}

PartColours::PartColours(std::shared_ptr<Context> shared, const dml::C_CT_ColorMapping* map)
    : m_shared(std::move(shared))
{
    Map(map);
    m_remapped = map != nullptr;
}

// Builds this object's mapping: the usual targets first, then those the map gives. The holder is
// made even when there is no manager or scheme, with the mapping inside it left empty, which is
// why Resolve and Slot test both.
void PartColours::Map(const dml::C_CT_ColorMapping* map)
{
    m_mapping = std::make_unique<PartColoursMapping>();
    Context& c = *m_shared;
    if (!c.manager || !c.scheme)
        return;
    m_mapping->mapping = c.manager->CreateMapping(c.scheme);
    dgxio::color::AScheme& m = *m_mapping->mapping;
    m.SetTarget(kBg1, kLt1);
    m.SetTarget(kTx1, kDk1);
    m.SetTarget(kBg2, kLt2);
    m.SetTarget(kTx2, kDk2);
    if (!map)
        return;
    const std::pair<xmlbind::opt_u32, dgxio::color::SchemeIndex> given[] = {
        {map->get_bg1(), kBg1},     {map->get_tx1(), kTx1},     {map->get_bg2(), kBg2},     {map->get_tx2(), kTx2},
        {map->get_accent1(), 4},    {map->get_accent2(), 5},    {map->get_accent3(), 6},    {map->get_accent4(), 7},
        {map->get_accent5(), 8},    {map->get_accent6(), 9},    {map->get_hlink(), 10},     {map->get_folHlink(), 11},
    };
    // An attribute that is absent, or whose code has no scheme index, keeps the target it had. A
    // bg1 given as dk1 replaces the lt1 set above.
    for (const auto& [value, slot] : given)
        if (value.has())
            if (const std::optional<std::int32_t> target = dgxio::dml_scheme_index_codes.forward(std::int32_t(value.value)))
                m.SetTarget(slot, *target);
}

// Defined here because the header only declares Context and PartColoursMapping, and destroying the
// mapping's unique_ptr needs the complete type.
PartColours::~PartColours() = default;

std::unique_ptr<PartColours> PartColours::WithMap(const dml::C_CT_ColorMapping* map) const
{
    if (!map)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PartColours>(new PartColours(m_shared, map));
}

std::optional<ResolvedColour> PartColours::Resolve(const xmlbind::impl::A_CT_base* colour,
                                                   const ResolvedColour* placeholder) const
{
    const Context& c = *m_shared;
    if (!colour || !c.manager || !m_mapping || !m_mapping->mapping)
        return std::nullopt;
    const dgxio::XML_color xc(c.manager);
    const dgxio::color::ValueRef value = xc.load(const_cast<xmlbind::impl::A_CT_base*>(colour));
    if (!value)
        return std::nullopt;
    dgxio::color::RGBA rgba;
    if (placeholder) {
        // The low byte is red: 0x000080FF becomes red 1.0, green about 0.5 and blue 0.
        const DWORD p = placeholder->rgb;
        const dgxio::color::RGBA held{float(p & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f,
                                      float((p >> 16) & 0xFF) / 255.0f, float(placeholder->alpha)};
        rgba = value->Resolve(m_mapping->mapping, c.manager->CreateRGB(held));
    } else {
        rgba = value->Resolve(m_mapping->mapping);
    }
    return ResolvedColour{DWORD(dgxio::colour_value(rgba)), double(rgba.a)};
}

std::optional<ResolvedColour> PartColours::ResolveChoice(const xmlbind::impl::A_CT_base* parent,
                                                         const ResolvedColour* placeholder) const
{
    return parent ? Resolve(dgxio::colour_choice(parent), placeholder) : std::nullopt;
}

const dml::C_CT_StyleMatrix* PartColours::Formats() const { return m_shared->formats; }

std::optional<ResolvedColour> PartColours::Slot(int index) const
{
    const Context& c = *m_shared;
    if (!c.manager || !c.scheme || !m_mapping || !m_mapping->mapping || index < 0 || index > 16)
        return std::nullopt;
    const auto slot = dgxio::color::SchemeIndex(index);
    // The check for a value starts at 4, because slots 0 to 3 are only names that the mapping
    // leads elsewhere.
    if (index >= 4 && !c.scheme->GetValue(slot))
        return std::nullopt;
    const dgxio::color::RGBA rgba = m_mapping->mapping->GetColor(slot);
    return ResolvedColour{DWORD(dgxio::colour_value(rgba)), double(rgba.a)};
}

namespace {

// Whether a colour element carries changes other than its alpha.
bool Transformed(const xmlbind::impl::A_CT_base* colour)
{
    // Alpha does not count, since ReadDrawingColour keeps opacity apart from the colour. An
    // srgbClr with only alpha is still plain; one with lumMod is not.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(colour))
        if (c.local != u"alpha")
            return true;
    return false;
}

// Reads the first alpha of an RGB or scheme colour; the other kinds give none here. The element
// must not be null.
std::optional<double> AlphaOf(const xmlbind::impl::A_CT_base* colour)
{
    const dml::C_CT_PositiveFixedPercentage* a = nullptr;
    if (const auto* rgb = colour->as<dml::C_CT_SRgbColor>())
        a = rgb->alpha_at(0);
    else if (const auto* sch = colour->as<dml::C_CT_SchemeColor>())
        a = sch->alpha_at(0);
    if (!a || !a->get_val().has())
        return std::nullopt;
    return a->get_val().value.fraction;
}

// Swaps red and blue: 0xFF8000 becomes 0x000080FF.
DWORD Bgr(std::uint32_t rgb) { return DWORD(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)); }

} // namespace

// The order of the cases matters: plain RGB and plain scheme references return before the theme is
// consulted, so a reference stays a reference and is not fixed to today's colour.
std::optional<DrawingColour> ReadDrawingColour(const xmlbind::impl::A_CT_base* parent, const PartColours* colours,
                                               const ResolvedColour* placeholder)
{
    const xmlbind::impl::A_CT_base* colour = parent ? dgxio::colour_choice(parent) : nullptr;
    if (!colour)
        return std::nullopt;
    DrawingColour out;
    const bool plain = !Transformed(colour);
    // Read before the cases so that each plain return carries it, and clamped because the file may
    // hold a value outside 0 to 1.
    if (const std::optional<double> a = AlphaOf(colour))
        out.alpha = std::clamp(*a, 0.0, 1.0);
    if (const auto* rgb = colour->as<dml::C_CT_SRgbColor>(); rgb && plain && rgb->get_val().has()) {
        out.rgb = Bgr(rgb->get_val().value);
        return out;
    }
    // Under a part's own map the same name can mean another colour than in the document's scheme,
    // so such a reference is resolved instead of kept.
    if (const auto* scheme = colour->as<dml::C_CT_SchemeColor>();
        scheme && plain && scheme->get_val().has() && (!colours || !colours->Remapped())) {
        // ST_SchemeColorVal positions: bg1 tx1 bg2 tx2 accent1-4 are 1-8.
        const std::uint32_t v = scheme->get_val().value;
        // Position 5, accent1, becomes slot 4. Position 9, accent5, has no slot in a DrawingColour
        // and goes on to be resolved.
        if (v >= 1 && v <= 8) {
            out.scheme = true;
            out.slot = v - 1;
            return out;
        }
    }
    if (colours) {
        const std::optional<ResolvedColour> r = colours->Resolve(colour, placeholder);
        // Once there are colours to resolve with, their failure is final, and the readings further
        // down are not tried.
        if (!r)
            return std::nullopt;
        out.rgb = r->rgb;
        // Replaces the alpha read above, because the resolved colour brings its own opacity.
        out.alpha = r->alpha;
        return out;
    }
    // Without a theme: what the value itself says.
    if (const auto* rgb = colour->as<dml::C_CT_SRgbColor>(); rgb && rgb->get_val().has()) {
        out.rgb = Bgr(rgb->get_val().value);
        return out;
    }
    // A system colour carries the RGB it last had, which serves when there is nothing to resolve
    // it with.
    if (const auto* sys = colour->as<dml::C_CT_SystemColor>(); sys && sys->get_lastClr().has()) {
        out.rgb = Bgr(sys->get_lastClr().value);
        return out;
    }
    // Scheme colours that were not kept as a slot end here when there is no theme, as they hold
    // only a name.
    return std::nullopt;
}

} // namespace msoxie
