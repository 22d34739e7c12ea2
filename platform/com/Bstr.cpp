// BSTR: a 32-bit byte length, the UTF-16 text and a terminating zero unit.
#include "platform/com/OleAuto.h"

#include <cstdlib>
#include <cstring>

namespace {

BSTR AllocBytes(const void* data, UINT bytes)
{
    if (bytes > 0x7FFFFFF0u)
        return nullptr;
    auto* raw = static_cast<BYTE*>(std::malloc(size_t(bytes) + 4 + sizeof(OLECHAR)));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &bytes, 4);
    if (data)
        std::memcpy(raw + 4, data, bytes);
    else
        std::memset(raw + 4, 0, bytes);
    raw[4 + bytes] = 0;
    raw[4 + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(raw + 4);
}

size_t Length(const OLECHAR* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    size_t n = Length(psz);
    if (n > 0x3FFFFFF0u)
        return nullptr;
    return AllocBytes(psz, UINT(n * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > 0x3FFFFFF0u)
        return nullptr;
    return AllocBytes(strIn, UINT(ui * sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    return SysReAllocStringLen(pbstr, psz, psz ? UINT(Length(psz)) : 0);
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    // psz may point into the old string, so copy before freeing it.
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(reinterpret_cast<BYTE*>(bstrString) - 4);
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    UINT bytes;
    std::memcpy(&bytes, reinterpret_cast<BYTE*>(bstr) - 4, 4);
    return bytes;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
