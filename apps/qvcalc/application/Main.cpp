// The program qvcalc: its one application object and the entry point.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/CalcMessaging.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "platform/mfcui/AppMain.h"

namespace {
CSApp theApp;
}

int main(int argc, char** argv)
{
    InstallXlsxRoute(); // .xlsx workbooks open and save through the xlsx route
    InstallCalcMessaging(); // the framework starts and ends the program's messaging
    return qvmfc::RunApplication(argc, argv);
}
