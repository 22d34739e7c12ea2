// Resources of the Win32 API over bundles compiled into each module or loaded by name.
//
// A module's resource scripts (our text format, see tools/qvrc.py) are compiled at build time
// into a bundle that the module registers, when it loads, under its HMODULE; a resource
// library is a bundle file that LoadLibrary maps as data (platform/win/Module.h). Every
// resource is followed by two zero bytes that SizeofResource does not count.
// Data keep the Windows layouts: string blocks of 16 counted strings, menu and accelerator
// templates, DLGTEMPLATEEX dialogs, bitmaps as a DIB without its file header; icons, cursors and
// custom types hold the bytes of their file.
// Names and types are ids (MAKEINTRESOURCE) or strings, compared case-insensitively.
#pragma once

#include "platform/win/WinDef.h"

#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif
#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#endif
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#endif

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// Null module: the main program. Null with ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND when missing. The language is not looked at (one per module).
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
#define FindResource FindResourceW
#define FindResourceEx FindResourceExW
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo); // null for a null resource
LPVOID LockResource(HGLOBAL hResData);                 // the bytes, valid while the module is loaded
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData); // nothing to free: FALSE, as Windows answers
// Copies string uID (truncated to cchBufferMax - 1 units); with cchBufferMax 0 stores a pointer
// to the read-only text (not terminated) in *lpBuffer. 0 when the string is missing or empty.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
#define LoadString LoadStringW

// A module's compiled resources (tools/qvrc.py): the generated source registers its bundle
// under the module that holds it (found from the bundle's address); the destructor forgets it
// when the module unloads.
class QvResourceRegistration {
public:
    QvResourceRegistration(const BYTE* bundle, size_t size);
    ~QvResourceRegistration();
    QvResourceRegistration(const QvResourceRegistration&) = delete;
    QvResourceRegistration& operator=(const QvResourceRegistration&) = delete;

private:
    const BYTE* m_bundle;
};
