// The field control module: its module object and the four entry points of the server.
#include "platform/com/ObjBase.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleControl.h"
#include "platform/user/UserResource.h"
#include "servers/fieldctl/control/FieldCtrl.h"
#include "servers/fieldctl/control/Resource.h"
#include "servers/fieldctl/public/FieldCtl.h"

namespace {

// Runs the server around one static module object, to which the exported COM entry points forward
// their work. Start-up loads the accelerator table and hands it to the control's edit handling.
// Registration and its removal treat the type library first and the classes second, and stop at
// the first failure with a code that names the failed half.
class CFApp : public COleControlModule {
public:
    CFApp() : COleControlModule(nullptr) {}
    BOOL InitInstance() override
    {
        BOOL ok = COleControlModule::InitInstance();
        if (ok) {
            m_hAccel = LoadAcceleratorsW(m_hInstance, MAKEINTRESOURCEW(IDR_FIELDCTL_ACCEL));
            // Reached only after the base class has started successfully, so a failed start hands
            // over no table.
            fieldctl::SetEditAccelerators(m_hAccel);
        }
        return ok;
    }
    HACCEL m_hAccel = nullptr;
};

CFApp theApp;

// Shut-down when the module is unloaded, before the module object goes.
struct ModuleLife {
    // g_life is defined after theApp in the same file, so it is destroyed first and theApp is
    // still alive here.
    ~ModuleLife() { theApp.Shutdown(); }
} g_life;

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return theApp.DllGetClassObject(rclsid, riid, ppv); }

STDAPI DllCanUnloadNow() { return theApp.DllCanUnloadNow(); }

STDAPI DllRegisterServer()
{
    COleControlModule::ResourceScope scope(theApp.m_hInstance);
    if (!AfxOleRegisterTypeLib(theApp.m_hInstance, LIBID_FIELDCTLLib))
        return SELFREG_E_TYPELIB;
    if (!theApp.UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    COleControlModule::ResourceScope scope(theApp.m_hInstance);
    if (!AfxOleUnregisterTypeLib(LIBID_FIELDCTLLib, FIELDCTL_TLB_MAJOR, FIELDCTL_TLB_MINOR))
        return SELFREG_E_TYPELIB;
    if (!theApp.UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}
