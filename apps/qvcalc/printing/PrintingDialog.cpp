/*
 * Shows the progress of a print job and carries a cancel to it through one process-wide atomic
 * flag, so the static abort procedure needs no dialog object. Since a new box clears the flag, two
 * jobs cannot keep separate abort states.
 */
#include "apps/qvcalc/printing/PrintingDialog.h"

#include "libs/qvcore/view/PrintJob.h"
#include "platform/mfcui/WinApp.h"

#include <atomic>

namespace {

std::atomic<bool> g_userAbort{false};

} // namespace

CSPrintingDialog::CSPrintingDialog(CWnd* parent)
{
    g_userAbort = false;
    Create(CSIDD_PRINTING, parent);
}

CSPrintingDialog::~CSPrintingDialog()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CSPrintingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName)
        SetWindowText(app->m_pszAppName);
    CenterWindow();
    return TRUE;
}

void CSPrintingDialog::OnCancel()
{
    g_userAbort = true;
    // The box is modeless, so it is destroyed here instead of ending a modal loop.
    DestroyWindow();
}

BOOL CSPrintingDialog::UserAbort() { return g_userAbort; }

void CSPrintingDialog::SetUserAbort(BOOL abort) { g_userAbort = abort != FALSE; }

BOOL CSPrintingDialog::ShowPageNumber(LPCWSTR format, UINT page, ULONGLONG nowMs)
{
    // A number shown at 1000 ms stays until 1100 ms.
    if (m_hWnd == nullptr || (m_pageShown && nowMs - m_pageShownMs < kPageNumberMs))
        return FALSE;
    CString text;
    text.Format(format, page);
    SetDlgItemText(CSIDC_PRINTING_PAGE, text);
    m_pageShown = true;
    m_pageShownMs = nowMs;
    return TRUE;
}

BOOL CALLBACK CSPrintingDialog::AbortProc(HDC dc, int code)
{
    if (g_userAbort)
        return FALSE;
    // The flag is read again because a Cancel click may be handled while messages are pumped.
    return qvcore::print::AbortProc(dc, code) && !g_userAbort;
}
