// The binding of the OOXML conversion module (oxconvert): loaded at start from the program's
// folder, initialised, kept for the process and shut down at its end. A missing module is no
// error for the spreadsheet.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

// Loads "oxconvert.dll" from the program's folder by full path (never through a search path)
// and runs its initialisation. E_FAIL without the module or one of its three entries (no
// message); success with the module bound when it reports its converters missing or too old;
// any other failure is shown to the user, unbinds and is returned.
HRESULT BindConversionModule();
// The message for a module's code (19152-19155) and the button chosen; 2 (IDCANCEL) with no
// message for codes outside 0x80040064-0x8004006B and for 0x80040067.
int ReportConversionModuleError(HRESULT code);
// Frees the module and forgets its entries (the converters-missing flag stays).
void ClearConversionModule();
// The module's shut-down entry (when bound), then the binding cleared: the application's exit.
void ShutdownConversionModule();

bool IsConversionModuleBound();
// Set when the initialisation reported the outside converters unusable.
bool AreConvertersMissing();
// The module's file name in the program's folder ("oxconvert.dll"); a test names another.
void SetConversionModuleNameForTesting(LPCWSTR name);
