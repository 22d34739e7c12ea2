#include "platform/mfcui/PrintFileName.h"

#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/user/TestInput.h"

namespace qvmfc {

BOOL PromptPrintToFileName(CString& name)
{
    if (CommonDialogOnDisplay(nullptr)) {
        CFileDialog dialog(FALSE, u"prn", u"Output.prn", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           u"Printer Files (*.prn)|*.prn|All Files (*.*)|*.*||");
        dialog.m_ofn.lpstrTitle = u"Print to File";
        if (dialog.DoModal() != IDOK)
            return FALSE;
        name = dialog.GetPathName();
        return !name.IsEmpty();
    }
    HeadlessAnswer answer;
    if (HeadlessScriptTake(u"Print to File", u"", &answer)) {
        if (answer.button != IDOK || answer.values.empty() || answer.values.front().second.empty())
            return FALSE;
        name = answer.values.front().second.c_str();
        return TRUE;
    }
    HeadlessLog(u"file dialog \"Print to File\" cancelled: no one to answer it");
    return FALSE;
}

} // namespace qvmfc
