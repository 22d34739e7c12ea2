// The program qvwrite: its one application object and the entry point.
#include "apps/qvwrite/application/WApp.h"

#include "platform/mfcui/AppMain.h"

namespace {
CWApp theApp;
}

int main(int argc, char** argv) { return qvmfc::RunApplication(argc, argv); }
