/*
 * Keeps the last skin path asked for and the set of windows that would take a skin, while LoadSkin
 * reports failure whatever it is given.
 */
#include "support/qvtool/look/SkinManager.h"

BOOL CXTPSkinManager::LoadSkin(LPCTSTR lpszResourcePath, LPCTSTR)
{
    m_strPath = lpszResourcePath ? lpszResourcePath : u"";
    return FALSE;
}

void CXTPSkinManager::ApplyWindow(HWND hWnd)
{
    if (hWnd != nullptr)
        m_windows.insert(hWnd);
}

void CXTPSkinManager::Remove(HWND hWnd) { m_windows.erase(hWnd); }

CXTPSkinManager* AFX_CDECL XTPSkinManager()
{
    static CXTPSkinManager manager;
    return &manager;
}
