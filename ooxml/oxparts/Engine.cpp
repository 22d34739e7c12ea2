#include "ooxml/oxparts/Engine.h"

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/SimpleType.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace oxparts {

using namespace xmlbind::impl;
using xmlbind::st_value;
using xmlbind::value_form;

namespace {

constexpr std::u16string_view k_xml_ns = u"http://www.w3.org/XML/1998/namespace";

std::u16string qualified(std::u16string_view uri, std::u16string_view local)
{
    std::u16string s = u"{";
    s += uri;
    s += u"}";
    s += local;
    return s;
}

// A value parsed on the read side, kept for the thread: its text keeps its room from value to
// value (a cell's reference and formula are parsed for every cell). Nothing a value is parsed by
// calls back into a handler, and it is used up before the next parse.
thread_local st_value* t_read_value __attribute__((tls_model("initial-exec"))) = nullptr;

struct ReadValueRelease {
    std::unique_ptr<st_value> owned;
    ~ReadValueRelease() { t_read_value = nullptr; }
};

thread_local ReadValueRelease t_read_value_release;

// Parses with the simple type of the id; a type the scope lacks gives an absent value. The value
// starts as a new one would (absent, zero, no flag, empty text) and is valid until the next call.
const st_value& parse_with(STSCOPE* scope, std::uint32_t st_id, value_form form, std::u16string_view text)
{
    if (!t_read_value) {
        t_read_value_release.owned = std::make_unique<st_value>();
        t_read_value = t_read_value_release.owned.get();
    }
    st_value& v = *t_read_value;
    v.form = form;
    v.failed = true;
    v.flag = 0;
    v.n.u = 0;
    v.s.clear();
    if (A_ST_base* st = scope->simple_type(st_id))
        st->parse(v, text);
    v.form = form;
    return v;
}

// A string value read as its text stands is kept as a view of that text where the tree outlives the
// objects (a part's own load): copies of every value and text were a large part of a tree's memory.
void store_value(IOCONTEXT* ctx, A_CT_base* object, std::uint16_t offset, value_form form, const st_value& v,
                 std::u16string_view source)
{
    if (ctx && ctx->shares_text && form == value_form::string && !v.failed && std::u16string_view(v.s) == source)
        object->value_share(offset, v, source);
    else
        object->value_set(offset, form, v);
}

// The printed text of a value, or false when there is nothing to write.
bool print_with(STSCOPE* scope, std::uint32_t st_id, value_form form, const st_value& v, std::u16string& text)
{
    text.clear();
    if (v.failed)
        return false;
    A_ST_base* st = scope->simple_type(st_id);
    if (!st)
        return false;
    st->print(text, v);
    if (!text.empty() || form == value_form::string)
        return true;
    // An empty text is a value only where the type takes it back (text types, the blank literal of
    // ST_TrueFalseBlank that spreadsheet note anchors carry as <x:MoveWithCells/>); anything else
    // would be an empty, invalid attribute or element.
    st_value again;
    again.form = form;
    st->parse(again, text);
    return !again.failed;
}

// A value read out of its object and its printed text, one at a time: kept for the thread, so
// that a long text or attribute value costs no allocation for its copy and none for its text in
// every element written (nothing a value is handed to calls back into a handler).
struct WriteScratch {
    st_value value;
    std::u16string text;
};

// A plain pointer read at a fixed offset of the thread (the initial-exec model: no TLS resolver
// call and no guard at each use); the scratch is made at the thread's first write and freed at
// its end by a guarded object that only that first write touches.
thread_local WriteScratch* t_write_scratch __attribute__((tls_model("initial-exec"))) = nullptr;

struct WriteScratchRelease {
    std::unique_ptr<WriteScratch> owned;
    ~WriteScratchRelease() { t_write_scratch = nullptr; }
};

thread_local WriteScratchRelease t_write_scratch_release;

WriteScratch& write_scratch()
{
    if (!t_write_scratch) {
        t_write_scratch_release.owned = std::make_unique<WriteScratch>();
        t_write_scratch = t_write_scratch_release.owned.get();
    }
    return *t_write_scratch;
}

// Stretches of a type's particles that are single children in consecutive slots: the writer tests
// four slots at a time for a set child (a run's properties hold forty, nearly all absent).
struct SingleStretch {
    std::uint16_t first; // particle index
    std::uint16_t count;
};

struct WritePlan {
    std::vector<SingleStretch> stretches; // in particle order
};

constexpr std::uint16_t k_planned_particles = 8; // fewer are walked one by one
constexpr std::uint16_t k_least_stretch = 4;

WritePlan make_plan(const ct_desc& desc)
{
    WritePlan plan;
    for (std::uint16_t k = 0; k < desc.particle_count;) {
        std::uint16_t end = k;
        while (end < desc.particle_count && desc.particles[end].kind == particle_kind::single &&
               desc.particles[end].offset == desc.particles[k].offset + (end - k) * sizeof(A_CT_base*))
            ++end;
        if (end - k >= k_least_stretch)
            plan.stretches.push_back(SingleStretch{k, static_cast<std::uint16_t>(end - k)});
        k = end > k ? end : k + 1;
    }
    return plan;
}

// The plans a thread made, with a small table of the last asked for in front: one is wanted for
// every element of a type with many particles.
struct WritePlans {
    struct Recent {
        const ct_desc* desc = nullptr;
        const WritePlan* plan = nullptr;
    };
    Recent recent[64];
    std::unordered_map<const ct_desc*, WritePlan> made;
};

thread_local WritePlans* t_write_plans __attribute__((tls_model("initial-exec"))) = nullptr;

struct WritePlansRelease {
    std::unique_ptr<WritePlans> owned;
    ~WritePlansRelease() { t_write_plans = nullptr; }
};

thread_local WritePlansRelease t_write_plans_release;

const WritePlan& write_plan(const ct_desc* desc)
{
    if (!t_write_plans) {
        t_write_plans_release.owned = std::make_unique<WritePlans>();
        t_write_plans = t_write_plans_release.owned.get();
    }
    WritePlans::Recent& recent = t_write_plans->recent[(reinterpret_cast<std::uintptr_t>(desc) >> 4) & 63];
    if (recent.desc != desc) {
        auto [it, added] = t_write_plans->made.try_emplace(desc);
        if (added)
            it->second = make_plan(*desc);
        recent = WritePlans::Recent{desc, &it->second};
    }
    return *recent.plan;
}

} // namespace

IMP_io_table::IMP_io_table(IOSCOPE* scope, A_IO_handler* parent, const ct_desc* desc)
    : IMP_io_base(scope, desc->base ? desc->base->id : 0, parent), desc_(desc)
{
}

IMP_io_table::~IMP_io_table() = default;

bool IMP_io_table::read_attribute(IOCONTEXT* ctx, const A_attribute& attribute)
{
    // The name once, compared in line with each of the type's (as is_named compares it): a cell's
    // attributes are each matched against several names.
    const qname& name = attribute.name();
    for (std::uint16_t i = 0; i < desc_->attr_count; ++i) {
        const attr_desc& a = desc_->attrs[i];
        if (!same_text(name.local, a.local) || !same_text(name.uri, a.uri))
            continue;
        const st_value& v = parse_with(st_scope(), a.st_id, a.form, attribute.value());
        if (v.failed && ctx) {
            ++ctx->dropped_values;
            std::u16string line = u"dropped value \"";
            line += attribute.value();
            line += u"\" of " + qualified(a.uri, a.local);
            ctx->note(std::move(line));
        }
        // An absent value removes the attribute: it is never written back empty.
        store_value(ctx, read_object(), a.offset, a.form, v, attribute.value());
        return true;
    }
    return false;
}

bool IMP_io_table::matches(const particle_desc& p, const qname& name, std::uint32_t& alt) const
{
    if (p.kind == particle_kind::wildcard)
        return false;
    for (std::uint16_t k = 0; k < p.alt_count; ++k) {
        const alt_desc& a = desc_->alts[p.first_alt + k];
        if (same_text(name.local, a.local) && same_text(name.uri, a.uri)) {
            alt = k;
            return true;
        }
    }
    return false;
}

void IMP_io_table::take(IOCONTEXT* ctx, const particle_desc& p, std::uint32_t k, A_node* element)
{
    const alt_desc& alt = desc_->alts[p.first_alt + k];
    A_CT_base* object = read_object();
    A_CT_base* child = nullptr;
    switch (p.kind) {
    case particle_kind::single:
        child = object->child_or_create(p.offset, alt); // a second occurrence reads into the first
        break;
    case particle_kind::list:
        child = object->list_append(p.offset, alt);
        break;
    case particle_kind::choice:
        child = object->choice_or_create(p.offset, k, alt);
        break;
    case particle_kind::choice_list:
        child = object->clist_append(p.offset, k, alt);
        break;
    case particle_kind::wildcard:
        return;
    }
    if (!child)
        return;
    if (alt.form != value_form::none) {
        // A simple-content element: its text is the value; its own attributes and children are not read.
        link_element_node(element, child);
        const st_value& v = parse_with(st_scope(), alt.type_id, alt.form, element->text_view());
        if (v.failed && ctx) {
            ++ctx->dropped_values;
            ctx->note(u"dropped the value of " + qualified(alt.uri, alt.local));
        }
        store_value(ctx, child, 0, alt.form, v, element->text_view());
        return;
    }
    read_child_element(child, this, ctx, element);
}

bool IMP_io_table::start_child_element(IOCONTEXT* ctx, A_node* element)
{
    const std::int32_t count = desc_->particle_count;
    std::uint32_t alt = 0;
    const qname& name = element->name();
    // Particles at or after the position first, moving on to a match; then all, without moving.
    for (std::int32_t k = position_; k < count; ++k) {
        if (matches(desc_->particles[k], name, alt)) {
            position_ = k;
            take(ctx, desc_->particles[k], alt, element);
            return true;
        }
    }
    for (std::int32_t k = 0; k < position_ && k < count; ++k) {
        if (matches(desc_->particles[k], name, alt)) {
            take(ctx, desc_->particles[k], alt, element);
            return true;
        }
    }
    // Open content: the catcher reads any element into an object of its registered type.
    for (std::int32_t k = 0; k < count; ++k) {
        const particle_desc& p = desc_->particles[k];
        if (p.kind != particle_kind::wildcard)
            continue;
        A_CT_base* caught = io_scope()->catch_element(ctx, element, this);
        if (!caught)
            return false;
        read_object()->list_push(p.offset, caught);
        link_element_node(element, caught);
        return true;
    }
    return false;
}

bool IMP_io_table::read_text(IOCONTEXT* ctx)
{
    if (!desc_->text_st)
        return false;
    const std::u16string_view text = element()->text_view();
    const st_value& v = parse_with(st_scope(), desc_->text_st, desc_->text_form, text);
    store_value(ctx, read_object(), desc_->text_offset, desc_->text_form, v, text);
    return true;
}

void IMP_io_table::write_attributes(IOCONTEXT*, A_attributes& sink)
{
    A_CT_base* object = write_object();
    WriteScratch& scratch = write_scratch();
    std::u16string& text = scratch.text;
    st_value& v = scratch.value;
    for (std::uint16_t i = 0; i < desc_->attr_count; ++i) {
        const attr_desc& a = desc_->attrs[i];
        if (!object->value_has(a.offset))
            continue;
        object->value_get(a.offset, a.form, v);
        if (print_with(st_scope(), a.st_id, a.form, v, text))
            sink.add_fixed(a.uri, a.prefix, a.local, text);
    }
}

void IMP_io_table::write_item(IOCONTEXT* ctx, const alt_desc& alt, A_CT_base* item)
{
    if (!item)
        return;
    if (alt.form == value_form::none) {
        write_child_element(this, alt.local, item, ctx, alt.uri, alt.prefix);
        return;
    }
    WriteScratch& scratch = write_scratch();
    st_value& v = scratch.value;
    std::u16string& text = scratch.text;
    item->value_get(0, alt.form, v);
    bool value = print_with(st_scope(), alt.type_id, alt.form, v, text);
    if (!value && alt.form != value_form::string) {
        // An element without a value of its type would be invalid: it is left out.
        if (ctx)
            ctx->note(u"left out " + qualified(alt.uri, alt.local) + u" without a value");
        return;
    }
    A_node* node = io_scope()->create_fixed_node(output_node(), alt.uri, alt.prefix, alt.local);
    node->set_text(text);
    if (item->info().has_space())
        node->attributes().add_fixed(k_xml_ns, u"xml", u"space", item->info().space());
}

void IMP_io_table::write_children(IOCONTEXT* ctx)
{
    A_CT_base* object = write_object();
    const particle_desc* const particles = desc_->particles;
    const std::uint16_t count = desc_->particle_count;
    const SingleStretch* stretch = nullptr;
    const SingleStretch* stretches_end = nullptr;
    if (count >= k_planned_particles) {
        const WritePlan& plan = write_plan(desc_);
        stretch = plan.stretches.data();
        stretches_end = stretch + plan.stretches.size();
    }
    for (std::uint16_t k = 0; k < count; ++k) {
        if (stretch != stretches_end && k == stretch->first) {
            // Consecutive slots, four tested at once; a set one is written in particle order.
            const std::size_t n = stretch->count;
            A_CT_base* const* slots = object->child_slots(particles[k].offset);
            const particle_desc* at = particles + k;
            std::size_t i = 0;
            for (; i + 4 <= n; i += 4) {
                if (!(reinterpret_cast<std::uintptr_t>(slots[i]) | reinterpret_cast<std::uintptr_t>(slots[i + 1]) |
                      reinterpret_cast<std::uintptr_t>(slots[i + 2]) | reinterpret_cast<std::uintptr_t>(slots[i + 3])))
                    continue;
                for (std::size_t j = i; j < i + 4; ++j)
                    if (A_CT_base* item = slots[j])
                        write_item(ctx, desc_->alts[at[j].first_alt], item);
            }
            for (; i < n; ++i)
                if (A_CT_base* item = slots[i])
                    write_item(ctx, desc_->alts[at[i].first_alt], item);
            k = static_cast<std::uint16_t>(k + n - 1);
            ++stretch;
            continue;
        }
        // Single children outside a stretch are passed over in this loop, one load a slot (a
        // stretch starts after another kind of particle: consecutive singles in consecutive slots
        // are one stretch).
        while (particles[k].kind == particle_kind::single) {
            const particle_desc& p = particles[k];
            if (A_CT_base* item = object->child(p.offset))
                write_item(ctx, desc_->alts[p.first_alt], item);
            if (++k == count)
                return;
        }
        const particle_desc& p = particles[k];
        const alt_desc* alts = desc_->alts + p.first_alt;
        switch (p.kind) {
        case particle_kind::single:
            break;
        case particle_kind::list:
            for (std::uint32_t i = 0; i < object->list_count(p.offset); ++i)
                write_item(ctx, alts[0], object->list_at(p.offset, i));
            break;
        case particle_kind::choice: {
            std::uint32_t kind = object->choice_kind(p.offset);
            if (kind < p.alt_count)
                write_item(ctx, alts[kind], object->choice_get(p.offset, kind));
            break;
        }
        case particle_kind::choice_list:
            for (std::uint32_t i = 0; i < object->clist_count(p.offset); ++i) {
                std::uint32_t kind = object->clist_kind(p.offset, i);
                if (kind < p.alt_count)
                    write_item(ctx, alts[kind], object->clist_at(p.offset, i));
            }
            break;
        case particle_kind::wildcard:
            for (std::uint32_t i = 0; i < object->list_count(p.offset); ++i) {
                A_CT_base* item = object->list_at(p.offset, i);
                if (!item || !item->info().name) {
                    if (ctx && item)
                        ctx->note(u"left out open content without an element name");
                    continue;
                }
                const qname& n = *item->info().name;
                A_node* node = io_scope()->create_node(output_node(), n.uri, n.prefix, n.local);
                keep_prefixes(node); // open content keeps the prefixes it was read with
                if (A_IO_handler* h = io_scope()->create_handler(item->type_id(), this)) {
                    h->write(ctx, item, node);
                    h->release();
                }
            }
            break;
        }
    }
}

void IMP_io_table::write_text(IOCONTEXT*)
{
    if (!desc_->text_st)
        return;
    A_CT_base* object = write_object();
    if (!object->value_has(desc_->text_offset))
        return;
    WriteScratch& scratch = write_scratch();
    object->value_get(desc_->text_offset, desc_->text_form, scratch.value);
    if (print_with(st_scope(), desc_->text_st, desc_->text_form, scratch.value, scratch.text))
        output_node()->set_text(scratch.text);
}

} // namespace oxparts
