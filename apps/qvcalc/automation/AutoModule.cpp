/*
 * Runs the process's side of COM serving: it publishes and withdraws class objects, holds the
 * single application object, and loads the type library behind the objects' IDispatch calls. The
 * class factory creates nothing; it passes out the object made by CreateApplicationObject, so that
 * call has to come before a client's activation can succeed. CSModule keeps a cookie for each
 * successful registration, and zero or an empty list means there is nothing to revoke. Stop
 * withdraws the registrations before it lets go of the application object, and returns at once
 * unless Start has run.
 */
#include "apps/qvcalc/automation/AutoModule.h"

#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/ChartPages.h"
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/mfcui/OleApp.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

#include <atomic>
#include <new>
#include <string>

namespace calcauto {

namespace {

// The program file's full path (the registrar's %MODULE% and the type library's home).
std::u16string ProgramPath()
{
    char16_t path[4096] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    return n ? std::u16string(path, n) : std::u16string();
}

struct LibraryHolder {
    ITypeLib* lib = nullptr;
    ~LibraryHolder()
    {
        if (lib)
            lib->Release();
    }
};

ITypeLib* SpreadLibrary()
{
    // The library is loaded once and the holder's reference is returned without an added one, so
    // callers must not release it. A failed load leaves the holder null, and the next call tries
    // again: first the registered library, then the one in the program file.
    static LibraryHolder holder;
    if (!holder.lib && FAILED(LoadRegTypeLib(LIBID_QVSpread, 5, 0, 1033, &holder.lib))) {
        holder.lib = nullptr;
        const std::u16string path = ProgramPath();
        if (path.empty() || FAILED(LoadTypeLib(path.c_str(), &holder.lib)))
            holder.lib = nullptr;
    }
    return holder.lib;
}

class CSAutoAppCF final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CSAutoApp* app = CSModule::Get().GetApplication();
        if (!app)
            return E_FAIL;
        // QueryInterface adds the client's reference, so repeated activations share one object.
        const HRESULT hr = app->QueryInterface(riid, ppv);
        return FAILED(hr) ? hr : S_OK;
    }
    // Not locking: the class object never keeps the program alive.
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> m_refs{0};
};

} // namespace

// Null also covers a GUID the library does not contain, not just a library that failed to load.
ITypeInfo* SpreadTypeInfo(REFGUID guid)
{
    ITypeLib* lib = SpreadLibrary();
    ITypeInfo* info = nullptr;
    if (!lib || FAILED(lib->GetTypeInfoOfGuid(guid, &info)))
        return nullptr;
    return info;
}

void LockModule() { CSModule::Get().Lock(); }
void UnlockModule() { CSModule::Get().Unlock(); }

IUnknown* NewApplicationFactory()
{
    auto* f = new (std::nothrow) CSAutoAppCF;
    if (f)
        f->AddRef();
    return f;
}

CSModule& CSModule::Get()
{
    static CSModule module;
    return module;
}

LONG CSModule::Lock()
{
    AfxOleLockApp();
    return ++m_lockCount;
}

LONG CSModule::Unlock()
{
    // In MFC the last unlock can start closing the program; m_lockCount still includes this lock
    // during that call and drops only afterwards.
    AfxOleUnlockApp();
    return --m_lockCount;
}

