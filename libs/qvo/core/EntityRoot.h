// Implementation root of entities, the closing templates and the creation protocol.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo {

class O_entity_root : public virtual I_entity {
public:
    // The second I_entity view of the object: it counts and casts the object itself,
    // even when the object is aggregated into another entity.
    class XInner final : public I_entity {
    public:
        explicit XInner(O_entity_root* owner) : m_owner(owner) {}
        ~XInner() override;
        LONG add_ref() override;
        LONG release() override;
        result32 cast(ISmartPtr& query) override;
        I_entity* identity() override;
        void notify(LONG value) override;

    private:
        O_entity_root* m_owner;
    };

    ~O_entity_root() override;

    // The object's own cast; classes holding another entity may forward chosen ids to it.
    virtual result32 cast_impl(ISmartPtr& query);
    virtual void on_notify(LONG value);

    // The outer entity with a reference added.
    TPtr<I_entity> outer_entity() const { return TPtr<I_entity>(m_outer); }
    I_entity* inner() { return &m_inner; }
    LONG ref_count() const { return m_refs; }

protected:
    O_entity_root() : m_inner(this) {}
    O_entity_root(const O_entity_root&) = delete;
    O_entity_root& operator=(const O_entity_root&) = delete;

    LONG inner_add_ref() { return ++m_refs; }
    LONG inner_release()
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    I_entity* self_entity() { return static_cast<I_entity*>(this); }

    INT32 m_refs = 0;
    I_entity* m_outer = nullptr;
    XInner m_inner;
};

// Closes an implementation class into a creatable entity.
template <class T>
class FINAL_entity final : public T {
public:
    template <class... A>
    explicit FINAL_entity(A&&... args) : T(std::forward<A>(args)...)
    {
        this->m_outer = static_cast<I_entity*>(this);
    }
    LONG add_ref() override { return this->inner_add_ref(); }
    LONG release() override { return this->inner_release(); }
    result32 cast(ISmartPtr& query) override { return this->cast_impl(query); }
    I_entity* identity() override { return static_cast<I_entity*>(this); }
    void notify(LONG value) override { this->on_notify(value); }
};

// Closes an implementation class that lives inside another entity: its interfaces count,
// cast and compare as the outer; its inner part keeps the object's own count and cast.
template <class T>
class FINAL_entity_agg final : public T {
public:
    template <class... A>
    explicit FINAL_entity_agg(I_entity* outer, A&&... args) : T(std::forward<A>(args)...)
    {
        this->m_outer = outer;
    }
    LONG add_ref() override { return this->m_outer->add_ref(); }
    LONG release() override { return this->m_outer->release(); }
    result32 cast(ISmartPtr& query) override { return this->m_outer->cast(query); }
    I_entity* identity() override { return this->m_outer->identity(); }
    void notify(LONG value) override { this->m_outer->notify(value); }
};

// Creation protocol: construct, hold, final_construct(args...), hand out on success, drop
// the hold (a failed object dies here unless something else took a reference).
template <class Impl, class... A>
TPtr<I_entity> construct_entity(A&&... args)
{
    auto* obj = new FINAL_entity<Impl>();
    TPtr<I_entity> hold(static_cast<I_entity*>(obj));
    if (!obj->final_construct(std::forward<A>(args)...).succeeded())
        return {};
    return hold; // the hold becomes the caller's reference
}

// Creates and casts to the wanted interface; empty when creation or the cast failed.
template <class I, class Impl, class... A>
TPtr<I> create_entity(A&&... args)
{
    return query<I>(construct_entity<Impl>(std::forward<A>(args)...));
}

// Creates an aggregated object inside outer; answers its inner part (the holder of the
// inner part controls the object's life).
template <class Impl, class... A>
TPtr<I_entity> construct_aggregate(I_entity* outer, A&&... args)
{
    auto* obj = new FINAL_entity_agg<Impl>(outer);
    I_entity* inner = obj->inner();
    inner->add_ref();
    TPtr<I_entity> out;
    if (obj->final_construct(std::forward<A>(args)...).succeeded())
        out = TPtr<I_entity>(inner);
    inner->release();
    return out;
}

} // namespace qvo
