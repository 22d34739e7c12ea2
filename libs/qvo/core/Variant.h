// A typed value in a shared, counted holder: how values travel through contexts.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/core/TPtr.h"

struct IUnknown;

namespace qvo {

struct empty_type {};

namespace variant_impl {

// Store type tags; a type without a specialisation cannot be stored.
template <class T>
struct store_tag;
template <>
struct store_tag<empty_type> : std::integral_constant<LONG, 1> {};
template <>
struct store_tag<LONG> : std::integral_constant<LONG, 2> {};
template <>
struct store_tag<ULONG> : std::integral_constant<LONG, 3> {};
template <>
struct store_tag<TPtr<I_entity>> : std::integral_constant<LONG, 5> {};
template <>
struct store_tag<TDPoint<double>> : std::integral_constant<LONG, 6> {};
template <>
struct store_tag<TDRect<double>> : std::integral_constant<LONG, 7> {};
template <>
struct store_tag<double> : std::integral_constant<LONG, 13> {};
template <>
struct store_tag<TComPtr<IUnknown>> : std::integral_constant<LONG, static_cast<LONG>(0x80000001u)> {};
template <>
struct store_tag<void*> : std::integral_constant<LONG, static_cast<LONG>(0x80000002u)> {};

inline constexpr LONG tag_empty = 1;
inline constexpr LONG tag_entity = 5;
inline constexpr LONG tag_void_ptr = static_cast<LONG>(0x80000002u);

class c_store {
public:
    virtual LONG type_tag() const = 0;
    virtual ~c_store();
    virtual void* address() = 0;
    virtual result32 clone(c_store** out) const = 0;
};

template <class T>
class store_impl final : public c_store {
public:
    explicit store_impl(const T& v) : m_value(v) {}
    LONG type_tag() const override { return store_tag<T>::value; }
    void* address() override { return &m_value; }
    result32 clone(c_store** out) const override
    {
        *out = new store_impl<T>(m_value);
        return ok;
    }

private:
    T m_value;
};

struct c_holder {
    INT32 count;
    result32 status;
    c_store* store;
};

class c_variant {
public:
    // The empty variant, status ok.
    c_variant();
    c_variant(const c_variant& other);
    c_variant& operator=(const c_variant& other);
    ~c_variant();

    template <class T>
    static c_variant make(const T& value)
    {
        return c_variant(new store_impl<T>(value), ok);
    }
    // An entity, stored as a tracked pointer to its I_entity.
    template <class I, class RC, class X>
    static c_variant of_entity(const TPtr<I, RC, X>& p)
    {
        return make(TPtr<I_entity>(p ? static_cast<I_entity*>(p.get()) : nullptr));
    }
    static c_variant of_entity(I_entity* p) { return make(TPtr<I_entity>(p)); }
    // What a lookup that found nothing answers: empty store, status not_found.
    static c_variant not_found();

    result32 status() const { return m_holder->status; }
    LONG type_tag() const { return m_holder->store->type_tag(); }
    void* address() const { return m_holder->store->address(); }
    bool is_empty() const { return type_tag() == tag_empty; }
    INT32 holder_count() const { return m_holder->count; }
    bool shares_holder_with(const c_variant& o) const { return m_holder == o.m_holder; }

    // Present only when not empty, status >= 0 and the tag is T's.
    template <class T>
    bool has() const
    {
        return !is_empty() && status().succeeded() && type_tag() == store_tag<T>::value;
    }
    template <class T>
    T get(T fallback = T{}) const
    {
        return has<T>() ? *static_cast<const T*>(address()) : fallback;
    }
    // The stored entity cast to I with a fresh query; empty otherwise.
    template <class I>
    TPtr<I> entity() const
    {
        if (!has<TPtr<I_entity>>())
            return {};
        return query<I>(*static_cast<const TPtr<I_entity>*>(address()));
    }

private:
    c_variant(c_store* store, result32 status);
    void drop();
    c_holder* m_holder;
};

} // namespace variant_impl

using variant_impl::c_variant;

} // namespace qvo
