#include "libs/inmsg/text/WStringEx.h"

#include "platform/win/CodePage.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <cstring>
#include <new>

namespace {

const WCHAR g_empty[1] = {0};

[[noreturn]] void OutOfMemory()
{
    throw static_cast<const WCHAR*>(u"Not Enough Memory");
}

WCHAR* Allocate(size_t units)
{
    auto* buffer = new (std::nothrow) WCHAR[units];
    if (!buffer)
        OutOfMemory();
    return buffer;
}

int Length(const WCHAR* s)
{
    return s ? int(std::char_traits<char16_t>::length(s)) : 0;
}

} // namespace

WStringEx::WStringEx() : m_text(const_cast<WCHAR*>(g_empty)), m_capacity(0)
{
}

WStringEx::WStringEx(const WStringEx& other) : WStringEx()
{
    AssignText(other.m_text);
}

WStringEx::WStringEx(const WCHAR* text) : WStringEx()
{
    AssignText(text);
}

WStringEx::WStringEx(WCHAR ch, int count) : WStringEx()
{
    if (count <= 0)
        return;
    WCHAR* buffer = Allocate(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
        buffer[i] = ch;
    buffer[count] = 0;
    Adopt(buffer, count + 1);
}

WStringEx::~WStringEx()
{
    FreeBuffer();
}

WStringEx& WStringEx::operator=(const WStringEx& other)
{
    if (this != &other) {
        // Copied first: a failed allocation keeps the present text.
        WStringEx copy(other);
        FreeBuffer();
        m_text = copy.m_text;
        m_capacity = copy.m_capacity;
        copy.m_text = const_cast<WCHAR*>(g_empty);
        copy.m_capacity = 0;
    }
    return *this;
}

void WStringEx::AssignText(const WCHAR* text)
{
    const int length = Length(text);
    if (length == 0) {
        FreeBuffer();
        return;
    }
    WCHAR* buffer = Allocate(size_t(length) + 1);
    std::memcpy(buffer, text, (size_t(length) + 1) * sizeof(WCHAR));
    FreeBuffer();
    Adopt(buffer, length + 1);
}

void WStringEx::Empty()
{
    FreeBuffer();
}

void WStringEx::Adopt(WCHAR* buffer, int units)
{
    m_text = buffer;
    m_capacity = units * int(sizeof(WCHAR));
}

void WStringEx::FreeBuffer()
{
    if (m_text != g_empty)
        delete[] m_text;
    m_text = const_cast<WCHAR*>(g_empty);
    m_capacity = 0;
}

int WStringEx::GetLength() const
{
    return Length(m_text);
}

bool WStringEx::IsEmpty() const
{
    return !m_text || m_text[0] == 0;
}

WCHAR* WStringEx::GetBuffer(int count)
{
    if (count > 0 && m_capacity < 2 * count) {
        WCHAR* buffer = Allocate(size_t(count));
        const int length = GetLength();
        std::memcpy(buffer, m_text, (size_t(length) + 1) * sizeof(WCHAR));
        FreeBuffer();
        Adopt(buffer, count);
    }
    return m_text;
}

void WStringEx::ReleaseBuffer(int length)
{
    if (m_text == g_empty || length < 0)
        return;
    if (length * 2 < m_capacity)
        m_text[length] = 0;
}

int WStringEx::Compare(const WCHAR* text) const
{
    return wcscmp(m_text, text ? text : g_empty);
}

void WStringEx::Append(const WStringEx& other)
{
    const int a = GetLength(), b = other.GetLength();
    if (b == 0)
        return;
    WCHAR* buffer = Allocate(size_t(a) + size_t(b) + 1);
    std::memcpy(buffer, m_text, size_t(a) * sizeof(WCHAR));
    std::memcpy(buffer + a, other.m_text, (size_t(b) + 1) * sizeof(WCHAR));
    FreeBuffer();
    Adopt(buffer, a + b + 1);
}

void WStringEx::AppendChar(WCHAR ch)
{
    const int a = GetLength();
    WCHAR* buffer = Allocate(size_t(a) + 2);
    std::memcpy(buffer, m_text, size_t(a) * sizeof(WCHAR));
    buffer[a] = ch;
    buffer[a + 1] = 0;
    FreeBuffer();
    Adopt(buffer, a + 2);
}

int WStringEx::Replace(const WCHAR* oldText, const WCHAR* newText)
{
    const int oldLength = Length(oldText);
    if (oldLength == 0)
        return 0;
    const int newLength = Length(newText);
    const std::u16string_view text(m_text, size_t(GetLength()));
    int count = 0;
    for (size_t pos = text.find(oldText); pos != std::u16string_view::npos;
         pos = text.find(oldText, pos + size_t(oldLength)))
        ++count;
    if (count == 0)
        return 0;
    std::u16string replaced;
    replaced.reserve(text.size() + size_t(count) * size_t(newLength));
    size_t from = 0;
    for (size_t pos = text.find(oldText); pos != std::u16string_view::npos;
         pos = text.find(oldText, pos + size_t(oldLength))) {
        replaced.append(text.substr(from, pos - from));
        replaced.append(newText ? newText : g_empty, size_t(newLength));
        from = pos + size_t(oldLength);
    }
    replaced.append(text.substr(from));
    if (newLength >= oldLength) {
        WCHAR* buffer = Allocate(replaced.size() + 1);
        std::memcpy(buffer, replaced.c_str(), (replaced.size() + 1) * sizeof(WCHAR));
        FreeBuffer();
        Adopt(buffer, int(replaced.size()) + 1);
    } else {
        // Shorter: in place.
        std::memcpy(m_text, replaced.c_str(), (replaced.size() + 1) * sizeof(WCHAR));
    }
    return count;
}

int WStringEx::Remove(WCHAR ch)
{
    if (m_text == g_empty)
        return 0;
    int removed = 0;
    WCHAR* out = m_text;
    for (const WCHAR* in = m_text; *in; ++in) {
        if (*in == ch)
            ++removed;
        else
            *out++ = *in;
    }
    *out = 0;
    return removed;
}

void WStringEx::Insert(int index, const WCHAR* text)
{
    const int add = Length(text);
    if (add == 0)
        return;
    if (index < 0)
        index = 0;
    const int length = GetLength();
    WCHAR* buffer = Allocate(size_t(length) + size_t(add) + 1);
    std::memcpy(buffer, m_text, size_t(index) * sizeof(WCHAR));
    std::memcpy(buffer + index, text, size_t(add) * sizeof(WCHAR));
    std::memcpy(buffer + index + add, m_text + index, (size_t(length - index) + 1) * sizeof(WCHAR));
    FreeBuffer();
    Adopt(buffer, length + add + 1);
}

void WStringEx::MakeUpper()
{
    if (m_text != g_empty)
        for (WCHAR* p = m_text; *p; ++p)
            *p = qvwin::ToUpper(*p);
}

void WStringEx::MakeLower()
{
    if (m_text != g_empty)
        for (WCHAR* p = m_text; *p; ++p)
            *p = qvwin::ToLower(*p);
}

namespace {

bool IsTrimmed(WCHAR c)
{
    return c == u'\n' || c == u'\t' || c == u' ';
}

} // namespace

void WStringEx::TrimLeft()
{
    int skip = 0;
    while (m_text[skip] && IsTrimmed(m_text[skip]))
        ++skip;
    if (skip == 0)
        return;
    WStringEx rest(m_text + skip);
    *this = rest;
}

void WStringEx::TrimRight()
{
    if (m_text == g_empty)
        return;
    for (int i = GetLength() - 1; i >= 0 && IsTrimmed(m_text[i]); --i)
        m_text[i] = 0;
}

void WStringEx::Trim()
{
    TrimLeft();
    TrimRight();
}

int WStringEx::Find(WCHAR ch) const
{
    return Find(ch, 0);
}

int WStringEx::Find(const WCHAR* text) const
{
    return Find(text, 0);
}

int WStringEx::Find(WCHAR ch, int start) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    if (start >= length)
        return -1;
    for (int i = start; i < length; ++i)
        if (m_text[i] == ch)
            return i;
    return -1;
}

