// Operating-system chores of the messaging library: registry values, standard folders, a
// folder's present time, the administrator test, shell open, the download manager's start,
// the adapter address, hexadecimal text, the schedule record, the stored server data and a
// wait cursor. Failures come back as results only.
#pragma once

#include "libs/inmsg/text/WStringEx.h"

#include "platform/win/WinDef.h"

#include <string>

// ---- registry (every key a function opens it also closes) ----

// The value trimmed; empty when missing, not REG_SZ or larger than 4096 bytes.
WStringEx ReadRegistryStringFromKey(HKEY key, const WCHAR* valueName);
WStringEx ReadRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* valueName);
// True when the trimmed value is not empty and shorter than capacity; it is then copied.
int ReadRegistryStringBuffer(HKEY root, const WCHAR* subKey, const WCHAR* valueName, WCHAR* buffer, DWORD capacity);
int WriteRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* valueName, const WCHAR* text);
// Opens for writing, creating a missing key; true when the value was deleted.
int ClearRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName);
// A missing key is not created.
int DeleteRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName);
// REG_DWORD, or REG_BINARY of exactly 4 bytes.
int QueryRegistryDword(HKEY key, const WCHAR* valueName, DWORD& out);
int ReadRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD& out);
int WriteRegistryDword(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD value);
// REG_BINARY. A null or short buffer: false with the size needed; another failure or type:
// false with the size 0.
int QueryRegistryBinary(HKEY key, const WCHAR* valueName, BYTE* buffer, DWORD& inOutSize);
int ReadRegistryBinary(HKEY root, const WCHAR* subKey, const WCHAR* valueName, BYTE* buffer, DWORD& inOutSize);
// False at once for size 0.
int WriteRegistryBinary(HKEY root, const WCHAR* subKey, const WCHAR* valueName, const BYTE* data, DWORD size);

// ---- folders and files ----

// The all-users application-data folder (made when missing) into a buffer of MAX_PATH units.
int GetCommonAppDataFolder(WCHAR* path);
// The user's application-data folder; inOutLength: capacity in, path length out. True when copied.
int GetUserAppDataFolder(WCHAR* buffer, DWORD& inOutLength);
// A folder private to the user (no access for others) for the library's logs, dumps,
// temporary answers and counter files, with a trailing backslash; made when missing.
std::u16string GetPrivateTempFolder();
// The present time as the file system of the folder keeps it, whole minutes, seconds since 1970.
int GetFolderCurrentTime(const WCHAR* folder, int64_t& out);
// The "FileVersion" text of a file's version resource (modules here carry none: false).
int GetFileVersionText(const WCHAR* path, WCHAR* buffer, DWORD& inOutLength);
void ShellOpenFile(HWND window, const WCHAR* file, const WCHAR* folder);

// ---- processes and machine ----

int IsUserAdministrator();
// Starts folder + "DIM.exe" with the arguments; the exit code when waiting, else 0.
DWORD StartDownloadManager(const WCHAR* folder, const WCHAR* arguments, BOOL wait);
// 16 lowercase hexadecimal digits of the first adapter's address field; capacity above 16 needed.
int GetAdapterAddressText(WCHAR* buffer, DWORD& inOutCapacity);
WStringEx BytesToHex(const BYTE* bytes, DWORD count);

// ---- records and text ----

// A 16-byte schedule record (malloc; free() it); null on memory shortage.
BYTE* MakeScheduleRecord(WORD trigger, WORD kind, WORD interval, WORD endUnit, DWORD endLimit);
// Three narrow codes of at most four characters into their 4-byte slots of a 12-byte block.
int PackScheduleCodes(BYTE* block, const char* code1, const char* code2, const char* code3);
// Puts double quotes round an unquoted value of "title=" (up to the next blank). inOutSize:
// capacity in, final length + 1 out; true when copied.
int QuoteTitleValue(const WCHAR* text, WCHAR* buffer, DWORD& inOutSize);
// base key + "\KVR\ServerData" under HKEY_CURRENT_USER: an empty value deletes the name.
void SetServerDataValue(const WCHAR* baseKey, const WCHAR* name, const WCHAR* value);
// "name=value" pairs of the stored server data joined by "&", names and values percent-encoded.
WStringEx GetServerDataQuery(const WCHAR* baseKey);

// Shows the wait cursor for its life.
class WMCXWaitCursor {
public:
    WMCXWaitCursor();
    virtual ~WMCXWaitCursor();
    WMCXWaitCursor(const WMCXWaitCursor&) = delete;
    WMCXWaitCursor& operator=(const WMCXWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
