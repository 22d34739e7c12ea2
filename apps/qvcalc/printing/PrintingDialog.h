// CSPrintingDialog: the box shown while a job's pages go to the printer; its Cancel stops the
// job through the user-abort flag that the job's abort procedure reads.
#pragma once

#include "platform/mfcui/Dialog.h"

enum : int {
    CSIDD_PRINTING = 30722,
    CSIDC_PRINTING_DOCUMENT = 201,
    CSIDC_PRINTING_PRINTER = 202,
    CSIDC_PRINTING_PORT = 203,
    CSIDC_PRINTING_PAGE = 204,
};

class CSPrintingDialog : public CDialog {
public:
    // Made with template 30722; the user-abort flag is cleared.
    explicit CSPrintingDialog(CWnd* parent);
    ~CSPrintingDialog() override;

    // Sets the flag and closes the box.
    void OnCancel() override;

    static BOOL UserAbort();
    static void SetUserAbort(BOOL abort);
    // Pumps the waiting messages; FALSE once the user cancelled or the program quits.
    static BOOL CALLBACK AbortProc(HDC dc, int code);

    // Shows the number of the page being printed (`format` with the number's %d) when the
    // number shown is kPageNumberMs old at `nowMs` (GetTickCount64's clock) or none is shown
    // yet; FALSE when it keeps the number shown, or the box is closed. Repainted for every page,
    // the number cost a tenth of a long print, and changed faster than anyone reads it.
    BOOL ShowPageNumber(LPCWSTR format, UINT page, ULONGLONG nowMs);
    static constexpr ULONGLONG kPageNumberMs = 100;

protected:
    // The title becomes the program's name; the box is centred.
    BOOL OnInitDialog() override;

private:
    bool m_pageShown = false;
    ULONGLONG m_pageShownMs = 0;
};
