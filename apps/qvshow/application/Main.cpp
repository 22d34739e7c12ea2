// The program qvshow: its one application object and the entry point.
#include "apps/qvshow/application/PApp.h"
#include "apps/qvshow/pptx/PptxPackage.h"

#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfcui/AppMain.h"

namespace {
using qvcore::FileKind;
const qvcore::ProgramCommandLine CommandLine{
    u"qvshow",
    u".ppt, .pot, .pps, .pptx, .ppsx, .potx and the macro-enabled .pptm, .ppsm and .potm; it prints\n"
    u"each shown slide on a page",
    u"presentation",
    {u".ppt", u".pot", u".pps", u".pptx", u".ppsx", u".potx", u".pptm", u".ppsm", u".potm"},
    {FileKind::PresentationPackage, FileKind::PresentationBinary},
    false, false};
CPApp theApp;
}

int main(int argc, char** argv)
{
    // A start with nothing to do without a window, or with a document that cannot be opened,
    // ends here, before anything starts up.
    if (const int status = qvcore::CheckCommandLine(CommandLine, argc, argv); status >= 0)
        return status;
    msoxie::InstallPackageRoute(); // .pptx and its siblings open and save through the package route
    return qvmfc::RunApplication(argc, argv);
}
