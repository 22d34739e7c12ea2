// Reference-counted argument arrays that a receiver may keep, copy and change.
#pragma once

#include "libs/qvo/layout/Iterators.h"

#include <vector>

namespace qvo::arg {

template <class Element, class Tag>
class T_I_array;

namespace detail {
// With a tag other than arg_by_ref, at hands back the element by value; changing that result
// leaves the array as it was, and set_at is the way to write.
template <class Element, class Tag>
struct array_types {
    using at_result = Element;
};
// Here at returns a reference into the vector's storage, so a later push_back that reallocates
// leaves it dangling.
template <class Element>
struct array_types<Element, arg_by_ref> {
    using at_result = Element&;
};
} // namespace detail

// A new array has count 0: its receiver takes the first reference.
template <class Element, class Tag>
class T_I_array : public I_ref_count {
public:
    using at_result = typename detail::array_types<Element, Tag>::at_result;

    virtual T_I_array* clone() const = 0;
    virtual UINT32 count() const = 0;
    virtual bool is_empty() const = 0;
    virtual iterators::T_I_simple<Element, Tag>* iterate() const = 0;
    // The index must be below the count.
    virtual at_result at(UINT32 index) = 0;
    virtual void push_back(const Element& e) = 0;
    // An index at or past the count is ignored.
    virtual void set_at(UINT32 index, const Element& e) = 0;
};

namespace imp_arr {

// Left undefined for general types; the specialisation below takes Element and Tag apart from the
// interface type, so callers name just the interface.
template <class Interface>
class IMP_simple;

template <class Element, class Tag>
class IMP_simple<T_I_array<Element, Tag>> : public T_I_array<Element, Tag> {
public:
    using Base = T_I_array<Element, Tag>;
    using at_result = typename Base::at_result;

    IMP_simple() = default;
    template <class Iter>
    IMP_simple(Iter first, Iter last) : m_items(first, last)
    {
    }

    // Copies the elements but not the count: the clone starts at 0 even when the source has
    // several holders.
    Base* clone() const override { return new IMP_simple(m_items.begin(), m_items.end()); }
    UINT32 count() const override { return static_cast<UINT32>(m_items.size()); }
    bool is_empty() const override { return m_items.empty(); }
    iterators::T_I_simple<Element, Tag>* iterate() const override
    {
        return iterators::impl::make_simple<iterators::T_I_simple<Element, Tag>>(m_items);
    }
    // There is no range check here, so an index equal to the count is already undefined behaviour.
    at_result at(UINT32 index) override { return m_items[index]; }
    void push_back(const Element& e) override { m_items.push_back(e); }
    void set_at(UINT32 index, const Element& e) override
    {
        // The range test has to come first, because the second test forms m_items[index]. The
        // address test skips assigning an element to itself, as in set_at(2, a.at(2)) with
        // arg_by_ref.
        if (index >= m_items.size() || &m_items[index] == &e)
            return;
        m_items[index] = e;
    }

    LONG add_ref() override { return ++m_count; }
    LONG release() override
    {
        // The constant 0 is returned because m_count is gone after the delete. A release needs an
        // earlier add_ref: from a fresh count of 0 it would go to -1 and miss this test.
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }

private:
    std::vector<Element> m_items;
    INT32 m_count = 0;
};

} // namespace imp_arr
} // namespace qvo::arg
