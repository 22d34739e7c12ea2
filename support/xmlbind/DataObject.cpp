/*
 * Stores and retrieves the members of data objects whose layout is known only at run time. Each
 * object is followed in memory by its member storage, and callers pass the byte offsets that its
 * descriptor gives. Values sit in tagged cells, children in pointers, lists and choices, all
 * drawing memory from the object's scope. Nothing is freed singly here: a replaced string, child
 * or array stays in the scope until that goes. Offsets and forms are not checked, so they have to
 * come from the descriptor of the same object.
 */
#include "support/xmlbind/DataObject.h"

#include "support/xmlbind/Scopes.h"

#include <cstring>
#include <new>

namespace xmlbind::impl {

// Writes desc->size bytes just past the object, so the memory has to be allocated with that tail,
// as construct_typed does. All-zero storage means absent values, null children and empty lists.
// Choices are the exception, because a zeroed one would read as kind 0; the loop also visits base
// descriptors, whose choices lie in the same storage.
A_CT_base::A_CT_base(const ct_desc* desc, CTSCOPE* scope) : desc_(desc), scope_(scope)
{
    std::memset(static_cast<void*>(this + 1), 0, desc->size);
    // A choice holds nothing until an alternative is made.
    for (const ct_desc* d = desc; d; d = d->base)
        for (std::uint16_t i = 0; i < d->particle_count; ++i)
            if (d->particles[i].kind == particle_kind::choice)
                slot<choice_cell>(d->particles[i].offset)->kind = no_kind;
}

void A_CT_base::set_element_name(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
{
    info_.name = scope_->intern(uri, prefix, local);
}

void A_CT_base::set_element_space(std::u16string_view value)
{
    info_.space_value = value.empty() ? std::u16string_view() : scope_copy(scope_, value);
}

// Walks from the object's own type up through its bases, so an object of a type extending B
// answers true for B, while a plain B answers false for the extending type.
bool A_CT_base::is_a(std::uint32_t type_id) const
{
    for (const ct_desc* d = desc_; d; d = d->base)
        if (d->id == type_id)
            return true;
    return false;
}

// An absent cell returns out with the defaults of st_value; failed is cleared only for a present
// one. The cell does not record its form, so form has to be the one it was stored with, or the
// wrong union member is read.
void A_CT_base::value_get(std::uint16_t offset, value_form form, st_value& out) const
{
    const attr_cell& c = cell(offset);
    out = st_value();
    out.form = form;
    if (!c.present)
        return;
    out.failed = false;
    out.flag = c.flag;
    switch (form) {
    case value_form::string:
        // A present string may be empty with a null pointer, which must not be handed to assign.
        out.s.assign(c.v.p ? c.v.p : u"", c.len);
        break;
    case value_form::dbl:
    case value_form::percent:
        out.n.d = c.v.d;
        break;
    case value_form::u32:
    case value_form::u64:
    case value_form::boolean:
    case value_form::hexcolor:
        out.n.u = c.v.u;
        break;
    // The forms not listed above are kept in the signed member; value_set has the same grouping,
    // and the two switches must change together.
    default:
        out.n.i = c.v.i;
        break;
    }
}

// Keeps the pointer to text and takes only the flag from value, so value.s is ignored. The stored
// length bounds the string, and no terminator is needed.
void A_CT_base::value_share(std::uint16_t offset, const st_value& value, std::u16string_view text)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.failed)
        return;
    c.present = 1;
    c.flag = value.flag;
    c.v.p = text.data();
    c.len = static_cast<std::uint32_t>(text.size());
}

void A_CT_base::value_set(std::uint16_t offset, value_form form, const st_value& value)
{
    attr_cell& c = cell(offset);
    // Clearing first means a failed value leaves the member absent and no stale flag or length
    // survives.
    c = attr_cell{};
    if (value.failed)
        return;
    c.present = 1;
    c.flag = value.flag;
    switch (form) {
    case value_form::string: {
        std::u16string_view copy = scope_copy(scope_, value.s);
        c.v.p = copy.data();
        c.len = static_cast<std::uint32_t>(copy.size());
        break;
    }
    case value_form::dbl:
    case value_form::percent:
        c.v.d = value.n.d;
        break;
    case value_form::u32:
    case value_form::u64:
    case value_form::boolean:
    case value_form::hexcolor:
        c.v.u = value.n.u;
        break;
    default:
        c.v.i = value.n.i;
        break;
    }
}

// Keeps absent apart from empty: an absent cell gives an absent result, a present one of length 0
// gives an empty string.
opt_string A_CT_base::get_string(std::uint16_t offset) const
{
    const attr_cell& c = cell(offset);
    if (!c.present)
        return {};
    return opt_string(std::u16string(c.v.p ? c.v.p : u"", c.len));
}

void A_CT_base::set_string(std::uint16_t offset, const opt_string& value)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.absent)
        return;
    std::u16string_view copy = scope_copy(scope_, value.value);
    c.present = 1;
    c.v.p = copy.data();
    c.len = static_cast<std::uint32_t>(copy.size());
}

