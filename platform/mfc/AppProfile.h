// The application's profile settings as CWinApp keeps them: values under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section> once a registry key is set,
// else in the INI file named by the profile name.
#pragma once

#include "platform/mfc/CString.h"

namespace qvmfc {

class AppProfile {
public:
    AppProfile();
    ~AppProfile();
    AppProfile(const AppProfile&) = delete;
    AppProfile& operator=(const AppProfile&) = delete;

    // Settings go to the registry from now on, under the given company key and profileName.
    void SetRegistryKey(LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName);
    // Settings go to this INI file (used while no registry key is set).
    void SetProfileName(LPCTSTR lpszProfileName);
    const CString& RegistryKey() const { return m_registryKey; }
    const CString& ProfileName() const { return m_profileName; }

    // Opened (created when missing) keys of the application and of a section; null without a
    // registry key or when the store cannot be written. The caller closes them.
    HKEY GetAppRegistryKey() const;
    HKEY GetSectionKey(LPCTSTR lpszSection) const;

    // nDefault when missing or of another type.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) const;
    // lpszDefault (or "") when missing or not a string.
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr) const;
    // A new[] copy the caller deletes; FALSE (null, 0) when missing or damaged.
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes) const;

    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) const;
    // Null lpszValue deletes the entry; null lpszEntry deletes the whole section.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) const;
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes) const;

private:
    CString m_registryKey;
    CString m_profileName;
};

// The profile of the running application (CWinApp sets it); null before one exists.
AppProfile* CurrentAppProfile();
void SetCurrentAppProfile(AppProfile* profile);

} // namespace qvmfc
