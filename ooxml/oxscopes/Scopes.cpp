/*
 * Turns numeric type ids into simple types, data objects and handlers, and owns the memory and
 * lifetimes behind them. The high 16 bits of an id pick a row of one namespace table, whose
 * function pointers lead to the factory that makes the object. The io scope stands in front: it
 * owns one complex-type scope and one simple-type scope, destroys both with itself, and shares a
 * reference-counted catcher that finds the object for an element. What a scope hands out lasts no
 * longer than the scope, so callers keep the scope while they use it.
 */
#include "ooxml/oxscopes/Scopes.h"

#include "ooxml/oxscopes/ScopeClasses.h"
#include "support/pkgzip/Exports.h"
#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Generic.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/SimpleType.h"

#include "oxcomplex_exports.h"
#include "oxparts_exports.h"
#include "oxsimple_exports.h"

#include <array>
#include <cstring>
#include <new>
#include <set>

namespace msox {
namespace {

using namespace xmlbind::impl;

// One namespace and its ways in. A null function pointer means the namespace offers nothing of
// that kind, so each use tests the pointer before calling it.
struct namespace_row {
    std::uint32_t id;
    const char16_t* uri;
    const char16_t* customary_prefix; // null: keep the prefix handed over
    const char16_t* writer_prefix;
    A_ST_blind_factory* (*st)(STSCOPE*);
    A_CT_blind_factory* (*ct)();
    A_IO_blind_factory* (*io)();
    void (*fill)(A_catcher*);
};

constexpr namespace_row k_namespaces[] = {
#include "ooxml_namespaces.inc"
    QV_OOXML_NAMESPACES
};

// The row for a type id, or null for an id out of range or a namespace without a row. For example
// 0x20005 >> 16 is 2, so the row with id 2 answers.
const namespace_row* row_of(std::uint32_t type_id)
{
    // Ids outside 0x10000 to 0x6AFFFF belong to nobody.
    if (type_id < 0x10000 || type_id > 0x6AFFFF)
        return nullptr;
    // Asked for every handler and simple type a part reads or writes: an index by namespace id.
    static const auto index = [] {
        // 0x6B slots cover the highest accepted id, since 0x6AFFFF >> 16 is 0x6A. If two rows
        // share an id, the first one in the table wins.
        std::array<const namespace_row*, 0x6B> rows{};
        for (const namespace_row& r : k_namespaces)
            if (r.id < rows.size() && !rows[r.id])
                rows[r.id] = &r;
        return rows;
    }();
    return index[type_id >> 16];
}

} // namespace

// ---- simple types --------------------------------------------------------------------------------

void C_stscope::destroy()
{
    // The destructor is private, so this is the way to end a scope; it must have come from new and
    // must not be touched afterwards.
    delete this;
}

C_stscope::~C_stscope()
{
    for (A_ST_blind_factory* f : cache_)
        if (f)
            f->destroy();
    // The adopted types go with IMP_scope_base, after the factories.
}

A_ST_blind_factory* C_stscope::cached_factory(std::uint32_t namespace_id) const
{
    for (std::size_t i = 0; i < k_st_namespaces.size(); ++i)
        if (k_st_namespaces[i] == namespace_id)
            return cache_[i];
    return nullptr;
}

A_ST_base* C_stscope::simple_type(std::uint32_t type_id)
{
    // The multiplication wraps at 32 bits and the shift keeps the top 9, giving a slot from 0 to
    // 511. Id 0x20000 gives 0xF3620000, hence slot 486. Ids that share a slot overwrite each
    // other, which costs only a new search because the id is compared before the type is used.
    found_type& found = found_[(type_id * 0x9E3779B1u) >> 23];
    if (found.type && found.id == type_id)
        return found.type;
    A_ST_base* type = find_simple_type(type_id);
    // A failed search is not remembered, so an unknown id neither evicts a good entry nor blocks a
    // later try.
    if (type)
        found = found_type{type_id, type};
    return type;
}

A_ST_base* C_stscope::find_simple_type(std::uint32_t type_id)
{
    const namespace_row* row = type_id >= 0x20000 ? row_of(type_id) : nullptr;
    if (!row || !row->st)
        return nullptr;
    for (std::size_t i = 0; i < k_st_namespaces.size(); ++i) {
        if (k_st_namespaces[i] != row->id)
            continue;
        // The factory is made on first need and kept at the namespace's position in
        // k_st_namespaces. If making it fails, the slot stays null and the next request tries
        // again.
        if (!cache_[i])
            cache_[i] = row->st(this);
        return cache_[i] ? cache_[i]->simple_type(type_id) : nullptr;
    }
    return nullptr;
}

// ---- complex types and memory ----------------------------------------------------------------

C_ctscope::C_ctscope()
{
    // The allocators read blocks_.back() unchecked, so a scope must start with one block.
    if (!add_block())
        throw std::bad_alloc();
}

C_ctscope::~C_ctscope()
{
    destroy_adopted(); // nodes and objects first, then the memory they may live in
    for (block& b : blocks_)
        delete[] b.start;
}

void C_ctscope::destroy()
{
    delete this;
}

bool C_ctscope::add_block()
{
    auto* memory = new (std::nothrow) unsigned char[block_size];
    if (!memory)
        return false;
    blocks_.push_back(block{memory, memory, block_size, 0});
    return true;
}

// Hands out bytes back to back, without padding for alignment. The tests use >=, so a block is
// never filled to its last byte: a fresh one serves at most 1048575 bytes.
void* C_ctscope::allocate(std::size_t bytes)
{
    if (blocks_.back().used + bytes >= blocks_.back().capacity) {
        if (!add_block())
            throw std::bad_alloc();
    }
    block& b = blocks_.back();
    if (b.used + bytes >= b.capacity)
        return nullptr; // 1 MiB or more; the fresh block stays, unused
    void* p = b.next;
    b.next += bytes;
    b.used += bytes;
    return p;
}

// The alignment must be a power of two, because the rounding masks off low bits.
void* C_ctscope::allocate_aligned(std::size_t bytes, std::size_t align)
{
    // From 256 KiB, alignment included, a request gets its own array, so it does not waste the
    // rest of a block. The extra align bytes leave room to round the start up.
    if (bytes + align >= block_size / 4) {
        large_.emplace_back(new unsigned char[bytes + align]);
        auto address = reinterpret_cast<std::uintptr_t>(large_.back().get());
        return reinterpret_cast<void*>((address + align - 1) & ~(std::uintptr_t(align) - 1));
    }
    auto fits = [&](block& b, std::size_t& pad) {
        auto address = reinterpret_cast<std::uintptr_t>(b.next);
        // The bytes to skip to the next aligned address: at 0x1003 with alignment 8 the pad is 5.
        pad = ((address + align - 1) & ~(std::uintptr_t(align) - 1)) - address;
        return b.used + pad + bytes < b.capacity;
    };
    std::size_t pad = 0;
    if (!fits(blocks_.back(), pad)) {
        if (!add_block())
            throw std::bad_alloc();
        // Called again for the pad, which depends on the new block's address. The result needs no
        // test, as anything under a quarter block fits an empty one.
        fits(blocks_.back(), pad);
    }
    block& b = blocks_.back();
    void* p = b.next + pad;
    b.next += pad + bytes;
    b.used += pad + bytes;
    return p;
}

std::size_t C_ctscope::name_hash::operator()(const qname& n) const noexcept
{
    // Asked once an element or attribute read or written: the namespace URIs are long and few and
    // differ in their length or near their ends, so only the length and the last units count.
    std::uint64_t h = (std::uint64_t(n.uri.size()) << 32) ^ (std::uint64_t(n.prefix.size()) << 16) ^ n.local.size();
    auto mix = [&h](char16_t c) { h = (h ^ c) * 0x100000001B3ull; };
    for (char16_t c : n.local)
        mix(c);
    if (!n.prefix.empty())
        mix(n.prefix[0]);
    for (std::size_t i = n.uri.size() > 4 ? n.uri.size() - 4 : 0; i < n.uri.size(); ++i)
        mix(n.uri[i]);
    // Folds the high bits into the low ones. Names that still collide are told apart by
    // name_equal, which compares all three texts in full.
    return std::size_t(h ^ (h >> 29));
}

bool C_ctscope::name_equal::operator()(const qname& a, const qname& b) const noexcept
{
    return same_text(a.local, b.local) && same_text(a.prefix, b.prefix) && same_text(a.uri, b.uri);
}

// Equal uri, prefix and local give the same pointer within one scope; a different prefix alone
// makes a separate name.
const qname* C_ctscope::intern(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
{
    auto it = names_.find(qname{uri, prefix, local});
    if (it != names_.end())
        return it->second;
    auto* name = new (allocate_aligned(sizeof(qname), alignof(qname)))
        qname{scope_copy(this, uri), scope_copy(this, prefix), scope_copy(this, local)};
    // The key is taken from the stored name, not from the arguments, whose text may be gone after
    // the call.
    names_.emplace(*name, name);
    return name;
}

A_CT_base* C_ctscope::create_object(std::uint32_t type_id)
{
    const namespace_row* row = row_of(type_id);
    if (!row || !row->ct)
        return nullptr;
    A_CT_blind_factory* factory = row->ct();
    return factory ? factory->create(this, type_id) : nullptr;
}

// ---- io --------------------------------------------------------------------------------------

C_ioscope::C_ioscope(CTSCOPE* ct, STSCOPE* st, A_catcher* catcher) : ct_(ct), st_(st), catcher_(catcher)
{
    // The scope takes its own reference here and gives it back in the destructor, so several io
    // scopes can share one catcher.
    catcher_->acquire();
}

C_ioscope::~C_ioscope()
{
    // Its own adopted objects go last, with IMP_scope_base.
    if (ct_)
        ct_->destroy();
    if (st_)
        st_->destroy();
    catcher_->release();
}

void C_ioscope::destroy()
{
    delete this;
}

A_node* C_ioscope::create_node(A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                               std::u16string_view local)
{
    // The node lives in the complex-type scope's memory: it is kept with the data objects.
    return xmlbind::impl::create_node(this, parent, uri, prefix, local);
}

A_node* C_ioscope::create_fixed_node(A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                                     std::u16string_view local)
{
    return xmlbind::impl::create_fixed_node(this, parent, uri, prefix, local);
}

A_IO_handler* C_ioscope::create_handler(std::uint32_t type_id, A_IO_handler* parent)
{
    const namespace_row* row = row_of(type_id);
    if (!row || !row->io)
        return nullptr;
    A_IO_blind_factory* factory = row->io();
    return factory ? factory->create(this, type_id, parent) : nullptr;
}

A_CT_base* C_ioscope::catch_element(IOCONTEXT* ctx, A_node* element, A_IO_handler* parent)
{
    return catcher_->lookup(this, ctx, element, parent);
}

bool C_ioscope::is_known_namespace(const char16_t* uri)
{
    static const std::set<std::u16string> known = {QV_OOXML_KNOWN_NAMESPACES};
    // The null test must come first, since the lookup builds a string from the pointer.
    return uri && known.count(uri) != 0;
}

const char16_t* C_ioscope::customary_prefix(std::u16string_view uri)
{
    if (uri.empty())
        return nullptr;
    for (const namespace_row& r : k_namespaces)
        if (r.customary_prefix && uri == r.uri)
            return r.customary_prefix;
    return nullptr;
}

// ---- exports ---------------------------------------------------------------------------------

xmlbind::impl::STSCOPE* create_stscope()
{
    return new (std::nothrow) C_stscope();
}

// The constructor throws when its first block cannot be had; here that becomes null, which the io
// scope creators test for.
xmlbind::impl::CTSCOPE* create_ctscope()
{
    try {
        return new C_ctscope();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

xmlbind::impl::IOSCOPE* create_ioscope()
{
    A_catcher* catcher = create_catcher();
    // Every namespace registers its global elements, in namespace-id order.
    for (const namespace_row& r : k_namespaces)
        if (r.fill)
            r.fill(catcher);
    STSCOPE* st = create_stscope();
    CTSCOPE* ct = create_ctscope();
    C_ioscope* io = (st && ct) ? new (std::nothrow) C_ioscope(ct, st, catcher) : nullptr;
    catcher->release(); // the io scope holds its own reference
    // The two scopes pass to the io scope only once it exists. Until then they belong to this
    // function, which destroys whichever was made.
    if (!io) {
        if (st)
            st->destroy();
        if (ct)
            ct->destroy();
        return nullptr;
    }
    return io;
}

// Makes an io scope with fresh type scopes but the catcher of the given one, which spares
// registering the global elements again. Null without a scope or catcher to copy from.
xmlbind::impl::IOSCOPE* create_ioscope_like(xmlbind::impl::IOSCOPE* like)
{
    A_catcher* catcher = like ? like->catcher() : nullptr;
    if (!catcher)
        return nullptr;
    STSCOPE* st = create_stscope();
    CTSCOPE* ct = create_ctscope();
    // The catcher is only borrowed from the other scope, so there is no release here. The new
    // scope's own reference keeps it alive even if the other scope is destroyed first.
    C_ioscope* io = (st && ct) ? new (std::nothrow) C_ioscope(ct, st, catcher) : nullptr;
    if (!io) {
        if (st)
            st->destroy();
        if (ct)
            ct->destroy();
    }
    return io;
}

} // namespace msox
