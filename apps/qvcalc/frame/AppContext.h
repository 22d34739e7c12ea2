// The process-wide context record: the application object and its program number, set at
// start-up and cleared at the exit, and one screen information context for the process.
#pragma once

#include "platform/win/WinDef.h"

class CWinApp;

struct CSAppContext {
    CWinApp* app = nullptr;
    int program = 0;
};

// The spreadsheet's number among the suite's programs.
inline constexpr int SpreadsheetProgramNumber = 5;

// The record; empty before the start-up and after the exit.
const CSAppContext& GetAppContext();
void SetAppContext(CWinApp* app, int program);
// Clears the application pointer (the program number stays): nothing reaches an ended
// application through the record.
void ClearAppContextApplication();
// An information context of "DISPLAY", made on first use and kept until the process ends;
// null when the screen gives none.
HDC GetScreenInformationContext();
