/*
 * Turns the arguments of main into UTF-16 strings and stores them before AfxWinMain starts, so
 * they are in place when InitInstance runs.
 */
#include "platform/mfcui/AppMain.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <string>
#include <vector>

int AfxWinMain(HINSTANCE, HINSTANCE, LPWSTR, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return 1;
    // Set ahead of InitInstance, which can then read it. The other three parameters are ignored,
    // so RunApplication passes null.
    pApp->m_nCmdShow = nCmdShow;
    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd != nullptr && pApp->m_pMainWnd->m_hWnd != nullptr)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

namespace qvmfc {
int RunApplication(int argc, char** argv)
{
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(qvwin::FromUtf8Name(argv[i]));
    SetCommandLineArgs(std::move(args));
    return AfxWinMain(nullptr, nullptr, nullptr, 1 /* SW_SHOWNORMAL */);
}
} // namespace qvmfc
