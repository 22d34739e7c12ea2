// Private profile (INI) files: sections of key=value lines, read and written as Windows does.
// A file name may use backslashes; a bare name without a folder lives in the configuration
// folder. Files are read as UTF-16 (with BOM), UTF-8 or Windows-1252 text and written back in
// the encoding they had, each write replacing the file atomically.
#pragma once

#include "platform/win/WinDef.h"

// The value of a key (surrounding blanks and one pair of quotes removed), or lpDefault
// (trailing blanks removed) when the file, section or key is missing. NULL lpAppName lists the
// section names, NULL lpKeyName the keys of a section, each NUL-terminated with a final NUL.
// Returns the characters copied without the terminator: nSize-1 (nSize-2 for a list) when cut.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// Sets key=value, creating the section and the file when needed. NULL lpString deletes the key,
// NULL lpKeyName the whole section. FALSE with the last error when the file cannot be written.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);
// The value read as a decimal or "0x" hexadecimal number (its valid leading part; 0 when none);
// nDefault when the key is missing or empty.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// The section's lines ("key=value"), each NUL-terminated with a final NUL; nSize-2 when cut.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// Replaces the section's lines with the NUL-separated list (double-NUL ended); NULL lpString
// deletes the section.
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
// The section names, each NUL-terminated with a final NUL; nSize-2 when cut.
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
