// MD5 (RFC 1321) behind the CryptoAPI's hash objects.
#include "platform/win/WinCrypt.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr ULONG_PTR kProvider = 0x51560001;

struct Md5 {
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint64_t length = 0; // bytes
    BYTE buffer[64] = {};
    BYTE digest[16] = {};
    bool finished = false;

    static uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    void Block(const BYTE* p)
    {
        static constexpr uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static constexpr int R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
                   uint32_t(p[i * 4 + 3]) << 24;
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const uint32_t t = d;
            d = c;
            c = b;
            b = b + Rotl(a + f + K[i] + m[g], R[i]);
            a = t;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }

    void Update(const BYTE* p, size_t n)
    {
        size_t used = size_t(length % 64);
        length += n;
        while (n > 0) {
            const size_t take = std::min(n, size_t(64) - used);
            std::memcpy(buffer + used, p, take);
            used += take;
            p += take;
            n -= take;
            if (used == 64) {
                Block(buffer);
                used = 0;
            }
        }
    }

    void Finish()
    {
        if (finished)
            return;
        const uint64_t bits = length * 8;
        const BYTE pad = 0x80;
        Update(&pad, 1);
        const BYTE zero = 0;
        while (length % 64 != 56)
            Update(&zero, 1);
        BYTE size[8];
        for (int i = 0; i < 8; ++i)
            size[i] = BYTE(bits >> (8 * i));
        Update(size, 8);
        for (int i = 0; i < 16; ++i)
            digest[i] = BYTE(state[i / 4] >> (8 * (i % 4)));
        finished = true;
    }
};

} // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR, LPCWSTR, DWORD dwProvType, DWORD)
{
    if (!phProv || dwProvType != PROV_RSA_FULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phProv = kProvider;
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD)
{
    if (hProv != kProvider) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD, HCRYPTHASH* phHash)
{
    if (!phHash || hProv != kProvider || hKey) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Algid != CALG_MD5) {
        SetLastError(DWORD(NTE_BAD_ALGID));
        return FALSE;
    }
    auto* hash = new (std::nothrow) Md5();
    if (!hash) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *phHash = reinterpret_cast<HCRYPTHASH>(hash);
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD)
{
    auto* hash = reinterpret_cast<Md5*>(hHash);
    if (!hash || (!pbData && dwDataLen)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hash->finished) {
        SetLastError(DWORD(NTE_BAD_HASH_STATE));
        return FALSE;
    }
    hash->Update(pbData, dwDataLen);
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD)
{
    auto* hash = reinterpret_cast<Md5*>(hHash);
    if (!hash || !pdwDataLen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD value = 0;
    const BYTE* data = nullptr;
    DWORD size = 4;
    switch (dwParam) {
    case HP_HASHVAL:
        hash->Finish();
        data = hash->digest;
        size = 16;
        break;
    case HP_HASHSIZE:
        value = 16;
        break;
    case HP_ALGID:
        value = CALG_MD5;
        break;
    default:
        SetLastError(DWORD(NTE_BAD_HASH));
        return FALSE;
    }
    if (!pbData) {
        *pdwDataLen = size;
        return TRUE;
    }
    if (*pdwDataLen < size) {
        *pdwDataLen = size;
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    std::memcpy(pbData, data ? data : reinterpret_cast<const BYTE*>(&value), size);
    *pdwDataLen = size;
    return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hHash)
{
    auto* hash = reinterpret_cast<Md5*>(hHash);
    if (!hash) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    delete hash;
    return TRUE;
}
