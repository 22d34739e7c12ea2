// The messaging library's wide string: one heap buffer of UTF-16 units with a terminator, every
// empty string sharing one never-written empty text, the capacity counted in bytes. Memory
// shortage throws a pointer to the constant text u"Not Enough Memory" and keeps the old text.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdarg>
#include <string>
#include <string_view>

class WStringEx {
public:
    WStringEx();
    WStringEx(const WStringEx& other);
    WStringEx(const WCHAR* text); // null: empty
    WStringEx(WCHAR ch, int count);
    virtual ~WStringEx();

    WStringEx& operator=(const WStringEx& other);
    void AssignText(const WCHAR* text);
    void Empty();

    const WCHAR* GetText() const { return m_text; }
    int GetLength() const;
    bool IsEmpty() const;
    WCHAR GetAt(int index) const { return m_text[index]; } // the caller keeps index < length
    int GetCapacity() const { return m_capacity; }         // bytes
    // Room for count units (text kept); ReleaseBuffer(-1) keeps the text up to its terminator.
    WCHAR* GetBuffer(int count);
    void ReleaseBuffer(int length = -1);
    int Compare(const WCHAR* text) const;

    void Append(const WStringEx& other);
    void AppendChar(WCHAR ch);
    // Left to right without overlap; replaced text is not searched again. Empty old: 0.
    int Replace(const WCHAR* oldText, const WCHAR* newText);
    int Remove(WCHAR ch);
    void Insert(int index, const WCHAR* text); // negative counts as 0; index == length appends
    void MakeUpper();
    void MakeLower();
    // Line feeds, tabs and blanks; carriage returns stay.
    void TrimLeft();
    void TrimRight();
    void Trim();

    int Find(WCHAR ch) const;
    int Find(const WCHAR* text) const;
    int Find(WCHAR ch, int start) const;
    int Find(const WCHAR* text, int start) const;
    int ReverseFind(WCHAR ch) const;

    WStringEx Left(int count) const;
    WStringEx Right(int count) const;
    WStringEx Mid(int start, int count) const;

    void Format(const WCHAR* format, ...);
    void FormatV(const WCHAR* format, va_list args);

    static WStringEx Concat(const WStringEx& a, const WStringEx& b);
    static bool Equals(const WStringEx& a, const WStringEx& b);
    static bool EqualsText(const WStringEx& a, const WCHAR* text);

    // The text as a standard string (the library's other code works on those).
    std::u16string Str() const { return std::u16string(m_text, size_t(GetLength())); }

private:
    void Adopt(WCHAR* buffer, int units); // takes ownership of a buffer of `units` units
    void FreeBuffer();

    WCHAR* m_text;
    int m_capacity; // bytes
};

// Narrow text of a code page to wide and back; null (and nothing converted) when a pointer is
// null or the conversion fails. Sizes: destination characters / bytes.
WCHAR* ToWide(WCHAR* destination, const char* text, int size, UINT codePage);
char* ToNarrow(char* destination, const WCHAR* text, int size, UINT codePage);
