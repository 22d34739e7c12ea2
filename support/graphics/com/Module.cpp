// The server module: its classes, class objects and registration.
#include "support/graphics/com/Classes.h"

// Ties the five creatable classes to their CLSIDs and forwards the DLL's standard COM entry points
// to one ATL module object.
ATL::CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_QVGraphics, qvgfx::CGraphics)
OBJECT_ENTRY(CLSID_QVSurface, qvgfx::CSurface)
OBJECT_ENTRY(CLSID_QVImageSource, qvgfx::CImageSource)
OBJECT_ENTRY(CLSID_QVMetaFile, qvgfx::CMetaFile)
OBJECT_ENTRY(CLSID_QVImage, qvgfx::CQVImage)
END_OBJECT_MAP()

namespace {
// Runs Init while the DLL loads. It must stay below _Module, because globals of one source file
// are constructed in order of definition.
struct ModuleInit {
    ModuleInit() { _Module.Init(ObjectMap); }
} g_init;
} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.GetClassObject(rclsid, riid, ppv); }
STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
STDAPI DllRegisterServer() { return _Module.RegisterServer(); }
STDAPI DllUnregisterServer() { return _Module.UnregisterServer(); }
