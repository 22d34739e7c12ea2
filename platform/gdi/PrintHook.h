// How a printer driver takes part in the jobs of a print DC it made: it may draw on each page
// and decides where the finished PDF goes.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>

namespace qv::gdi {

class PrintJobHook {
public:
    virtual ~PrintJobHook();
    // While a page is open, right after StartPage and right before EndPage closes it; the hook
    // draws with the DC's own calls and leaves the DC's state as it found it.
    virtual void OnPageStart(HDC hdc);
    virtual void OnPageEnd(HDC hdc);
    // EndDoc wrote the job to `finishedPath` (a temporary file beside `outPath`, both Linux
    // paths). The hook leaves the document at `outPath`; false fails EndDoc, and the hook
    // then leaves `outPath` as it was. The temporary file is removed afterwards if still there.
    // Without a hook the file is renamed.
    virtual bool FinishDocument(const std::string& finishedPath, const std::string& outPath);
};

// Names the file the document printed on this printer DC was read from (null or empty: none).
// A job on the PDF printer that names no output file then goes to that file's whole name with
// ".pdf" added, in the current folder, whatever the job's title. A file already under that name
// is replaced only when an earlier print of the same document made it and it is unchanged
// (PrintedPdfs.h); otherwise StartDoc or EndDoc fails with ERROR_FILE_EXISTS, says why on
// stderr and writes nothing. FALSE for a DC that is not a printer's or is inside a job.
BOOL SetPrintJobDocument(HDC hdc, LPCWSTR path);

// TRUE when the DC's last StartDoc or EndDoc failed because it kept an existing PDF, having said
// why on stderr: the program then shows no generic failure message of its own.
BOOL PrintJobRefused(HDC hdc);

// Attaches a hook to a printer DC for its following jobs (null detaches); FALSE for a DC that
// is not a printer's or is inside a job.
BOOL SetPrintJobHook(HDC hdc, std::shared_ptr<PrintJobHook> hook);

} // namespace qv::gdi
