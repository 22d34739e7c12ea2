/*
 * Stores nodes under numeric keys in an ordered map and, separately, hands out identity numbers
 * for objects. Iterators walk a snapshot copied from the map, so later changes to the map do not
 * disturb a walk. Identity numbers come from one process-wide counter and are remembered in the
 * object's own properties, so asking again gives the same number.
 */
#include "libs/qvow/impex/Escher.h"

#include "libs/qvo/core/EntityRoot.h"

#include <atomic>
#include <map>
#include <vector>

namespace qvo::impex {

namespace {

// Properties that give an object its identity: the id and the object it was given to, so a
// copy of the object (which copies its properties) is told apart and gets its own.
constexpr LONG prop_identity = 0x4E960;
constexpr LONG prop_identity_owner = 0x4E961;

// Last number handed out. 0 stands for no identity, so the first object gets 1.
std::atomic<ULONG> g_last_identity{0};

class vector_iterator final : public I_node_map::iterator {
public:
    explicit vector_iterator(std::vector<I_node_map::entry> items) : m_items(std::move(items)) {}
    I_node_map::iterator* clone() const override
    {
        auto* c = new vector_iterator(m_items);
        c->m_pos = m_pos;
        return c;
    }
    void reset() override { m_pos = 0; }
    void next() override
    {
        if (m_pos < m_items.size())
            ++m_pos;
    }
    bool is_done() const override { return m_pos >= m_items.size(); }
    // Call only while is_done() is false: the index is not checked here.
    void current(I_node_map::entry& out) const override { out = m_items[m_pos]; }

private:
    std::vector<I_node_map::entry> m_items;
    size_t m_pos = 0;
};

class IMP_node_map : public O_entity_root, public I_node_map {
public:
    result32 final_construct(ctx::c_ctx) { return ok; }
    void set_node(ctx::c_ctx, ULONG key, TPtr<I_node> node) override { m_nodes[key] = std::move(node); }
    TPtr<I_node> find_node(ctx::c_ctx, ULONG key) override
    {
        auto it = m_nodes.find(key);
        return it == m_nodes.end() ? TPtr<I_node>() : it->second;
    }
    iterator* all_nodes() override
    {
        return new vector_iterator(std::vector<entry>(m_nodes.begin(), m_nodes.end()));
    }

private:
    std::map<ULONG, TPtr<I_node>> m_nodes;
};

} // namespace

TPtr<I_node_map> create_node_map(ctx::c_ctx ctx)
{
    return create_entity<I_node_map, IMP_node_map>(ctx);
}

// Returns 0 for an object without properties. If object A has number 5, a copy of it carries 5
// together with A's pointer; the copy's own pointer differs, so it is given a fresh number.
ULONG identity_of(TPtr<I_entity> object)
{
    TPtr<I_properties> props = query<I_properties>(object);
    if (!props)
        return 0;
    const ctx::c_ctx c = ctx::c_ctx::local();
    void* const self = object->identity();
    const ULONG id = props->get_property(c, prop_identity).get<ULONG>(0);
    if (id != 0 && props->get_property(c, prop_identity_owner).get<void*>(nullptr) == self)
        return id;
    ULONG fresh = ++g_last_identity;
    // A counter that wraps round to 0 is stepped once more, because 0 would read as no identity on
    // the next call.
    if (fresh == 0)
        fresh = ++g_last_identity;
    props->set_property(c, prop_identity, c_variant::make<ULONG>(fresh));
    props->set_property(c, prop_identity_owner, c_variant::make<void*>(self));
    return fresh;
}

} // namespace qvo::impex
