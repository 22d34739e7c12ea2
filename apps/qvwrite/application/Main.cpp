// The program qvwrite: its one application object and the entry point.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/WriteMessaging.h"

#include "platform/mfcui/AppMain.h"

#if QVWRITE_DOCX
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#endif
#if QVWRITE_HTML
#include "apps/qvwrite/html/HtmlSave.h"
#endif

namespace {
CWApp theApp;
}

int main(int argc, char** argv)
{
    InstallWriteMessaging(); // the framework starts and ends the program's messaging
#if QVWRITE_DOCX
    InstallDocxReader(); // .docx files open through the DOCX import
    InstallDocxWriter(); // and are saved through the DOCX export
#endif
#if QVWRITE_HTML
    InstallHtmlRoutes(); // .htm and .html files open and save through the HTML route
#endif
    return qvmfc::RunApplication(argc, argv);
}
