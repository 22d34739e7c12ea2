// What the library does when it loads and unloads, its set-up call and language selection.
#include "libs/qvdialogs/setup/QvDialogsDll.h"

#include "libs/qvctrls/setup/LangMan.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"

HINSTANCE hComDlgResources = nullptr;

namespace {

// The extension module's record, filled at load; the module's end unlinks what it linked.
struct LibraryLoad {
    AFX_EXTENSION_MODULE extension{};
    LibraryLoad()
    {
        hComDlgResources = GetModuleHandleW(u"qvdialogs.dll");
        AfxInitExtensionModule(extension, hComDlgResources);
    }
    ~LibraryLoad() { AfxTermExtensionModule(extension); }
};

LibraryLoad g_load;

} // namespace

void InitQvdialogsDLL()
{
    if (g_load.extension.bInitialized)
        new CDynLinkLibrary(g_load.extension); // owned by the resource chain
}

void SetLang(UINT langId) { (void)GetLangMan().SetLang(langId); }
