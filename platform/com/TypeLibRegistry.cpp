// Registration of type libraries in the registry store, and loading them back by GUID.
#include "platform/com/TypeLib.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"

#include <string>
#include <vector>

namespace {

// Lowercase hex without prefix or padding, the spelling used for version and language keys: 10
// gives "a", 0x409 gives "409" and 0 gives "0". Eight digits and the terminator fit the buffer.
std::u16string Hex(unsigned v)
{
    char16_t buf[16];
    swprintf(buf, 16, u"%x", v);
    return buf;
}

// Creates the key together with any missing parents, then writes one string value. A null name
// addresses the key's default value.
bool SetString(HKEY root, const std::u16string& key, LPCWSTR name, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    LSTATUS s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
    return s == ERROR_SUCCESS;
}

// Reads a key's default value, and fails when the key is absent or holds something other than a
// plain string.
bool GetString(HKEY root, const std::u16string& key, std::u16string& value)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query has no buffer and fetches just the type and byte size, so the buffer below
    // can be sized to fit.
    LSTATUS s = RegQueryValueExW(h, nullptr, nullptr, &type, nullptr, &size);
    if (s == ERROR_SUCCESS && type == REG_SZ && size >= sizeof(char16_t)) {
        // One element more than the data needs, zero-filled, so the text ends properly even if it
        // was stored without a terminator. Six bytes give 3 + 1 = 4 elements.
        std::vector<char16_t> buf(size / sizeof(char16_t) + 1);
        s = RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        value.assign(buf.data());
    } else if (s == ERROR_SUCCESS) {
        // The query itself succeeded, so the status has to be turned into an error here or the
        // caller would take the untouched value as read.
        s = ERROR_INVALID_DATA;
    }
    RegCloseKey(h);
    return s == ERROR_SUCCESS;
}

std::u16string LibKey(REFGUID guid) { return u"TypeLib\\" + qvcom::GuidToString(guid); }

} // namespace

// Writes the version key with its title, path, flags and optional help directory, then an
// Interface entry for each type that can be marshaled through the library. The "ok" flag runs
// through all the steps: the first failed write stops the rest and becomes TYPE_E_REGISTRYACCESS.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    if (!ptlib || !szFullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    // The attribute block belongs to the library and is gone after ReleaseTLibAttr, so the needed
    // fields are copied or turned into text first.
    const GUID libid = attr->guid;
    const std::u16string version = Hex(attr->wMajorVerNum) + u"." + Hex(attr->wMinorVerNum);
    const std::u16string lcid = Hex(attr->lcid);
    const WORD flags = attr->wLibFlags;
    ptlib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // The description is preferred as title, then the library name, then empty text. The result is
    // a copy, so both strings can be freed right after.
    const std::u16string title = doc ? doc : (name ? name : u"");
    SysFreeString(name);
    SysFreeString(doc);

    const std::u16string key = LibKey(libid) + u"\\" + version;
    // The language is a level below the version and the path sits below that, for example
    // 1.a\409\win32. QueryPathOfRegTypeLib rebuilds exactly this layout, so the two must change
    // together.
    bool ok = SetString(HKEY_CLASSES_ROOT, key, nullptr, title) &&
              SetString(HKEY_CLASSES_ROOT, key + u"\\" + lcid + u"\\win32", nullptr, szFullPath) &&
              SetString(HKEY_CLASSES_ROOT, key + u"\\FLAGS", nullptr, std::u16string(1, char16_t(u'0' + (flags & 7))));
    if (ok && szHelpDir)
        ok = SetString(HKEY_CLASSES_ROOT, key + u"\\HELPDIR", nullptr, szHelpDir);

    // Interfaces that automation reaches through the library.
    const std::u16string libidText = qvcom::GuidToString(libid);
    // A type that cannot be loaded is skipped and does not fail the registration, whereas a failed
    // write ends the loop through "ok".
    for (UINT i = 0; ok && i < ptlib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(ptlib->GetTypeInfo(i, &info)))
            continue;
        TYPEATTR* ta = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&ta))) {
            const bool dispatch = ta->typekind == TKIND_DISPATCH;
            // A plain interface is registered only if it is flagged as automation compatible or
            // dual, because the type-library marshaler depends on automation types. Dispatch types
            // need no such flag.
            const bool automation = ta->typekind == TKIND_INTERFACE &&
                                    (ta->wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL));
            if (dispatch || automation) {
                BSTR iname = nullptr;
                info->GetDocumentation(MEMBERID_NIL, &iname, nullptr, nullptr, nullptr);
                const std::u16string ikey = u"Interface\\" + qvcom::GuidToString(ta->guid);
                // Pure dispatch interfaces go through the dispatch proxy, the others the
                // type-library marshaler.
                const bool pureDispatch = dispatch && !(ta->wTypeFlags & TYPEFLAG_FDUAL);
                const char16_t* proxy = pureDispatch ? u"{00020420-0000-0000-C000-000000000046}"
                                                     : u"{00020424-0000-0000-C000-000000000046}";
                // The TypeLib subkey carries the library GUID as default value and the version as
                // a named value. Together they lead from an interface id back to the right version
                // key.
                ok = SetString(HKEY_CLASSES_ROOT, ikey, nullptr, iname ? iname : u"") &&
                     SetString(HKEY_CLASSES_ROOT, ikey + u"\\ProxyStubClsid32", nullptr, proxy) &&
                     SetString(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", nullptr, libidText) &&
                     SetString(HKEY_CLASSES_ROOT, ikey + u"\\TypeLib", u"Version", version);
                SysFreeString(iname);
            }
            info->ReleaseTypeAttr(ta);
        }
        info->Release();
    }
    // A registration that did not reach the store is no registration.
    if (ok && RegFlushKey(HKEY_CLASSES_ROOT) != ERROR_SUCCESS)
        ok = false;
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

