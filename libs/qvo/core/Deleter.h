// Deleters: small heap objects that know one object and destroy it when asked.
#pragma once

namespace qvo {

class deleter_base {
public:
    virtual ~deleter_base() = default;
    // Destroys the held object (once; later calls do nothing).
    virtual void dispose() = 0;
    // Destroys the deleter itself.
    virtual void destroy() = 0;
};

template <class T>
struct checked_deleter {
    void operator()(T* p) const
    {
        static_assert(sizeof(T) > 0, "incomplete type");
        delete p;
    }
};

template <class T, class Policy = checked_deleter<T>>
class deleter_impl final : public deleter_base {
public:
    explicit deleter_impl(T* p) : m_p(p) {}
    void dispose() override
    {
        if (m_p)
            Policy()(m_p);
        m_p = nullptr;
    }
    void destroy() override { delete this; }

private:
    T* m_p;
};

} // namespace qvo
