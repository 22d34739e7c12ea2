#include "apps/qvwrite/docx/DocxSave.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/document/WDocument.h"

#include "platform/mfcui/WinApp.h"

#include <string>

namespace {

constexpr INT DocxType = 350;
constexpr UINT FailedToSaveMessage = 61698;

} // namespace

BOOL SaveDocxDocument(CWDocument& document, const CString& path)
{
    DocxExporter exporter(&document, std::u16string(path.GetString()));
    if (!exporter.Export()) {
        // "Failed to save document."; the previous file is still there.
        AfxMessageBox(FailedToSaveMessage);
        return FALSE;
    }
    if (!exporter.LeftOut().empty()) {
        std::u16string text = u"These objects have no form in a .docx file and were saved as their text:";
        for (const std::u16string& item : exporter.LeftOut())
            text += u"\n" + item;
        AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
    }
    document.sourcePath = path;
    document.typeCode = DocxType;
    document.typeKnown = 1;
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

void InstallDocxWriter()
{
    CWDocument::docxWriter = &SaveDocxDocument;
}
