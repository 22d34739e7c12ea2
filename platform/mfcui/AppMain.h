// The entry of an MFC program: the one CWinApp object is initialised and runs its message loop.
#pragma once

#include "platform/win/WinDef.h"

// Runs the application object's InitInstance, then Run; when initialisation fails the main
// window (if any) is destroyed and ExitInstance's code is returned instead.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

namespace qvmfc {
// For a program's main(): the arguments after the program name become the command line that
// CWinApp::ParseCommandLine reads, then AfxWinMain runs. 1 when there is no application object.
int RunApplication(int argc, char** argv);
} // namespace qvmfc
