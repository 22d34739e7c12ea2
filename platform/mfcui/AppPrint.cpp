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
#include "platform/win/Path.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

uint32_t Le(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
    return v;
}

// The damage of a file's container that no reader gets past, in the user's words: a compound
// file whose header or tables do not read, a package without its directory. Empty when the
// container reads (what is inside is for the document's reader to say).
std::u16string ContainerDamage(LPCWSTR path)
{
    const std::string linux = qvwin::ToLinuxPath(path ? path : u"");
    const int fd = linux.empty() ? -1 : ::open(linux.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    std::string head(512, '\0'), tail;
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        got = ::pread(fd, head.data(), head.size(), 0);
        const off_t tailSize = std::min<off_t>(st.st_size, 22 + 65535);
        tail.resize(size_t(tailSize));
        if (::pread(fd, tail.data(), tail.size(), st.st_size - tailSize) != ssize_t(tail.size()))
            tail.clear();
    }
    ::close(fd);
    if (got < 4)
        return {};
    head.resize(size_t(got));
    if (head.compare(0, 4, "PK\x03\x04", 4) == 0) {
        if (tail.find(std::string("PK\x05\x06", 4)) == std::string::npos)
            return u"it is damaged: the package is cut short or damaged, and its table of parts (the zip central "
                   u"directory) is missing";
        return {};
    }
    if (head.size() < 8 || head.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return {};
    if (head.size() < 512)
        return u"it is damaged: it is cut short inside its compound file header";
    const uint32_t shift = Le(head, 30, 2);
    if (Le(head, 28, 2) != 0xFFFE || (shift != 9 && shift != 12))
        return u"it is damaged: its compound file header is not valid";
    const uint64_t sector = uint64_t(1) << shift;
    const uint64_t sectors = uint64_t(st.st_size) / sector; // sectors after the header, rounded down
    if (Le(head, 44, 4) == 0 || uint64_t(Le(head, 76, 4)) + 1 > sectors)
        return u"it is damaged: its sector table (FAT) lies past the end of the file";
    if (uint64_t(Le(head, 48, 4)) + 1 > sectors)
        return u"it is damaged: its directory of streams lies past the end of the file";
    return {};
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
                if (stop && at + 1 < notice.size() && notice[at + 1] >= u'a' && notice[at + 1] <= u'z')
                    notice[at + 1] = char16_t(notice[at + 1] - u'a' + u'A');
            }
            std::erase(notice, u'\r');
            said += (said.empty() ? u"" : u" ") + notice;
        }
        // A container no reader gets past is named as damaged, whatever the reader said.
        const std::u16string damage = ContainerDamage(rCmdInfo.m_strFileName);
        std::u16string reason = u"it could not be opened";
        if (!damage.empty())
            reason = damage;
        else if (!why.empty())
            reason += u": " + why;
        else if (!said.empty())
            reason = said;
        while (!reason.empty() && (reason.back() == u'.' || reason.back() == u' ' || reason.back() == u'\n'))
            reason.pop_back();
        HeadlessLog(std::u16string(u"\"") + rCmdInfo.m_strFileName.GetString() + u"\" was not printed: " + reason +
                    u".");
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
