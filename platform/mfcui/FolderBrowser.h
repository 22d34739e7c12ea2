// The shell's folder browser (SHBrowseForFolder) and the item lists it hands out.
//
// An item list here names one folder: a file-system folder by its path in Windows form, or the
// computer's drives folder, which has no path. Lists are CoTaskMemAlloc'ed; the caller frees
// them with CoTaskMemFree.
//
// On a display the browser is the file dialog's frame in its folder form, captioned "Browse For
// Folder" with lpszTitle in it: it starts in the root (the home folder without one, or where
// the callback's BFFM_SETSELECTION goes), shows the folders below, and OK chooses the folder
// the folder box names (the one shown when it is empty), refusing one outside the root.
// Headless, the browser is answered by the test script under its title (lpszTitle, else
// "Browse For Folder"). Value 14148 (the folder box) names the folder, absolute in Windows
// form; without it the current selection (the root, or what BFFM_SETSELECTION chose) stands.
// IDOK chooses, another button cancels. A choice that is not an existing folder, lies outside
// pidlRoot, or is the drives folder under BIF_RETURNONLYFSDIRS is refused and the next entry
// of the same title answers; with none left the browser is cancelled with one logged line.
#pragma once

#include "platform/user/UserTypes.h"

typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

#define CSIDL_DRIVES 0x0011

#define BIF_RETURNONLYFSDIRS 0x00000001

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSELECTION BFFM_SETSELECTIONW

// uMsg BFFM_INITIALIZED once the browser's window exists (lParam 0), BFFM_SELCHANGED with
// the new selection's item list; lpData is BROWSEINFOW::lParam.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot; // NULL: the whole computer
    LPWSTR pszDisplayName;      // MAX_PATH units: the chosen folder's name; may be NULL
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *PBROWSEINFOW, *LPBROWSEINFOW;
typedef BROWSEINFOW BROWSEINFO;

// The chosen folder's item list, NULL when cancelled. BFFM_SETSELECTIONW sent or posted to the
// browser selects a folder: wParam TRUE with a path, FALSE with an item list.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
#define SHBrowseForFolder SHBrowseForFolderW

// The folder's path in Windows form into pszPath (MAX_PATH units); FALSE for NULL, the drives
// folder, or a path that does not fit (pszPath then empty).
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListW

// CSIDL_DRIVES or a folder SHGetFolderPathW knows; E_INVALIDARG for another, E_OUTOFMEMORY.
HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* ppidl);
