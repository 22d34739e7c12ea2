/*
 * Reads and writes an application's settings as integers, strings and byte blocks, in the registry
 * when a registry key is set and otherwise in the INI file named by m_profileName. Each getter and
 * setter makes that choice from m_registryKey alone. On the registry side GetSectionKey goes
 * through GetAppRegistryKey, and a KeyHolder closes the handles used inside a call. On the INI
 * side integers and byte blocks are stored as text. The process-wide pointer g_current refers to
 * one profile without owning it.
 */
#include "platform/mfc/AppProfile.h"

#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qvmfc {

namespace {
std::atomic<AppProfile*> g_current{nullptr};

// unique_ptr does not call its deleter for a null handle, so a failed open can be held and tested
// without a special case.
struct KeyCloser {
    void operator()(HKEY__* h) const { RegCloseKey(h); }
};
using KeyHolder = std::unique_ptr<HKEY__, KeyCloser>;

// Binary values in INI files: two letters 'A'..'P' a byte, low nibble first.
CString EncodeBinary(const BYTE* pData, UINT nBytes)
{
    // Byte 0x1F becomes "PB": the low nibble 15 gives 'P', then the high nibble 1 gives 'B'.
    // GetProfileBinary reverses this, so the nibble order must stay the same in both.
    CString s;
    for (UINT i = 0; i < nBytes; ++i) {
        s += TCHAR(u'A' + (pData[i] & 0x0F));
        s += TCHAR(u'A' + ((pData[i] >> 4) & 0x0F));
    }
    return s;
}
} // namespace

AppProfile::AppProfile() = default;
AppProfile::~AppProfile()
{
    // Clears g_current only while it still names this object, so destroying an older profile
    // leaves a newer one in place. The local copy is needed because compare_exchange_strong
    // overwrites its first argument when the comparison fails.
    AppProfile* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

void AppProfile::SetRegistryKey(LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName)
{
    // A null key is stored as empty, which sends settings back to the INI file. A null profile
    // name, by contrast, keeps the name set before.
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : u"";
    if (lpszProfileName != nullptr)
        m_profileName = lpszProfileName;
}

void AppProfile::SetProfileName(LPCTSTR lpszProfileName) { m_profileName = lpszProfileName ? lpszProfileName : u""; }

HKEY AppProfile::GetAppRegistryKey() const
{
    // With a registry key but an empty profile name this returns null, and the getters then report
    // a missing value rather than turn to an INI file.
    if (m_registryKey.IsEmpty() || m_profileName.IsEmpty())
        return nullptr;
    CString path = u"Software\\" + m_registryKey + u"\\" + m_profileName;
    HKEY hKey = nullptr;
    DWORD disp = 0;
    // Missing keys along the path are created, so even a read leaves the application key behind.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &hKey, &disp) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

HKEY AppProfile::GetSectionKey(LPCTSTR lpszSection) const
{
    if (lpszSection == nullptr)
        return nullptr;
    // The application key is closed on return; the section handle opened beneath it stays valid on
    // its own.
    KeyHolder app(GetAppRegistryKey());
    if (!app)
        return nullptr;
    HKEY hKey = nullptr;
    DWORD disp = 0;
    if (RegCreateKeyExW(app.get(), lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &hKey, &disp) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

UINT AppProfile::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) const
{
    if (lpszSection == nullptr || lpszEntry == nullptr)
        return UINT(nDefault);
    if (!m_registryKey.IsEmpty()) {
        KeyHolder key(GetSectionKey(lpszSection));
        if (!key)
            return UINT(nDefault);
        // cb goes in as the room in value and comes back as the stored size. Type and size are
        // both checked, so a string or a shorter value yields the default.
        DWORD type = 0, value = 0, cb = sizeof value;
        if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || cb != sizeof value)
            return UINT(nDefault);
        return value;
    }
    return GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, m_profileName);
}

CString AppProfile::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) const
{
    CString def = lpszDefault ? lpszDefault : u"";
    if (lpszSection == nullptr || lpszEntry == nullptr)
        return def;
    if (!m_registryKey.IsEmpty()) {
        KeyHolder key(GetSectionKey(lpszSection));
        if (!key)
            return def;
        // The first query passes no buffer and only learns the type and the size in bytes; the
        // second copies the data.
        DWORD type = 0, cb = 0;
        if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return def;
        std::vector<BYTE> buf(cb + sizeof(TCHAR));
        if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, buf.data(), &cb) != ERROR_SUCCESS)
            return def;
        // Characters are built from byte pairs, low byte first: 41 00 gives 'A'. The division
        // leaves out an odd last byte.
        std::u16string text(cb / sizeof(TCHAR), u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char16_t(buf[2 * i] | (buf[2 * i + 1] << 8));
        return CString(text.c_str()); // stops at the stored terminator
    }
    // INI values are read whole, however long.
    for (DWORD size = 256;; size *= 2) {
        std::u16string buf(size, u'\0');
        DWORD n = GetPrivateProfileStringW(lpszSection, lpszEntry, def, buf.data(), size, m_profileName);
        // A result of size - 1 characters may have been cut short, so the buffer doubles and the
        // value is read again. A 300-character value fills 255 places of 256, then fits at 512.
        // Growth ends at 1 << 24 characters, where whatever was read is returned.
        if (n < size - 1 || size >= (1u << 24))
            return CString(buf.c_str());
    }
}

