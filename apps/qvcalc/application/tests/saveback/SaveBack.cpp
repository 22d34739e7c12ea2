// The spreadsheet's save tool of the round trip (see libs/qvcore/tests/SaveBackMain.h): the
// program's routes as its entry point installs them; in place through the workbook's own save
// (ctrl+s), or as another name through Save As, the name typed and its type taken from it.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/CalcMessaging.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "libs/qvcore/tests/SaveBackMain.h"

int main(int argc, char** argv)
{
    InstallXlsxRoute();
    InstallCalcMessaging();
    return qvsaveback::Run<CSApp>(argc, argv, "qvcalc_save_back", [](CDocument& doc, const std::u16string& as) {
        auto* book = dynamic_cast<CSWorkbook*>(&doc);
        if (!book)
            return FALSE;
        if (as.empty())
            return book->DoFileSave();
        CSWorkbook::SetSaveAsPrompt([&as](CString& name, int& type, BOOL) {
            name = as.c_str();
            type = CSWorkbook::GetFileTypeOfPath(as);
            return TRUE;
        });
        return book->DoSave(nullptr, TRUE);
    });
}
