/*
 * Saves a document as HTML and hooks HTML opening and saving into CWDocument. SaveHtmlDocument
 * lends the document the HTML path while an exporter writes, then puts the old path back whether
 * or not the write succeeded. Only after that does it report a failure or clear the modified flag.
 * InstallHtmlRoutes stores the two functions the document class calls for HTML files.
 */
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/html/HtmlExport.h"
#include "apps/qvwrite/html/HtmlImport.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"

#include <memory>

namespace {

constexpr UINT FailedToSaveMessage = 61698;

} // namespace

BOOL SaveHtmlDocument(CWDocument& document, const CString& path, INT typeCode)
{
    const CString previousPath = document.GetPathName();
    const CString previousTitle = document.GetTitle();
    // The exporter writes to the document's path name, which names the HTML file meanwhile.
    document.SetPathName(path.GetString(), FALSE);
    BOOL ok = TRUE;
    int imageFailures = 0;
    try {
        std::unique_ptr<CWHtmlExportSimple> exporter =
            typeCode == HtmlCssType ? std::make_unique<CWHtmlExport>(&document) : std::make_unique<CWHtmlExportSimple>(&document);
        exporter->RunWithProgress();
        imageFailures = exporter->ImageFailures();
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    // An unnamed document has no path to put back, so its path is cleared and its title set again
    // from the copy.
    if (previousPath.IsEmpty()) {
        document.ClearPathName();
        document.SetTitle(previousTitle.GetString());
    } else {
        document.SetPathName(previousPath.GetString(), FALSE);
    }
    if (!ok) {
        // "Failed to save document."; the previous file is still there.
        AfxMessageBox(FailedToSaveMessage);
        return FALSE;
    }
    // Left-out pictures do not fail the save: the page is written, so the document still counts as
    // saved.
    if (imageFailures > 0)
        AfxMessageBox(u"Some pictures could not be written beside the page and were left out of it.", MB_ICONINFORMATION);
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

BOOL SaveHtmlRoute(CWDocument& document, const CString& path)
{
    return SaveHtmlDocument(document, path, document.typeCode == HtmlPlainType ? HtmlPlainType : HtmlCssType);
}

} // namespace

void InstallHtmlRoutes()
{
    CWDocument::htmlReader = &OpenHtmlDocument;
    CWDocument::htmlWriter = &SaveHtmlRoute;
}
