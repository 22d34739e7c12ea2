// The CryptoAPI's hashing as far as the suite digests data: MD5 in the verify-only context.
#pragma once

#include "platform/win/WinDef.h"

typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;
typedef UINT ALG_ID;

#define PROV_RSA_FULL 1
#define CRYPT_VERIFYCONTEXT 0xF0000000
#define CALG_MD5 0x00008003
#define HP_ALGID 0x0001
#define HP_HASHVAL 0x0002
#define HP_HASHSIZE 0x0004
#define NTE_BAD_ALGID ((HRESULT)0x80090008L)
#define NTE_BAD_HASH ((HRESULT)0x80090002L)
#define NTE_BAD_HASH_STATE ((HRESULT)0x8009000CL)

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                          DWORD dwFlags);
BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);
// CALG_MD5 only (NTE_BAD_ALGID otherwise); no key.
BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash);
// NTE_BAD_HASH_STATE once the value was read.
BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags);
// HP_HASHVAL (16 bytes; null pbData asks the size), HP_HASHSIZE, HP_ALGID (DWORDs).
BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD dwFlags);
BOOL CryptDestroyHash(HCRYPTHASH hHash);
#define CryptAcquireContext CryptAcquireContextW
