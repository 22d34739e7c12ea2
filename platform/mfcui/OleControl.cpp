/*
 * Implements the base for ActiveX controls: registry entries, a per-library module object, and a
 * control object that a container drives through COM. A container gets a class factory from the
 * module, sets a client site, loads or resets the control's properties, and then draws it
 * passively or activates it in place. The nested interface parts hold little state of their own;
 * they check arguments and forward to the control, whose members keep the site, sinks, extent and
 * flags. Code of a control's library runs under a scope that makes that library's resources
 * current. Changes reach the screen through the window while the control is active in place, and
 * through the view advise sink otherwise. Callbacks into the container may come back into the
 * control, so flags are changed and references taken before several of those calls.
 */
#include "platform/mfcui/OleControl.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/PropExchange.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"

#include "platform/win/WinBase.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdarg>
#include <string>

// The interfaces' own method names, not the window functions the macros stand for.
#undef TranslateAccelerator
#undef GetClassInfo

namespace {

// Counts live controls for DllCanUnloadNow. It is one counter and not split by module, so a live
// control from any library sharing it holds back the unloading of them all.
std::atomic<LONG> g_controlObjects{0};
// Kept per thread, so two threads creating controls at once do not pick up each other's module.
// The COleControl constructor reads it, so it has to be set on the same thread before the control
// is constructed.
thread_local HINSTANCE t_creatingModule = nullptr;

// Creates the key under HKEY_CLASSES_ROOT if needed and writes one string value. A null name
// writes the key's default value, and an empty value still creates the key, which is how marker
// keys such as "Control" are made.
bool SetKey(const std::u16string& key, LPCWSTR name, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating zero: "Apartment" has 9 characters, so (9
    // + 1) * 2 = 20 bytes.
    LSTATUS s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD((value.size() + 1) * 2));
    RegCloseKey(h);
    return s == ERROR_SUCCESS;
}

bool KeyExists(const std::u16string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// Succeeds when the key is gone afterwards, so removing a class that was not registered is no
// error.
bool DeleteTree(const std::u16string& key)
{
    if (!KeyExists(key))
        return true;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    // The tree deletion may already have removed the key itself, which makes this call fail; the
    // second look at the key then decides the result.
    return RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS || !KeyExists(key);
}

// Returns an empty string when the module has no file name; the registration functions take that
// as a failure.
std::u16string ModulePath(HINSTANCE h)
{
    char16_t buf[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(h), buf, MAX_PATH * 2);
    return std::u16string(buf, n);
}

// Loads a string resource of the given module, cut to what fits the 512-character buffer. A
// missing string gives an empty result, which callers use as "no name".
std::u16string ModuleString(HINSTANCE h, UINT id)
{
    char16_t buf[512] = {};
    int n = LoadStringW(h, id, buf, 512);
    return std::u16string(buf, size_t(n > 0 ? n : 0));
}

std::u16string Number(unsigned long long v)
{
    char16_t buf[32];
    swprintf(buf, 32, u"%llu", v);
    return buf;
}

// Returns the interface with a reference that the caller must release, or null when the object is
// null or does not offer it.
template <class T>
T* QueryOf(IUnknown* unk, REFIID iid)
{
    T* p = nullptr;
    if (!unk || FAILED(unk->QueryInterface(iid, reinterpret_cast<void**>(&p))))
        return nullptr;
    return p;
}

// Clears the pointer before releasing it. Release can run foreign code that comes back into the
// control, and that code must then find null and not an object that is going away.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// Himetric is 0.01 mm, so an inch is 2540 units, taken here as 96 pixels. MulDiv rounds to
// nearest: 100 pixels give 2646 units, and 2646 units give 100 pixels again.
LONG PixelsToHimetric(int px) { return MulDiv(px, 2540, 96); }
int HimetricToPixels(LONG hm) { return MulDiv(int(hm), 96, 2540); }

} // namespace

// ---- colours ----

HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE, COLORREF* lpcolorref)
{
    // The top byte selects the kind of colour. 0x80000005 is system colour 5 and goes through
    // GetSysColor; 0x000000FF has top byte 0 and is the plain colour red.
    COLORREF result = 0;
    switch (clr >> 24) {
    case 0x00:
        result = clr & 0xFFFFFF;
        break;
    case 0x01: // a palette index: no palettes here, its low bytes stand as the colour
    case 0x02:
        result = clr & 0xFFFFFF;
        break;
    case 0x80:
        // For system colours only the low 16 bits may carry the index. An index above 30 or any
        // bit set in the third byte is refused, and the caller's result is left untouched.
        if ((clr & 0xFFFF) > 30 || (clr & 0xFF0000) != 0)
            return E_INVALIDARG;
        result = GetSysColor(int(clr & 0xFFFF));
        break;
    default:
        return E_INVALIDARG;
    }
    // The result pointer may be null; the call then only checks whether the value is a valid OLE
    // colour.
    if (lpcolorref)
        *lpcolorref = result;
    return S_OK;
}

// ---- registration ----

BOOL AFXAPI AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                       UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                       WORD wVerMinor)
{
    // Both strings are needed before anything is written, so a module without a path or a missing
    // type name leaves the registry as it was.
    const std::u16string path = ModulePath(hInstance);
    const std::u16string name = ModuleString(hInstance, idTypeName);
    if (path.empty() || name.empty())
        return FALSE;
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsid);
    // The chain stops at the first write that fails, and entries written before that stay. The
    // bitmap entry joins path and resource number, so id 102 gives the module path followed by ",
    // 102"; version 1 and 0 gives "1.0".
    bool ok = SetKey(key, nullptr, name) && SetKey(key + u"\\InprocServer32", nullptr, path) &&
              SetKey(key + u"\\Control", nullptr, u"") &&
              SetKey(key + u"\\ToolboxBitmap32", nullptr, path + u", " + Number(idBitmap)) &&
              SetKey(key + u"\\MiscStatus", nullptr, u"0") &&
              SetKey(key + u"\\MiscStatus\\1", nullptr, Number(dwMiscStatus)) &&
              SetKey(key + u"\\TypeLib", nullptr, qvcom::GuidToString(tlid)) &&
              SetKey(key + u"\\Version", nullptr, Number(wVerMajor) + u"." + Number(wVerMinor));
    if (ok && (nRegFlags & afxRegApartmentThreading))
        ok = SetKey(key + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
    // The ProgID is linked both ways: the class key names the ProgID and the ProgID key names the
    // class, so either can be looked up from the other. A null or empty ProgID skips this step.
    if (ok && pszProgID && *pszProgID) {
        const std::u16string progId = pszProgID;
        ok = SetKey(key + u"\\ProgID", nullptr, progId) && SetKey(progId, nullptr, name) &&
             SetKey(progId + u"\\CLSID", nullptr, qvcom::GuidToString(clsid));
        if (ok && (nRegFlags & afxRegInsertable))
            ok = SetKey(progId + u"\\Insertable", nullptr, u"");
    }
    // Verb 0 is the primary verb, which DoVerb routes to OnEdit. These entries are only written
    // for controls that may be inserted as objects into documents.
    if (ok && (nRegFlags & afxRegInsertable))
        ok = SetKey(key + u"\\Insertable", nullptr, u"") && SetKey(key + u"\\verb\\0", nullptr, u"&Edit,0,2") &&
             SetKey(key + u"\\verb\\1", nullptr, u"&Properties...,0,2");
    return ok;
}

