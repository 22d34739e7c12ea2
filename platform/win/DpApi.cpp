// CryptProtectData over libsodium with a per-user key file.
#include "platform/win/DpApi.h"

#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/WinError.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr BYTE kMagic[4] = {'Q', 'V', 'D', 'P'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeader = 8;
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

struct Key {
    BYTE bytes[kKeyBytes] = {};
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Reads an existing key file; 0, ERROR_FILE_NOT_FOUND, or the reason it is refused.
DWORD ReadKey(const std::string& path, Key& key)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    struct stat st {};
    DWORD rc = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        rc = ERROR_ACCESS_DENIED; // a key others can read protects nothing
    else if (st.st_size != static_cast<off_t>(kKeyBytes) || ::read(fd, key.bytes, kKeyBytes) != ssize_t(kKeyBytes))
        rc = ERROR_INVALID_DATA;
    ::close(fd);
    return rc;
}

// Makes the key file when it is missing; two processes racing end with the same key.
DWORD LoadKey(Key& key)
{
    const std::string dir = qvreg::ConfigDir();
    const std::string path = dir + "/dpapi.key";
    DWORD rc = ReadKey(path, key);
    if (rc != ERROR_FILE_NOT_FOUND)
        return rc;
    if (DWORD made = qvreg::MakeDirs(dir))
        return made;
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        return ERROR_ACCESS_DENIED;
    Key fresh;
    randombytes_buf(fresh.bytes, kKeyBytes);
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, fresh.bytes, kKeyBytes) == ssize_t(kKeyBytes) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    if (!written)
        return ERROR_WRITE_FAULT;
    (void)linked; // lost a race: the other process's key is the one on disk
    return ReadKey(path, key);
}

void PutU32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

uint32_t GetU32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<BYTE> AssociatedData(const BYTE* header, const DATA_BLOB* entropy)
{
    std::vector<BYTE> ad(header, header + kHeader);
    if (entropy && entropy->cbData && entropy->pbData)
        ad.insert(ad.end(), entropy->pbData, entropy->pbData + entropy->cbData);
    return ad;
}

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

bool Ready() { return sodium_init() >= 0; }

} // namespace

BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                             PVOID pPromptStruct, DWORD /*dwFlags*/, DATA_BLOB* pDataOut)
{
    if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData) || pvReserved || pPromptStruct)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!Ready())
        return Fail(ERROR_INVALID_FUNCTION);
    Key key;
    if (DWORD rc = LoadKey(key))
        return Fail(rc);

    // Plain text: the description's length in UTF-16 units, the description, the data.
    std::vector<BYTE> plain;
    uint32_t descrLen = 0;
    if (szDataDescr)
        while (szDataDescr[descrLen])
            ++descrLen;
    PutU32(plain, descrLen);
    for (uint32_t i = 0; i < descrLen; ++i) {
        plain.push_back(BYTE(szDataDescr[i]));
        plain.push_back(BYTE(szDataDescr[i] >> 8));
    }
    plain.insert(plain.end(), pDataIn->pbData, pDataIn->pbData + pDataIn->cbData);

    std::vector<BYTE> blob(kMagic, kMagic + 4);
    PutU32(blob, kVersion);
    const std::vector<BYTE> ad = AssociatedData(blob.data(), pOptionalEntropy);
    blob.resize(kHeader + kNonceBytes + plain.size() + kTagBytes);
    BYTE* nonce = blob.data() + kHeader;
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long sealed = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &sealed, plain.data(), plain.size(), ad.data(),
                                               ad.size(), nullptr, nonce, key.bytes);
    sodium_memzero(plain.data(), plain.size());

    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, blob.size()));
    if (!out)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(out, blob.data(), blob.size());
    pDataOut->pbData = out;
    pDataOut->cbData = DWORD(blob.size());
    return TRUE;
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                               PVOID pvReserved, PVOID pPromptStruct, DWORD /*dwFlags*/, DATA_BLOB* pDataOut)
{
    if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData) || pvReserved || pPromptStruct)
        return Fail(ERROR_INVALID_PARAMETER);
    const BYTE* in = pDataIn->pbData;
    const size_t size = pDataIn->cbData;
    if (size < kHeader + kNonceBytes + kTagBytes + 4 || std::memcmp(in, kMagic, 4) != 0 || GetU32(in + 4) != kVersion)
        return Fail(ERROR_INVALID_DATA);
    if (!Ready())
        return Fail(ERROR_INVALID_FUNCTION);
    Key key;
    if (DWORD rc = LoadKey(key))
        return Fail(rc);

    const std::vector<BYTE> ad = AssociatedData(in, pOptionalEntropy);
    const BYTE* nonce = in + kHeader;
    const size_t sealedSize = size - kHeader - kNonceBytes;
    std::vector<BYTE> plain(sealedSize - kTagBytes);
    unsigned long long opened = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &opened, nullptr, nonce + kNonceBytes, sealedSize,
                                                   ad.data(), ad.size(), nonce, key.bytes) != 0)
        return Fail(ERROR_INVALID_DATA);
    const uint32_t descrLen = GetU32(plain.data());
    if (descrLen > (opened - 4) / 2) {
        sodium_memzero(plain.data(), plain.size());
        return Fail(ERROR_INVALID_DATA);
    }
    const size_t dataAt = 4 + size_t(descrLen) * 2;
    const size_t dataSize = opened - dataAt;

    LPWSTR descr = nullptr;
    if (ppszDataDescr) {
        descr = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (size_t(descrLen) + 1) * sizeof(WCHAR)));
        if (!descr)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        for (uint32_t i = 0; i < descrLen; ++i)
            descr[i] = WCHAR(plain[4 + 2 * i] | plain[5 + 2 * i] << 8);
        descr[descrLen] = 0;
    }
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, dataSize ? dataSize : 1));
    if (!out) {
        if (descr)
            LocalFree(descr);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (dataSize)
        std::memcpy(out, plain.data() + dataAt, dataSize);
    sodium_memzero(plain.data(), plain.size());
    if (ppszDataDescr)
        *ppszDataDescr = descr;
    pDataOut->pbData = out;
    pDataOut->cbData = DWORD(dataSize);
    return TRUE;
}
