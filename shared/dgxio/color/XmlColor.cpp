/*
 * Turns a DrawingML colour element into a colour value made by the manager, and a colour value
 * back into an element. load picks a reader by the element's binding class; the reader works out
 * the base colour or index, and read_mods runs the children through a second table, keyed by child
 * name, to build the modifier list. save goes the other way with a visitor that makes the element
 * when the value calls back, then walks the modifiers for an alpha. Channels are kept
 * gamma-encoded in memory while scrgbClr holds linear light, so on_scrgb and VisitRGB apply
 * opposite powers.
 */
#include "shared/dgxio/color/XmlColor.h"

#include "shared/dgxio/tables/Tables.h"

#include "oxcomplex/dml/CT_Angle.h"
#include "oxcomplex/dml/CT_ComplementTransform.h"
#include "oxcomplex/dml/CT_FixedPercentage.h"
#include "oxcomplex/dml/CT_GammaTransform.h"
#include "oxcomplex/dml/CT_GrayscaleTransform.h"
#include "oxcomplex/dml/CT_HslColor.h"
#include "oxcomplex/dml/CT_InverseGammaTransform.h"
#include "oxcomplex/dml/CT_InverseTransform.h"
#include "oxcomplex/dml/CT_Percentage.h"
#include "oxcomplex/dml/CT_PositiveFixedAngle.h"
#include "oxcomplex/dml/CT_PositiveFixedPercentage.h"
#include "oxcomplex/dml/CT_PositivePercentage.h"
#include "oxcomplex/dml/CT_PresetColor.h"
#include "oxcomplex/dml/CT_SRgbColor.h"
#include "oxcomplex/dml/CT_ScRgbColor.h"
#include "oxcomplex/dml/CT_SchemeColor.h"
#include "oxcomplex/dml/CT_SystemColor.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

#include <bit>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;
using color::ModRef;
using color::RGBA;
using color::ValueRef;

namespace {

constexpr std::u16string_view k_dml_uri = u"http://schemas.openxmlformats.org/drawingml/2006/main";
// The bit patterns pin the exact floats, so the results do not depend on how a decimal literal or
// a division rounds.
const float k_decode_power = std::bit_cast<float>(0x3EE8BA2Eu); // just below 1/2.2
const float k_encode_power = std::bit_cast<float>(0x400CCCCDu); // 2.2

// Works as exp(p * ln x): 0.5 gives about 0.73 with k_decode_power and about 0.218 with
// k_encode_power.
float power(float x, float p)
{
    return color::exp_f(static_cast<float>(p * color::log_f(x)));
}

// A missing attribute counts as 0, not as "leave the colour alone": a lumMod without val becomes
// lumMod 0.
float fraction(const xmlbind::opt_percent& v)
{
    return v.absent ? 0.0f : static_cast<float>(v.value.fraction);
}

// The handler of the transform table: one method per binding class.
class ModReader {
public:
    explicit ModReader(color::Manager& m) : manager_(m) {}
    // by_name passes this on, so it must be set before each dispatch. It is a view and owns no
    // text.
    std::u16string_view name; // of the child being read