// Property pages need only the name, the server path and the optional threading model. They get no
// ProgID, type library or control entries, because they are created by CLSID alone.
BOOL AFXAPI AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName, int nRegFlags)
{
    const std::u16string path = ModulePath(hInstance);
    const std::u16string name = ModuleString(hInstance, idTypeName);
    if (path.empty() || name.empty())
        return FALSE;
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsid);
    bool ok = SetKey(key, nullptr, name) && SetKey(key + u"\\InprocServer32", nullptr, path);
    if (ok && (nRegFlags & afxRegApartmentThreading))
        ok = SetKey(key + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
    return ok;
}

BOOL AFXAPI AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID)
{
    bool ok = DeleteTree(u"CLSID\\" + qvcom::GuidToString(clsid));
    // The ProgID tree is deleted even when deleting the class failed, because the call stands
    // before the test of ok.
    if (pszProgID && *pszProgID)
        ok = DeleteTree(pszProgID) && ok;
    return ok;
}

BOOL AFXAPI AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid)
{
    if (SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN64)))
        return TRUE;
    // Nothing registered under that version: answer whether the library's key is gone.
    return !KeyExists(u"TypeLib\\" + qvcom::GuidToString(tlid));
}

// ---- module ----

namespace qvmfc {

// Finds the shared library whose image contains the address. It works for static objects and code,
// while a heap or stack address belongs to no image and gives null. Null also stands for the main
// program.
HINSTANCE ModuleOfAddress(const void* p)
{
    Dl_info info{};
    if (!p || !::dladdr(p, &info) || !info.dli_fname)
        return nullptr;
    // RTLD_NOLOAD only returns a handle if the library is already loaded, so asking for the module
    // never loads one.
    void* h = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    void* main = ::dlopen(nullptr, RTLD_NOW);
    ::dlclose(h); // RTLD_NOLOAD took a reference; the module stays loaded by whoever loaded it
    if (main)
        ::dlclose(main);
    // dlopen with a null name gives the handle of the main program. Comparing with it maps an
    // address in the program itself to null, as opposed to a library handle.
    return h == main ? nullptr : reinterpret_cast<HINSTANCE>(h);
}

LONG ControlObjectCount() { return g_controlObjects.load(); }

void SetCreatingModule(HINSTANCE h) { t_creatingModule = h; }

HINSTANCE CreatingModule() { return t_creatingModule; }

void CountControlObject(int delta) { g_controlObjects += delta; }

} // namespace qvmfc

IMPLEMENT_DYNAMIC(COleControlModule, CCmdTarget)

COleControlModule::COleControlModule(LPCTSTR lpszAppName)
{
    m_strAppName = lpszAppName ? lpszAppName : u"";
    // Taken from the member copy and not from the argument, so the name does not depend on the
    // caller's buffer.
    m_pszAppName = m_strAppName;
    // The module is found from the address of this object, so the module object must be a static
    // object of its own library; one created on the heap would be attributed to no module.
    m_hInstance = qvmfc::ModuleOfAddress(this);
}

COleControlModule::~COleControlModule() = default;

BOOL COleControlModule::InitInstance() { return TRUE; }

int COleControlModule::ExitInstance() { return 0; }

// m_nStarted is 0 before the first try, 1 after InitInstance succeeded and -1 after it failed. A
// failure is remembered, so later calls return FALSE without running InitInstance again until
// Shutdown resets the state.
BOOL COleControlModule::Startup()
{
    if (m_nStarted == 0) {
        ResourceScope scope(m_hInstance);
        m_nStarted = InitInstance() ? 1 : -1;
    }
    return m_nStarted == 1;
}

void COleControlModule::Shutdown()
{
    // ExitInstance runs only to match an InitInstance that succeeded. The state goes back to 0 in
    // any case, so a later Startup initializes afresh.
    if (m_nStarted == 1) {
        ResourceScope scope(m_hInstance);
        ExitInstance();
    }
    m_nStarted = 0;
}

// Starts the module on first use, then looks for the factory with the requested class. The
// caller's pointer is cleared first, so it holds null when startup fails or no factory matches.
HRESULT COleControlModule::DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!Startup())
        return E_UNEXPECTED;
    for (COleObjectFactory* f : COleObjectFactory::AllFactories()) {
        // The list can also hold factories of other modules, so the class alone is not enough; the
        // factory object has to lie in this module's image as well.
        if (f->GetClassID() != rclsid || qvmfc::ModuleOfAddress(f) != m_hInstance)
            continue;
        return HRESULT(f->ExternalQueryInterface(&riid, ppv));
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT COleControlModule::DllCanUnloadNow() { return qvmfc::ControlObjectCount() == 0 ? S_OK : S_FALSE; }

// Registers or unregisters the factories that lie in this module and stops at the first that
// fails. Factories handled before it keep their new state.
BOOL COleControlModule::UpdateRegistryAll(BOOL bRegister)
{
    ResourceScope scope(m_hInstance);
    for (COleObjectFactory* f : COleObjectFactory::AllFactories()) {
        if (qvmfc::ModuleOfAddress(f) != m_hInstance)
            continue;
        if (!f->UpdateRegistry(bRegister))
            return FALSE;
    }
    return TRUE;
}

// Makes the module's resources current for the lifetime of the object. A null module leaves the
// current handle in place, and nested scopes restore in reverse order, so resource lookups of the
// caller are unaffected afterwards, also when an exception leaves the block.
COleControlModule::ResourceScope::ResourceScope(HINSTANCE hModule) : m_hPrevious(AfxGetResourceHandle())
{
    if (hModule)
        AfxSetResourceHandle(hModule);
}

COleControlModule::ResourceScope::~ResourceScope() { AfxSetResourceHandle(m_hPrevious); }

// ---- IOleInPlaceActiveObject, IProvideClassInfo ----

class COleControl::ActiveObjectPart final : public IOleInPlaceActiveObject {
public:
    // The part is owned by the control and keeps only a plain pointer back to it. Its
    // QueryInterface, AddRef and Release go to the control, so a reference to the part keeps the
    // whole control alive.
    explicit ActiveObjectPart(COleControl* c) : m_c(c) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return HRESULT(m_c->ExternalQueryInterface(&iid, ppv)); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_c->ExternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_c->ExternalRelease(); }
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_c->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG lpmsg) override
    {
        if (!lpmsg)
            return E_POINTER;
        COleControlModule::ResourceScope scope(m_c->m_hModule);
        // S_OK tells the container that the control has consumed the message; S_FALSE leaves it to
        // the container to handle.
        return m_c->PreTranslateMessage(lpmsg) ? S_OK : S_FALSE;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

private:
    COleControl* m_c;
};

