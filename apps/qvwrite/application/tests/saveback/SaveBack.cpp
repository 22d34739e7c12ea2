// The word processor's save tool of the round trip (see libs/qvcore/tests/SaveBackMain.h): the
// program's routes as its entry point installs them; in place through the document's own save
// (ctrl+s), or as another name through the automation object's SaveAs.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/WriteMessaging.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/html/HtmlSave.h"

#include "libs/qvcore/tests/SaveBackMain.h"

int main(int argc, char** argv)
{
    InstallWriteMessaging();
    InstallDocxReader();
    InstallDocxWriter();
    InstallHtmlRoutes();
    return qvsaveback::Run<CWApp>(argc, argv, "qvwrite_save_back", [](CDocument& doc, const std::u16string& as) {
        auto* w = dynamic_cast<CWDocument*>(&doc);
        if (!w)
            return FALSE;
        // ctrl+s saves a file whose format the open settled in place; another (an RTF, HTML or
        // text file) it offers to save as the program's own format: SaveAs keeps the file's.
        if (as.empty() && w->typeKnown)
            return w->DoFileSave();
        const std::u16string target = as.empty() ? std::u16string(w->GetPathName().GetString()) : as;
        // SaveAs says nothing back: the document takes the new name when the save succeeded.
        w->DispSaveAs(target.c_str());
        return BOOL(qvsaveback::NamedAs(*w, target) && !w->IsModified());
    });
}
