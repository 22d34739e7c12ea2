/*
 * Keeps variants in counted containers linked from child to parent; a c_ctx is a counted handle on
 * one of them. Reads climb from that container towards the root and stop at the first hit, so a
 * value put in a child hides the parent's under the same key. A child holds a reference on its
 * parent and the parent has no link back, so a sub-context keeps its whole chain alive. Containers
 * start with a count of zero and delete themselves when a release brings it back there.
 */
#include "libs/qvo/ctx/Context.h"

#include <map>

namespace qvo::ctx {

I_container::~I_container() = default;
I_iterator::~I_iterator() = default;

namespace {

class IMP_container final : public I_container {
public:
    explicit IMP_container(LONG level) : m_level(level) {}
    ~IMP_container() override
    {
        // The values are dropped while the parent is still held; releasing the parent may delete
        // it and so run on up the chain.
        m_map.clear();
        if (m_parent)
            m_parent->release();
    }

    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        // Kept in a local because m_refs no longer exists once the object has deleted itself.
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    void set_parent(smart_pointer<I_container> parent) override
    {
        I_container* p = parent.get();
        // m_parent is a raw pointer and needs a reference of its own: the one held by the argument
        // ends with the call.
        if (p)
            p->add_ref();
        I_container* old = m_parent;
        m_parent = p;
        if (old)
            old->release();
    }
    I_container* get_parent() override
    {
        if (m_parent)
            m_parent->add_ref();
        return m_parent;
    }
    LONG get_level() override { return m_level; }

    c_variant get(LONG key) override
    {
        // Walk up without recursion: chains are short, but nothing bounds them.
        for (IMP_container* c = this; c; c = static_cast<IMP_container*>(c->m_parent)) {
            // With key 85 put at a view, a read through a method context below it misses here
            // first, then returns the view's value. A stored empty variant is a hit too and ends
            // the walk.
            auto it = c->m_map.find(key);
            if (it != c->m_map.end())
                return it->second;
        }
        return c_variant::not_found();
    }
    void put(LONG key, const c_variant& value) override { m_map.insert_or_assign(key, value); }
    void put_at(LONG level, LONG key, const c_variant& value) override
    {
        for (IMP_container* c = this; c; c = static_cast<IMP_container*>(c->m_parent))
            if (c->m_level == level)
                c->put(key, value);
    }
    void remove(LONG key) override
    {
        // One entry goes at most, so a value under the same key further up becomes visible again.
        for (IMP_container* c = this; c; c = static_cast<IMP_container*>(c->m_parent))
            if (c->m_map.erase(key))
                return;
    }
    void remove_local(LONG key) override { m_map.erase(key); }
    I_iterator* iterate() override;

    class IMP_iterator final : public I_iterator {
    public:
        IMP_iterator(IMP_container* c, std::map<LONG, c_variant>::iterator pos) : m_container(c), m_pos(pos)
        {
            // The reference keeps the map alive for m_pos. Inserting keys leaves m_pos valid, but
            // erasing the entry it stands on does not.
            m_container->add_ref();
        }
        ~IMP_iterator() override { m_container->release(); }
        void next() override
        {
            if (m_pos != m_container->m_map.end())
                ++m_pos;
        }
        bool at_end() override { return m_pos == m_container->m_map.end(); }
        LONG key() override { return at_end() ? 0 : m_pos->first; }
        c_variant value() override { return at_end() ? c_variant() : m_pos->second; }
        I_iterator* clone() override { return new IMP_iterator(m_container, m_pos); }

    private:
        IMP_container* m_container;
        std::map<LONG, c_variant>::iterator m_pos;
    };

private:
    INT32 m_refs = 0;
    LONG m_level;
    // Only IMP_container parents exist: every container is made by c_ctx below.
    I_container* m_parent = nullptr;
    std::map<LONG, c_variant> m_map;
};

I_iterator* IMP_container::iterate()
{
    return new IMP_iterator(this, m_map.begin());
}

smart_pointer<I_container> new_container(LONG level, I_container* parent)
{
    smart_pointer<I_container> c(new IMP_container(level));
    if (parent)
        c->set_parent(smart_pointer<I_container>(parent));
    return c;
}

} // namespace

c_ctx::c_ctx(smart_pointer<I_container> container) : m_container(container.get())
{
    m_container->add_ref();
}

c_ctx::c_ctx(const c_ctx& other) : m_container(other.m_container)
{
    m_container->add_ref();
}

c_ctx& c_ctx::operator=(const c_ctx& other)
{
    // Adding before releasing lets a context be assigned to itself: a count of 1 goes to 2 and
    // back, never to 0.
    other.m_container->add_ref();
    m_container->release();
    m_container = other.m_container;
    return *this;
}

c_ctx::~c_ctx()
{
    m_container->release();
}

c_variant c_ctx::get_raw(LONG key) const
{
    return m_container->get(key);
}

iterator c_ctx::iterate() const
{
    return iterator(m_container->iterate());
}

c_ctx c_ctx::root_at(LONG level)
{
    return c_ctx(new_container(level, nullptr));
}

c_ctx c_ctx::sub_of(const c_ctx& parent, LONG level)
{
    return c_ctx(new_container(level, parent.m_container));
}

c_ctx c_ctx::method(const c_ctx& ctx)
{
    // Level -1 differs from the document, sheet and view levels, so a put_at for one of those
    // passes this bag by and lands in the ancestor.
    return sub_of(ctx, level_none);
}

c_ctx c_ctx::local()
{
    return c_ctx(new_container(level_none, nullptr));
}

} // namespace qvo::ctx