class COleControl::ClassInfoPart final : public IProvideClassInfo {
public:
    explicit ClassInfoPart(COleControl* c) : m_c(c) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return HRESULT(m_c->ExternalQueryInterface(&iid, ppv)); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_c->ExternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_c->ExternalRelease(); }
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override
    {
        if (!ppTI)
            return E_POINTER;
        *ppTI = nullptr;
        CLSID clsid{};
        // The control's own CLSID is the key for finding its coclass in the type library. The base
        // GetTypeLib returns E_NOTIMPL, so this works only for a control that overrides it.
        m_c->GetClassID(&clsid);
        ITypeLib* lib = nullptr;
        HRESULT hr = m_c->GetTypeLib(0, &lib);
        if (FAILED(hr))
            return hr;
        hr = lib->GetTypeInfoOfGuid(clsid, ppTI);
        lib->Release();
        return hr;
    }

private:
    COleControl* m_c;
};

IOleInPlaceActiveObject* COleControl::GetActiveObjectInterface() { return m_pActiveObject.get(); }

// ---- control ----

IMPLEMENT_DYNAMIC(COleControl, CWnd)

BEGIN_INTERFACE_MAP(COleControl, CWnd)
    INTERFACE_PART(COleControl, IID_IOleObject, OleObject)
    INTERFACE_PART(COleControl, IID_IOleInPlaceObject, OleInPlaceObject)
    INTERFACE_PART(COleControl, IID_IOleWindow, OleInPlaceObject)
    INTERFACE_PART(COleControl, IID_IOleControl, OleControl)
    INTERFACE_PART(COleControl, IID_IViewObject, ViewObject)
    INTERFACE_PART(COleControl, IID_IViewObject2, ViewObject)
    INTERFACE_PART(COleControl, IID_IPersistStreamInit, PersistStreamInit)
    INTERFACE_PART(COleControl, IID_IPersist, PersistStreamInit)
    INTERFACE_PART(COleControl, IID_ISpecifyPropertyPages, SpecifyPropertyPages)
END_INTERFACE_MAP()

BEGIN_CONNECTION_MAP(COleControl, CWnd)
    CONNECTION_PART(COleControl, IID_IDispatch, EventConnPt) // its IID is the control's event interface
    CONNECTION_PART(COleControl, IID_IPropertyNotifySink, PropConnPt)
END_CONNECTION_MAP()

BEGIN_DISPATCH_MAP(COleControl, CWnd)
END_DISPATCH_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleControl, OleObject)
QV_IMPLEMENT_PART_IUNKNOWN(COleControl, OleInPlaceObject)
QV_IMPLEMENT_PART_IUNKNOWN(COleControl, OleControl)
QV_IMPLEMENT_PART_IUNKNOWN(COleControl, ViewObject)
QV_IMPLEMENT_PART_IUNKNOWN(COleControl, PersistStreamInit)
QV_IMPLEMENT_PART_IUNKNOWN(COleControl, SpecifyPropertyPages)

REFIID COleControl::XEventConnPt::GetIID() { return m_pControl->m_piidEvents ? *m_pControl->m_piidEvents : IID_NULL; }

REFIID COleControl::XPropConnPt::GetIID() { return IID_IPropertyNotifySink; }

// Takes its module from the thread's creating module, then builds the two interface parts. The
// event connection point needs a pointer to the control because its GetIID reads the event
// interface given to InitializeIIDs; until that call it reports IID_NULL.
COleControl::COleControl()
{
    m_hModule = t_creatingModule;
    m_pActiveObject = std::make_unique<ActiveObjectPart>(this);
    m_pClassInfo = std::make_unique<ClassInfoPart>(this);
    ++g_controlObjects;
    m_xEventConnPt.m_pControl = this;
    m_xEventConnPt.m_pOwner = this;
    m_xPropConnPt.m_pOwner = this;
    EnableAutomation();
    EnableConnections();
}

COleControl::~COleControl()
{
    ReleaseAndClear(m_pViewAdviseSink);
    for (IAdviseSink*& s : m_oleAdviseSinks)
        ReleaseAndClear(s);
    ReleaseAndClear(m_pInPlaceFrame);
    ReleaseAndClear(m_pInPlaceDoc);
    ReleaseAndClear(m_pInPlaceSite);
    ReleaseAndClear(m_pClientSite);
    --g_controlObjects;
}

// Runs when the last COM reference is gone. The window is destroyed first, while the object is
// still complete, because its destruction sends messages that are handled by this object's
// overrides.
void COleControl::OnFinalRelease()
{
    if (m_hWnd)
        DestroyWindow();
    delete this;
}

// Answers for interfaces that are not in the interface map, before asking the base class. The
// pointers are returned without an added reference.
IUnknown* COleControl::GetInterfaceHook(const void* iid)
{
    const IID& id = *static_cast<const IID*>(iid);
    if (id == IID_IOleInPlaceActiveObject)
        return m_pActiveObject.get();
    if (id == IID_IProvideClassInfo)
        return m_pClassInfo.get();
    // The primary dispatch interface is the object's IDispatch.
    if (m_piidPrimary && *static_cast<const IID*>(iid) == *m_piidPrimary)
        return GetInterface(&IID_IDispatch);
    return CWnd::GetInterfaceHook(iid);
}

void COleControl::PostNcDestroy() {} // the object lives by its COM references, not its window

// Stores the pointers and not the IIDs behind them, so both must point to objects that outlive the
// control, such as static constants.
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
}

LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages)
{
    cPropPages = 0;
    return nullptr;
}

HRESULT COleControl::GetTypeLib(LCID, ITypeLib** ppTypeLib)
{
    if (ppTypeLib)
        *ppTypeLib = nullptr;
    return E_NOTIMPL;
}

UINT COleControl::GetDispatchTypeInfoCount() { return 1; }

// Looks up the primary dispatch interface in the control's type library. It needs InitializeIIDs
// to have run and GetTypeLib to be overridden; otherwise it returns E_NOTIMPL with a null result.
HRESULT COleControl::GetDispatchTypeInfo(LCID lcid, ITypeInfo** ppTypeInfo)
{
    if (!ppTypeInfo)
        return E_POINTER;
    *ppTypeInfo = nullptr;
    if (!m_piidPrimary)
        return E_NOTIMPL;
    ITypeLib* lib = nullptr;
    HRESULT hr = GetTypeLib(lcid, &lib);
    if (FAILED(hr))
        return hr;
    hr = lib->GetTypeInfoOfGuid(*m_piidPrimary, ppTypeInfo);
    lib->Release();
    return hr;
}

// ---- stock properties ----

OLE_COLOR COleControl::GetBackColor() { return m_clrBackColor; }

// The value is stored and the control marked as modified before the notification, so an override
// of OnBackColorChanged sees the new state. The other stock setters keep the same order.
void COleControl::SetBackColor(OLE_COLOR clr)
{
    m_clrBackColor = clr;
    SetModifiedFlag();
    OnBackColorChanged();
}

OLE_COLOR COleControl::GetForeColor() { return m_clrForeColor; }

void COleControl::SetForeColor(OLE_COLOR clr)
{
    m_clrForeColor = clr;
    SetModifiedFlag();
    OnForeColorChanged();
}

SHORT COleControl::GetBorderStyle() { return m_sBorderStyle; }

void COleControl::SetBorderStyle(SHORT sBorderStyle)
{
    // The exception leaves the function before anything is stored, so a rejected value changes
    // neither the style nor the modified flag.
    if (sBorderStyle != 0 && sBorderStyle != 1)
        AfxThrowOleDispatchException(0, u"Invalid property value");
    m_sBorderStyle = sBorderStyle;
    SetModifiedFlag();
    OnBorderStyleChanged();
}

void COleControl::OnBackColorChanged() { InvalidateControl(); }
void COleControl::OnForeColorChanged() { InvalidateControl(); }
void COleControl::OnBorderStyleChanged() { InvalidateControl(); }

// Returns black (0) for a value that OleTranslateColor refuses, so drawing code needs no error
// path.
COLORREF COleControl::TranslateColor(OLE_COLOR clrColor, HPALETTE hpal)
{
    COLORREF c = 0;
    if (FAILED(OleTranslateColor(clrColor, hpal, &c)))
        return 0;
    return c;
}

// ---- events ----

int COleControl::EventSinkCount() { return m_xEventConnPt.GetConnectionCount(); }

// pbParams is a zero-terminated list of type bytes, one for each further argument. While events
// are frozen the call returns at once, and the event is dropped and not queued for later.
void AFX_CDECL COleControl::FireEvent(DISPID dispid, const BYTE* pbParams, ...)
{
    if (m_nFreezeEvents > 0 || !pbParams)
        return;
    // Arguments go right to left into DISPPARAMS.
    std::vector<VARIANT> args;
    va_list list;
    va_start(list, pbParams);
    for (const BYTE* p = pbParams; *p; ++p) {
        VARIANT v;
        VariantInit(&v);
        const VARTYPE vt = *p;
        // By-reference arguments pass the caller's pointer through, so a sink can write its answer
        // straight into the caller's variable.
        if (vt & VT_MFCBYREF) {
            v.vt = VARTYPE((vt & ~VT_MFCBYREF) | VT_BYREF);
            v.byref = va_arg(list, void*);
        } else {
            v.vt = vt;
            switch (vt) {
            case VT_I2: v.iVal = SHORT(va_arg(list, int)); break;
            case VT_I4: v.lVal = va_arg(list, LONG); break;
            case VT_BOOL: v.boolVal = va_arg(list, int) ? VARIANT_TRUE : VARIANT_FALSE; break;
            // A float passed through a variable argument list arrives as a double, so it is read
            // as a double and narrowed here.
            case VT_R4: v.fltVal = float(va_arg(list, double)); break;
            case VT_R8: v.dblVal = va_arg(list, double); break;
            case VT_BSTR: {
                LPCOLESTR s = va_arg(list, LPCOLESTR);
                // The sinks get a BSTR copy of the string, and a null pointer is sent as an empty
                // string. The copy is freed once all sinks have been called.
                v.bstrVal = SysAllocString(s ? s : u"");
                break;
            }
            case VT_DISPATCH: v.pdispVal = va_arg(list, IDispatch*); if (v.pdispVal) v.pdispVal->AddRef(); break;
            default: v.vt = VT_EMPTY; break;
            }
        }
        // Each argument goes to the front, which reverses the order: an event fired with (x, y)
        // ends up as args[0] = y and args[1] = x.
        args.insert(args.begin(), v);
    }
    va_end(list);
    DISPPARAMS dp{args.empty() ? nullptr : args.data(), nullptr, UINT(args.size()), 0};
    // A sink may disconnect while handling the event; the walk holds each sink while calling it.
    std::vector<IDispatch*> sinks;
    // All sinks are collected, each with its own reference, before the first one is called. A sink
    // that disconnects itself or another while handling the event thus cannot disturb the loop.
    POSITION pos = m_xEventConnPt.GetStartPosition();
    while (pos) {
        IUnknown* unk = m_xEventConnPt.GetNextConnection(pos);
        if (auto* d = QueryOf<IDispatch>(unk, IID_IDispatch))
            sinks.push_back(d);
    }
    // A handler may release the container's last reference to the control. This reference keeps
    // the control alive until the arguments are cleaned up.
    ExternalAddRef();
    for (IDispatch* d : sinks) {
        VARIANT result;
        VariantInit(&result);
        // Results and errors of a sink are ignored, so one failing sink does not keep the event
        // from the next.
        d->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        VariantClear(&result);
        d->Release();
    }
    // Only values held by the array are freed, such as the string copies and the added dispatch
    // references. By-reference variants point into the caller's variables and are left alone.
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
    ExternalRelease();
}

// ---- state ----

void COleControl::SetModifiedFlag(BOOL bModified) { m_bModified = bModified; }

