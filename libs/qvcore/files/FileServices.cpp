#include "libs/qvcore/files/FileServices.h"

#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/files/ChooseFormatDlg.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/web/WebOpenSave.h"
#include "platform/mfcui/WinApp.h"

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
    // The callers list the program's save formats; the dialog takes the same list, flags
    // included, so that the as-body box follows the plain-text entries.
    h.chooseFormat = [](const std::vector<CString>& names, BOOL& asBody) {
        asBody = FALSE;
        CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp());
        CQVDocFmtArr list;
        if (app)
            app->FillDocFmtArrSave(list, 0);
        if (list.GetCount() != int(names.size())) {
            list.DeleteAll();
            for (const CString& name : names)
                list.Add(CQVDocFmtItm(CString(), name));
        }
        CChooseFormatDlg dlg(&list, FALSE, nullptr, AfxGetMainWnd());
        if (dlg.DoModal() != IDOK)
            return -1;
        int index = -1, flags = 0, body = 0;
        if (!dlg.GetResult(&index, nullptr, nullptr, &flags, &body, FALSE))
            return -1;
        asBody = body;
        return index;
    };
    h.sendMail = [](const CString& path, const CString& name, BOOL asBody) {
        return BOOL(QVSendMail(path, name, asBody));
    };
    h.startUpload = [](const CString& path, CWnd* parent) {
        return CWebOpenSave().StartUpload(path, parent ? parent->m_hWnd : nullptr);
    };
    h.createAutoWindow = [](CQVChildWnd* window) -> IDispatch* {
        return (new CQVAutoWindow(window))->GetIDispatch(FALSE); // the object's initial reference
    };
    h.startDownload = [](CWnd* owner) { CWebOpenSave().StartDownload(owner ? owner->m_hWnd : nullptr); };
}

} // namespace qvcore::seams
