// The shell's standard folders over the XDG base directories, in the back-mapped Windows form
// (Path.h):
//   CSIDL_APPDATA           $XDG_DATA_HOME, else <home>/.local/share
//   CSIDL_LOCAL_APPDATA     $XDG_CACHE_HOME, else <home>/.cache
//   CSIDL_PERSONAL          $XDG_DOCUMENTS_DIR, else <home>/Documents
//   CSIDL_COMMON_APPDATA    $QV_COMMON_APPDATA, else "C:\ProgramData" (below the drive root)
//   CSIDL_COMMON_DOCUMENTS  $QV_COMMON_DOCUMENTS, else "C:\Users\Public\Documents"
//   CSIDL_SYSTEM            $QV_SYSTEM_DIR, else "C:\Windows\System32" (programs of the system)
//   CSIDL_DESKTOP           $XDG_DESKTOP_DIR, else <home>/Desktop
//   CSIDL_FAVORITES, CSIDL_RECENT, CSIDL_NETHOOD
//                           $QV_FAVORITES_DIR, $QV_RECENT_DIR, $QV_NETHOOD_DIR, else <home>/Favorites,
//                           <home>/Recent and <home>/NetHood, as a Windows user profile holds them
// Each variable must hold an absolute path to count, so tests relocate every folder.
#pragma once

#include "platform/win/WinDef.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_RECENT 0x0008
#define CSIDL_NETHOOD 0x0013
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_SYSTEM 0x0025
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// pszPath has room for MAX_PATH units. S_OK when the folder exists (CSIDL_FLAG_CREATE makes
// it and its missing parents), S_FALSE with the path filled when it does not,
// E_INVALIDARG for another CSIDL, E_FAIL when the path does not fit.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
#define SHGetFolderPath SHGetFolderPathW

#define SHCNE_ASSOCCHANGED 0x08000000
#define SHCNF_IDLIST 0x0000
#define SHCNF_FLUSH 0x1000
#define SHCNF_FLUSHNOWAIT 0x3000
// Tells the shell that something changed. Nothing desktop-wide here: the call is counted per
// event id for tests.
void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);
int SHChangeNotifyCountForTesting(LONG wEventId);
void SHChangeNotifyResetForTesting();
