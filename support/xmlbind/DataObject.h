// Complex-type data objects: one per element, its members laid out as its descriptor says. Objects,
// their strings and lists live in the complex-type scope's memory and are freed with the scope.
#pragma once

#include "support/xmlbind/Descriptor.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Value.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <string_view>

namespace xmlbind::impl {

// The element record of a data object: its element name, the parsed element it was read from and
// its xml:space value.
struct A_CT_info {
    const qname* name = nullptr;
    A_node* element = nullptr;
    std::u16string_view space_value; // empty: none

    bool has_space() const { return !space_value.empty(); }
    std::u16string_view space() const { return space_value; }
    std::u16string_view namespace_uri() const { return name ? name->uri : std::u16string_view(); }
    std::u16string_view prefix() const { return name ? name->prefix : std::u16string_view(); }
    std::u16string_view local_name() const { return name ? name->local : std::u16string_view(); }
};

// Storage cells of the members (16 bytes each, single children 8).
struct attr_cell {
    std::uint8_t present;
    std::uint8_t flag;
    std::uint16_t reserved;
    std::uint32_t len;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
        const char16_t* p;
    } v;
};

struct list_cell {
    A_CT_base** items;
    std::uint32_t count;
    std::uint32_t capacity;
};

struct choice_cell {
    A_CT_base* item;
    std::uint32_t kind; // no_kind when none is held
    std::uint32_t reserved;
};

struct clist_entry {
    A_CT_base* item;
    std::uint32_t kind;
    std::uint32_t reserved;
};

struct clist_cell {
    clist_entry* items;
    std::uint32_t count;
    std::uint32_t capacity;
};

inline constexpr std::uint32_t no_kind = 0xFFFFFFFFu;

class A_CT_base {
public:
    A_CT_base(const ct_desc* desc, CTSCOPE* scope); // zeroes the member storage
    A_CT_base(const A_CT_base&) = delete;
    A_CT_base& operator=(const A_CT_base&) = delete;

    std::uint32_t type_id() const { return desc_->id; }
    const ct_desc* descriptor() const { return desc_; }
    CTSCOPE* scope() const { return scope_; }
    A_CT_info& info() { return info_; }
    const A_CT_info& info() const { return info_; }
    // Names the element (a root for saving, or an item of open content).
    void set_element_name(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local);
    void set_element_space(std::u16string_view value); // empty clears it

    // True when this object is of the type or extends it.
    bool is_a(std::uint32_t type_id) const;
    template <class T>
    T* as() { return is_a(T::k_type_id) ? static_cast<T*>(this) : nullptr; }
    template <class T>
    const T* as() const { return is_a(T::k_type_id) ? static_cast<const T*>(this) : nullptr; }

    // Attributes and text, by descriptor. Setting an absent value removes the value.
    bool value_has(std::uint16_t offset) const { return cell(offset).present != 0; }
    void value_get(std::uint16_t offset, value_form form, st_value& out) const;
    void value_set(std::uint16_t offset, value_form form, const st_value& value);
    void value_clear(std::uint16_t offset) { cell(offset) = attr_cell{}; }
    // A string value that is text itself, not a copy: text must stay in memory for the object's
    // life (a parsed tree's text does, for the objects of its own load). A failed value removes it.
    void value_share(std::uint16_t offset, const st_value& value, std::u16string_view text);

    // Typed value access for the generated accessors.
    opt_string get_string(std::uint16_t offset) const;
    // The same without a copy, valid while the object lives; empty when absent.
    std::u16string_view get_string_view(std::uint16_t offset) const
    {
        const attr_cell& c = cell(offset);
        return c.present && c.v.p ? std::u16string_view(c.v.p, c.len) : std::u16string_view();
    }
    void set_string(std::uint16_t offset, const opt_string& value);
    opt_bool get_bool(std::uint16_t offset) const;
    void set_bool(std::uint16_t offset, opt_bool value);
    template <class T>
    optional_value<T> get_number(std::uint16_t offset) const;
    template <class T>
    void set_number(std::uint16_t offset, const optional_value<T>& value);
    opt_hexcolor get_hexcolor(std::uint16_t offset) const;
    void set_hexcolor(std::uint16_t offset, const opt_hexcolor& value);
    opt_percent get_percent(std::uint16_t offset) const;
    void set_percent(std::uint16_t offset, const opt_percent& value);

