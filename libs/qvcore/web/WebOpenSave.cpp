#include "libs/qvcore/web/WebOpenSave.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/web/FTPOptDlg.h"
#include "libs/qvcore/web/FTPTransferDlg.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Atom.h"
#include "platform/win/File.h"
#include "support/qvshare/shell/Shell.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

constexpr int kPathChars = 260;
constexpr LPCTSTR kDownloadPlaceholder = u"**now downloading**";

std::atomic<int> g_running{0};

struct TransferParams {
    HWND hOwner;
    WCHAR szPath[kPathChars];
    int bDownload;
    // The temporary folder of an upload's copy, removed when the exchange ends.
    WCHAR szTempFolder[kPathChars];
};

bool CopyInto(WCHAR (&out)[kPathChars], const CString& text)
{
    if (text.GetLength() >= kPathChars)
        return false;
    std::memcpy(out, text.GetString(), size_t(text.GetLength()) * sizeof(WCHAR));
    out[text.GetLength()] = 0;
    return true;
}

int Start(int bDownload, const CString& path, const CString& folder, HWND hOwner)
{
    auto* params = new TransferParams{};
    if (!CopyInto(params->szPath, path) || !CopyInto(params->szTempFolder, folder)) {
        delete params;
        return 0;
    }
    params->bDownload = bDownload;
    params->hOwner = hOwner;
    CWinThread* thread = AfxBeginThread(&CWebOpenSave::ThreadProcTransferFile, params, THREAD_PRIORITY_NORMAL, 0,
                                        CREATE_SUSPENDED);
    if (thread == nullptr) {
        delete params;
        return 0;
    }
    thread->m_bAutoDelete = TRUE; // the thread object goes when the exchange ends
    ++g_running;
    thread->ResumeThread();
    return 1;
}

} // namespace

IMPLEMENT_DYNCREATE(CWebOpenSave, CObject)

CWebOpenSave::CWebOpenSave() = default;
CWebOpenSave::~CWebOpenSave() = default;

int CWebOpenSave::StartDownload(HWND hOwner) { return StartTransfer(1, kDownloadPlaceholder, hOwner); }

int CWebOpenSave::StartUpload(const CString& strPath, HWND hOwner)
{
    if (strPath.IsEmpty())
        return 0;
    CString folder;
    if (!CreateTempDir(folder))
        return 0;
    WCHAR full[kPathChars];
    LPWSTR name = nullptr;
    const DWORD n = GetFullPathNameW(strPath, kPathChars, full, &name);
    if (n == 0 || n >= kPathChars || name == nullptr) {
        RemoveDirectoryW(folder);
        return 0;
    }
    // The copy is sent, so that the original stays free while the upload runs.
    const CString copy = folder + u"\\" + name;
    if (!CopyFileW(full, copy, TRUE))
        AfxMessageBox(23552, MB_OK);
    if (!Start(0, copy, folder, hOwner)) {
        DeleteFileW(copy);
        RemoveDirectoryW(folder);
        return 0;
    }
    return 1;
}

int CWebOpenSave::StartTransfer(int bDownload, const CString& strPath, HWND hOwner)
{
    return Start(bDownload, strPath, CString(), hOwner);
}

int CWebOpenSave::RunningForTesting() { return g_running.load(); }

UINT CWebOpenSave::ThreadProcTransferFile(LPVOID pParam)
{
    struct Running {
        ~Running() { --g_running; }
    } running;
    auto* block = static_cast<TransferParams*>(pParam);
    const TransferParams params = *block;
    delete block;
    const BOOL download = params.bDownload != 0;
    CWnd* parent = params.hOwner ? CWnd::FromHandle(params.hOwner) : nullptr;
    auto removeCopy = [&params] {
        if (params.szTempFolder[0]) {
            DeleteFileW(params.szPath);
            RemoveDirectoryW(params.szTempFolder);
        }
    };

    CFTPOptDlg settings(params.szPath, download, parent);
    const INT_PTR result = settings.DoModal();
    if (result != IDOK) {
        removeCopy();
        return UINT(result);
    }
    CString user, password, local, remote, server, proxy;
    unsigned int port = 21, portProxy = 21;
    int binary = 1, preconfig = 1, passive = 1, useProxy = 0, prompt = 1, limit = 0;
    CFTPOptDlg::ReadVarsFromRegistry(download, user, password, local, remote, server, port, binary, preconfig,
                                     passive, useProxy, proxy, portProxy, prompt, limit);
    INT_PTR transferred;
    {
        CFTPTransferDlg transfer(user, password, local, remote, server, WORD(port), download, binary, preconfig,
                                 passive, useProxy, proxy, prompt, double(limit), parent);
        transferred = transfer.DoModal();
    }
    removeCopy();
    AfxMessageBox(transferred == IDOK ? (download ? 23554 : 23556) : (download ? 23553 : 23555), MB_OK);
    if (download && transferred == IDOK) {
        if (const ATOM atom = GlobalAddAtomW(local)) {
            if (::SendMessageW(params.hOwner, CQVMDIFrame::GetOpenFileMessage(), 0, LPARAM(atom)) != 0)
                return 0;
            // Not opened: the atom is released unless the receiver already did.
            if (GlobalFindAtomW(local) == atom)
                GlobalDeleteAtom(atom);
        }
    }
    return UINT(result);
}
