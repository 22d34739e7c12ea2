// What the library does when it loads and unloads, and its set-up call.
#include "libs/qvctrls/setup/QvCtrlsDll.h"

#include "libs/qvctrls/line/LineCtrl.h"
#include "libs/qvctrls/setup/LangMan.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "support/gridctrl/GridCtrl.h"

namespace {

// The extension module's record, and the chain entry made at load; the module's end unlinks
// every entry of the library.
struct LibraryLoad {
    AFX_EXTENSION_MODULE extension{};
    LibraryLoad()
    {
        HINSTANCE self = qvctrls::ModuleHandle();
        if (!AfxInitExtensionModule(extension, self))
            return;
        new CDynLinkLibrary(extension); // owned by the chain until AfxTermExtensionModule
        qvctrls::RegisterLineClasses(self);
    }
    ~LibraryLoad() { AfxTermExtensionModule(extension); }
};

// The language manager is made before the load record so that it outlives it.
CLangMan g_langMan;
LibraryLoad g_load;

} // namespace

namespace qvctrls {

HINSTANCE ModuleHandle()
{
    static HINSTANCE self = GetModuleHandleW(u"qvctrls.dll");
    return self;
}

} // namespace qvctrls

CLangMan& GetLangMan() { return g_langMan; }

void InitQvctrlsDLL()
{
    CGridCtrl::RegisterWindowClass(qvctrls::ModuleHandle());
    if (g_load.extension.bInitialized)
        new CDynLinkLibrary(g_load.extension);
}
