// CXTPSkinManager: skins for frames. No skin format is supported, so LoadSkin always fails
// and leaves the previous look; which windows would take a skin is still recorded.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"

#include <set>

#define xtpSkinApplyMetrics 1
#define xtpSkinApplyFrame 2
#define xtpSkinApplyColors 4

class CXTPSkinManager : public CCmdTarget {
public:
    // FALSE: the skin is not loaded (the previous look stays); the last name asked is kept.
    BOOL LoadSkin(LPCTSTR lpszResourcePath, LPCTSTR lpszIniFileName = nullptr);
    CString GetSkinPath() const { return m_strPath; }
    BOOL IsSkinLoaded() const { return FALSE; }
    void SetApplyOptions(DWORD dwOptions) { m_dwApplyOptions = dwOptions; }
    DWORD GetApplyOptions() const { return m_dwApplyOptions; }
    // The window takes (ApplyWindow) or leaves (Remove) the skin.
    void ApplyWindow(HWND hWnd);
    void Remove(HWND hWnd);
    BOOL IsApplied(HWND hWnd) const { return m_windows.count(hWnd) != 0; }

private:
    CString m_strPath;
    DWORD m_dwApplyOptions = xtpSkinApplyMetrics | xtpSkinApplyFrame | xtpSkinApplyColors;
    std::set<HWND> m_windows;
};
CXTPSkinManager* AFX_CDECL XTPSkinManager();