// An active control repaints its own window. Otherwise the container draws it, so the view sink is
// told that the content changed; without a sink nothing happens, and the rectangle is not used on
// that path.
void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd && m_bInPlaceActive) {
        InvalidateRect(lpRect, bErase);
        return;
    }
    if (m_pViewAdviseSink)
        m_pViewAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

void COleControl::GetControlSize(int* pcx, int* pcy)
{
    // The stored extent gives the size while the control has no active window; once it is active
    // in place, the client area of the window counts instead. Either output pointer may be null.
    int cx = HimetricToPixels(m_sizeExtent.cx), cy = HimetricToPixels(m_sizeExtent.cy);
    if (m_hWnd && m_bInPlaceActive) {
        CRect rc;
        GetClientRect(&rc);
        cx = rc.Width();
        cy = rc.Height();
    }
    if (pcx)
        *pcx = cx;
    if (pcy)
        *pcy = cy;
}

// Takes pixels, stores himetric and marks the control as modified. A zero size is accepted, a
// negative one is refused before anything changes.
BOOL COleControl::SetControlSize(int cx, int cy)
{
    if (cx < 0 || cy < 0)
        return FALSE;
    m_sizeExtent.cx = PixelsToHimetric(cx);
    m_sizeExtent.cy = PixelsToHimetric(cy);
    if (m_hWnd && m_bInPlaceActive) {
        // The top left corner stays and only the right and bottom edges move: a position of (10,
        // 10, 60, 40) with a new size of 100 by 50 becomes (10, 10, 110, 60).
        CRect rc = m_rcPos;
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
        if (m_pInPlaceSite)
            m_pInPlaceSite->OnPosRectChange(&rc);
        m_rcPos = rc;
        MoveWindow(&rc);
    }
    SetModifiedFlag();
    return TRUE;
}

// Sets only the extent. Unlike SetControlSize it neither marks the control as modified nor moves a
// window, so it suits a constructor.
void COleControl::SetInitialSize(int cx, int cy)
{
    m_sizeExtent.cx = PixelsToHimetric(cx);
    m_sizeExtent.cy = PixelsToHimetric(cy);
}

// ---- property exchange ----

BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert)
{
    return pPX->ExchangeVersion(m_dwVersionLoaded, dwVersionDefault, bConvert);
}

BOOL COleControl::ExchangeExtent(CPropExchange* pPX)
{
    LONG cx = m_sizeExtent.cx, cy = m_sizeExtent.cy;
    // The single & is deliberate in effect: both properties are exchanged even when the first
    // fails, whereas && would skip the second. The current extent serves as the default, and the
    // locals keep unchecked loaded values out of the member.
    BOOL ok = PX_Long(pPX, u"_ExtentX", cx, m_sizeExtent.cx) & PX_Long(pPX, u"_ExtentY", cy, m_sizeExtent.cy);
    // A stored extent is taken only when it is a size.
    if (ok && cx >= 0 && cy >= 0) {
        m_sizeExtent.cx = cx;
        m_sizeExtent.cy = cy;
    }
    return ok;
}

void COleControl::ExchangeStockProps(CPropExchange* pPX)
{
    // The defaults are system colours 5 and 8, the window background and window text, so a reset
    // control follows the desktop's colours until other values are set.
    PX_Color(pPX, u"BackColor", m_clrBackColor, 0x80000005);
    PX_Color(pPX, u"ForeColor", m_clrForeColor, 0x80000008);
    PX_Short(pPX, u"BorderStyle", m_sBorderStyle, 0);
    // Loaded data does not pass through SetBorderStyle, so the rule that the style is 0 or 1 is
    // enforced again here; a stored 7 becomes 0.
    if (m_sBorderStyle != 0 && m_sBorderStyle != 1)
        m_sBorderStyle = 0;
}

// Serves loading, saving and resetting alike; the kind of exchange object decides the direction.
// The version goes first, so that an override calling this base first can look at the loaded
// version before it exchanges its own properties.
void COleControl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, 0x00010000);
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
}

// A reset runs the same exchange with an object that supplies the defaults, so default values are
// written down in one place only.
void COleControl::OnResetState()
{
    auto px = CPropExchange::ForReset();
    DoPropExchange(px.get());
}

HRESULT COleControl::LoadState(LPSTREAM pStm)
{
    // The stream holds this control's properties alone: read to its end, at most 16 MB.
    std::vector<BYTE> bytes;
    BYTE chunk[4096];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = pStm->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr))
            return hr;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A read that returns less than a full chunk is taken as the end of the stream. The size
        // limit is tested only after full chunks, so endless data is cut off with an error.
        if (got < sizeof chunk)
            break;
        if (bytes.size() > (16u << 20))
            return STG_E_MEDIUMFULL;
    }
    auto px = CPropExchange::ForLoad(bytes);
    // The exchange may throw MFC exceptions, which must not cross the COM interface. They are
    // deleted here and turned into an error code.
    try {
        COleControlModule::ResourceScope scope(m_hModule);
        DoPropExchange(px.get());
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
    // The exchange can run to its end on damaged data, so the exchange object is asked separately
    // whether what it read was sound.
    return px->IsSound() ? S_OK : STG_E_READFAULT;
}

// Collects all properties in memory first and writes them with a single call, so an exception
// during the exchange leaves the stream untouched.
HRESULT COleControl::SaveState(LPSTREAM pStm)
{
    auto px = CPropExchange::ForSave();
    try {
        COleControlModule::ResourceScope scope(m_hModule);
        DoPropExchange(px.get());
    } catch (CException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    const auto& bytes = px->Bytes();
    ULONG written = 0;
    HRESULT hr = pStm->Write(bytes.data(), ULONG(bytes.size()), &written);
    // A stream may report success after taking only part of the data; the count shows that, and it
    // becomes a write error.
    if (SUCCEEDED(hr) && written != bytes.size())
        hr = STG_E_WRITEFAULT;
    return hr;
}

// ---- drawing ----

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}

// Metafile drawing falls back to OnDraw, so a control needs an override only when its normal
// drawing does not suit a metafile.
void COleControl::OnDrawMetafile(CDC* pDC, const CRect& rcBounds) { OnDraw(pDC, rcBounds, rcBounds); }

void COleControl::DrawContent(CDC* pDC, CRect& rc)
{
    COleControlModule::ResourceScope scope(m_hModule);
    OnDraw(pDC, rc, rc);
}

void COleControl::DrawMetafile(CDC* pDC, CRect& rc)
{
    COleControlModule::ResourceScope scope(m_hModule);
    OnDrawMetafile(pDC, rc);
}

