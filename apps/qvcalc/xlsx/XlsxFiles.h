// The workbook's xlsx open and save: what CSWorkbook runs for file types 14 and 15 once
// InstallXlsxRoute has been called (the program calls it once at start-up).
#pragma once

#include "platform/win/WinDef.h"

class CSWorkbook;

// S_OK when the package was read; E_FAIL for a missing file, a damaged package or one without a
// workbook (the workbook's open then shows 15108). A package with more sheets than a workbook holds
// reads the first ones and says so.
HRESULT OpenXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path);
// TRUE when the package was written; a failure leaves any earlier file at the path untouched.
BOOL SaveXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path);
void InstallXlsxRoute();
