// The colour manager of a scope: the one factory of colour values and modifiers, with shared
// values for the frequent plain colours; and the translator of drawing-object colour attributes.
#pragma once

#include "shared/dgxio/color/Scheme.h"

#include <map>
#include <string_view>

struct IAttributeSet;

namespace dgxio::color {

class Manager : public qvo::I_ref_count {
public:
    Manager();
    SchemeRef CreateMapping(const SchemeRef& under);
    SchemeRef CreateScheme();
    // A name longer than 63 units or outside ASCII gives the "null" kind.
    ModRef CreateModW(std::u16string_view name, float value);
    ModRef CreateMod(std::string_view name, float value);
    ValueRef CreateRGB(const RGBA& colour, const C_mod_list& mods);
    ValueRef CreateRGB(const RGBA& colour);
    ValueRef CreateSchemeEntry(SchemeIndex index, const C_mod_list& mods);
    // The same object for every request of one slot.
    ValueRef CreateSchemeEntry(SchemeIndex index);
    ValueRef CreateSystemColor(std::int32_t index, const C_mod_list& mods);
    // The registered colour, or the shared opaque black for an index without one.
    ValueRef CreateSystemColor(std::int32_t index);

private:
    std::map<std::int32_t, ValueRef> system_;
    SchemeRef cache_;
    ValueRef black_;
};

using ManagerRef = qvo::smart_pointer<Manager>;

// A new manager with one reference.
ManagerRef create_manager();

} // namespace dgxio::color

namespace dgxio {

class DG_color_translator : public qvo::I_ref_count {
public:
    // Black for a colour the set lacks.
    virtual color::ValueRef Translate(std::int32_t colour_id, IAttributeSet* set) = 0;
    // With an "alpha" modifier unless the opacity is 1 (within 0.001); 1 when the set lacks it.
    virtual color::ValueRef Translate(std::int32_t colour_id, std::int32_t opacity_id, IAttributeSet* set) = 0;
    virtual color::SchemeRef GetScheme() = 0;
};
using TranslatorRef = qvo::smart_pointer<DG_color_translator>;

class C_bypass_color_translator : public DG_color_translator {
public:
    C_bypass_color_translator(color::ManagerRef manager, color::SchemeRef scheme);
    color::ValueRef Translate(std::int32_t colour_id, IAttributeSet* set) override;
    color::ValueRef Translate(std::int32_t colour_id, std::int32_t opacity_id, IAttributeSet* set) override;
    color::SchemeRef GetScheme() override { return scheme_; }

private:
    color::ManagerRef manager_;
    color::SchemeRef scheme_;
};

// A null scheme is replaced by a new empty one of the manager.
TranslatorRef create_color_translator(const color::ManagerRef& manager, color::SchemeRef scheme);

} // namespace dgxio
