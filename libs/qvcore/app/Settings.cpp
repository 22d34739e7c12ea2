#include "libs/qvcore/app/Settings.h"
#include "platform/win/LastError.h"

#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"
#include "platform/win/WinError.h"

namespace qvcore {

namespace {
constexpr const char16_t* kPortableFile = u".\\office_portable.ini";
}

LONG ReadRegistryValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, std::vector<BYTE>& data, DWORD* type)
{
    data.clear();
    HKEY h = nullptr;
    LONG r = RegOpenKeyExW(root, keyPath, 0, KEY_READ, &h);
    if (r != ERROR_SUCCESS)
        return r;
    DWORD t = 0, size = 0;
    r = RegQueryValueExW(h, valueName, nullptr, &t, nullptr, &size);
    if (r == ERROR_SUCCESS) {
        data.resize(size);
        r = RegQueryValueExW(h, valueName, nullptr, &t, data.empty() ? nullptr : data.data(), &size);
        data.resize(size);
    }
    RegCloseKey(h);
    if (type)
        *type = t;
    if (r != ERROR_SUCCESS)
        data.clear();
    return r;
}

BOOL ReadUserOrMachineValue(LPCWSTR keyPath, LPCWSTR valueName, std::vector<BYTE>& data, DWORD* type)
{
    return ReadRegistryValue(HKEY_CURRENT_USER, keyPath, valueName, data, type) == ERROR_SUCCESS ||
           ReadRegistryValue(HKEY_LOCAL_MACHINE, keyPath, valueName, data, type) == ERROR_SUCCESS;
}

BOOL ReadUserOrMachineDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD& value)
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        std::vector<BYTE> data;
        DWORD type = 0;
        if (ReadRegistryValue(root, keyPath, valueName, data, &type) == ERROR_SUCCESS) {
            if (type != REG_DWORD || data.size() < 4)
                return FALSE;
            value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL IsPortableSettings()
{
    DWORD a = GetFileAttributesW(kPortableFile);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

LONG WriteSettingValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void* data, DWORD size)
{
    if (!IsPortableSettings())
        return WriteRegistryValue(root, keyPath, valueName, type, data, size);
    CString text;
    if (type == REG_DWORD && size >= 4) {
        DWORD v = *static_cast<const DWORD*>(data);
        text.Format(u"0x%x", v);
    } else if (type == REG_SZ) {
        text = static_cast<const char16_t*>(data);
    } else {
        return ERROR_FILE_NOT_FOUND; // 2: the portable file keeps only numbers and texts
    }
    return WritePrivateProfileStringW(keyPath, valueName, text, kPortableFile) ? ERROR_SUCCESS : LONG(GetLastError());
}

LONG WriteRegistryValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void* data, DWORD size)
{
    HKEY h = nullptr;
    LONG r = RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    r = RegSetValueExW(h, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(h);
    return r;
}

} // namespace qvcore

CQVPath::CQVPath(const CString& fullPath) : m_strFull(fullPath)
{
    std::u16string p = fullPath.GetString();
    size_t start = 0;
    if (p.size() >= 2 && p[1] == u':') {
        m_strDrive = p.substr(0, 2).c_str();
        start = 2;
    }
    size_t slash = p.find_last_of(u"\\/");
    std::u16string file = slash == std::u16string::npos ? p.substr(start) : p.substr(slash + 1);
    if (slash != std::u16string::npos && slash + 1 > start)
        m_strFolder = p.substr(start, slash + 1 - start).c_str();
    size_t dot = file.find_last_of(u'.');
    m_strName = (dot == std::u16string::npos ? file : file.substr(0, dot)).c_str();
    m_strExt = (dot == std::u16string::npos ? std::u16string() : file.substr(dot)).c_str();
    std::u16string folder = m_strFolder.GetString();
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    size_t inner = folder.find_last_of(u"\\/");
    m_strInnermost = (inner == std::u16string::npos ? folder : folder.substr(inner + 1)).c_str();
}
