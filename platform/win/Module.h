// Modules of the Win32 API over dlopen, and resource libraries mapped as data.
//
// A module name without a folder ("qvcloud", "qvcloud.dll", "QVEnu.dll") is taken in the
// folder of the running program; so is a relative name with a folder (".\x.dll"). No other
// folder is searched, the current folder never. There:
// - a file of that name ending in ".dll" (a name without extension gets ".dll"), compared
//   case-insensitively, is a resource bundle (tools/qvrc.py): mapped read-only, its resources
//   found through the handle as a compiled module's are; it has no entry points and no code of
//   it ever runs. A file so named that is not a sound bundle fails with ERROR_BAD_EXE_FORMAT.
// - otherwise the name is one of the suite's shared libraries: "lib<name>.so", then
//   "<name>.so", the base name compared case-insensitively.
// An absolute name follows the same rules in its own folder, and loads the file itself when
// it exists and is not a ".dll".
#pragma once

#include "platform/win/WinDef.h"

// void() rather than Windows' INT_PTR(): GCC accepts casts from it to any function type without
// -Wcast-function-type, and every caller casts it.
typedef void(WINAPI* FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

// Null with ERROR_MOD_NOT_FOUND (no such module) or ERROR_BAD_EXE_FORMAT (not loadable).
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// The LOAD_LIBRARY_AS_DATAFILE flags run no code: a code module already loaded gives its own
// handle; one that is not is read from the bundle in its "qvres" section (a handle of data,
// as a resource library's).
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName); // null with ERROR_PROC_NOT_FOUND
BOOL FreeLibrary(HMODULE hLibModule);
// Null name: the main program. Otherwise a module already loaded, else ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The module's file in the back-mapped Windows form; truncated (with ERROR_INSUFFICIENT_BUFFER)
// when it does not fit, as Windows does.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
