// The pivot engine's basic types: its string (keys joined with U+0001 are split with it), integer
// point and rectangle, and the base object with its liveness and validity tests.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace orvanta::types {

// The separator of the levels of a key.
inline constexpr char16_t kKeySeparator = u'\x0001';

class CString {
public:
    CString() = default;
    CString(std::u16string text) : m_text(std::move(text)) {}
    CString(std::u16string_view text) : m_text(text) {}
    CString(const char16_t* text) : m_text(text ? text : u"") {}

    const std::u16string& str() const { return m_text; }
    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(char16_t c)
    {
        m_text += c;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    // Ordinal order of the UTF-16 units: the order of every keyed map of the engine.
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
    friend bool operator==(const CString& a, const CString& b) = default;

    // The part at a level (parts separated by sep); empty when the level is not there.
    CString extract(int level, char16_t sep = kKeySeparator) const;
    // Drops everything from the last c on; a string without c stays as it is.
    CString stripendTo(char16_t c = kKeySeparator) const;
    int countofchar(char16_t c = kKeySeparator) const;
    // The first position at which the two differ (the shorter length when one starts the
    // other); -1 when they are equal.
    int getdiffPos(const CString& other) const;

private:
    std::u16string m_text;
};

template <typename T> struct CPoint {
    T x = 0;
    T y = 0;
};

template <typename T> struct CRect {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;
    // Edges included, as the controller's hit tests count them.
    bool contains(CPoint<T> p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    T width() const { return right - left; }
    T height() const { return bottom - top; }
};

class CObject {
public:
    virtual ~CObject();
    // Alive: not yet destroyed (a destroyed object's storage answers false while it lasts).
    bool VO() const { return m_magic == kAlive; }
    // Valid: alive and consistent by the class's own test.
    bool VOE() const { return VO() && Validate(); }
    virtual bool Validate() const { return true; }

private:
    static constexpr unsigned kAlive = 0x50564f54u;
    unsigned m_magic = kAlive;
};

} // namespace orvanta::types
