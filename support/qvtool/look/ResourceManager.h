// CXTPResourceManager: where the toolkit finds its strings, menus and templates: the module
// given (the language library), then the program's resource chain.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"
#include "platform/user/Menu.h" // LoadMenu is a macro there, as on Windows
#include "platform/win/Resource.h" // and LoadString

class CMenu;

class CXTPResourceManager {
public:
    void SetResourceHandle(HMODULE hModule) { m_hResource = hModule; }
    HMODULE GetResourceHandle() const { return m_hResource; }
    // FALSE (empty text) when the string is missing.
    BOOL LoadString(CString* pString, UINT nIDResource) const;
    BOOL LoadMenu(CMenu* pMenu, UINT nIDResource) const;
    // The module that holds the resource: the one set, else the program's chain; null.
    HMODULE FindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) const;

private:
    HMODULE m_hResource = nullptr;
};
CXTPResourceManager* AFX_CDECL XTPResourceManager();

// The string of an id through the resource manager; empty when missing.
CString XTPLoadString(UINT nID);
