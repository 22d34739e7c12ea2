// Modules of the Win32 API over dlopen.
//
// A module name without a folder ("qvcloud", "qvcloud.dll", "QVEnu.dll") is one of the suite's
// shared libraries in the folder of the running program: "lib<name>.so", then "<name>.so",
// the base name compared case-insensitively. No other folder is searched. A name with a folder
// loads that file; when it does not exist and ends in ".dll", the same rule applies in that
// folder.
#pragma once

#include "platform/win/WinDef.h"

// void() rather than Windows' INT_PTR(): GCC accepts casts from it to any function type without
// -Wcast-function-type, and every caller casts it.
typedef void(WINAPI* FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

// Null with ERROR_MOD_NOT_FOUND (no such module) or ERROR_BAD_EXE_FORMAT (not loadable).
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags); // flags accepted, same rules
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName); // null with ERROR_PROC_NOT_FOUND
BOOL FreeLibrary(HMODULE hLibModule);
// Null name: the main program. Otherwise a module already loaded, else ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The module's file in the back-mapped Windows form; truncated (with ERROR_INSUFFICIENT_BUFFER)
// when it does not fit, as Windows does.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