int WStringEx::Find(const WCHAR* text, int start) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    if (start >= length || !text)
        return -1;
    const size_t pos = std::u16string_view(m_text, size_t(length)).find(text, size_t(start));
    return pos == std::u16string_view::npos ? -1 : int(pos);
}

int WStringEx::ReverseFind(WCHAR ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_text[i] == ch)
            return i;
    return -1;
}

WStringEx WStringEx::Left(int count) const
{
    const int length = GetLength();
    if (count > length)
        count = length;
    if (count <= 0)
        return WStringEx();
    return WStringEx(std::u16string(m_text, size_t(count)).c_str());
}

WStringEx WStringEx::Right(int count) const
{
    const int length = GetLength();
    if (count > length)
        count = length;
    if (count <= 0)
        return WStringEx();
    return WStringEx(m_text + (length - count));
}

WStringEx WStringEx::Mid(int start, int count) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start >= length || count == 0)
        return WStringEx();
    if (start + count > length)
        count = length - start;
    return WStringEx(std::u16string(m_text + start, size_t(count)).c_str());
}

void WStringEx::Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void WStringEx::FormatV(const WCHAR* format, va_list args)
{
    const std::u16string text = qvwin::FormatV(format ? format : g_empty, args);
    WCHAR* buffer = GetBuffer(int(text.size()) + 1);
    if (text.empty() && m_text == g_empty)
        return;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    ReleaseBuffer(-1);
}

WStringEx WStringEx::Concat(const WStringEx& a, const WStringEx& b)
{
    WStringEx out(a);
    out.Append(b);
    return out;
}

bool WStringEx::Equals(const WStringEx& a, const WStringEx& b)
{
    return wcscmp(a.m_text, b.m_text) == 0;
}

bool WStringEx::EqualsText(const WStringEx& a, const WCHAR* text)
{
    return wcscmp(a.m_text, text ? text : g_empty) == 0;
}

WCHAR* ToWide(WCHAR* destination, const char* text, int size, UINT codePage)
{
    if (!destination || !text)
        return nullptr;
    if (size > 0)
        destination[0] = 0;
    return MultiByteToWideChar(codePage, 0, text, -1, destination, size) ? destination : nullptr;
}

char* ToNarrow(char* destination, const WCHAR* text, int size, UINT codePage)
{
    if (!destination || !text)
        return nullptr;
    if (size > 0)
        destination[0] = 0;
    return WideCharToMultiByte(codePage, 0, text, -1, destination, size, nullptr, nullptr) ? destination : nullptr;
}
