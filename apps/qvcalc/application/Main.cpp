// The program qvcalc: its one application object and the entry point.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/CalcMessaging.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfcui/AppMain.h"

namespace {
using qvcore::FileKind;
const qvcore::ProgramCommandLine CommandLine{
    u"qvcalc",
    u"its own workbooks (.qzs, .qxt, the older .qvw and .qv2), .xlsx, .xlsm,\n"
    u".xls, text (.csv, .txt, .prn), Lotus 1-2-3 worksheets (.wk1, .wk3, .wk4, .wks, .123) and\n"
    u"Vantrel notebooks (.wb3); it prints the workbook's active sheet",
    u"workbook",
    {u".qzs", u".qxt", u".qvw", u".qv2", u".xlsx", u".xlsm", u".xls", u".csv", u".txt", u".prn", u".wk1", u".wk3",
     u".wk4", u".wks", u".123", u".wb3"},
    {FileKind::WorkbookPackage, FileKind::WorkbookBinary, FileKind::Text},
    true, false};
CSApp theApp;
}

int main(int argc, char** argv)
{
    // A start with nothing to do without a window, or with a document that cannot be opened,
    // ends here, before anything starts up.
    if (const int status = qvcore::CheckCommandLine(CommandLine, argc, argv); status >= 0)
        return status;
    InstallXlsxRoute(); // .xlsx workbooks open and save through the xlsx route
    InstallCalcMessaging(); // the framework starts and ends the program's messaging
    return qvmfc::RunApplication(argc, argv);
}