opt_bool A_CT_base::get_bool(std::uint16_t offset) const
{
    const attr_cell& c = cell(offset);
    return c.present ? opt_bool(c.v.u != 0) : opt_bool();
}

// Uses the unsigned member, the one value_get reads for value_form::boolean, so typed and
// descriptor access see the same value.
void A_CT_base::set_bool(std::uint16_t offset, opt_bool value)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.absent)
        return;
    c.present = 1;
    c.v.u = value.value ? 1 : 0;
}

// T selects the union member: floating types use d, signed ones i and unsigned ones u. An int32 of
// -5 is widened to the 64-bit i when set and narrowed back to -5 here.
template <class T>
optional_value<T> A_CT_base::get_number(std::uint16_t offset) const
{
    const attr_cell& c = cell(offset);
    if (!c.present)
        return {};
    if constexpr (std::is_floating_point_v<T>)
        return optional_value<T>(static_cast<T>(c.v.d));
    else if constexpr (std::is_signed_v<T>)
        return optional_value<T>(static_cast<T>(c.v.i));
    else
        return optional_value<T>(static_cast<T>(c.v.u));
}

template <class T>
void A_CT_base::set_number(std::uint16_t offset, const optional_value<T>& value)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.absent)
        return;
    c.present = 1;
    if constexpr (std::is_floating_point_v<T>)
        c.v.d = value.value;
    else if constexpr (std::is_signed_v<T>)
        c.v.i = value.value;
    else
        c.v.u = value.value;
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here. A further number type needs both a getter and a setter line.
template optional_value<std::int32_t> A_CT_base::get_number(std::uint16_t) const;
template optional_value<std::uint32_t> A_CT_base::get_number(std::uint16_t) const;
template optional_value<std::int64_t> A_CT_base::get_number(std::uint16_t) const;
template optional_value<std::uint64_t> A_CT_base::get_number(std::uint16_t) const;
template optional_value<double> A_CT_base::get_number(std::uint16_t) const;
template void A_CT_base::set_number(std::uint16_t, const optional_value<std::int32_t>&);
template void A_CT_base::set_number(std::uint16_t, const optional_value<std::uint32_t>&);
template void A_CT_base::set_number(std::uint16_t, const optional_value<std::int64_t>&);
template void A_CT_base::set_number(std::uint16_t, const optional_value<std::uint64_t>&);
template void A_CT_base::set_number(std::uint16_t, const optional_value<double>&);

// The flag's meaning depends on the form: here it marks an automatic colour, in get_percent the
// presence of a percent sign.
opt_hexcolor A_CT_base::get_hexcolor(std::uint16_t offset) const
{
    const attr_cell& c = cell(offset);
    if (!c.present)
        return {};
    return opt_hexcolor(hex_color{c.flag != 0, static_cast<std::uint32_t>(c.v.u)});
}

void A_CT_base::set_hexcolor(std::uint16_t offset, const opt_hexcolor& value)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.absent)
        return;
    c.present = 1;
    c.flag = value.value.automatic ? 1 : 0;
    c.v.u = value.value.rgb;
}

opt_percent A_CT_base::get_percent(std::uint16_t offset) const
{
    const attr_cell& c = cell(offset);
    if (!c.present)
        return {};
    return opt_percent(percent_value{c.v.d, c.flag != 0});
}

void A_CT_base::set_percent(std::uint16_t offset, const opt_percent& value)
{
    attr_cell& c = cell(offset);
    c = attr_cell{};
    if (value.absent)
        return;
    c.present = 1;
    c.flag = value.value.percent_sign ? 1 : 0;
    c.v.d = value.value.fraction;
}

// A simple element gets its built-in descriptor by value form and never asks the scope for a type,
// because its type_id names a simple type. Only a complex alternative goes through create_object,
// which may give null.
A_CT_base* A_CT_base::make_child(const alt_desc& alt)
{
    if (alt.form != value_form::none)
        return construct_object(scope_, string_element_desc(alt.form));
    return scope_->create_object(alt.type_id);
}

// When creation fails the slot stays null, so a later call tries again.
A_CT_base* A_CT_base::child_or_create(std::uint16_t offset, const alt_desc& alt)
{
    A_CT_base*& item = *slot<A_CT_base*>(offset);
    if (!item)
        item = make_child(alt);
    return item;
}

namespace {

// Makes room for one more item. Capacity goes 0, 4, 8, 16 and so on; the items are copied into a
// new array and the old one is left to the scope, so a saved items pointer goes stale after a
// push.
template <class Cell, class Item>
void grow(CTSCOPE* scope, Cell& cell)
{
    if (cell.count < cell.capacity)
        return;
    std::uint32_t capacity = cell.capacity ? cell.capacity * 2 : 4;
    // Doubling 2^31 wraps to 0 in 32 bits; the comparison catches that before a too small array is
    // allocated.
    if (capacity < cell.capacity)
        throw std::bad_alloc();
    auto* items = static_cast<Item*>(scope->allocate_aligned(sizeof(Item) * capacity, alignof(Item)));
    if (cell.count)
        std::memcpy(static_cast<void*>(items), cell.items, sizeof(Item) * cell.count);
    cell.items = items;
    cell.capacity = capacity;
}

} // namespace

