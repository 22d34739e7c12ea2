// The program qvshow: its one application object and the entry point.
#include "apps/qvshow/application/PApp.h"
#include "apps/qvshow/pptx/PptxPackage.h"

#include "platform/mfcui/AppMain.h"

namespace {
CPApp theApp;
}

int main(int argc, char** argv)
{
    msoxie::InstallPackageRoute(); // .pptx and its siblings open and save through the package route
    return qvmfc::RunApplication(argc, argv);
}
