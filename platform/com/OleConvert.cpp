/*
 * Converts an embedded object in either direction between a storage and a flat byte stream reached
 * through caller callbacks. Both directions rest on the same small helpers for little-endian
 * integers and length-prefixed strings, so the order of fields written by one function has to
 * match the order read by the other. Native data is either the payload of the "\1Ole10Native"
 * stream or a complete compound file, and the reader tells them apart by signature alone. Writing
 * gathers the native data in memory before the first byte goes out, so a storage that cannot be
 * read leaves the output untouched.
 */
#include "platform/com/OleConvert.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kOleVersion = 0x00000501;
constexpr DWORD kEmbedded = 2;
// Limit on the stored length of a header string, terminating NUL included; checked before GetAnsi
// allocates.
constexpr DWORD kMaxName = 4096;
constexpr DWORD kMaxNative = 0x10000000; // 256 MiB
const BYTE kDocfileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A zero count succeeds without calling back, so an empty vector's data(), which may be null,
// never reaches the callback.
bool Put(LPOLESTREAM s, const void* pv, DWORD cb) { return cb == 0 || s->lpstbl->Put(s, pv, cb) == cb; }

bool Put32(LPOLESTREAM s, DWORD v)
{
    BYTE b[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    return Put(s, b, 4);
}

bool Get(LPOLESTREAM s, void* pv, DWORD cb) { return cb == 0 || s->lpstbl->Get(s, pv, cb) == cb; }

bool Get32(LPOLESTREAM s, DWORD& v)
{
    BYTE b[4];
    if (!Get(s, b, 4))
        return false;
    // Each byte is widened to DWORD before shifting, because a promoted int could not hold a top
    // byte of 0x80 or more shifted by 24. Bytes 01 05 00 00 give 0x501 on a host of either byte
    // order.
    v = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 | static_cast<DWORD>(b[3]) << 24;
    return true;
}

bool PutAnsi(LPOLESTREAM s, const std::string& text)
{
    // The length counts the NUL, so "Paint" is written as 6 followed by six bytes, while an empty
    // string is a bare zero with no NUL after it.
    if (text.empty())
        return Put32(s, 0);
    return Put32(s, static_cast<DWORD>(text.size() + 1)) && Put(s, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

HRESULT GetAnsi(LPOLESTREAM s, std::string& text)
{
    DWORD n = 0;
    if (!Get32(s, n))
        return CONVERT10_E_OLESTREAM_GET;
    if (n > kMaxName)
        return CONVERT10_E_OLESTREAM_FMT;
    text.assign(n, '\0');
    if (!Get(s, text.data(), n))
        return CONVERT10_E_OLESTREAM_GET;
    // Drops the one NUL that PutAnsi counts; a string stored without a terminator is accepted as
    // it is.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return S_OK;
}

std::vector<BYTE> ReadWholeStream(IStream* stream)
{
    std::vector<BYTE> out;
    BYTE buf[65536];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got) {
        out.insert(out.end(), buf, buf + got);
        // Going over the limit returns an empty vector, which the caller rejects through its check
        // for at least four bytes.
        if (out.size() > kMaxNative)
            return {};
    }
    return out;
}

} // namespace

HRESULT OleConvertIStorageToOLESTREAM(IStorage* pstg, LPOLESTREAM lpolestream)
{
    if (!pstg || !lpolestream || !lpolestream->lpstbl)
        return E_INVALIDARG;
    CLSID clsid{};
    ReadClassStg(pstg, &clsid);
    std::string className;
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        // The header holds single-byte text, so each UTF-16 unit outside ASCII becomes '?'. A
        // class without a ProgID leaves the name empty, which is not an error.
        for (const OLECHAR* p = progId; *p; ++p)
            className.push_back(*p < 128 ? static_cast<char>(*p) : '?');
        CoTaskMemFree(progId);
    }
    std::vector<BYTE> native;
    IStream* ole10 = nullptr;
    if (SUCCEEDED(pstg->OpenStream(u"\1Ole10Native", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &ole10)) && ole10) {
        native = ReadWholeStream(ole10);
        ole10->Release();
        if (native.size() < 4)
            return CONVERT10_E_STG_NO_STD_STREAM;
        DWORD size = static_cast<DWORD>(native[0]) | static_cast<DWORD>(native[1]) << 8 |
                     static_cast<DWORD>(native[2]) << 16 | static_cast<DWORD>(native[3]) << 24;
        // The subtraction cannot wrap because shorter streams were rejected above. With a 10-byte
        // stream, a stored size of 7 fails (7 > 6), while a size of 4 keeps bytes 4 to 7 and drops
        // the last two.
        if (size > native.size() - 4)
            return CONVERT10_E_STG_NO_STD_STREAM;
        native = std::vector<BYTE>(native.begin() + 4, native.begin() + 4 + size);
    } else {
        // The whole storage as a compound file in memory.
        ILockBytes* bytes = nullptr;
        // TRUE ties the memory block to the lock bytes, so the final Release frees it as well.
        HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
        if (FAILED(hr))
            return hr;
        IStorage* copy = nullptr;
        hr = StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &copy);
        if (SUCCEEDED(hr)) {
            hr = pstg->CopyTo(0, nullptr, nullptr, copy);
            if (SUCCEEDED(hr))
                hr = copy->Commit(0);
            // The copy is committed and released before the lock bytes are flushed and measured,
            // so that the size read below covers the finished file.
            copy->Release();
        }
        if (SUCCEEDED(hr))
            hr = bytes->Flush();
        STATSTG st{};
        if (SUCCEEDED(hr))
            hr = bytes->Stat(&st, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) {
            native.resize(static_cast<size_t>(st.cbSize.QuadPart));
            ULONG got = 0;
            ULARGE_INTEGER zero{};
            hr = bytes->ReadAt(zero, native.data(), static_cast<ULONG>(native.size()), &got);
            if (SUCCEEDED(hr) && got != native.size())
                hr = STG_E_READFAULT;
        }
        bytes->Release();
        if (FAILED(hr))
            return hr;
    }
    // With the class name "Paint" the header takes 30 bytes: version 4, format 4, name 4 + 6, two
    // empty strings of 4 each and the data size 4. The || chain stops at the first failed write,
    // leaving what was already sent in the caller's stream.
    if (!Put32(lpolestream, kOleVersion) || !Put32(lpolestream, kEmbedded) || !PutAnsi(lpolestream, className) ||
        !PutAnsi(lpolestream, {}) || !PutAnsi(lpolestream, {}) || !Put32(lpolestream, static_cast<DWORD>(native.size())) ||
        !Put(lpolestream, native.data(), static_cast<DWORD>(native.size())) ||
        // No presentation follows.
        !Put32(lpolestream, kOleVersion) || !Put32(lpolestream, 0))
        return CONVERT10_E_OLESTREAM_PUT;
    return S_OK;
}

