#include "support/qvcells/Text.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace cells {

CCText::CCText(std::u16string_view s)
{
    if (s.empty())
        return;
    size_t bytes = offsetof(Rep, data) + (s.size() + 1) * sizeof(char16_t);
    void* mem = std::malloc(bytes);
    if (!mem)
        throw std::bad_alloc();
    Rep* rep = static_cast<Rep*>(mem);
    new (&rep->refs) std::atomic<int>(1);
    rep->size = s.size();
    std::memcpy(rep->data, s.data(), s.size() * sizeof(char16_t));
    rep->data[s.size()] = 0;
    m_rep = rep;
}

CCText& CCText::operator=(const CCText& o)
{
    if (m_rep != o.m_rep) {
        o.Retain();
        Drop();
        m_rep = o.m_rep;
    }
    return *this;
}

CCText& CCText::operator=(CCText&& o) noexcept
{
    if (this != &o) {
        Drop();
        m_rep = o.m_rep;
        o.m_rep = nullptr;
    }
    return *this;
}

void CCText::Drop()
{
    if (m_rep && m_rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_rep->refs.~atomic<int>();
        std::free(m_rep);
    }
    m_rep = nullptr;
}

} // namespace cells