// ---- activation ----

CWnd* COleControl::GetParentOfControl() { return m_hWnd ? GetParent() : nullptr; }

// Works in two stages: first in-place activation with site and window, then UI activation if asked
// for. A control already active in place skips the first stage, so a later call can add the UI
// stage. It needs a client site to have been set.
HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, LPMSG)
{
    if (!m_bInPlaceActive) {
        if (!m_pClientSite)
            return E_UNEXPECTED;
        auto* site = QueryOf<IOleInPlaceSite>(m_pClientSite, IID_IOleInPlaceSite);
        if (!site)
            return E_NOINTERFACE;
        // The query returned a reference that is still held only by the local variable, so each
        // early exit up to the assignment to m_pInPlaceSite has to release it.
        if (site->CanInPlaceActivate() != S_OK) {
            site->Release();
            return E_FAIL;
        }
        site->OnInPlaceActivate();
        HWND parent = nullptr;
        RECT pos{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* doc = nullptr;
        if (FAILED(site->GetWindow(&parent)) ||
            FAILED(site->GetWindowContext(&frame, &doc, &pos, &clip, &info))) {
            site->OnInPlaceDeactivate();
            site->Release();
            return E_FAIL;
        }
        // From here on the members own the references to site, frame and document window, and
        // InPlaceDeactivate gives them back.
        m_pInPlaceSite = site;
        m_pInPlaceFrame = frame;
        m_pInPlaceDoc = doc;
        m_rcPos = pos;
        // A window that already exists is kept; otherwise a visible child of the container's
        // window is created at the position the site reported.
        if (!m_hWnd) {
            LPCTSTR cls = AfxRegisterWndClass(0);
            if (!CreateEx(0, cls, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, pos.left, pos.top,
                          pos.right - pos.left, pos.bottom - pos.top, parent, nullptr)) {
                InPlaceDeactivate();
                return E_FAIL;
            }
        }
        m_bInPlaceActive = TRUE;
    }
    if (bUIActivate && !m_bUIActive) {
        // The flag is set before the container is called, so a nested activation request from one
        // of these calls does not run this stage a second time.
        m_bUIActive = TRUE;
        m_pInPlaceSite->OnUIActivate();
        if (m_pInPlaceFrame)
            m_pInPlaceFrame->SetActiveObject(GetActiveObjectInterface(), nullptr);
        if (m_pInPlaceDoc)
            m_pInPlaceDoc->SetActiveObject(GetActiveObjectInterface(), nullptr);
        // Focus moves last, after the site and frame know the active object and can react to the
        // focus change.
        if (m_hWnd)
            SetFocus();
    }
    return S_OK;
}

// Undoes activation in reverse order: UI state first, then the window, then the references to the
// container. It can be called in any state, since each step tests whether there is something to
// undo.
void COleControl::InPlaceDeactivate()
{
    if (m_bUIActive) {
        // Cleared before the calls below, so a container that answers with UIDeactivate finds the
        // work already done and gets S_OK.
        m_bUIActive = FALSE;
        if (m_pInPlaceFrame)
            m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
        if (m_pInPlaceDoc)
            m_pInPlaceDoc->SetActiveObject(nullptr, nullptr);
        if (m_pInPlaceSite)
            m_pInPlaceSite->OnUIDeactivate(FALSE);
    }
    // Remembered because the flag is cleared before the window is destroyed, while the site is
    // told only afterwards. With the flag cleared, InvalidateControl already uses the view sink.
    const bool wasActive = m_bInPlaceActive;
    m_bInPlaceActive = FALSE;
    if (m_hWnd)
        DestroyWindow();
    ReleaseAndClear(m_pInPlaceFrame);
    ReleaseAndClear(m_pInPlaceDoc);
    if (m_pInPlaceSite) {
        if (wasActive)
            m_pInPlaceSite->OnInPlaceDeactivate();
        ReleaseAndClear(m_pInPlaceSite);
    }
}

BOOL COleControl::OnEdit(LPMSG lpMsg, HWND, LPCRECT) { return SUCCEEDED(OnActivateInPlace(TRUE, lpMsg)); }

BOOL COleControl::OnProperties(LPMSG, HWND hWndParent, LPCRECT)
{
    ULONG count = 0;
    LPCLSID pages = GetPropPageIDs(count);
    if (!pages || count == 0)
        return FALSE;
    CString caption;
    {
        // The caption comes from the control's own library. The scope ends before the property
        // frame opens, so the frame runs with the caller's resources.
        COleControlModule::ResourceScope scope(m_hModule);
        caption.LoadString(GetUserTypeNameID());
    }
    IUnknown* self = GetControllingUnknown();
    HRESULT hr = OleCreatePropertyFrame(hWndParent, 0, 0, caption, 1, &self, count, pages, 0, 0, nullptr);
    return SUCCEEDED(hr);
}

// Deactivates first, then offers the container a save, and tells the advise sinks last. Only
// OLECLOSE_SAVEIFDIRTY leads to a save here, and only for a modified control that has a client
// site.
void COleControl::OnClose(DWORD dwSaveOption)
{
    if (m_bInPlaceActive || m_hWnd)
        InPlaceDeactivate();
    if (dwSaveOption == OLECLOSE_SAVEIFDIRTY && m_bModified && m_pClientSite)
        m_pClientSite->SaveObject();
    for (IAdviseSink* s : m_oleAdviseSinks)
        if (s)
            s->OnClose();
}

void COleControl::OnHide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void COleControl::OnSetClientSite() {}

// ---- IOleObject ----

STDMETHODIMP COleControl::XOleObject::SetClientSite(IOleClientSite* pClientSite)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (pClientSite)
        pClientSite->AddRef();
    // The new site got its reference before the old one is released. When both are the same
    // object, the opposite order could destroy it in between.
    ReleaseAndClear(pThis->m_pClientSite);
    pThis->m_pClientSite = pClientSite;
    pThis->OnSetClientSite();
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::GetClientSite(IOleClientSite** ppClientSite)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = pThis->m_pClientSite;
    if (*ppClientSite)
        (*ppClientSite)->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP COleControl::XOleObject::Close(DWORD dwSaveOption)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (pThis->m_bClosing)
        return S_OK;
    // Saving and notifying sinks call into the container, which may call Close again. The flag
    // makes such a nested call return at once with S_OK.
    pThis->m_bClosing = TRUE;
    // Sinks often drop their references when told of the close. The extra reference keeps the
    // control valid until the flag has been reset.
    pThis->ExternalAddRef();
    {
        COleControlModule::ResourceScope scope(pThis->m_hModule);
        pThis->OnClose(dwSaveOption);
    }
    pThis->m_bClosing = FALSE;
    pThis->ExternalRelease();
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleObject::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleObject::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (ppDataObject)
        *ppDataObject = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleObject::DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                             LPCRECT lprcPosRect)
{
    // The site passed with the verb is adopted only when none was set before; an existing client
    // site stays in place.
    METHOD_PROLOGUE(COleControl, OleObject)
    if (pActiveSite && !pThis->m_pClientSite)
        SetClientSite(pActiveSite);
    COleControlModule::ResourceScope scope(pThis->m_hModule);
    // Held for the length of the verb, because activation calls into the container and a property
    // frame can stay open for long. The resource scope stores only handles, so it may end after
    // this reference is released.
    pThis->ExternalAddRef();
    HRESULT hr = S_OK;
    try {
        switch (iVerb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_UIACTIVATE:
            hr = pThis->OnEdit(lpmsg, hwndParent, lprcPosRect) ? S_OK : E_FAIL;
            break;
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
            hr = pThis->OnActivateInPlace(FALSE, lpmsg);
            break;
        case OLEIVERB_HIDE:
            pThis->OnHide();
            break;
        case OLEIVERB_PROPERTIES:
            hr = pThis->OnProperties(lpmsg, hwndParent, lprcPosRect) ? S_OK : E_FAIL;
            break;
        case OLEIVERB_OPEN:
            hr = OLEOBJ_S_INVALIDVERB;
            break;
        default:
            // Unknown negative verbs are predefined OLE verbs that are not supported and fail.
            // Unknown positive ones get OLEOBJ_S_INVALIDVERB, which is a success code, so callers
            // testing only with FAILED do not notice it.
            hr = iVerb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
            break;
        }
    } catch (CException* e) {
        e->Delete();
        hr = E_FAIL;
    }
    pThis->ExternalRelease();
    return hr;
}