HRESULT OleConvertOLESTREAMToIStorage(LPOLESTREAM lpolestream, IStorage* pstg, const DVTARGETDEVICE*)
{
    if (!pstg || !lpolestream || !lpolestream->lpstbl)
        return E_INVALIDARG;
    DWORD version = 0, format = 0;
    if (!Get32(lpolestream, version) || !Get32(lpolestream, format))
        return CONVERT10_E_OLESTREAM_GET;
    // The version is read only to get past it; the format decides whether the object is accepted.
    if (format != kEmbedded)
        return CONVERT10_E_OLESTREAM_FMT;
    std::string className, topic, item;
    for (std::string* s : {&className, &topic, &item})
        if (HRESULT hr = GetAnsi(lpolestream, *s); FAILED(hr))
            return hr;
    DWORD size = 0;
    if (!Get32(lpolestream, size))
        return CONVERT10_E_OLESTREAM_GET;
    if (size > kMaxNative)
        return CONVERT10_E_OLESTREAM_FMT;
    // Read in pieces: a size the stream cannot back fails before much is allocated.
    std::vector<BYTE> native;
    // A size of 150000 is read as 65536, 65536 and 18928 bytes. On leaving the loop native.size()
    // equals size.
    while (native.size() < size) {
        size_t n = std::min<size_t>(65536, size - native.size());
        size_t at = native.size();
        native.resize(at + n);
        if (!Get(lpolestream, native.data() + at, static_cast<DWORD>(n)))
            return CONVERT10_E_OLESTREAM_GET;
    }
    CLSID clsid{};
    if (!className.empty()) {
        std::u16string wide(className.begin(), className.end());
        // An unknown ProgID does not fail the conversion; the null CLSID makes the class step at
        // the end be skipped.
        if (FAILED(CLSIDFromProgID(wide.c_str(), &clsid)))
            clsid = CLSID{};
    }
    HRESULT hr = S_OK;
    if (native.size() >= 8 && std::memcmp(native.data(), kDocfileSignature, 8) == 0) {
        ILockBytes* bytes = nullptr;
        hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
        if (FAILED(hr))
            return hr;
        ULONG written = 0;
        ULARGE_INTEGER zero{};
        hr = bytes->WriteAt(zero, native.data(), static_cast<ULONG>(native.size()), &written);
        IStorage* source = nullptr;
        if (SUCCEEDED(hr))
            hr = StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &source);
        if (SUCCEEDED(hr)) {
            hr = source->CopyTo(0, nullptr, nullptr, pstg);
            source->Release();
        }
        bytes->Release();
        if (FAILED(hr))
            return CONVERT10_E_OLESTREAM_FMT;
    } else {
        IStream* stream = nullptr;
        hr = pstg->CreateStream(u"\1Ole10Native", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stream);
        if (FAILED(hr))
            return hr;
        // Restores the length prefix that the opposite conversion strips. Empty native data still
        // produces a four-byte stream holding zero, which that conversion accepts.
        BYTE head[4] = {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), static_cast<BYTE>(size >> 16),
                        static_cast<BYTE>(size >> 24)};
        ULONG written = 0;
        hr = stream->Write(head, 4, &written);
        if (SUCCEEDED(hr) && !native.empty())
            hr = stream->Write(native.data(), static_cast<ULONG>(native.size()), &written);
        stream->Release();
        if (FAILED(hr))
            return hr;
    }
    // Done after the contents are in place, so the class named in the header wins over one brought
    // in by CopyTo.
    if (clsid != CLSID{})
        WriteClassStg(pstg, clsid);
    return S_OK;
}
