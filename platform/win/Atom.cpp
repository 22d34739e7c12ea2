#include "platform/win/Atom.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Entry {
    std::u16string name;
    unsigned refs = 0;
};

struct Table {
    std::mutex mu;
    std::map<ATOM, Entry> atoms;
    ATOM next = 0xC000;
};

Table& globalTable()
{
    static auto* t = new Table;
    return *t;
}

Table& localTable()
{
    static auto* t = new Table;
    return *t;
}

std::u16string folded(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - 32);
    return out;
}

// An integer atom (MAKEINTATOM or "#n") sets isInt and gives its value, -1 when out of range;
// a string atom gives 0.
int parse(LPCWSTR s, bool& isInt)
{
    isInt = false;
    if ((((ULONG_PTR)s) >> 16) == 0) {
        isInt = true;
        WORD v = (WORD)(ULONG_PTR)s;
        return (v == 0 || v >= MAXINTATOM) ? -1 : v;
    }
    if (s[0] != u'#')
        return 0;
    unsigned v = 0;
    const WCHAR* p = s + 1;
    for (; *p >= u'0' && *p <= u'9' && v < 0x10000; ++p)
        v = v * 10 + (unsigned)(*p - u'0');
    if (*p || p == s + 1)
        return 0; // "#abc" is a string atom
    isInt = true;
    return (v == 0 || v >= MAXINTATOM) ? -1 : (int)v;
}

ATOM add(Table& t, LPCWSTR s, bool findOnly)
{
    bool isInt;
    int v = s ? parse(s, isInt) : -1;
    if (!s || v < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (isInt)
        return (ATOM)v;
    std::u16string_view name(s);
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string key = folded(name);
    std::lock_guard g(t.mu);
    for (auto& [atom, e] : t.atoms)
        if (folded(e.name) == key) {
            if (!findOnly)
                ++e.refs;
            return atom;
        }
    if (findOnly) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Freed atoms are reused once the range is used up.
    ATOM atom = 0;
    if (t.next != 0) {
        atom = t.next;
        t.next = (ATOM)(t.next == 0xFFFF ? 0 : t.next + 1);
    } else {
        for (unsigned a = 0xC000; a <= 0xFFFF && !atom; ++a)
            if (!t.atoms.count((ATOM)a))
                atom = (ATOM)a;
        if (!atom) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    t.atoms[atom] = Entry{std::u16string(name), 1};
    return atom;
}

ATOM remove(Table& t, ATOM atom)
{
    if (atom < MAXINTATOM)
        return 0;
    std::lock_guard g(t.mu);
    auto it = t.atoms.find(atom);
    if (it == t.atoms.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    if (--it->second.refs == 0)
        t.atoms.erase(it);
    return 0;
}

UINT nameOf(Table& t, ATOM atom, LPWSTR buf, int size)
{
    if (!buf || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name;
    if (atom == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (atom < MAXINTATOM) {
        std::string digits = std::to_string(atom);
        name.assign(1, u'#');
        name.append(digits.begin(), digits.end());
    } else {
        std::lock_guard g(t.mu);
        auto it = t.atoms.find(atom);
        if (it == t.atoms.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            buf[0] = 0;
            return 0;
        }
        name = it->second.name;
    }
    size_t n = std::min<size_t>(name.size(), (size_t)size - 1);
    std::copy_n(name.data(), n, buf);
    buf[n] = 0;
    return (UINT)n;
}

} // namespace

ATOM GlobalAddAtomW(LPCWSTR s) { return add(globalTable(), s, false); }
ATOM GlobalFindAtomW(LPCWSTR s) { return add(globalTable(), s, true); }
ATOM GlobalDeleteAtom(ATOM a) { return remove(globalTable(), a); }
UINT GlobalGetAtomNameW(ATOM a, LPWSTR buf, int size) { return nameOf(globalTable(), a, buf, size); }
ATOM AddAtomW(LPCWSTR s) { return add(localTable(), s, false); }
ATOM FindAtomW(LPCWSTR s) { return add(localTable(), s, true); }
ATOM DeleteAtom(ATOM a) { return remove(localTable(), a); }
UINT GetAtomNameW(ATOM a, LPWSTR buf, int size) { return nameOf(localTable(), a, buf, size); }
