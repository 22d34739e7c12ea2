// Small helpers of the sheet's commands: a packed selection shown in an edit window, and the
// end of a wait that changed a document.
#pragma once

#include "platform/win/WinDef.h"

class CDocument;

// The selection from the low 16 bits (start) to the high 16 bits (end) of packed, scrolled into
// view; nothing without a window.
void SelectEditRange(DWORD packed, HWND edit);
// The document's wait cursor ends, then the document is marked modified.
void EndWaitAndSetModified(CDocument& document);
