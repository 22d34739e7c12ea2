// The context: a handle on a chain of counted property bags keyed by 32-bit keys.
#pragma once

#include "libs/qvo/core/Variant.h"
#include "libs/qvo/ctx/Keys.h"

#include <memory>

namespace qvo::ctx {

class I_iterator;

class I_container {
public:
    virtual ~I_container();
    virtual LONG add_ref() = 0;
    virtual LONG release() = 0;
    virtual void set_parent(smart_pointer<I_container> parent) = 0;
    // With a reference added; null for a root.
    virtual I_container* get_parent() = 0;
    virtual LONG get_level() = 0;
    // Falls through to the parents; a status not_found variant when no level has the key.
    virtual c_variant get(LONG key) = 0;
    virtual void put(LONG key, const c_variant& value) = 0;
    // Stores into every container of the chain whose level is level (none: nothing).
    virtual void put_at(LONG level, LONG key, const c_variant& value) = 0;
    // Removes from the nearest container that holds the key.
    virtual void remove(LONG key) = 0;
    virtual void remove_local(LONG key) = 0;
    virtual I_iterator* iterate() = 0;
};

// Walks one container's own keys in ascending order.
class I_iterator {
public:
    virtual ~I_iterator();
    virtual void next() = 0;
    virtual bool at_end() = 0;
    // 0 at the end.
    virtual LONG key() = 0;
    // An empty variant (status ok) at the end.
    virtual c_variant value() = 0;
    virtual I_iterator* clone() = 0;
};

class iterator {
public:
    explicit iterator(I_iterator* it) : m_it(it) {}
    I_iterator* operator->() const { return m_it.get(); }
    I_iterator* get() const { return m_it.get(); }

private:
    std::unique_ptr<I_iterator> m_it;
};

class c_ctx {
public:
    c_ctx(const c_ctx& other);
    c_ctx& operator=(const c_ctx& other);
    ~c_ctx();

    c_variant get_raw(LONG key) const;
    virtual iterator iterate() const;

    static c_ctx root_at(LONG level);
    static c_ctx sub_of(const c_ctx& parent, LONG level);
    // The per-call context: level -1 below ctx.
    static c_ctx method(const c_ctx& ctx);
    // A stand-alone context, level -1, no parent.
    static c_ctx local();

    I_container* container() const { return m_container; }
    LONG level() const { return m_container->get_level(); }

    void put(LONG key, const c_variant& v) const { m_container->put(key, v); }
    void put_at(LONG level, LONG key, const c_variant& v) const { m_container->put_at(level, key, v); }
    void remove(LONG key) const { m_container->remove(key); }
    void remove_local(LONG key) const { m_container->remove_local(key); }

    // Typed reads: the default when absent or of another type.
    template <class T>
    T get(LONG key, T fallback = T{}) const
    {
        return get_raw(key).get<T>(fallback);
    }
    template <class I>
    TPtr<I> entity(LONG key) const
    {
        return get_raw(key).entity<I>();
    }
    template <class T>
    void put_value(LONG key, const T& v) const
    {
        put(key, c_variant::make<T>(v));
    }
    template <class T>
    void put_value_at(LONG level, LONG key, const T& v) const
    {
        put_at(level, key, c_variant::make<T>(v));
    }
    template <class P>
    void put_entity(LONG key, const P& p) const
    {
        put(key, c_variant::of_entity(p));
    }
    template <class P>
    void put_entity_at(LONG level, LONG key, const P& p) const
    {
        put_at(level, key, c_variant::of_entity(p));
    }

private:
    explicit c_ctx(smart_pointer<I_container> container);
    I_container* m_container;
};

} // namespace qvo::ctx
