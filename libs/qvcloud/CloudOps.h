// Where the desktop cloud-sync client keeps its folder. The framework loads this library by
// name ("qvcloud.dll") and looks the entry points up by name; results at or above zero are
// success.
#pragma once

#include "platform/win/WinDef.h"

#define QVCLOUD_E_NOT_INSTALLED ((HRESULT)0x80040064L)
#define QVCLOUD_E_UNSUPPORTED ((HRESULT)0x80040065L)

typedef BYTE(WINAPI* CloudProgressCallback)(double);

extern "C" {
// 0 when the client is installed in a supported version ("1…"); QVCLOUD_E_NOT_INSTALLED
// without an install location; QVCLOUD_E_UNSUPPORTED for a missing or other version.
HRESULT cloudOps_Init();
// `folder` (260 characters) receives the client's folder, possibly empty: 0. 1 when no
// install location is registered (buffer untouched); otherwise the SQLite result code of
// opening the client's settings (buffer untouched); E_POINTER for a null buffer.
int WINAPI cloudOps_GetDropBoxFolder(LPWSTR folder);
// Calls the callback with 0, 1, … 999 while it answers non-zero, 10 ms apart; the number of
// calls that answered non-zero. Nothing is transferred.
int cloudOps_DownloadDropbox(CloudProgressCallback callback);
// Always 0.
int sqlite3_Init();
}