A_CT_base* A_CT_base::list_at(std::uint16_t offset, std::uint32_t index) const
{
    const list_cell* cell = slot<list_cell>(offset);
    return index < cell->count ? cell->items[index] : nullptr;
}

// An item that could not be made is not appended, so the count is unchanged on a null result.
A_CT_base* A_CT_base::list_append(std::uint16_t offset, const alt_desc& alt)
{
    A_CT_base* item = make_child(alt);
    if (item)
        list_push(offset, item);
    return item;
}

void A_CT_base::list_push(std::uint16_t offset, A_CT_base* item)
{
    list_cell& cell = *slot<list_cell>(offset);
    grow<list_cell, A_CT_base*>(scope_, cell);
    // Must follow grow, which may have replaced cell.items.
    cell.items[cell.count++] = item;
}

A_CT_base* A_CT_base::choice_get(std::uint16_t offset, std::uint32_t kind) const
{
    const choice_cell* cell = slot<choice_cell>(offset);
    return cell->kind == kind ? cell->item : nullptr;
}

// Asking for the kind already held returns the same object. Asking for another, say 2 while 0 is
// held, drops the old item from the cell and makes a new one. If that fails the choice ends up
// empty, not back at 0.
A_CT_base* A_CT_base::choice_or_create(std::uint16_t offset, std::uint32_t kind, const alt_desc& alt)
{
    choice_cell& cell = *slot<choice_cell>(offset);
    if (cell.kind != kind || !cell.item) {
        cell.item = make_child(alt);
        cell.kind = cell.item ? kind : no_kind;
    }
    return cell.item;
}

void A_CT_base::choice_put(std::uint16_t offset, std::uint32_t kind, A_CT_base* item)
{
    choice_cell& cell = *slot<choice_cell>(offset);
    cell.item = item;
    // Keeps item and kind in step: a null item goes with no_kind, whatever kind was passed.
    cell.kind = item ? kind : no_kind;
}

// An index past the end gives no_kind, so a caller can tell it from an entry of kind 0.
std::uint32_t A_CT_base::clist_kind(std::uint16_t offset, std::uint32_t index) const
{
    const clist_cell* cell = slot<clist_cell>(offset);
    return index < cell->count ? cell->items[index].kind : no_kind;
}

A_CT_base* A_CT_base::clist_at(std::uint16_t offset, std::uint32_t index) const
{
    const clist_cell* cell = slot<clist_cell>(offset);
    return index < cell->count ? cell->items[index].item : nullptr;
}

// Null covers both an index past the end and an item of another kind.
A_CT_base* A_CT_base::clist_as(std::uint16_t offset, std::uint32_t index, std::uint32_t kind) const
{
    const clist_cell* cell = slot<clist_cell>(offset);
    return index < cell->count && cell->items[index].kind == kind ? cell->items[index].item : nullptr;
}

A_CT_base* A_CT_base::clist_append(std::uint16_t offset, std::uint32_t kind, const alt_desc& alt)
{
    A_CT_base* item = make_child(alt);
    if (item)
        clist_push(offset, kind, item);
    return item;
}

void A_CT_base::clist_push(std::uint16_t offset, std::uint32_t kind, A_CT_base* item)
{
    clist_cell& cell = *slot<clist_cell>(offset);
    grow<clist_cell, clist_entry>(scope_, cell);
    cell.items[cell.count++] = clist_entry{item, kind, 0};
}

namespace {

// Describes an object with no attributes or particles, whose storage is a single cell at offset 0,
// the offset the A_string_element accessors use.
#define QV_STRING_ELEMENT(f) ct_desc{0, u"string element", nullptr, nullptr, 0, nullptr, 0, nullptr, 0, f, 0, sizeof(attr_cell), ct_simple_element}

// Indexed by the numeric value of value_form, so the entries must follow the order of that enum,
// and a new form needs its entry at the matching position.
const ct_desc k_string_elements[] = {
    QV_STRING_ELEMENT(value_form::none),   QV_STRING_ELEMENT(value_form::string),
    QV_STRING_ELEMENT(value_form::boolean), QV_STRING_ELEMENT(value_form::i32),
    QV_STRING_ELEMENT(value_form::u32),    QV_STRING_ELEMENT(value_form::i64),
    QV_STRING_ELEMENT(value_form::u64),    QV_STRING_ELEMENT(value_form::dbl),
    QV_STRING_ELEMENT(value_form::hexcolor), QV_STRING_ELEMENT(value_form::percent),
};

#undef QV_STRING_ELEMENT

} // namespace

const ct_desc* string_element_desc(value_form form)
{
    return &k_string_elements[static_cast<int>(form)];
}

// The flag decides the C++ class, which adds accessors but no fields; the size of the storage
// comes from the descriptor in both cases.
A_CT_base* construct_object(CTSCOPE* scope, const ct_desc* desc)
{
    if (desc->flags & ct_simple_element)
        return construct_typed<A_string_element>(scope, desc);
    return construct_typed<A_CT_base>(scope, desc);
}

} // namespace xmlbind::impl
