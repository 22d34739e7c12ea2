// Registry and portable settings of the framework, and the path of the running program.
// Whenever "./office_portable.ini" exists in the current folder, settings the framework writes
// go there instead of the registry: the key path is the section, the value name the key,
// double words as the text "0x%x".
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <vector>

namespace qvcore {

constexpr const char16_t* kCommonKey = u"Software\\Orvanta 5.0\\Common";

// Reads a value of any type: 0 with its bytes and type, else the system error.
LONG ReadRegistryValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, std::vector<BYTE>& data, DWORD* type = nullptr);
// HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE; FALSE when neither has the value.
BOOL ReadUserOrMachineValue(LPCWSTR keyPath, LPCWSTR valueName, std::vector<BYTE>& data, DWORD* type = nullptr);
// A REG_DWORD of HKEY_CURRENT_USER then HKEY_LOCAL_MACHINE (a value of another type fails).
BOOL ReadUserOrMachineDword(LPCWSTR keyPath, LPCWSTR valueName, DWORD& value);
// Whether "./office_portable.ini" exists in the current folder.
BOOL IsPortableSettings();
// Writes to the portable file when it exists (REG_DWORD and REG_SZ only; other types: 2),
// else to the registry; 0 or the error code.
LONG WriteSettingValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void* data, DWORD size);
LONG WriteRegistryValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void* data, DWORD size);
inline LONG WriteSettingDword(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, DWORD value)
{
    return WriteSettingValue(root, keyPath, valueName, 4 /* REG_DWORD */, &value, sizeof value);
}

} // namespace qvcore

// The running program's full path and its parts.
class CQVPath {
public:
    explicit CQVPath(const CString& fullPath = CString());
    const CString& GetFullPath() const { return m_strFull; }
    const CString& GetDrive() const { return m_strDrive; }
    const CString& GetFolder() const { return m_strFolder; }     // with its trailing separator
    const CString& GetFileName() const { return m_strName; }     // without extension
    const CString& GetExtension() const { return m_strExt; }     // with its dot
    const CString& GetInnermostFolder() const { return m_strInnermost; }
    // Drive and folder: the folder of the program, with its trailing separator.
    CString GetProgramFolder() const { return m_strDrive + m_strFolder; }

private:
    CString m_strFull, m_strDrive, m_strFolder, m_strName, m_strExt, m_strInnermost;
};
