// The clipboard of the Win32 API, in-process: shared by all windows of the process.
// Data handed to SetClipboardData belong to the clipboard (HGLOBAL, or a GDI bitmap/palette/
// metafile for CF_BITMAP, CF_PALETTE and CF_ENHMETAFILE) and are freed by EmptyClipboard.
// A null handle promises the format: GetClipboardData then sends WM_RENDERFORMAT to the owner.
#pragma once

#include "platform/user/UserTypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Same name, same format (0xC000..0xFFFF, shared with the global atoms); 0 for an empty name.
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
// FALSE (ERROR_ACCESS_DENIED) while another thread has it open.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Requires the clipboard open; the window that opened it becomes the owner; the previous
// owner gets WM_DESTROYCLIPBOARD.
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem); // null with ERROR_CLIPBOARD_NOT_OPEN
// CF_TEXT is made from CF_UNICODETEXT when only that is there (and the other way round).
HANDLE GetClipboardData(UINT uFormat);
UINT EnumClipboardFormats(UINT format); // 0 after the last
int CountClipboardFormats();
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
#define RegisterClipboardFormat RegisterClipboardFormatW
#define GetClipboardFormatName GetClipboardFormatNameW
