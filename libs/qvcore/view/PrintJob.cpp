/*
 * Supports a print job from start to finish: it keeps messages flowing, blocks the main window,
 * asks for a file name, waits for the output file and starts the follow-up actions. The functions
 * share no state of their own; the application object and its main window are looked up at each
 * call.
 */
#include "libs/qvcore/view/PrintJob.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/app/ModuleState.h"
#include "platform/mfcui/PrintFileName.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Process.h"

#include <chrono>
#include <thread>

namespace qvcore::print {

BOOL CALLBACK AbortProc(HDC, int)
{
    MSG msg;
    // The message is only looked at here, so a WM_QUIT stays queued for the outer message loop
    // while FALSE cancels the job.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT)
            return FALSE;
        if (CWinApp* app = AfxGetApp()) {
            if (!app->PumpMessage())
                return FALSE;
        } else if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Without an application the messages are still dispatched; the job goes on.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return TRUE;
}

MainWindowDisabled::MainWindowDisabled()
{
    CWinApp* app = AfxGetApp();
    // The handle is kept so that the destructor enables the same window again, even if the
    // application's main window has changed. Without a main window both ends do nothing.
    m_hWnd = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    if (m_hWnd)
        ::EnableWindow(m_hWnd, FALSE);
}

MainWindowDisabled::~MainWindowDisabled()
{
    if (m_hWnd)
        ::EnableWindow(m_hWnd, TRUE);
}

BOOL AskPrintFileName(CString& name) { return qvmfc::PromptPrintToFileName(name); }

BOOL IsPrintingToPdf()
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app && app->IsPrintingToPDF() != nullptr;
}

BOOL WaitForFile(const CString& path, long long since, DWORD timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The file is checked before the deadline, so a timeout of 0 still gets one look. An existing
    // but empty file keeps the wait going.
    for (;;) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(path.GetString(), GetFileExInfoStandard, &data) &&
            (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)) {
            // FILETIME counts 100 ns from 1601; `since` is in seconds from 1970.
            const unsigned long long written =
                (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                data.ftLastWriteTime.dwLowDateTime;
            // Dividing by 10000000 gives whole seconds, and 11644473600 is the number of seconds
            // from 1601 to 1970: 116444736000000000 ticks become 0. Fractions are dropped, so a
            // write within the same second as `since` counts.
            if (static_cast<long long>(written / 10000000ULL) - 11644473600LL >= since)
                return TRUE;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CString XpsPathOf(const CString& pdf)
{
    // The ending is replaced in any case and otherwise appended: a.PDF gives a.xps, report gives
    // report.xps.
    if (pdf.GetLength() >= 4 && pdf.Right(4).CompareNoCase(u".pdf") == 0)
        return pdf.Left(pdf.GetLength() - 4) + u".xps";
    return pdf + u".xps";
}

void AfterPdfWritten(const CString& path, const CString& fileName, BOOL sendMail, BOOL xps, BOOL openAfter)
{
    // The three actions are independent and run in this order; the result of one is not looked at
    // before the next.
    if (sendMail)
        QVSendMail(path, fileName, 0);
    if (xps)
        if (CQVApp* app = QVGetApp())
            app->CreateXpsBasedOnPdf(path, CString(), XpsPathOf(path), 0, 0);
    if (openAfter) {
        CWnd* main = AfxGetMainWnd();
        ShellExecuteW(main ? main->m_hWnd : nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

} // namespace qvcore::print