    // Single children: get, get-or-create (type by id, made through the scope), put (adopt a given one).
    A_CT_base* child(std::uint16_t offset) const { return *slot<A_CT_base*>(offset); }
    A_CT_base* child_or_create(std::uint16_t offset, const alt_desc& alt);
    void put_child(std::uint16_t offset, A_CT_base* child) { *slot<A_CT_base*>(offset) = child; }
    // The slots of single children from offset on, for a writer walking those laid out one after another.
    A_CT_base* const* child_slots(std::uint16_t offset) const { return slot<A_CT_base*>(offset); }

    // Lists and wildcard lists.
    std::uint32_t list_count(std::uint16_t offset) const { return slot<list_cell>(offset)->count; }
    A_CT_base* list_at(std::uint16_t offset, std::uint32_t index) const;
    A_CT_base* list_append(std::uint16_t offset, const alt_desc& alt); // null when the type is unknown
    void list_push(std::uint16_t offset, A_CT_base* item);

    // Single choices: get-or-create selects the alternative.
    std::uint32_t choice_kind(std::uint16_t offset) const { return slot<choice_cell>(offset)->kind; }
    A_CT_base* choice_get(std::uint16_t offset, std::uint32_t kind) const;
    A_CT_base* choice_or_create(std::uint16_t offset, std::uint32_t kind, const alt_desc& alt);
    void choice_put(std::uint16_t offset, std::uint32_t kind, A_CT_base* item);

    // Choice lists: items keep the order of appending, each with the kind of its alternative.
    std::uint32_t clist_count(std::uint16_t offset) const { return slot<clist_cell>(offset)->count; }
    std::uint32_t clist_kind(std::uint16_t offset, std::uint32_t index) const;
    A_CT_base* clist_at(std::uint16_t offset, std::uint32_t index) const;
    A_CT_base* clist_as(std::uint16_t offset, std::uint32_t index, std::uint32_t kind) const;
    A_CT_base* clist_append(std::uint16_t offset, std::uint32_t kind, const alt_desc& alt);
    void clist_push(std::uint16_t offset, std::uint32_t kind, A_CT_base* item);

    // A new child object for an alternative: a data object of its type, or a string element.
    A_CT_base* make_child(const alt_desc& alt);

protected:
    attr_cell& cell(std::uint16_t offset) { return *slot<attr_cell>(offset); }
    const attr_cell& cell(std::uint16_t offset) const { return *slot<attr_cell>(offset); }
    template <class T>
    T* slot(std::uint16_t offset) { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this + 1) + offset); }
    template <class T>
    const T* slot(std::uint16_t offset) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(this + 1) + offset);
    }

private:
    const ct_desc* desc_;
    CTSCOPE* scope_;
    A_CT_info info_;
};

static_assert(sizeof(A_CT_base) % 8 == 0, "members follow the object at an 8-byte boundary");

// An element of simple content without a handler of its own ("v", "f", "t" and the like).
class A_string_element : public A_CT_base {
public:
    using A_CT_base::A_CT_base;
    value_form form() const { return descriptor()->text_form; }
    bool has_value() const { return value_has(0); }
    void get(st_value& out) const { value_get(0, form(), out); }
    void set(const st_value& value) { value_set(0, form(), value); }
    opt_string get_value() const { return get_string(0); }
    std::u16string_view value_view() const { return get_string_view(0); }
    void set_value(const opt_string& value) { set_string(0, value); }
};

// The descriptor of string-element objects of one value form.
const ct_desc* string_element_desc(value_form form);

// Makes a data object of a descriptor in the scope's memory (the typed factories pass their class).
A_CT_base* construct_object(CTSCOPE* scope, const ct_desc* desc);

template <class T>
T* construct_typed(CTSCOPE* scope, const ct_desc* desc)
{
    static_assert(sizeof(T) == sizeof(A_CT_base), "typed data objects add no fields");
    void* memory = scope->allocate_aligned(sizeof(A_CT_base) + desc->size, 8);
    return new (memory) T(desc, scope);
}

} // namespace xmlbind::impl
