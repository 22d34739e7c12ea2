// Immutable shared UTF-16 text (values and format strings copy by reference), and the growing
// wide stream the engine prints into.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace cells {

class CCText {
public:
    CCText() = default;
    CCText(std::u16string_view s);
    CCText(const CCText& o) : m_rep(o.m_rep) { Retain(); }
    CCText(CCText&& o) noexcept : m_rep(o.m_rep) { o.m_rep = nullptr; }
    CCText& operator=(const CCText& o);
    CCText& operator=(CCText&& o) noexcept;
    ~CCText() { Drop(); }

    std::u16string_view view() const { return m_rep ? std::u16string_view(m_rep->data, m_rep->size) : std::u16string_view(); }
    std::u16string str() const { return std::u16string(view()); }
    size_t size() const { return m_rep ? m_rep->size : 0; }
    bool empty() const { return size() == 0; }
    const char16_t* c_str() const { return m_rep ? m_rep->data : u""; }
    bool operator==(const CCText& o) const { return view() == o.view(); }

private:
    struct Rep {
        std::atomic<int> refs;
        size_t size;
        char16_t data[1];
    };
    void Retain() const
    {
        if (m_rep)
            m_rep->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Drop();
    Rep* m_rep = nullptr;
};

// A wide text stream: text is appended, the whole taken at the end.
class CCWStream {
public:
    CCWStream& operator<<(char16_t c)
    {
        m_text.push_back(c);
        return *this;
    }
    CCWStream& operator<<(std::u16string_view s)
    {
        m_text.append(s);
        return *this;
    }
    CCWStream& operator<<(const char16_t* s) { return *this << std::u16string_view(s ? s : u""); }
    const std::u16string& str() const { return m_text; }
    std::u16string& str() { return m_text; }
    void clear() { m_text.clear(); }

private:
    std::u16string m_text;
};

} // namespace cells
