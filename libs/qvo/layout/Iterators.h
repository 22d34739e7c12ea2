// Iterators that the receiver walks and deletes, implemented once over standard containers.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo {

// Passing tags: elements handed out as copies (a new counted reference for smart
// pointers) or as a reference to the element in place.
struct arg_by_val {};
struct arg_by_ref {};

namespace iterators {

template <class Element, class Tag>
class T_I_simple;

template <class Element>
class T_I_simple<Element, arg_by_val> {
public:
    virtual ~T_I_simple() = default;
    // A new iterator over the same range at the same position.
    virtual T_I_simple* clone() const = 0;
    virtual void reset() = 0;
    // At the end nothing changes.
    virtual void next() = 0;
    virtual bool is_done() const = 0;
    // Reading past the end is the caller's fault.
    virtual void current(Element& out) const = 0;
    Element current() const
    {
        Element e{};
        current(e);
        return e;
    }
};

template <class Element>
class T_I_simple<Element, arg_by_ref> {
public:
    virtual ~T_I_simple() = default;
    virtual T_I_simple* clone() const = 0;
    virtual void reset() = 0;
    virtual void next() = 0;
    virtual bool is_done() const = 0;
    virtual Element* current() const = 0;
};

namespace impl {

// The only extension policy: no extension.
struct NOXT {
    static bool query_extension(DWORD) { return false; }
};

// Hands a stored element out as it is.
struct same_element {
    template <class T>
    const T& operator()(const T& v) const
    {
        return v;
    }
};

// Hands a stored entity out cast to the element's interface (empty when it lacks it).
template <class I>
struct cast_element {
    template <class J, class RC, class X>
    TPtr<I> operator()(const TPtr<J, RC, X>& v) const
    {
        return query<I>(v);
    }
};

template <class Interface, class ConstIter, class Policy = NOXT, class Convert = same_element>
class IMP_simple;

template <class Element, class ConstIter, class Policy, class Convert>
class IMP_simple<T_I_simple<Element, arg_by_val>, ConstIter, Policy, Convert>
    : public T_I_simple<Element, arg_by_val> {
public:
    // keeper: an optional owner kept alive for the iterator's life (null: none).
    IMP_simple(ConstIter first, ConstIter last, I_entity* keeper = nullptr)
        : m_first(first), m_last(last), m_pos(first), m_keeper(keeper)
    {
        if (m_keeper)
            m_keeper->add_ref();
    }
    IMP_simple(const IMP_simple& o) : m_first(o.m_first), m_last(o.m_last), m_pos(o.m_pos), m_keeper(o.m_keeper)
    {
        if (m_keeper)
            m_keeper->add_ref();
    }
    IMP_simple& operator=(const IMP_simple&) = delete;
    ~IMP_simple() override
    {
        if (m_keeper)
            m_keeper->release();
    }

    T_I_simple<Element, arg_by_val>* clone() const override { return new IMP_simple(*this); }
    void reset() override { m_pos = m_first; }
    void next() override
    {
        if (m_pos != m_last)
            ++m_pos;
    }
    bool is_done() const override { return m_pos == m_last; }
    using T_I_simple<Element, arg_by_val>::current;
    void current(Element& out) const override { out = Convert()(*m_pos); }
    virtual bool query_extension(DWORD id) const { return Policy::query_extension(id); }

private:
    ConstIter m_first;
    ConstIter m_last;
    ConstIter m_pos;
    I_entity* m_keeper;
};

template <class Element, class ConstIter, class Policy, class Convert>
class IMP_simple<T_I_simple<Element, arg_by_ref>, ConstIter, Policy, Convert>
    : public T_I_simple<Element, arg_by_ref> {
public:
    IMP_simple(ConstIter first, ConstIter last, I_entity* keeper = nullptr)
        : m_first(first), m_last(last), m_pos(first), m_keeper(keeper)
    {
        if (m_keeper)
            m_keeper->add_ref();
    }
    IMP_simple(const IMP_simple& o) : m_first(o.m_first), m_last(o.m_last), m_pos(o.m_pos), m_keeper(o.m_keeper)
    {
        if (m_keeper)
            m_keeper->add_ref();
    }
    IMP_simple& operator=(const IMP_simple&) = delete;
    ~IMP_simple() override
    {
        if (m_keeper)
            m_keeper->release();
    }

    T_I_simple<Element, arg_by_ref>* clone() const override { return new IMP_simple(*this); }
    void reset() override { m_pos = m_first; }
    void next() override
    {
        if (m_pos != m_last)
            ++m_pos;
    }
    bool is_done() const override { return m_pos == m_last; }
    // The element in place; the container's elements are handed out for change.
    Element* current() const override { return const_cast<Element*>(&*m_pos); }
    virtual bool query_extension(DWORD id) const { return Policy::query_extension(id); }

private:
    ConstIter m_first;
    ConstIter m_last;
    ConstIter m_pos;
    I_entity* m_keeper;
};

// A new iterator over a whole container, without keeper.
template <class Interface, class Convert = same_element, class Container>
Interface* make_simple(const Container& c)
{
    return new IMP_simple<Interface, typename Container::const_iterator, NOXT, Convert>(c.begin(), c.end());
}

} // namespace impl
} // namespace iterators
} // namespace qvo