    // For handlers that serve a single transform name; those shared by several names go through
    // by_name.
    ModRef fixed(const char* kind, float value) { return manager_.CreateMod(kind, value); }
    ModRef on_positive_fixed(dml::C_CT_PositiveFixedPercentage* e) { return by_name(fraction(e->get_val())); }
    ModRef on_fixed(dml::C_CT_FixedPercentage* e) { return fixed("alphaOff", fraction(e->get_val())); }
    ModRef on_positive(dml::C_CT_PositivePercentage* e) { return by_name(fraction(e->get_val())); }
    ModRef on_percentage(dml::C_CT_Percentage* e) { return by_name(fraction(e->get_val())); }
    ModRef on_hue(dml::C_CT_PositiveFixedAngle* e) { return fixed("hue", turns(e->get_val())); }
    ModRef on_hue_off(dml::C_CT_Angle* e) { return fixed("hueOff", turns(e->get_val())); }
    // This element and the four after it carry no value, so 0 just fills the parameter.
    ModRef on_comp(dml::C_CT_ComplementTransform*) { return fixed("comp", 0); }
    ModRef on_inv(dml::C_CT_InverseTransform*) { return fixed("inv", 0); }
    ModRef on_gray(dml::C_CT_GrayscaleTransform*) { return fixed("gray", 0); }
    ModRef on_gamma(dml::C_CT_GammaTransform*) { return fixed("gamma", 0); }
    ModRef on_inv_gamma(dml::C_CT_InverseGammaTransform*) { return fixed("invGamma", 0); }

private:
    // Angles come in 60000ths of a degree, so 21600000 is a full turn: 5400000 (90 degrees) gives
    // 0.25. The division is done in double and narrowed afterwards.
    static float turns(const xmlbind::opt_i32& v) { return v.absent ? 0.0f : static_cast<float>(v.value / 21600000.0); }
    ModRef by_name(float value) { return manager_.CreateModW(name, value); }
    color::Manager& manager_;
};

using ModDispatch = xmlbind::utils::DISPATCH_BY_NAME<ModRef, ModReader>;
using ValueDispatch = xmlbind::utils::DISPATCH_BY_TYPE<ValueRef, XML_color::IMPL>;

// Built once, on first use, and shared by all readers. Each name must be paired with the handler
// that takes that child's binding class; a child with a registered name but another class yields a
// null modifier without a call.
const ModDispatch& mod_dispatch()
{
    static const ModDispatch table = [] {
        ModDispatch::registrations r;
        for (const char16_t* n : {u"tint", u"shade", u"alpha"})
            ModDispatch::add(r, n, &ModReader::on_positive_fixed);
        ModDispatch::add(r, u"alphaOff", &ModReader::on_fixed);
        for (const char16_t* n : {u"alphaMod", u"hueMod"})
            ModDispatch::add(r, n, &ModReader::on_positive);
        ModDispatch::add(r, u"hue", &ModReader::on_hue);
        ModDispatch::add(r, u"hueOff", &ModReader::on_hue_off);
        for (const char16_t* n : {u"sat", u"satOff", u"satMod", u"lum", u"lumOff", u"lumMod", u"red", u"redOff",
                                  u"redMod", u"green", u"greenOff", u"greenMod", u"blue", u"blueOff", u"blueMod"})
            ModDispatch::add(r, n, &ModReader::on_percentage);
        ModDispatch::add(r, u"comp", &ModReader::on_comp);
        ModDispatch::add(r, u"inv", &ModReader::on_inv);
        ModDispatch::add(r, u"gray", &ModReader::on_gray);
        ModDispatch::add(r, u"gamma", &ModReader::on_gamma);
        ModDispatch::add(r, u"invGamma", &ModReader::on_inv_gamma);
        return ModDispatch(r);
    }();
    return table;
}

// Keyed by type id, so the element's name plays no part in the choice of reader.
const ValueDispatch& value_dispatch()
{
    static const ValueDispatch table = [] {
        ValueDispatch::registrations r;
        ValueDispatch::add(r, dml::C_CT_ScRgbColor::k_type_id, &XML_color::IMPL::on_scrgb);
        ValueDispatch::add(r, dml::C_CT_SRgbColor::k_type_id, &XML_color::IMPL::on_srgb);
        ValueDispatch::add(r, dml::C_CT_HslColor::k_type_id, &XML_color::IMPL::on_hsl);
        ValueDispatch::add(r, dml::C_CT_SystemColor::k_type_id, &XML_color::IMPL::on_system);
        ValueDispatch::add(r, dml::C_CT_SchemeColor::k_type_id, &XML_color::IMPL::on_scheme);
        ValueDispatch::add(r, dml::C_CT_PresetColor::k_type_id, &XML_color::IMPL::on_preset);
        return ValueDispatch(r);
    }();
    return table;
}

} // namespace

// ---- the handle ----

XML_color::XML_color(const color::ManagerRef& manager) : impl_(new IMPL(manager)) {}

// Copies share one IMPL. Its count starts at 1 for the handle that created it, so a copy only has
// to add itself.
XML_color::XML_color(const XML_color& other) : impl_(other.impl_)
{
    ++impl_->uses;
}

// The last handle to go deletes the shared IMPL.
XML_color::~XML_color()
{
    if (--impl_->uses == 0)
        delete impl_;
}

