// The name of the file a print to file writes. On an X display (the main window shows there)
// the user gives it in the Save As dialog titled "Print to File" (printer files, all files);
// headless the test script answers under "Print to File" (value: the path), else it is
// cancelled with one logged line.
#pragma once

#include "platform/mfc/CString.h"

namespace qvmfc {

// TRUE with the path in name; FALSE when cancelled or no name is given.
BOOL PromptPrintToFileName(CString& name);

} // namespace qvmfc
