// The application's own message box, as an application's DoMessageBox: while one is set, the
// window layer's message box (the hook every CWinApp installs, which AfxMessageBox and
// ReportError reach) shows through it. A hook a test installs instead still answers first.
#pragma once

#include "platform/mfc/Exceptions.h"

namespace qvmfc {
using AppMessageBox = int (*)(LPCWSTR text, UINT type, UINT helpId);
void SetAppMessageBox(AppMessageBox box);
AppMessageBox GetAppMessageBox();
} // namespace qvmfc