// Language and platform are not looked at: the whole version key goes, with all languages
// registered below it.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND)
{
    const std::u16string key = LibKey(libID) + u"\\" + Hex(wVerMajor) + u"." + Hex(wVerMinor);
    if (RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
        return TYPE_E_REGISTRYACCESS;
    // The library's key goes with its last version.
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, LibKey(libID).c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
        DWORD subkeys = 0;
        RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(h);
        if (subkeys == 0)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, LibKey(libID).c_str());
    }
    return S_OK;
}

// Finds the version first and then the file. The version must match in its major number, the
// language may fall back. The returned string belongs to the caller, and the output is null on
// failure once the pointer check has passed.
HRESULT QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName)
{
    if (!lpbstrPathName)
        return E_INVALIDARG;
    *lpbstrPathName = nullptr;
    HKEY lib = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, LibKey(guid).c_str(), 0, KEY_READ, &lib) != ERROR_SUCCESS)
        return TYPE_E_LIBNOTREGISTERED;
    // The highest minor version of the major version asked for, not below the minor asked for.
    std::u16string best;
    // Starting at -1 lets minor version 0 win the first comparison.
    long bestMinor = -1;
    for (DWORD i = 0;; ++i) {
        char16_t name[64];
        DWORD len = 64;
        if (RegEnumKeyExW(lib, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::u16string v(name, len);
        // Both sides of the dot must have digits. Nine characters are enough for "ffff.ffff", and
        // the limit keeps either number well inside 32 bits.
        size_t dot = v.find(u'.');
        if (dot == std::u16string::npos || dot == 0 || dot + 1 >= v.size() || v.size() > 9)
            continue;
        unsigned major = 0, minor = 0;
        bool bad = false;
        for (size_t k = 0; k < v.size(); ++k) {
            if (k == dot)
                continue;
            char16_t c = v[k];
            unsigned d = c >= u'0' && c <= u'9' ? unsigned(c - u'0')
                         : (c >= u'a' && c <= u'f') ? unsigned(c - u'a' + 10)
                         : (c >= u'A' && c <= u'F') ? unsigned(c - u'A' + 10)
                                                    : 16u;
            if (d > 15) {
                bad = true;
                break;
            }
            (k < dot ? major : minor) = (k < dot ? major : minor) * 16 + d;
        }
        // With 2.0, 2.3 and 2.a registered, a request for 2.1 drops 2.0, takes 2.3 and then
        // replaces it with 2.a, which is minor version 10.
        if (bad || major != wMaj || minor < wMin || long(minor) <= bestMinor)
            continue;
        bestMinor = long(minor);
        // The name is kept as it was spelled in the registry, since it is used again to build the
        // path key.
        best = v;
    }
    RegCloseKey(lib);
    if (best.empty())
        return TYPE_E_LIBNOTREGISTERED;
    const std::u16string base = LibKey(guid) + u"\\" + best + u"\\";
    // The exact language comes first, then its primary language, then neutral: 0x409 tries "409",
    // "9" and "0". Both platforms are tried for one language before the next, so a closer language
    // outweighs the platform.
    const unsigned tries[] = {unsigned(lcid), unsigned(PRIMARYLANGID(LANGIDFROMLCID(lcid))), 0u};
    for (unsigned l : tries) {
        for (const char16_t* platform : {u"\\win32", u"\\win64"}) {
            std::u16string path;
            if (GetString(HKEY_CLASSES_ROOT, base + Hex(l) + platform, path) && !path.empty()) {
                *lpbstrPathName = SysAllocString(path.c_str());
                return *lpbstrPathName ? S_OK : E_OUTOFMEMORY;
            }
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

// Resolves the path and hands it to LoadTypeLib. The path string is freed whether or not loading
// succeeds.
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    BSTR path = nullptr;
    HRESULT hr = QueryPathOfRegTypeLib(rguid, wVerMajor, wVerMinor, lcid, &path);
    if (FAILED(hr))
        return hr;
    hr = LoadTypeLib(path, pptlib);
    SysFreeString(path);
    return hr;
}
