// The reflective description of a complex type, generated from the schemas and the project's tables:
// its attributes, content particles and text, with the layout of its members in the data object.
// The generic handler engine reads and writes every type through it.
#pragma once

#include "support/xmlbind/Value.h"

#include <cstdint>
#include <string_view>

namespace xmlbind::impl {

enum class particle_kind : std::uint8_t {
    single,      // at most one child element
    list,        // a repeated element
    choice,      // one of several elements
    choice_list, // a repeated choice: items of several alternatives in document order
    wildcard,    // any elements, each kept as the object the catcher made for it
};

struct attr_desc {
    std::u16string_view uri;    // empty for an unqualified attribute
    std::u16string_view local;
    std::u16string_view prefix; // writer prefix of a qualified attribute
    std::uint32_t st_id;        // its simple type
    value_form form;
    std::uint16_t offset;       // of its cell in the object
    const char16_t* default_text; // the schema default, never written; null when none
};

struct alt_desc {
    std::u16string_view uri;    // element name
    std::u16string_view local;
    std::u16string_view prefix; // writer prefix
    std::uint32_t type_id;      // complex type of the child object; the simple type of a simple element
    value_form form;            // none for a complex child; the value form of a simple element
};

struct particle_desc {
    particle_kind kind;
    std::uint16_t first_alt;
    std::uint16_t alt_count;
    std::uint16_t offset;       // of its slot in the object
};

enum ct_flags : std::uint8_t {
    ct_generic = 1,        // the generic element 0x10000
    ct_simple_element = 2, // a string-element object holding one value
};

struct ct_desc {
    std::uint32_t id;
    std::u16string_view name;
    const ct_desc* base;        // the extended type, whose members come first in the object
    const attr_desc* attrs;
    std::uint16_t attr_count;
    const particle_desc* particles;
    std::uint16_t particle_count;
    const alt_desc* alts;
    std::uint32_t text_st;      // simple content: its simple type, else 0
    value_form text_form;
    std::uint16_t text_offset;
    std::uint16_t size;         // bytes of member storage, the base's included
    std::uint8_t flags;
};

// The global elements of a namespace, sorted by local name (what the catcher registers).
struct element_entry {
    std::u16string_view local;
    std::uint32_t type_id;
};

struct element_table {
    std::u16string_view uri;
    const element_entry* entries;
    std::uint32_t count;
};

// The complex types of a namespace, by index from its first complex type id.
struct ct_namespace {
    std::uint32_t first_id;
    std::uint32_t count;
    const ct_desc* const* types;
};

} // namespace xmlbind::impl
