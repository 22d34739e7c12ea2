// CWinApp's printer: the selected printer's DEVMODE/DEVNAMES and the print dialogs over it.
#include "platform/mfcui/WinApp.h"

#include "platform/mfc/Document.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/gdi/PrintedPdfs.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

namespace {

// Why a file named on the command line did not open, as far as the file itself tells; nothing
// where the file reads and the open already said why (a password, a version).
std::u16string WhyNotOpened(LPCWSTR path, bool openSaidWhy)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            return u"it cannot be read (access denied)";
        return u"there is no such file";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return u"it is a folder";
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return u"it cannot be read (access denied)";
    ::CloseHandle(file);
    if (openSaidWhy)
        return {};
    return u"it is damaged or not in a format the program reads";
}

} // namespace

CWinApp::PrinterOwner::~PrinterOwner()
{
    GlobalFree(app->m_hDevMode);
    GlobalFree(app->m_hDevNames);
    app->m_hDevMode = app->m_hDevNames = nullptr;
}

void CWinApp::UpdatePrinterSelection(BOOL bForceDefaults)
{
    if (!bForceDefaults && m_hDevNames != nullptr)
        return;
    CPrintDialog pd(TRUE);
    if (pd.GetDefaults()) {
        SelectPrinter(pd.m_pd.hDevNames, pd.m_pd.hDevMode, TRUE);
        pd.m_pd.hDevNames = pd.m_pd.hDevMode = nullptr;
    }
}

BOOL CWinApp::GetPrinterDeviceDefaults(tagPDW* pPrintDlg)
{
    UpdatePrinterSelection(m_hDevNames == nullptr);
    if (pPrintDlg == nullptr || m_hDevNames == nullptr)
        return FALSE;
    pPrintDlg->hDevNames = m_hDevNames;
    pPrintDlg->hDevMode = m_hDevMode;
    return TRUE;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    UpdatePrinterSelection(FALSE);
    HDC h = qvmfc::CreatePrinterDCFromHandles(m_hDevNames, m_hDevMode);
    if (h == nullptr)
        return FALSE;
    if (!dc.Attach(h)) {
        ::DeleteDC(h);
        return FALSE;
    }
    return TRUE;
}

void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld)
{
    if (bFreeOld) {
        if (m_hDevNames != hDevNames)
            GlobalFree(m_hDevNames);
        if (m_hDevMode != hDevMode)
            GlobalFree(m_hDevMode);
    }
    m_hDevNames = static_cast<HGLOBAL>(hDevNames);
    m_hDevMode = static_cast<HGLOBAL>(hDevMode);
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    if (pPD == nullptr)
        return IDCANCEL;
    UpdatePrinterSelection(FALSE);
    pPD->m_pd.hDevMode = m_hDevMode;
    pPD->m_pd.hDevNames = m_hDevNames;
    INT_PTR result = pPD->DoModal();
    // The dialog may have made new handles; the application keeps whatever it holds now.
    m_hDevMode = pPD->m_pd.hDevMode;
    m_hDevNames = pPD->m_pd.hDevNames;
    return result;
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    DoPrintDialog(&pd);
}

BOOL CWinApp::PrintFileFromCommandLine(CCommandLineInfo& rCmdInfo)
{
    m_nCmdShow = 0; // SW_HIDE: nothing is shown while printing
    // What message boxes say while the document opens and prints waits: a print that fails says
    // one message, naming the file and the reason.
    HeadlessHoldNotices(TRUE);
    const unsigned told = HeadlessMessageBoxCount();
    qv::gdi::TakePrintFailureTold();
    CDocument* pDoc = OpenDocumentFile(rCmdInfo.m_strFileName);
    if (pDoc == nullptr) {
        std::u16string why = WhyNotOpened(rCmdInfo.m_strFileName, HeadlessMessageBoxCount() != told);
        std::u16string said;
        for (std::u16string notice : HeadlessTakeNotices()) {
            // One line: a box's own line breaks join its sentences.
            for (size_t at = 0; (at = notice.find(u'\n', at)) != std::u16string::npos;) {
                const bool stop = at > 0 && (notice[at - 1] == u'.' || notice[at - 1] == u':');
                notice.replace(at, 1, stop ? u" " : u": ");
            }
            std::erase(notice, u'\r');
            said += (said.empty() ? u"" : u" ") + notice;
        }
        if (why.empty() && !said.empty())
            why = said;
        while (!why.empty() && (why.back() == u'.' || why.back() == u' ' || why.back() == u'\n'))
            why.pop_back();
        HeadlessLog(std::u16string(u"\"") + rCmdInfo.m_strFileName.GetString() +
                    u"\" was not printed: it could not be opened" + (why.empty() ? u"" : u": " + why) + u".");
        HeadlessHoldNotices(FALSE);
        return FALSE;
    }
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pos != nullptr ? pDoc->GetNextView(pos) : nullptr;
    BOOL sent = FALSE;
    if (pView != nullptr && pView->m_hWnd != nullptr) {
        m_pCmdInfo = &rCmdInfo;
        pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        m_pCmdInfo = nullptr;
        sent = TRUE;
    } else {
        HeadlessLog(std::u16string(u"nothing printed: \"") + rCmdInfo.m_strFileName.GetString() + u"\" has no view");
    }
    // The printer said why it made no PDF (the PDF's path and the system's reason): the
    // program's own "failed to print" adds nothing to it.
    if (qv::gdi::TakePrintFailureTold())
        HeadlessTakeNotices();
    pDoc->OnCloseDocument();
    HeadlessHoldNotices(FALSE);
    return sent;
}
