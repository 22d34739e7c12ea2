/*
 * Converts GUIDs to and from text and makes new random ones. The two helpers in qvcom do the work:
 * GuidToString formats and ParseGuid reads, and the API functions around them check arguments,
 * sizes and memory and choose the error code. StringFromIID goes through StringFromCLSID, which
 * allocates room and lets StringFromGUID2 fill it. CoCreateGuid stands apart and draws its bits
 * from a generator kept for each thread.
 */
#include "platform/com/Guid.h"

#include "platform/com/ObjBase.h"

#include <cstring>
#include <random>

namespace qvcom {

// On failure out is left untouched, because the fields are gathered in a local GUID that is copied
// only at the end.
bool ParseGuid(std::u16string_view t, GUID& out)
{
    if (t.size() == 38) {
        if (t.front() != u'{' || t.back() != u'}')
            return false;
        t = t.substr(1, 36);
    }
    if (t.size() != 36)
        return false;
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    bool ok = true;
    // Reads hexadecimal digits from the highest down: "1F" gives 1, then (1 << 4) | 15 = 31. A bad
    // digit counts as 0 and clears ok, so the result is judged once after all fields are read.
    auto field = [&](size_t pos, int digits) -> unsigned long long {
        unsigned long long v = 0;
        for (int i = 0; i < digits; ++i) {
            int d = hex(t[pos + i]);
            if (d < 0)
                ok = false;
            v = (v << 4) | unsigned(d < 0 ? 0 : d);
        }
        return v;
    };
    // The groups of 8, 4, 4, 4 and 12 digits start at 0, 9, 14, 19 and 24, which leaves the
    // hyphens at 8, 13, 18 and 23.
    if (t[8] != u'-' || t[13] != u'-' || t[18] != u'-' || t[23] != u'-')
        return false;
    GUID g{};
    g.Data1 = DWORD(field(0, 8));
    g.Data2 = WORD(field(9, 4));
    g.Data3 = WORD(field(14, 4));
    g.Data4[0] = BYTE(field(19, 2));
    g.Data4[1] = BYTE(field(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = BYTE(field(24 + 2 * i, 2));
    if (!ok)
        return false;
    out = g;
    return true;
}

std::u16string GuidToString(const GUID& g)
{
    static const char digits[] = "0123456789ABCDEF";
    std::u16string s = u"{";
    // Writes exactly n digits, highest first, so leading zeros stay: 0xAB with n = 4 becomes
    // "00AB".
    auto put = [&](unsigned long long v, int n) {
        for (int i = n - 1; i >= 0; --i)
            s.push_back(char16_t(digits[(v >> (4 * i)) & 0xF]));
    };
    put(g.Data1, 8);
    s.push_back(u'-');
    put(g.Data2, 4);
    s.push_back(u'-');
    put(g.Data3, 4);
    s.push_back(u'-');
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    s.push_back(u'-');
    for (int i = 2; i < 8; ++i)
        put(g.Data4[i], 2);
    s.push_back(u'}');
    return s;
}

} // namespace qvcom

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    // 38 characters of text and the terminator make 39.
    if (!lpsz || cchMax < 39)
        return 0;
    std::u16string s = qvcom::GuidToString(rguid);
    std::memcpy(lpsz, s.c_str(), (s.size() + 1) * sizeof(char16_t));
    return int(s.size() + 1);
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    if (!lplpsz)
        return E_INVALIDARG;
    *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (!*lplpsz)
        return E_OUTOFMEMORY;
    StringFromGUID2(rclsid, *lplpsz, 39);
    return S_OK;
}

HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz) { return StringFromCLSID(riid, lplpsz); }

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!lpsz || !pclsid)
        return E_INVALIDARG;
    std::u16string_view text(lpsz);
    // The braced form only; anything else may be a ProgID.
    if (text.size() != 38 || !qvcom::ParseGuid(text, *pclsid)) {
        // Only text without an opening brace is tried as a ProgID. Empty text and malformed braced
        // text clear the result and give CO_E_CLASSSTRING.
        if (!text.empty() && text.front() != u'{') {
            return CLSIDFromProgID(lpsz, pclsid);
        }
        *pclsid = CLSID{};
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpsz || !lpiid)
        return E_INVALIDARG;
    std::u16string_view text(lpsz);
    // The length test keeps out the 36-character form without braces, which ParseGuid would
    // accept. On failure *lpiid keeps its old value.
    if (text.size() != 38 || !qvcom::ParseGuid(text, *lpiid))
        return CO_E_IIDSTRING;
    return S_OK;
}

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    // One engine a thread, seeded on first use, so no lock is needed.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    uint64_t a = engine(), b = engine();
    pguid->Data1 = DWORD(a);
    pguid->Data2 = WORD(a >> 32);
    // Version 4 (random), variant 10.
    pguid->Data3 = WORD(((a >> 48) & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        pguid->Data4[i] = BYTE(b >> (8 * i));
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
    pguid->Data4[0] = BYTE((pguid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