BOOL AppProfile::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes) const
{
    if (ppData == nullptr || pBytes == nullptr)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (lpszSection == nullptr || lpszEntry == nullptr)
        return FALSE;
    if (!m_registryKey.IsEmpty()) {
        KeyHolder key(GetSectionKey(lpszSection));
        if (!key)
            return FALSE;
        DWORD type = 0, cb = 0;
        if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS || type != REG_BINARY)
            return FALSE;
        // At least one byte is allocated, so an empty registry value still gives a non-null array
        // with a count of 0.
        auto data = std::make_unique<BYTE[]>(cb ? cb : 1);
        if (RegQueryValueExW(key.get(), lpszEntry, nullptr, &type, data.get(), &cb) != ERROR_SUCCESS)
            return FALSE;
        *ppData = data.release();
        *pBytes = cb;
        return TRUE;
    }
    // A missing entry comes back as "" and fails the length test, as does an odd length, since
    // each byte takes two letters.
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    int n = text.GetLength();
    if (n == 0 || n % 2 != 0)
        return FALSE;
    auto data = std::make_unique<BYTE[]>(size_t(n / 2));
    for (int i = 0; i < n / 2; ++i) {
        // For "PB", lo is 15 and hi is 1, giving 15 | 16 = 0x1F. A character outside 'A'..'P'
        // rejects the whole value, with the out values still null and 0.
        int lo = text[2 * i] - u'A', hi = text[2 * i + 1] - u'A';
        if (lo < 0 || lo > 15 || hi < 0 || hi > 15)
            return FALSE;
        data[size_t(i)] = BYTE(lo | (hi << 4));
    }
    *ppData = data.release();
    *pBytes = UINT(n / 2);
    return TRUE;
}

BOOL AppProfile::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) const
{
    if (lpszSection == nullptr || lpszEntry == nullptr)
        return FALSE;
    if (!m_registryKey.IsEmpty()) {
        KeyHolder key(GetSectionKey(lpszSection));
        DWORD value = DWORD(nValue);
        return key && RegSetValueExW(key.get(), lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                     sizeof value) == ERROR_SUCCESS;
    }
    CString text;
    text.Format(u"%d", nValue);
    return WritePrivateProfileStringW(lpszSection, lpszEntry, text, m_profileName);
}

BOOL AppProfile::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) const
{
    if (lpszSection == nullptr)
        return FALSE;
    if (!m_registryKey.IsEmpty()) {
        if (lpszEntry == nullptr) {
            KeyHolder app(GetAppRegistryKey());
            if (!app)
                return FALSE;
            // Works from the application key because GetSectionKey would first create the section.
            // A section that is already absent counts as deleted.
            LSTATUS st = RegDeleteTreeW(app.get(), lpszSection);
            return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
        }
        KeyHolder key(GetSectionKey(lpszSection));
        if (!key)
            return FALSE;
        if (lpszValue == nullptr) {
            LSTATUS st = RegDeleteValueW(key.get(), lpszEntry);
            return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
        }
        // REG_SZ data carries its terminator, so the loop stores the zero before it leaves: "A"
        // becomes 41 00 00 00.
        std::vector<BYTE> bytes;
        for (const char16_t* p = lpszValue;; ++p) {
            bytes.push_back(BYTE(*p & 0xFF));
            bytes.push_back(BYTE(*p >> 8));
            if (*p == 0)
                break;
        }
        return RegSetValueExW(key.get(), lpszEntry, 0, REG_SZ, bytes.data(), DWORD(bytes.size())) == ERROR_SUCCESS;
    }
    // Null entries and values pass straight through, since WritePrivateProfileStringW itself takes
    // them as requests to delete.
    return WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, m_profileName);
}

BOOL AppProfile::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes) const
{
    if (lpszSection == nullptr || lpszEntry == nullptr || (pData == nullptr && nBytes != 0))
        return FALSE;
    if (!m_registryKey.IsEmpty()) {
        KeyHolder key(GetSectionKey(lpszSection));
        return key && RegSetValueExW(key.get(), lpszEntry, 0, REG_BINARY, pData, nBytes) == ERROR_SUCCESS;
    }
    return WritePrivateProfileStringW(lpszSection, lpszEntry, EncodeBinary(pData, nBytes), m_profileName);
}

AppProfile* CurrentAppProfile() { return g_current.load(); }
void SetCurrentAppProfile(AppProfile* profile) { g_current.store(profile); }

} // namespace qvmfc
