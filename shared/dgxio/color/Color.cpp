#include "shared/dgxio/color/Color.h"

#include "shared/dgxio/color/Scheme.h"

#include "platform/gdi/Gdi.h"

#include <array>
#include <cmath>

namespace dgxio::color {

// ---- modifier lists ----

struct C_mod_list::Impl {
    std::int32_t uses = 1;
    std::vector<ModRef> mods;
};

C_mod_list::C_mod_list() : impl_(new Impl) {}

C_mod_list::C_mod_list(const C_mod_list& other) : impl_(other.impl_)
{
    ++impl_->uses;
}

C_mod_list& C_mod_list::operator=(const C_mod_list& other)
{
    if (impl_ != other.impl_) {
        ++other.impl_->uses;
        if (--impl_->uses == 0)
            delete impl_;
        impl_ = other.impl_;
    }
    return *this;
}

C_mod_list::~C_mod_list()
{
    if (--impl_->uses == 0)
        delete impl_;
}

void C_mod_list::Apply(RGBA& colour) const
{
    for (const ModRef& m : impl_->mods)
        if (auto* apply = dynamic_cast<const AApply*>(m.get()))
            apply->Apply(colour);
}

std::size_t C_mod_list::size() const
{
    return impl_->mods.size();
}

AMod* C_mod_list::at(std::size_t i) const
{
    return impl_->mods[i].get();
}

std::int32_t C_mod_list::use_count() const
{
    return impl_->uses;
}

void C_mod_list::append(ModRef mod)
{
    if (impl_->uses > 1) {
        auto* copy = new Impl;
        copy->mods = impl_->mods;
        --impl_->uses;
        impl_ = copy;
    }
    impl_->mods.push_back(std::move(mod));
}

void C_mod_list::ForEach(const C_mod_list& list, AModVisitor& visitor)
{
    for (const ModRef& m : list.impl_->mods)
        visitor.VisitMod(m);
}

// ---- helpers ----

namespace {

float clamp_unit(float x)
{
    if (!(x < 1.0f))
        return 1.0f;
    return x > 0.0f ? x : 0.0f;
}

} // namespace

RGBA rgba_from_colorref(std::uint32_t c)
{
    return RGBA{static_cast<float>((c & 0xFF) / 255.0), static_cast<float>(((c >> 8) & 0xFF) / 255.0),
                static_cast<float>(((c >> 16) & 0xFF) / 255.0), 1.0f};
}

void clamp_rgba(RGBA& c)
{
    c.r = clamp_unit(c.r);
    c.g = clamp_unit(c.g);
    c.b = clamp_unit(c.b);
    c.a = clamp_unit(c.a);
}

float magnitude_f(float x)
{
    return std::fabs(x);
}

float log_f(float x)
{
    return static_cast<float>(std::log(x));
}

float exp_f(float x)
{
    return static_cast<float>(std::exp(x));
}

HSL rgb_to_hsl(float r, float g, float b)
{
    r = clamp_unit(r);
    g = clamp_unit(g);
    b = clamp_unit(b);
    float mx = std::max(r, std::max(g, b));
    float mn = std::min(r, std::min(g, b));
    HSL out;
    out.l = (mx + mn) * 0.5f;
    float d = mx - mn;
    if (magnitude_f(d) < 0.00001f) {
        out.h = 0;
        out.s = 0;
    } else {
        out.s = out.l < 0.5f ? d / (mx + mn) : d / (2.0f - (mx + mn));
        if (r == mx)
            out.h = ((g - b) / d + 0.0f) / 6.0f;
        else if (g == mx)
            out.h = ((b - r) / d + 2.0f) / 6.0f;
        else
            out.h = ((r - g) / d + 4.0f) / 6.0f;
        if (out.h < 0)
            out.h += 1.0f;
    }
    out.h = clamp_unit(out.h);
    out.s = clamp_unit(out.s);
    out.l = clamp_unit(out.l);
    return out;
}

namespace {

float hue_channel(float t1, float t2, float t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return static_cast<float>(t1 + (t2 - t1) * 6 * t);
    if (2 * t < 1)
        return t2;
    if (3 * t < 2)
        return static_cast<float>(t1 + (t2 - t1) * (2.0 / 3.0 - t) * 6);
    return t1;
}

} // namespace

RGBA hsl_to_rgb(float h, float s, float l)
{
    h = clamp_unit(h);
    s = clamp_unit(s);
    l = clamp_unit(l);
    RGBA out;
    if (magnitude_f(s) < 0.00001f) {
        out.r = out.g = out.b = l;
    } else {
        float t2 = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        float t1 = 2.0f * l - t2;
        // The channel's hue is kept in single precision, so 2/3 + 1/3 is exactly 1.
        out.r = hue_channel(t1, t2, static_cast<float>(h + 1.0 / 3.0));
        out.g = hue_channel(t1, t2, h);
        out.b = hue_channel(t1, t2, static_cast<float>(h - 1.0 / 3.0));
    }
    out.r = clamp_unit(out.r);
    out.g = clamp_unit(out.g);
    out.b = clamp_unit(out.b);
    out.a = 1.0f;
    return out;
}

// ---- the modifier table ----

namespace {

enum class Hsl { hue, sat, lum };
enum class How { set, mul, add };

template <Hsl C, How W>
void hsl_pass(RGBA& c, float v)
{
    float a = c.a;
    HSL x = rgb_to_hsl(c.r, c.g, c.b);
    float& f = C == Hsl::hue ? x.h : C == Hsl::sat ? x.s : x.l;
    f = W == How::set ? v : W == How::mul ? f * v : f + v;
    c = hsl_to_rgb(x.h, x.s, x.l);
    c.a = a;
}

template <int Channel, How W>
void channel_op(RGBA& c, float v)
{
    float& f = Channel == 0 ? c.r : Channel == 1 ? c.g : Channel == 2 ? c.b : c.a;
    f = W == How::set ? v : W == How::mul ? f * v : f + v;
}

// Tint and shade mix in linear light, as the programs that write these files do: a 20% tint of
// black is E7, not the CC a mix of the stored values gives. Their light is the stored value to the
// power 2.3 (LibreOffice's colours fit that curve to the step, the sRGB curve only to four steps).
constexpr double k_light_gamma = 2.3;

float to_linear(float x)
{
    return static_cast<float>(std::pow(clamp_unit(x), k_light_gamma));
}

float from_linear(float x)
{
    return static_cast<float>(std::pow(clamp_unit(x), 1.0 / k_light_gamma));
}

void tint(RGBA& c, float v)
{
    for (float* f : {&c.r, &c.g, &c.b})
        *f = from_linear(1 - (1 - to_linear(*f)) * v);
}

void shade(RGBA& c, float v)
{
    for (float* f : {&c.r, &c.g, &c.b})
        *f = from_linear(to_linear(*f) * v);
}

// A colour's gamma shift and its inverse: PowerPoint writes a shade or tint of a colour from an
// older file between the two, which then works on the stored values.
void gamma_shift(RGBA& c, float)
{
    for (float* f : {&c.r, &c.g, &c.b})
        *f = from_linear(*f);
}

void inverse_gamma_shift(RGBA& c, float)
{
    for (float* f : {&c.r, &c.g, &c.b})
        *f = to_linear(*f);
}

void gray(RGBA& c, float)
{
    float y = static_cast<float>(0.71516 * c.g + 0.212671 * c.r + 0.072169 * c.b);
    c.r = c.g = c.b = y;
}

void inverse(RGBA& c, float)
{
    c.r = 1 - c.r;
    c.g = 1 - c.g;
    c.b = 1 - c.b;
}

// The complement is the colour across the hue circle, at the same saturation and light (4F81BD
// gives BD8B4F, as the programs that write these files show it); the inverse is 1 - c.
void complement(RGBA& c, float)
{
    const float a = c.a;
    HSL x = rgb_to_hsl(c.r, c.g, c.b);
    x.h = std::fmod(x.h + 0.5f, 1.0f);
    c = hsl_to_rgb(x.h, x.s, x.l);
    c.a = a;
}

void nothing(RGBA&, float) {}

constexpr std::array<ModEntry, 28> k_mods = {{
    {"alpha", channel_op<3, How::set>},     {"alphaMod", channel_op<3, How::mul>},
    {"alphaOff", channel_op<3, How::add>},  {"red", channel_op<0, How::set>},
    {"redMod", channel_op<0, How::mul>},    {"redOff", channel_op<0, How::add>},
    {"green", channel_op<1, How::set>},     {"greenMod", channel_op<1, How::mul>},
    {"greenOff", channel_op<1, How::add>},  {"blue", channel_op<2, How::set>},
    {"blueMod", channel_op<2, How::mul>},   {"blueOff", channel_op<2, How::add>},
    {"lum", hsl_pass<Hsl::lum, How::set>},  {"lumMod", hsl_pass<Hsl::lum, How::mul>},
    {"lumOff", hsl_pass<Hsl::lum, How::add>}, {"sat", hsl_pass<Hsl::sat, How::set>},
    {"satMod", hsl_pass<Hsl::sat, How::mul>}, {"satOff", hsl_pass<Hsl::sat, How::add>},
    {"hue", hsl_pass<Hsl::hue, How::set>},  {"hueMod", hsl_pass<Hsl::hue, How::mul>},
    {"hueOff", hsl_pass<Hsl::hue, How::add>}, {"tint", tint},
    {"shade", shade},                       {"gray", gray},
    {"comp", complement},                   {"inv", inverse},
    {"gamma", gamma_shift},                 {"invGamma", inverse_gamma_shift},
}};

constexpr ModEntry k_null_mod{"null", nothing};

} // namespace

std::span<const ModEntry> ModTable::entries()
{
    return k_mods;
}

const ModEntry& ModTable::find(std::string_view name)
{
    for (const ModEntry& e : k_mods)
        if (name == e.name)
            return e;
    return k_null_mod;
}

ModRef make_mod(std::string_view name, float value)
{
    const ModEntry& e = ModTable::find(name);
    return ModRef(qvo::make_counted<Mod>(e.name, e.operation, value));
}

// ---- values ----

void BaseValue::AddMod(const ModRef& mod)
{
    if (mod)
        mods_.append(ModRef(mod->Self()));
}

RGBA BaseValue::finish(RGBA working) const
{
    mods_.Apply(working);
    clamp_rgba(working);
    return working;
}

void RGBConstant::Accept(AValueVisitor& visitor) const
{
    visitor.VisitRGB(&colour_, mods_);
}

RGBA RGBConstant::Resolve(const SchemeRef&, const ValueRef&) const
{
    return finish(colour_);
}

RGBA RGBConstant::Resolve(const SchemeRef&) const
{
    return finish(colour_);
}

void SchemeEntry::Accept(AValueVisitor& visitor) const
{
    visitor.VisitSchemeEntry(index_, mods_);
}

RGBA SchemeEntry::Resolve(const SchemeRef& scheme) const
{
    RGBA working;
    if (scheme && index_ != k_placeholder)
        working = scheme->GetColor(index_);
    return finish(working);
}

RGBA SchemeEntry::Resolve(const SchemeRef& scheme, const ValueRef& placeholder) const
{
    RGBA working;
    if (scheme) {
        if (index_ != k_placeholder)
            working = scheme->GetColor(index_);
        else if (placeholder)
            working = placeholder->Resolve(scheme);
    }
    return finish(working);
}

void SystemColor::Accept(AValueVisitor& visitor) const
{
    visitor.VisitSystemColor(index_, mods_);
}

RGBA SystemColor::Resolve(const SchemeRef&, const ValueRef&) const
{
    return finish(rgba_from_colorref(GetSysColor(index_)));
}

RGBA SystemColor::Resolve(const SchemeRef& scheme) const
{
    return Resolve(scheme, ValueRef());
}

} // namespace dgxio::color
