// VML colours with their opacity, the VML fraction numbers, the dash style names, and access to
// the attributes that every VML shape element kind carries under the same names.
#pragma once

#include "shared/dgxio/color/Manager.h"

#include <optional>
#include <string>
#include <string_view>

namespace xmlbind::impl {
class A_CT_base;
}

namespace dgxio {

struct VmlColourRecord {
    std::optional<std::u16string> colour;
    std::optional<std::u16string> opacity;
};

// "#rrggbb", "#rgb", other "#hex" as one number, "...[n]" a scheme slot (no opacity), or one of
// the sixteen HTML names; an empty or unknown text gives no colour.
color::ValueRef read_vml_colour(color::Manager& manager, std::u16string_view opacity, std::u16string_view colour);
// The modifier list of an opacity text: one "alpha" when it reads as a number, else empty.
color::C_mod_list make_vml_colour(color::Manager& manager, std::u16string_view opacity);
// Stored channels as "#rrggbb" (scheme and system colours as "#000000"); an alpha modifier as the
// opacity text.
VmlColourRecord write_vml_colour(const color::ValueRef& value);

// A VML fraction: a number, "Nf" in 65536ths or "N%"; nullopt for anything else.
std::optional<double> read_vml_fraction(std::u16string_view text);
std::u16string print_vml_fraction(double value);

// Case-insensitive name to dash code; nullopt for an unknown name.
std::optional<std::int32_t> dash_code(std::u16string_view name);
std::optional<std::u16string_view> dash_name(std::int32_t code);

// An unqualified attribute of a bound element, found by name through its descriptor: its text
// (string attributes) or its boolean.
std::optional<std::u16string> attribute_text(const xmlbind::impl::A_CT_base* element, std::u16string_view local);
std::optional<bool> attribute_bool(const xmlbind::impl::A_CT_base* element, std::u16string_view local);
void set_attribute_text(xmlbind::impl::A_CT_base* element, std::u16string_view local, std::u16string_view text);
// Appends a child to the element's content list under the alternative of that local name;
// false when the element has no such alternative.
bool push_child(xmlbind::impl::A_CT_base* element, std::u16string_view local, xmlbind::impl::A_CT_base* child);

} // namespace dgxio
