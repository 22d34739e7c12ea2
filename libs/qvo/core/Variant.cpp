/*
 * Implements the shared holder behind a variant: copies share one store through a plain,
 * non-atomic count, and the last owner deletes store and holder together.
 */
#include "libs/qvo/core/Variant.h"

namespace qvo::variant_impl {

c_store::~c_store() = default;

c_variant::c_variant() : c_variant(new store_impl<empty_type>(empty_type{}), ok) {}

c_variant::c_variant(c_store* store, result32 status) : m_holder(new c_holder{1, status, store}) {}

c_variant c_variant::not_found()
{
    return c_variant(new store_impl<empty_type>(empty_type{}), qvo::not_found);
}

c_variant::c_variant(const c_variant& other) : m_holder(other.m_holder)
{
    ++m_holder->count;
}

c_variant& c_variant::operator=(const c_variant& other)
{
    if (m_holder == other.m_holder)
        return *this;
    // The new holder is counted before the old one is dropped; drop() leaves m_holder null, so the
    // assignment must follow at once.
    ++other.m_holder->count;
    drop();
    m_holder = other.m_holder;
    return *this;
}

c_variant::~c_variant()
{
    drop();
}

void c_variant::drop()
{
    if (--m_holder->count == 0) {
        delete m_holder->store;
        delete m_holder;
    }
    m_holder = nullptr;
}

} // namespace qvo::variant_impl