ValueRef XML_color::load(xmlbind::impl::A_CT_base* element) const
{
    return impl_->load(element);
}

xmlbind::impl::A_CT_base* XML_color::save(xmlbind::impl::IOSCOPE* io, const ValueRef& value) const
{
    return impl_->save(io, value);
}

// ---- reading ----

ValueRef XML_color::IMPL::load(xmlbind::impl::A_CT_base* element)
{
    // Stays null when the class has no reader. The manager is checked here because the readers use
    // it without a test of their own.
    ValueRef out;
    if (element && manager_)
        value_dispatch().dispatch(out, this, element);
    return out;
}

// Builds the list in the order children_of returns the children. That order matters, since
// modifiers apply one after another: lumMod then lumOff differs from lumOff then lumMod.
color::C_mod_list XML_color::IMPL::read_mods(xmlbind::impl::A_CT_base* e)
{
    color::C_mod_list list;
    ModReader reader(*manager_);
    for (const xmlbind::utils::child_ref& child : xmlbind::utils::children_of(e)) {
        reader.name = child.local;
        ModRef mod;
        // dispatch returns false for a name not in the table, and true with a null mod when the
        // name fits but the class does not. Both tests are needed to keep nulls out of the list.
        if (mod_dispatch().dispatch(mod, &reader, child) && mod)
            list.append(mod);
    }
    return list;
}

// The attributes are linear light and the value stores gamma-encoded channels, so r of 50% becomes
// about 0.73. Alpha starts at 1; translucency comes only from the modifiers.
ValueRef XML_color::IMPL::on_scrgb(dml::C_CT_ScRgbColor* e)
{
    RGBA c{power(fraction(e->get_r()), k_decode_power), power(fraction(e->get_g()), k_decode_power),
           power(fraction(e->get_b()), k_decode_power), 1.0f};
    return manager_->CreateRGB(c, read_mods(e));
}

// val packs red, green and blue from the high byte down and is already gamma-encoded, so no power
// is applied: 0x4F81BD gives 79/255, 129/255, 189/255. A missing val is black.
ValueRef XML_color::IMPL::on_srgb(dml::C_CT_SRgbColor* e)
{
    xmlbind::opt_u32 val = e->get_val();
    std::uint32_t v = val.absent ? 0 : val.value;
    RGBA c{static_cast<float>(((v >> 16) & 255) / 255.0), static_cast<float>(((v >> 8) & 255) / 255.0),
           static_cast<float>((v & 255) / 255.0), 1.0f};
    return manager_->CreateRGB(c, read_mods(e));
}

// The hue is scaled to turns: 14400000 is 2/3, which with full saturation and half luminance is
// pure blue. The result is a plain RGB value, so the HSL form is gone and save writes scrgbClr.
ValueRef XML_color::IMPL::on_hsl(dml::C_CT_HslColor* e)
{
    xmlbind::opt_i32 hue = e->get_hue_attr();
    float h = hue.absent ? 0.0f : static_cast<float>(hue.value / 21600000.0);
    RGBA c = color::hsl_to_rgb(h, fraction(e->get_sat_attr()), fraction(e->get_lum_attr()));
    return manager_->CreateRGB(c, read_mods(e));
}

// forward translates the schema's code to a system colour index; a missing or unmapped code falls
// back to index 0.
ValueRef XML_color::IMPL::on_system(dml::C_CT_SystemColor* e)
{
    xmlbind::opt_u32 val = e->get_val();
    std::int32_t index = 0;
    if (!val.absent)
        index = dml_system_color_codes.forward(static_cast<std::int32_t>(val.value)).value_or(0);
    return manager_->CreateSystemColor(index, read_mods(e));
}

// Same scheme as on_system: a missing or unmapped code ends up as slot 0, and the colour itself is
// looked up only when the value is resolved.
ValueRef XML_color::IMPL::on_scheme(dml::C_CT_SchemeColor* e)
{
    xmlbind::opt_u32 val = e->get_val();
    std::int32_t slot = 0;
    if (!val.absent)
        slot = dml_scheme_color_codes.forward(static_cast<std::int32_t>(val.value)).value_or(0);
    return manager_->CreateSchemeEntry(slot, read_mods(e));
}

