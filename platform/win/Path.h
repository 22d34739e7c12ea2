// Mapping between Windows-style names and Linux paths, and the shlwapi path helpers.
//
// Windows-style names use '\' (or '/') as separator:
//   "C:\x\y"  -> <drive root>/c/x/y   (every drive letter is a folder, lower case, under the
//                                      drive root: $QV_DRIVE_ROOT, else
//                                      $XDG_DATA_HOME/qv/drives, else <home>/.local/share/qv/drives)
//   "\x\y"    -> /x/y                 (drive-less absolute names are Linux absolute paths)
//   "x\y"     -> x/y                  (relative names stay relative)
//   "\\?\C:\x" is read as "C:\x". UNC names ("\\server\share") have no mapping.
// Back from Linux: a path below <drive root>/<letter> becomes "<LETTER>:\...", any other
// absolute path "\x\y". Names given out by the stand-in (temporary folder, module and current
// folder) are in that back-mapped form, so that code splitting at '\' works on them.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

namespace qvwin {

// Empty when the name cannot be mapped (empty name, UNC name, embedded zero).
std::string ToLinuxPath(std::u16string_view windowsName);
std::u16string FromLinuxPath(std::string_view linuxPath);
std::string DriveRoot(); // the folder of drive letters, without trailing '/'

// Compares two extensions (with or without their dot) as Windows does: case-insensitively.
bool ExtensionEquals(std::u16string_view a, std::u16string_view b);

} // namespace qvwin

// ---- shlwapi helpers: Windows semantics on Windows-style strings ----
// Output buffers are MAX_PATH units unless said otherwise.
LPWSTR PathFindExtensionW(LPCWSTR pszPath);  // the last '.' of the file name, else its end
LPWSTR PathFindFileNameW(LPCWSTR pszPath);   // after the last '\', '/' or ':'
BOOL PathFileExistsW(LPCWSTR pszPath);       // file or folder
BOOL PathIsDirectoryW(LPCWSTR pszPath);
BOOL PathIsRelativeW(LPCWSTR pszPath);       // neither "\..." nor "X:..." nor UNC
BOOL PathIsURLW(LPCWSTR pszPath);            // "scheme:" with a scheme of two or more letters
BOOL PathRemoveFileSpecW(LPWSTR pszPath);    // TRUE when something was removed
void PathStripPathW(LPWSTR pszPath);         // keeps the file name only
void PathRemoveExtensionW(LPWSTR pszPath);
BOOL PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt); // FALSE when the result exceeds MAX_PATH
BOOL PathAddExtensionW(LPWSTR pszPath, LPCWSTR pszExt);    // only when there is none yet
LPWSTR PathAddBackslashW(LPWSTR pszPath);    // pointer to the terminator; null when too long
LPWSTR PathRemoveBackslashW(LPWSTR pszPath); // pointer to the (new) end
BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile); // null on failure
BOOL PathStripToRootW(LPWSTR pszPath);
BOOL PathIsRootW(LPCWSTR pszPath);
BOOL PathCanonicalizeW(LPWSTR pszBuf, LPCWSTR pszPath); // removes "." and ".." parts
void PathQuoteSpacesW(LPWSTR lpsz);
void PathUnquoteSpacesW(LPWSTR lpsz);
BOOL PathMatchSpecW(LPCWSTR pszFile, LPCWSTR pszSpec); // '*' and '?', case-insensitive, ';' lists

// ---- file associations (shlwapi) over the registry store ----
typedef DWORD ASSOCF;
#define ASSOCF_NONE 0x00000000
#define ASSOCF_INIT_DEFAULTTOSTAR 0x00000004
typedef enum { ASSOCSTR_COMMAND = 1, ASSOCSTR_EXECUTABLE = 2, ASSOCSTR_PROGID = 20 } ASSOCSTR;
// The class of an extension: the user's choice (FileExts\<ext>\UserChoice "ProgId", then
// FileExts\<ext> "ProgID" under HKCU's Explorer key), else the default value of <ext> under
// HKCU\Software\Classes, else under HKEY_CLASSES_ROOT; then the class's shell\open\command the
// same two places. ASSOCSTR_COMMAND answers that command, ASSOCSTR_EXECUTABLE its program,
// ASSOCSTR_PROGID the class.
// With ASSOCF_INIT_DEFAULTTOSTAR an extension without one answers the shell's open-with
// handler, "C:\Windows\System32\shell32.dll". HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION) when
// none; E_POINTER when the buffer is too small (*pcchOut then holds the size needed).
HRESULT AssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR pszExtra, LPWSTR pszOut,
                          DWORD* pcchOut);
#define AssocQueryString AssocQueryStringW
