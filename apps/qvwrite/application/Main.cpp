// The program qvwrite: its one application object and the entry point.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/WriteMessaging.h"

#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfcui/AppMain.h"

#if QVWRITE_DOCX
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#endif
#if QVWRITE_HTML
#include "apps/qvwrite/html/HtmlSave.h"
#endif

namespace {
using qvcore::FileKind;
const qvcore::ProgramCommandLine CommandLine{
    u"qvwrite",
    u"its own documents (.qzw), .docx, RTF (.rtf), HTML (.htm, .html) and plain text (.txt)",
    u"document",
    {u".qzw", u".qzp", u".qzk", u".xtx", u".rtf", u".txt", u".doc", u".docx", u".docm", u".wri", u".sam", u".qzt",
     u".htm", u".html", u".shtml", u".lex", u".asc"},
    {FileKind::WordPackage, FileKind::SuiteDocument, FileKind::Rtf, FileKind::Html, FileKind::Text},
    true, true};
CWApp theApp;
}

int main(int argc, char** argv)
{
    // A start with nothing to do without a window, or with a document that cannot be opened,
    // ends here, before anything starts up.
    if (const int status = qvcore::CheckCommandLine(CommandLine, argc, argv); status >= 0)
        return status;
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
