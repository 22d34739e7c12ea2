#include "apps/qvwrite/docx/DocxSave.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/document/WDocument.h"

#include "libs/qvcore/doc/LinkTargets.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <string>

namespace {

constexpr INT DocxType = 350;
constexpr UINT FailedToSaveMessage = 61698;

} // namespace

BOOL SaveDocxDocument(CWDocument& document, const CString& path)
{
    DocxExporter exporter(&document, std::u16string(path.GetString()));
    if (!exporter.Export()) {
        // "Failed to save document.", and what failed in which file; the previous file is still there.
        CString text;
        if (!text.LoadString(FailedToSaveMessage) || text.IsEmpty())
            text = u"The document could not be saved.";
        const std::string& why = exporter.Error();
        text += CString(u"\n") + path + u": " +
                qvwin::FromUtf8(why.empty() ? "the package could not be written" : why).c_str() + u".";
        AfxMessageBox(text, MB_OK, FailedToSaveMessage);
        return FALSE;
    }
    if (!exporter.LeftOut().empty()) {
        std::u16string text = u"These objects have no form in a .docx file and were saved as their text:";
        for (const std::u16string& item : exporter.LeftOut())
            text += u"\n" + item;
        AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
    }
    // The links of the file the document has no place for are not in the saved file: said on
    // every save, since each leaves them out.
    if (const auto& links = document.LinkTargets().LeftOutLinks(); !links.empty()) {
        std::u16string text = u"These links of the file that was opened have no place in the document and are not "
                              u"in the saved file:";
        for (const std::u16string& link : links)
            text += u"\n" + link;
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
