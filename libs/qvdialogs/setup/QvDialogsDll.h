// Start, end and language selection of the dialogs library.
#pragma once

#include "platform/win/WinDef.h"

// This library's own module, set when it loads; null only if the loader cannot name it.
extern HINSTANCE hComDlgResources;

// Links the library into the caller's MFC resource search, so that its own templates,
// bitmaps and cursors are found; a host calls it once.
void InitQvdialogsDLL();

// Loads the language library of the id from the installation's folder; an id the language
// list lacks (or a library that fails to load) leaves none loaded and texts empty.
void SetLang(UINT langId);
