#include "libs/qvcore/files/FileServices.h"

#include "libs/qvcore/files/ChooseFormatDlg.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/seams/Seams.h"

namespace qvcore::seams {

void InstallFileServices(Hooks& h)
{
    h.showFileDialog = [](BOOL open, const CString& defExt, const CString& fileName, const CString& filter,
                          const CString& initialFolder, const CString& templateFolder, int& filterIndex, DWORD flags) {
        return CQVFileDlgManager::ShowDialog(open, CString(), defExt, filter, filterIndex, fileName, initialFolder,
                                             templateFolder, -1, flags);
    };
    h.readAutosaveSettings = [](BOOL& enabled, int& minutes) {
        int on = 0;
        CSetNumRecentFilesAndDirsDlg::RegReadAutosaveSettings(on, minutes);
        enabled = on;
    };
    h.sendMail = [](const CString& path, const CString& name, BOOL asBody) {
        return BOOL(QVSendMail(path, name, asBody));
    };
}

} // namespace qvcore::seams
