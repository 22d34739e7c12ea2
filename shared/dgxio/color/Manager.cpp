#include "shared/dgxio/color/Manager.h"

#include "support/graphics/public/DrawingTypes.h"

#include <algorithm>
#include <string>

namespace dgxio::color {

// ---- schemes ----

RGBA Scheme::GetColor(SchemeIndex index)
{
    if (std::find(resolving_.begin(), resolving_.end(), index) != resolving_.end())
        return RGBA{};
    ValueRef v = GetValue(index);
    if (!v)
        return RGBA{};
    resolving_.push_back(index);
    RGBA out = v->Resolve(SchemeRef(this));
    resolving_.pop_back();
    return out;
}

ValueRef Scheme::GetValue(SchemeIndex index)
{
    auto it = values_.find(index);
    return it == values_.end() ? ValueRef() : it->second;
}

void Scheme::SetValue(SchemeIndex index, const ValueRef& entry)
{
    values_[index] = entry;
}

SchemeIndex Mapping::target(SchemeIndex index) const
{
    auto it = map_.find(index);
    return it == map_.end() ? index : it->second;
}

RGBA Mapping::GetColor(SchemeIndex index)
{
    return under_ ? under_->GetColor(target(index)) : RGBA{};
}

ValueRef Mapping::GetValue(SchemeIndex index)
{
    return under_ ? under_->GetValue(target(index)) : ValueRef();
}

// ---- the manager ----

Manager::Manager() : cache_(qvo::make_counted<Scheme>())
{
    for (std::int32_t i = 0; i <= 30; ++i)
        if (i != 25)
            system_[i] = ValueRef(qvo::make_counted<SystemColor>(i, C_mod_list()));
    black_ = CreateRGB(RGBA{0, 0, 0, 1});
}

SchemeRef Manager::CreateMapping(const SchemeRef& under)
{
    return SchemeRef(qvo::make_counted<Mapping>(under));
}

SchemeRef Manager::CreateScheme()
{
    return SchemeRef(qvo::make_counted<Scheme>());
}

ModRef Manager::CreateModW(std::u16string_view name, float value)
{
    std::string narrow;
    bool fits = name.size() <= 63;
    for (char16_t c : name) {
        if (c == 0 || c > 0x7F)
            fits = false;
        narrow.push_back(static_cast<char>(c));
    }
    return CreateMod(fits ? std::string_view(narrow) : std::string_view("null"), value);
}

ModRef Manager::CreateMod(std::string_view name, float value)
{
    return make_mod(name, value);
}

ValueRef Manager::CreateRGB(const RGBA& colour)
{
    return ValueRef(qvo::make_counted<RGBConstant>(colour, C_mod_list()));
}

ValueRef Manager::CreateRGB(const RGBA& colour, const C_mod_list& mods)
{
    if (mods.empty())
        return CreateRGB(colour);
    return ValueRef(qvo::make_counted<RGBConstant>(colour, mods));
}

ValueRef Manager::CreateSchemeEntry(SchemeIndex index)
{
    if (ValueRef cached = cache_->GetValue(index))
        return cached;
    ValueRef made(qvo::make_counted<SchemeEntry>(index, C_mod_list()));
    cache_->SetValue(index, made);
    return made;
}

ValueRef Manager::CreateSchemeEntry(SchemeIndex index, const C_mod_list& mods)
{
    if (mods.empty())
        return CreateSchemeEntry(index);
    return ValueRef(qvo::make_counted<SchemeEntry>(index, mods));
}

ValueRef Manager::CreateSystemColor(std::int32_t index)
{
    auto it = system_.find(index);
    return it == system_.end() ? black_ : it->second;
}

ValueRef Manager::CreateSystemColor(std::int32_t index, const C_mod_list& mods)
{
    if (mods.empty())
        return CreateSystemColor(index);
    return ValueRef(qvo::make_counted<SystemColor>(index, mods));
}

ManagerRef create_manager()
{
    return ManagerRef(qvo::make_counted<Manager>());
}

} // namespace dgxio::color

namespace dgxio {

C_bypass_color_translator::C_bypass_color_translator(color::ManagerRef manager, color::SchemeRef scheme)
    : manager_(std::move(manager)), scheme_(std::move(scheme))
{
    if (!scheme_ && manager_)
        scheme_ = manager_->CreateScheme();
}

namespace {
color::RGBA colour_attribute(std::int32_t id, IAttributeSet* set)
{
    LONG_PTR value = 0;
    if (set && set->GetAttribute(id, 1, &value) == S_OK)
        return color::rgba_from_colorref(static_cast<std::uint32_t>(value));
    return color::RGBA{};
}
} // namespace

color::ValueRef C_bypass_color_translator::Translate(std::int32_t colour_id, IAttributeSet* set)
{
    return manager_->CreateRGB(colour_attribute(colour_id, set));
}

color::ValueRef C_bypass_color_translator::Translate(std::int32_t colour_id, std::int32_t opacity_id,
                                                     IAttributeSet* set)
{
    color::RGBA colour = colour_attribute(colour_id, set);
    LONG_PTR o = 0x10000;
    if (set) {
        LONG_PTR value = 0;
        if (set->GetAttribute(opacity_id, 1, &value) == S_OK)
            o = value;
    }
    float x = static_cast<float>(static_cast<std::int32_t>(o)) / 65536.0f;
    if (x >= 1)
        x = 1;
    else if (!(x > 0))
        x = 0;
    color::C_mod_list list;
    if (color::magnitude_f(x - 1) > 0.001f)
        list.append(manager_->CreateMod("alpha", x));
    return manager_->CreateRGB(colour, list);
}

TranslatorRef create_color_translator(const color::ManagerRef& manager, color::SchemeRef scheme)
{
    return TranslatorRef(qvo::make_counted<C_bypass_color_translator>(manager, std::move(scheme)));
}

} // namespace dgxio
