// Class ids and the "\1CompObj" record (clipboard format and user type) kept in storages.
#include "platform/com/StgApi.h"

#include "platform/com/ObjBase.h"
#include "platform/com/Storage/LittleEndian.h"

#include <cstring>
#include <string>
#include <vector>

using namespace qvcom::storage;

namespace {

// The literal is in two pieces because a hex escape takes in every hex digit that follows it:
// written as one piece, \x01 would swallow the C of CompObj.
const OLECHAR kCompObj[] = u"\x01" u"CompObj";
constexpr DWORD kUnicodeMarker = 0x71B239F4;
constexpr DWORD kCompObjVersion = 0x00000A03;

// Bounded cursor over the record's bytes: a read past the end yields 0 and sets `bad`.
struct Cursor {
    // Held by reference, so the vector must outlive the cursor and its copies. A copy shares the
    // bytes but has its own pos and bad.
    const std::vector<BYTE>& bytes;
    size_t pos = 0;
    bool bad = false;
    // pos never passes bytes.size(), so the unsigned subtraction cannot wrap. A failed read moves
    // pos to the end, which makes later number reads fail as well; callers can do several reads in
    // a row and test bad once.
    DWORD U32()
    {
        if (bytes.size() - pos < 4) {
            bad = true;
            pos = bytes.size();
            return 0;
        }
        DWORD v = Read32(bytes.data() + pos);
        pos += 4;
        return v;
    }
    bool AtEnd() const { return pos >= bytes.size(); }
    // The stored count includes the terminating zero: "Doc" is 4, then D, o, c, 0. Copying stops
    // at the first zero, but pos moves by the whole count so that the next field is read from its
    // own start.
    std::u16string Ansi()
    {
        DWORD n = U32();
        if (bad || n > bytes.size() - pos) {
            bad = true;
            return {};
        }
        std::u16string s;
        for (DWORD i = 0; i < n && bytes[pos + i]; ++i)
            s.push_back(char16_t(bytes[pos + i])); // Latin-1
        pos += n;
        return s;
    }
    std::u16string Unicode()
    {
        DWORD n = U32();
        // The count is in 16-bit units. Dividing the bytes left, instead of doubling n, keeps the
        // comparison from overflowing: with 7 bytes left, n may be at most 3.
        if (bad || n > (bytes.size() - pos) / 2) {
            bad = true;
            return {};
        }
        std::u16string s;
        for (DWORD i = 0; i < n; ++i) {
            char16_t c = char16_t(Read16(bytes.data() + pos + 2 * i));
            if (!c)
                break;
            s.push_back(c);
        }
        pos += size_t(n) * 2;
        return s;
    }
    // A clipboard format: none, a standard format id, or a registered format's name.
    CLIPFORMAT Format(bool unicode)
    {
        DWORD marker = U32();
        if (marker == 0 || bad)
            return 0;
        // After either marker comes a 4-byte format id. Other nonzero values are the length of a
        // name, in characters, which is stepped over below.
        if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE)
            return CLIPFORMAT(U32());
        size_t skip = unicode ? size_t(marker) * 2 : marker;
        if (skip > bytes.size() - pos) {
            bad = true;
            return 0;
        }
        pos += skip; // registered formats are not known to this process
        return 0;
    }
};

void Put32(std::vector<BYTE>& out, DWORD v)
{
    BYTE b[4];
    Write32(b, v);
    out.insert(out.end(), b, b + 4);
}

HRESULT ReadAll(IStream* stream, std::vector<BYTE>& out)
{
    STATSTG st{};
    HRESULT hr = stream->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    // The size comes from the storage, so it is capped at 1 MiB before it decides an allocation.
    if (st.cbSize.QuadPart > (1u << 20))
        return STG_E_DOCFILECORRUPT;
    out.resize(size_t(st.cbSize.QuadPart));
    ULONG got = 0;
    hr = stream->Read(out.data(), ULONG(out.size()), &got);
    // Cuts the buffer to what was really read, so that a short read shows up as a truncated record
    // in Cursor and not as trailing zeros.
    out.resize(got);
    return hr;
}

} // namespace

HRESULT ReadClassStg(LPSTORAGE pStg, CLSID* pclsid)
{
    if (!pStg || !pclsid)
        return E_INVALIDARG;
    STATSTG st{};
    // The output is written on failure too: the caller then gets CLSID_NULL along with the error.
    HRESULT hr = pStg->Stat(&st, STATFLAG_NONAME);
    *pclsid = SUCCEEDED(hr) ? st.clsid : CLSID_NULL;
    return hr;
}

HRESULT WriteClassStg(LPSTORAGE pStg, REFCLSID rclsid)
{
    if (!pStg)
        return E_INVALIDARG;
    return pStg->SetClass(rclsid);
}

HRESULT ReadClassStm(LPSTREAM pStm, CLSID* pclsid)
{
    if (!pStm || !pclsid)
        return E_INVALIDARG;
    BYTE b[16];
    ULONG got = 0;
    HRESULT hr = pStm->Read(b, 16, &got);
    if (FAILED(hr))
        return hr;
    // A short read can come with a success code, so the count is checked separately. *pclsid is
    // left untouched on this path.
    if (got != 16)
        return STG_E_READFAULT;
    pclsid->Data1 = Read32(b);
    pclsid->Data2 = Read16(b + 4);
    pclsid->Data3 = Read16(b + 6);
    std::memcpy(pclsid->Data4, b + 8, 8);
    return S_OK;
}

