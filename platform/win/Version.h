// Version resources (the Windows version-information calls) over the modules' resource bundles.
//
// A file is opened as LoadLibraryExW does with LOAD_LIBRARY_AS_DATAFILE (platform/win/Module.h):
// a bare name in the program's folder, a code module from its "qvres" section, a resource
// library as mapped data. Its version resource is resource 1 of RT_VERSION (tools/qvrc.py's
// VERSIONINFO): the VS_VERSIONINFO layout of nodes, each a length, a value length, a type, a
// key, a value and children.
#pragma once

#include "platform/win/WinDef.h"

typedef UINT* PUINT;

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VOS_NT_WINDOWS32 0x00040004L

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// The bytes GetFileVersionInfoW needs; 0 with ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT or
// ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND when the file has none.
// *lpdwHandle (when given) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies at most dwLen bytes of the version resource (a shorter buffer gets its head, as on
// Windows, and the walk of VerQueryValueW stays inside what was copied).
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// "\\" gives the VS_FIXEDFILEINFO; "\\StringFileInfo\\<lang><cp>\\<name>" a string (length in
// characters with its terminator); "\\VarFileInfo\\Translation" the language and code-page
// pairs (length in bytes). Keys compare without case. FALSE when the path is not there or the
// block is damaged.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW
