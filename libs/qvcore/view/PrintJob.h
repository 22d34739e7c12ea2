// What the programs' views share around a print job: the abort procedure, the main window
// disabled for the job, the "Print to File" name, whether the PDF printer is chosen, and the
// wait for the file the PDF driver writes.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

namespace qvcore::print {

// Handles the messages that are waiting; a quitting program ends the job.
BOOL CALLBACK AbortProc(HDC, int);

// The main window stays disabled while the object lives.
class MainWindowDisabled {
public:
    MainWindowDisabled();
    ~MainWindowDisabled();
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    HWND m_hWnd;
};

// The file a job printed to a file goes to; FALSE when the user cancels (on a display the Save
// As dialog titled "Print to File" asks; headless the script answers "Print to File", or nobody
// does and it is cancelled).
BOOL AskPrintFileName(CString& name);

// Whether the application is printing to PDF (its PDF printer chosen for the job).
BOOL IsPrintingToPdf();

// Waits at most timeoutMs for the file to hold something written at or after `since` (seconds
// from 1970).
BOOL WaitForFile(const CString& path, long long since, DWORD timeoutMs);

// The XPS file beside a PDF: ".pdf" (any case) replaced, else ".xps" added.
CString XpsPathOf(const CString& pdf);

// What follows a PDF the driver wrote, as the export asked: mailed under the file name,
// converted to XPS beside it, opened.
void AfterPdfWritten(const CString& path, const CString& fileName, BOOL sendMail, BOOL xps, BOOL openAfter);

} // namespace qvcore::print