void CSModule::Start()
{
    m_started = TRUE;
    m_ending = false;
    m_threadId = GetCurrentThreadId();
    // Cookies left from an earlier Start mean the pages are still registered; Stop empties the
    // list, so a later Start registers them again.
    if (!m_pageCookies.empty())
        return;
    for (const CLSID& page : ChartPageClasses()) {
        IUnknown* factory = NewChartPageFactory(page);
        DWORD cookie = 0;
        // A page that cannot be served is left out: its sheet then shows the others.
        if (factory && SUCCEEDED(CoRegisterClassObject(page, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            m_pageCookies.push_back(cookie);
        if (factory)
            factory->Release();
    }
}

void CSModule::RegisterClassObjects(BOOL flag)
{
    if (!flag || m_classCookie)
        return;
    IUnknown* factory = NewApplicationFactory();
    if (!factory)
        return;
    // A failure is not reported: start-up goes on without the class object.
    DWORD cookie = 0;
    // REGCLS_SINGLEUSE lets the class object serve one activation, after which COM withdraws it.
    // COM holds its own reference, so the local one is released either way.
    if (SUCCEEDED(CoRegisterClassObject(CLSID_QVSApplication, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie)))
        m_classCookie = cookie;
    factory->Release();
}

void CSModule::CreateApplicationObject()
{
    if (m_app)
        return;
    // No reference is taken here: m_app is a plain pointer, and OnApplicationGone has to clear it
    // when the object dies.
    m_app = new (std::nothrow) CSAutoApp;
    if (!m_app)
        return;
    // Weak: the table holds no reference, so the last client's release still ends the object.
    DWORD cookie = 0;
    if (SUCCEEDED(RegisterActiveObject(static_cast<IQVSApplication*>(m_app), CLSID_QVSApplication, ACTIVEOBJECT_WEAK,
                                       &cookie)))
        m_activeCookie = cookie;
}

void CSModule::AttachApplication(CWnd* mainFrame, CSMultiDocTemplate* docTemplate, BOOL userControlled)
{
    if (m_app)
        m_app->Attach(mainFrame, docTemplate, userControlled);
}

HRESULT CSModule::RegisterServer()
{
    HMODULE self = GetModuleHandleW(nullptr);
    HRESULT result = S_OK;
    for (UINT script : {UINT(kScriptServer), UINT(kScriptApplication), UINT(kScriptWorkbook)}) {
        const HRESULT hr = ATL::AtlUpdateRegistryFromResource(self, script, TRUE, nullptr);
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    // The scripts have already run here, so a long path costs only the type library's
    // registration: 259 characters pass, 260 are refused.
    const std::u16string path = ProgramPath();
    // The registrar's path buffer holds fewer than 260 characters.
    if (path.empty() || path.size() >= 260)
        return SUCCEEDED(result) ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : result;
    ITypeLib* lib = nullptr;
    // Given a full path, LoadTypeLib does not register the library, hence the explicit
    // RegisterTypeLib.
    HRESULT hr = LoadTypeLib(path.c_str(), &lib);
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(lib, path.c_str(), nullptr);
        lib->Release();
    }
    return FAILED(hr) && SUCCEEDED(result) ? hr : result;
}

void CSModule::OnApplicationGone(CSAutoApp* app)
{
    if (m_app != app)
        return;
    // Cleared before the revoke, so GetApplication already answers null while that call runs.
    m_app = nullptr;
    if (m_activeCookie) {
        RevokeActiveObject(m_activeCookie, nullptr);
        m_activeCookie = 0;
    }
}

void CSModule::Stop()
{
    if (!m_started)
        return;
    m_ending = true;
    if (m_classCookie) {
        CoRevokeClassObject(m_classCookie);
        m_classCookie = 0;
    }
    for (DWORD cookie : m_pageCookies)
        CoRevokeClassObject(cookie);
    m_pageCookies.clear();
    // The entry goes at exit, so that no client finds an application that is ending.
    if (m_activeCookie) {
        RevokeActiveObject(m_activeCookie, nullptr);
        m_activeCookie = 0;
    }
    // ReleaseUserLock may end the object and, through OnApplicationGone, clear m_app. The local
    // copy is therefore compared with m_app before it is used again.
    if (CSAutoApp* app = m_app) {
        app->ReleaseUserLock();
        // Still held by nobody (an automation start no client reached): it goes with the module.
        if (m_app == app)
            app->DropIfUnreferenced();
    }
    m_started = FALSE;
    m_ending = false;
}

} // namespace calcauto