STDMETHODIMP COleControl::XOleObject::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (ppEnumOleVerb)
        *ppEnumOleVerb = nullptr;
    return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP COleControl::XOleObject::Update() { return S_OK; }

STDMETHODIMP COleControl::XOleObject::IsUpToDate() { return S_OK; }

STDMETHODIMP COleControl::XOleObject::GetUserClassID(CLSID* pClsid)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!pClsid)
        return E_POINTER;
    return pThis->GetClassID(pClsid);
}

STDMETHODIMP COleControl::XOleObject::GetUserType(DWORD, LPOLESTR* pszUserType)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!pszUserType)
        return E_POINTER;
    *pszUserType = nullptr;
    std::u16string name = ModuleString(pThis->m_hModule, pThis->GetUserTypeNameID());
    // Without a name in the resources, OLE_S_USEREG tells the caller to take the type name from
    // the registry.
    if (name.empty())
        return OLE_S_USEREG;
    // Allocated with the COM task allocator because the caller frees the string with
    // CoTaskMemFree. The extra character is the terminator.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return E_OUTOFMEMORY;
    std::char_traits<char16_t>::copy(out, name.c_str(), name.size() + 1);
    *pszUserType = out;
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::SetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!psizel)
        return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (psizel->cx < 0 || psizel->cy < 0)
        return E_INVALIDARG;
    // Containers may set the same size repeatedly, for example after loading. Only a real change
    // marks the control as modified, which avoids needless saves.
    if (psizel->cx != pThis->m_sizeExtent.cx || psizel->cy != pThis->m_sizeExtent.cy) {
        pThis->m_sizeExtent = *psizel;
        pThis->SetModifiedFlag();
    }
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!psizel)
        return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *psizel = pThis->m_sizeExtent;
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!pAdvSink || !pdwConnection)
        return E_INVALIDARG;
    // The connection number is the slot's index plus one, so the first sink gets 1 and 0 is never
    // a valid connection.
    pAdvSink->AddRef();
    pThis->m_oleAdviseSinks.push_back(pAdvSink);
    *pdwConnection = DWORD(pThis->m_oleAdviseSinks.size());
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::Unadvise(DWORD dwConnection)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (dwConnection == 0 || dwConnection > pThis->m_oleAdviseSinks.size() ||
        !pThis->m_oleAdviseSinks[dwConnection - 1])
        return OLE_E_NOCONNECTION;
    // The slot is emptied and not erased, so the other numbers stay valid. With sinks 1, 2 and 3,
    // removing 2 leaves 3 working, and the next Advise returns 4.
    ReleaseAndClear(pThis->m_oleAdviseSinks[dwConnection - 1]);
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (ppenumAdvise)
        *ppenumAdvise = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleObject::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    METHOD_PROLOGUE(COleControl, OleObject)
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = pThis->GetMiscStatus();
    return S_OK;
}

STDMETHODIMP COleControl::XOleObject::SetColorScheme(void*) { return E_NOTIMPL; }

// ---- IOleInPlaceObject ----