ValueRef XML_color::IMPL::on_preset(dml::C_CT_PresetColor* e)
{
    // Opaque red stands in when val is missing or has no table entry. Table entries are COLORREFs,
    // with red in the low byte, unlike the packing in on_srgb.
    RGBA c{1, 0, 0, 1};
    xmlbind::opt_u32 val = e->get_val();
    if (!val.absent)
        if (auto ref = preset_colors.forward(static_cast<std::int32_t>(val.value)))
            c = color::rgba_from_colorref(static_cast<std::uint32_t>(*ref));
    return manager_->CreateRGB(c, read_mods(e));
}

// ---- writing ----

class SAVE_XML_VISITOR final : public color::AValueVisitor, public color::AModVisitor {
public:
    SAVE_XML_VISITOR(xmlbind::impl::IOSCOPE* io, XML_color::IMPL* impl) : io_(io), impl_(impl) {}
    // The result of the visit; null until a Visit method has made an element.
    xmlbind::impl::A_CT_base* element = nullptr;

    void VisitSchemeEntry(color::SchemeIndex index, color::C_mod_list mods) override
    {
        auto* e = make<dml::C_CT_SchemeColor>(u"schemeClr");
        if (!e)
            return;
        // An index without a schema code leaves val unset, but the element and its alpha are still
        // written.
        if (auto v = dml_scheme_color_codes.backward(index))
            e->set_val(xmlbind::opt_u32(static_cast<std::uint32_t>(*v)));
        finish(e, mods);
    }
    // Undoes the power applied in on_scrgb, so a stored 0.73 is written as about 50%.
    void VisitRGB(const RGBA* c, color::C_mod_list mods) override
    {
        auto* e = make<dml::C_CT_ScRgbColor>(u"scrgbClr");
        if (!e)
            return;
        auto channel = [](float x) {
            return xmlbind::opt_percent(xmlbind::percent_value{power(x, k_encode_power), false});
        };
        e->set_r(channel(c->r));
        e->set_g(channel(c->g));
        e->set_b(channel(c->b));
        finish(e, mods);
    }
    void VisitSystemColor(std::int32_t index, color::C_mod_list mods) override
    {
        auto* e = make<dml::C_CT_SystemColor>(u"sysClr");
        if (!e)
            return;
        if (auto v = dml_system_color_codes.backward(index))
            e->set_val(xmlbind::opt_u32(static_cast<std::uint32_t>(*v)));
        finish(e, mods);
    }
    // Called by ForEach from finish. Matches the text "alpha" exactly, so alphaMod and alphaOff
    // are passed over, and with several alphas the last one wins.
    void VisitMod(ModRef mod) override
    {
        if (mod && std::string_view(mod->Name()) == "alpha")
            alpha_ = mod;
    }

private:
    template <class T>
    T* make(const char16_t* local)
    {
        // Without an io or a scope nothing is created; element then stays null and save returns
        // null.
        xmlbind::impl::CTSCOPE* s = io_ ? io_->ct_scope() : nullptr;
        T* e = s ? T::create(s) : nullptr;
        if (e)
            e->set_element_name(k_dml_uri, u"dml", local);
        element = e;
        return e;
    }
    // Must run after make, as it appends to the new element. The walk over the list fills alpha_
    // through VisitMod.
    template <class T>
    void finish(T* e, const color::C_mod_list& mods)
    {
        color::C_mod_list::ForEach(mods, *this);
        if (alpha_)
            if (auto* a = e->append_alpha())
                a->set_val(xmlbind::opt_percent(xmlbind::percent_value{alpha_->Value(), false}));
        // Cleared so that a further visit with the same visitor cannot pick up this value's alpha.
        alpha_ = ModRef();
    }

    xmlbind::impl::IOSCOPE* io_;
    [[maybe_unused]] XML_color::IMPL* impl_;
    ModRef alpha_;
};

xmlbind::impl::A_CT_base* XML_color::IMPL::save(xmlbind::impl::IOSCOPE* io, const ValueRef& value)
{
    if (!value)
        return nullptr;
    SAVE_XML_VISITOR visitor(io, this);
    // Accept calls the one Visit method that fits the value's kind, and that method leaves its
    // element in the visitor.
    value->Accept(visitor);
    return visitor.element;
}

} // namespace dgxio