HRESULT WriteClassStm(LPSTREAM pStm, REFCLSID rclsid)
{
    if (!pStm)
        return E_INVALIDARG;
    // Same 16-byte form that ReadClassStm expects: the first three fields go through the
    // little-endian helpers, Data4 is copied byte by byte.
    BYTE b[16];
    Write32(b, rclsid.Data1);
    Write16(b + 4, rclsid.Data2);
    Write16(b + 6, rclsid.Data3);
    std::memcpy(b + 8, rclsid.Data4, 8);
    ULONG put = 0;
    HRESULT hr = pStm->Write(b, 16, &put);
    return FAILED(hr) ? hr : (put == 16 ? S_OK : STG_E_MEDIUMFULL);
}

HRESULT WriteFmtUserTypeStg(LPSTORAGE pstg, CLIPFORMAT cf, LPOLESTR lpszUserType)
{
    if (!pstg)
        return E_INVALIDARG;
    CLSID clsid{};
    // If the class id cannot be read, ReadClassStg leaves CLSID_NULL here and the record is
    // written with that.
    ReadClassStg(pstg, &clsid);
    std::u16string type = lpszUserType ? std::u16string(lpszUserType) : std::u16string();
    std::vector<BYTE> out;
    // Three numbers and the 16-byte class id form a 28-byte head, which ReadFmtUserTypeStg steps
    // over as seven 4-byte reads. Changing its length means changing that count.
    Put32(out, 0xFFFE0001);
    Put32(out, kCompObjVersion);
    Put32(out, 0xFFFFFFFF);
    BYTE g[16];
    Write32(g, clsid.Data1);
    Write16(g + 4, clsid.Data2);
    Write16(g + 6, clsid.Data3);
    std::memcpy(g + 8, clsid.Data4, 8);
    out.insert(out.end(), g, g + 16);
    // An empty string is a bare count of 0 with no terminator. Characters from 0x100 up become '?'
    // here and survive only in the Unicode part.
    auto ansi = [&](const std::u16string& s) {
        if (s.empty()) {
            Put32(out, 0);
            return;
        }
        Put32(out, DWORD(s.size() + 1));
        for (char16_t c : s)
            out.push_back(c < 0x100 ? BYTE(c) : BYTE('?'));
        out.push_back(0);
    };
    auto unicode = [&](const std::u16string& s) {
        if (s.empty()) {
            Put32(out, 0);
            return;
        }
        Put32(out, DWORD(s.size() + 1));
        for (char16_t c : s) {
            out.push_back(BYTE(c));
            out.push_back(BYTE(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    };
    auto format = [&]() {
        // Registered formats (0xC000 and up) would need their names; they are written as none.
        if (cf == 0 || cf >= 0xC000) {
            Put32(out, 0);
        } else {
            // A standard format takes two numbers: format 1 is stored as 0xFFFFFFFE, 1.
            Put32(out, 0xFFFFFFFE);
            Put32(out, cf);
        }
    };
    ansi(type);
    format();
    Put32(out, 0); // no ProgID
    Put32(out, kUnicodeMarker);
    unicode(type);
    format();
    Put32(out, 0);

    IStream* stream = nullptr;
    HRESULT hr = pstg->CreateStream(kCompObj, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    ULONG put = 0;
    hr = stream->Write(out.data(), ULONG(out.size()), &put);
    // Released before the result is looked at, so success and failure both give the stream back.
    stream->Release();
    return FAILED(hr) ? hr : (put == out.size() ? S_OK : STG_E_MEDIUMFULL);
}

HRESULT ReadFmtUserTypeStg(LPSTORAGE pstg, CLIPFORMAT* pcf, LPOLESTR* lplpszUserType)
{
    // Outputs are cleared before the first check, so the early error returns leave 0 and null in
    // them.
    if (pcf)
        *pcf = 0;
    if (lplpszUserType)
        *lplpszUserType = nullptr;
    if (!pstg)
        return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = pstg->OpenStream(kCompObj, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr))
        return hr;
    std::vector<BYTE> bytes;
    hr = ReadAll(stream, bytes);
    stream->Release();
    if (FAILED(hr))
        return hr;
    Cursor c{bytes};
    // Steps over the 28-byte head without comparing its values. A record shorter than that sets
    // bad, which is tested after the ANSI part.
    c.U32();
    c.U32();
    for (int i = 0; i < 5; ++i)
        c.U32();
    std::u16string type = c.Ansi();
    CLIPFORMAT cf = c.Format(false);
    if (c.bad)
        return STG_E_DOCFILECORRUPT;
    // The Unicode part is optional; when whole it wins.
    if (!c.AtEnd()) {
        // Works on a copy, so damage in the Unicode part sets u.bad and leaves the ANSI results in
        // use. The Ansi call steps over the third string, which sits before the marker.
        Cursor u = c;
        u.Ansi();
        if (u.U32() == kUnicodeMarker && !u.bad) {
            std::u16string wide = u.Unicode();
            CLIPFORMAT wcf = u.Format(true);
            if (!u.bad) {
                // Some writers leave the Unicode part empty after a full ANSI part.
                if (!wide.empty())
                    type = wide;
                if (wcf)
                    cf = wcf;
            }
        }
    }
    if (pcf)
        *pcf = cf;
    // An empty user type leaves the output null and still returns S_OK. Otherwise the caller owns
    // the string and frees it with CoTaskMemFree.
    if (lplpszUserType && !type.empty()) {
        auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((type.size() + 1) * sizeof(OLECHAR)));
        if (!p)
            return E_OUTOFMEMORY;
        std::memcpy(p, type.c_str(), (type.size() + 1) * sizeof(OLECHAR));
        *lplpszUserType = p;
    }
    return S_OK;
}
