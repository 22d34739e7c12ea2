/*
 * Looks up strings and menus first in the module given to the manager and then along the program's
 * resource chain. Each load picks the module that holds the resource before reading from it. One
 * manager, made on first use, serves the whole process, and XTPLoadString goes through it.
 */
#include "support/qvtool/look/ResourceManager.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Menu.h"
#include "platform/win/Resource.h"

namespace {
HMODULE StringBlockHandle(HMODULE preferred, UINT nID)
{
    // String tables are stored in blocks of 16 ids, numbered from 1: id 100 gives (100 >> 4) + 1 =
    // 7, the block of ids 96 to 111.
    LPCWSTR block = MAKEINTRESOURCEW((nID >> 4) + 1);
    if (preferred != nullptr && ::FindResourceW(preferred, block, RT_STRING) != nullptr)
        return preferred;
    return AfxFindResourceHandle(block, RT_STRING);
}
} // namespace

HMODULE CXTPResourceManager::FindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) const
{
    if (m_hResource != nullptr && ::FindResourceW(m_hResource, lpszName, lpszType) != nullptr)
        return m_hResource;
    return AfxFindResourceHandle(lpszName, lpszType);
}

BOOL CXTPResourceManager::LoadString(CString* pString, UINT nIDResource) const
{
    if (pString == nullptr)
        return FALSE;
    pString->Empty();
    HMODULE h = StringBlockHandle(m_hResource, nIDResource);
    const WCHAR* text = nullptr;
    // With a buffer size of 0, LoadStringW returns the length and points text at the resource
    // itself, which need not end in a null; hence the copy by length.
    int n = ::LoadStringW(h, nIDResource, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || text == nullptr)
        return FALSE;
    *pString = CString(text, n);
    return TRUE;
}

BOOL CXTPResourceManager::LoadMenu(CMenu* pMenu, UINT nIDResource) const
{
    if (pMenu == nullptr)
        return FALSE;
    HMODULE h = FindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_MENU);
    HMENU hMenu = ::LoadMenuW(h, MAKEINTRESOURCEW(nIDResource));
    return hMenu != nullptr && pMenu->Attach(hMenu);
}

CXTPResourceManager* AFX_CDECL XTPResourceManager()
{
    static CXTPResourceManager manager;
    return &manager;
}

CString XTPLoadString(UINT nID)
{
    CString s;
    XTPResourceManager()->LoadString(&s, nID);
    return s;
}
