// Per-user data protection (CryptProtectData, CryptUnprotectData). The key is the user's own:
// 32 random bytes in the file "dpapi.key" of the configuration folder, made on first use with
// owner-only permissions; a key file that others could read or that belongs to someone else is
// refused. Blobs are authenticated (XChaCha20-Poly1305): a changed blob, another user's key or
// other optional entropy fails with ERROR_INVALID_DATA.
#pragma once

#include "platform/win/WinDef.h"

typedef struct _CRYPTOAPI_BLOB {
    DWORD cbData;
    BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB, CRYPT_INTEGER_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// pDataOut->pbData (and *ppszDataDescr) come from LocalAlloc; the caller frees them with
// LocalFree. pvReserved and pPromptStruct must be null.
BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                             PVOID pvReserved, PVOID pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);
BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                               PVOID pvReserved, PVOID pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);
