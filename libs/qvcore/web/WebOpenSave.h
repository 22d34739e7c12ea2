// Web open and save: each exchange runs on a thread of its own (FTP settings, transfer, result
// message); a downloaded file is handed to the owner window to open with WM_OPENFILE and a
// global atom. An upload sends a copy made in a fresh temporary folder, removed afterwards.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/Wnd.h"

class CWebOpenSave : public CObject {
    DECLARE_DYNCREATE(CWebOpenSave)
public:
    CWebOpenSave();
    ~CWebOpenSave() override;

    // 1 when the exchange's thread started.
    int StartDownload(HWND hOwner);
    // 0 for an empty path, no temporary folder, a path too long, or no thread.
    int StartUpload(const CString& strPath, HWND hOwner);
    int StartTransfer(int bDownload, const CString& strPath, HWND hOwner);

    static UINT ThreadProcTransferFile(LPVOID pParam);
    // Exchanges whose threads have not ended yet.
    static int RunningForTesting();
};