STDMETHODIMP COleControl::XOleInPlaceObject::GetWindow(HWND* phwnd)
{
    METHOD_PROLOGUE(COleControl, OleInPlaceObject)
    if (!phwnd)
        return E_POINTER;
    *phwnd = pThis->m_hWnd;
    return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::XOleInPlaceObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleInPlaceObject::InPlaceDeactivate()
{
    METHOD_PROLOGUE(COleControl, OleInPlaceObject)
    COleControlModule::ResourceScope scope(pThis->m_hModule);
    pThis->InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP COleControl::XOleInPlaceObject::UIDeactivate()
{
    // Ends only the UI state; the window and the in-place site stay, so the control can become
    // UI-active again without a new window.
    METHOD_PROLOGUE(COleControl, OleInPlaceObject)
    if (!pThis->m_bUIActive)
        return S_OK;
    pThis->m_bUIActive = FALSE;
    if (pThis->m_pInPlaceFrame)
        pThis->m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
    if (pThis->m_pInPlaceSite)
        pThis->m_pInPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP COleControl::XOleInPlaceObject::SetObjectRects(LPCRECT lprcPosRect, LPCRECT)
{
    METHOD_PROLOGUE(COleControl, OleInPlaceObject)
    if (!lprcPosRect)
        return E_POINTER;
    COleControlModule::ResourceScope scope(pThis->m_hModule);
    CRect rc(*lprcPosRect);
    // The container decides position and size here, so the new rectangle also becomes the extent:
    // a width of 96 pixels is stored as 2540. The control is not marked as modified by this.
    pThis->m_rcPos = rc;
    pThis->m_sizeExtent.cx = PixelsToHimetric(rc.Width());
    pThis->m_sizeExtent.cy = PixelsToHimetric(rc.Height());
    if (pThis->m_hWnd)
        pThis->MoveWindow(&rc);
    return S_OK;
}

STDMETHODIMP COleControl::XOleInPlaceObject::ReactivateAndUndo() { return E_NOTIMPL; }

// ---- IOleControl ----

STDMETHODIMP COleControl::XOleControl::GetControlInfo(CONTROLINFO* pCI)
{
    if (!pCI)
        return E_POINTER;
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::XOleControl::OnMnemonic(MSG*) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleControl::OnAmbientPropertyChange(DISPID) { return S_OK; }

STDMETHODIMP COleControl::XOleControl::FreezeEvents(BOOL bFreeze)
{
    // Calls nest: after two freezes, events flow again only after two unfreezes. A surplus
    // unfreeze is ignored, so the counter never becomes negative.
    METHOD_PROLOGUE(COleControl, OleControl)
    if (bFreeze)
        ++pThis->m_nFreezeEvents;
    else if (pThis->m_nFreezeEvents > 0)
        --pThis->m_nFreezeEvents;
    return S_OK;
}

// ---- IViewObject2 ----

STDMETHODIMP COleControl::XViewObject::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                                            LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                            ULONG_PTR)
{
    METHOD_PROLOGUE(COleControl, ViewObject)
    if (!hdcDraw || !lprcBounds)
        return E_INVALIDARG;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    CDC dc;
    dc.Attach(hdcDraw);
    CRect rc(*lprcBounds);
    // The type of the target device chooses the drawing path, so a control can draw differently
    // when it is being recorded into a metafile.
    if (GetDeviceCaps(hdcDraw, TECHNOLOGY) == DT_METAFILE)
        pThis->DrawMetafile(&dc, rc);
    else
        pThis->DrawContent(&dc, rc);
    // The device context belongs to the caller. Without detaching it, the destructor of the local
    // CDC would delete it.
    dc.Detach();
    return S_OK;
}

STDMETHODIMP COleControl::XViewObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void** ppColorSet)
{
    if (ppColorSet)
        *ppColorSet = nullptr;
    return S_FALSE;
}

STDMETHODIMP COleControl::XViewObject::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP COleControl::XViewObject::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XViewObject::SetAdvise(DWORD aspects, DWORD, IAdviseSink* pAdvSink)
{
    METHOD_PROLOGUE(COleControl, ViewObject)
    if (pAdvSink)
        pAdvSink->AddRef();
    // There is room for one view sink, so a new one replaces the old and null removes it. The new
    // sink's reference was taken first in case both are the same.
    ReleaseAndClear(pThis->m_pViewAdviseSink);
    pThis->m_pViewAdviseSink = pAdvSink;
    pThis->m_dwViewAspects = aspects;
    return S_OK;
}

STDMETHODIMP COleControl::XViewObject::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    METHOD_PROLOGUE(COleControl, ViewObject)
    if (pAspects)
        *pAspects = pThis->m_dwViewAspects;
    if (pAdvf)
        *pAdvf = 0;
    if (ppAdvSink) {
        *ppAdvSink = pThis->m_pViewAdviseSink;
        // The caller receives its own reference and has to release it.
        if (*ppAdvSink)
            (*ppAdvSink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControl::XViewObject::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, SIZEL* lpsizel)
{
    METHOD_PROLOGUE(COleControl, ViewObject)
    if (!lpsizel)
        return E_POINTER;
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *lpsizel = pThis->m_sizeExtent;
    return S_OK;
}

// ---- IPersistStreamInit ----

STDMETHODIMP COleControl::XPersistStreamInit::GetClassID(CLSID* pClassID)
{
    METHOD_PROLOGUE(COleControl, PersistStreamInit)
    if (!pClassID)
        return E_POINTER;
    return pThis->GetClassID(pClassID);
}

STDMETHODIMP COleControl::XPersistStreamInit::IsDirty()
{
    METHOD_PROLOGUE(COleControl, PersistStreamInit)
    return pThis->m_bModified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::XPersistStreamInit::Load(LPSTREAM pStm)
{
    METHOD_PROLOGUE(COleControl, PersistStreamInit)
    if (!pStm)
        return E_POINTER;
    HRESULT hr = pThis->LoadState(pStm);
    pThis->m_bInitialized = TRUE;
    // Cleared after the exchange, since property setters called while loading may have marked the
    // control as modified.
    pThis->SetModifiedFlag(FALSE);
    pThis->InvalidateControl();
    return hr;
}

STDMETHODIMP COleControl::XPersistStreamInit::Save(LPSTREAM pStm, BOOL fClearDirty)
{
    METHOD_PROLOGUE(COleControl, PersistStreamInit)
    if (!pStm)
        return E_POINTER;
    HRESULT hr = pThis->SaveState(pStm);
    // The modified flag survives a failed save and a save made with fClearDirty off, such as a
    // copy, so the control still counts as unsaved.
    if (SUCCEEDED(hr) && fClearDirty)
        pThis->SetModifiedFlag(FALSE);
    return hr;
}

STDMETHODIMP COleControl::XPersistStreamInit::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XPersistStreamInit::InitNew()
{
    METHOD_PROLOGUE(COleControl, PersistStreamInit)
    COleControlModule::ResourceScope scope(pThis->m_hModule);
    // The container calls this in place of Load for a new control. The properties get their
    // defaults, and the control then counts as unmodified.
    pThis->OnResetState();
    pThis->m_bInitialized = TRUE;
    pThis->SetModifiedFlag(FALSE);
    return S_OK;
}

// ---- ISpecifyPropertyPages ----

STDMETHODIMP COleControl::XSpecifyPropertyPages::GetPages(CAUUID* pPages)
{
    METHOD_PROLOGUE(COleControl, SpecifyPropertyPages)
    if (!pPages)
        return E_POINTER;
    ULONG count = 0;
    LPCLSID ids = pThis->GetPropPageIDs(count);
    // The result is emptied before anything else, so a control without pages returns S_OK with no
    // elements, and a failed allocation leaves no count behind.
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    if (!ids || count == 0)
        return S_OK;
    // The caller frees the array with CoTaskMemFree, so the ids are copied and the control's own
    // table is never handed out.
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        pPages->pElems[i] = ids[i];
    pPages->cElems = count;
    return S_OK;
}
