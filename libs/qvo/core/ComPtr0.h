// A counted COM pointer that knows its interface's identifier, for code that queries objects
// of other servers for one interface.
#pragma once

#include "platform/com/Unknwn.h"

#include <utility>

namespace qvo {

template <class I>
class T_com_ptr_0 {
public:
    T_com_ptr_0() = default;
    T_com_ptr_0(const T_com_ptr_0& o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    T_com_ptr_0(T_com_ptr_0&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    T_com_ptr_0& operator=(T_com_ptr_0 o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~T_com_ptr_0() { reset(); }

    static const IID& iid() { return qvcom::uuid_of<I>(); }

    // Drops the held pointer and asks the object for I; E_INVALIDARG for a null object.
    template <class U>
    HRESULT query_from(U* object)
    {
        reset();
        if (!object)
            return E_INVALIDARG;
        return object->QueryInterface(iid(), reinterpret_cast<void**>(&m_p));
    }
    void reset()
    {
        if (I* old = std::exchange(m_p, nullptr))
            old->Release();
    }
    // Takes over a pointer that already carries a reference.
    void attach(I* p)
    {
        reset();
        m_p = p;
    }
    // The slot for an out argument; the held pointer is released first.
    I** put()
    {
        reset();
        return &m_p;
    }
    I* get() const { return m_p; }
    I* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    I* m_p = nullptr;
};

} // namespace qvo
