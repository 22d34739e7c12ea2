/*
 * Serves the objects of an MFC program to COM clients. Factories enter a shared list when
 * constructed; RegisterAll offers them to COM, CreateInstance makes an object and hands its first
 * reference to the client, and RevokeAll withdraws them. A lock count shared by the whole process,
 * together with the user-control flag, decides when the main window is asked to close. The
 * registration functions write class, type library and file extension entries, stopping at the
 * first write that fails. A template server must be connected to its document template before it
 * is registered or asked for objects.
 */
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/internal/ClientDocuments.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

std::atomic<LONG> g_lockCount{0};
std::atomic<BOOL> g_userCtrl{TRUE};

// The list is a local static, so it is constructed on first use. Factories that are themselves
// static objects in other source files can therefore add themselves whatever the order of static
// construction.
std::vector<COleObjectFactory*>& Factories()
{
    static std::vector<COleObjectFactory*> all;
    return all;
}

bool SetKey(const std::u16string& key, LPCWSTR name, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // The registry counts bytes and wants the terminator included: a value of 3 characters is
    // written as (3 + 1) * 2 = 8 bytes.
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

std::u16string ModulePath(HMODULE h)
{
    char16_t buf[MAX_PATH * 2] = {};
    // The returned length builds the string, so a failed call, which returns 0, gives an empty
    // path.
    DWORD n = GetModuleFileNameW(h, buf, MAX_PATH * 2);
    return std::u16string(buf, n);
}

// The %1…%7 of registration templates: class id, class name, program path, short name,
// long name, application name, icon index.
std::u16string Substitute(const char16_t* text, const std::u16string (&values)[7])
{
    std::u16string out;
    for (const char16_t* p = text; *p; ++p) {
        // Only % followed by 1 to 7 is replaced: "%2\\CLSID" starts with values[1], the class
        // name, while "%8" or a lone % is copied as it stands. Inserted text is not scanned again,
        // so a % inside a path stays a %. At the end of the text p[1] is the terminator and
        // matches nothing.
        if (*p == u'%' && p[1] >= u'1' && p[1] <= u'7') {
            out += values[p[1] - u'1'];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Each template string is "key\0value"; overwrite entries replace existing values, register
// entries only missing ones.
bool ApplyTemplates(LPCTSTR* list, const std::u16string (&values)[7], bool overwrite)
{
    // The list ends with a null pointer, and a null list counts as empty. A failed write ends the
    // loop; entries written before it stay in the registry.
    for (; list && *list; ++list) {
        std::u16string key = Substitute(*list, values);
        // The value begins right after the key's terminator, so each entry has to hold two
        // terminated strings in one block of memory.
        const char16_t* rawValue = *list + std::char_traits<char16_t>::length(*list) + 1;
        std::u16string value = Substitute(rawValue, values);
        if (!overwrite && KeyExists(key))
            continue;
        if (!SetKey(key, nullptr, value))
            return false;
    }
    return true;
}

} // namespace

BOOL AFXAPI AfxOleInit() { return SUCCEEDED(OleInitialize(nullptr)); }

void AFXAPI AfxOleLockApp() { ++g_lockCount; }

void AFXAPI AfxOleUnlockApp()
{
    // An unlock without a matching lock is ignored, which keeps the count from going below zero.
    if (g_lockCount <= 0)
        return;
    // Reaching 0 ends the program only while user control is off. With locks at 2, the first
    // unlock changes just the count and the second one posts the close.
    if (--g_lockCount == 0 && !g_userCtrl)
        AfxOleOnReleaseAllObjects();
}

BOOL AFXAPI AfxOleCanExitApp() { return g_lockCount == 0; }

LONG AFXAPI AfxOleGetLockCountForTesting() { return g_lockCount; }

void AFXAPI AfxOleOnReleaseAllObjects()
{
    // The last client has gone from a program the user never took over: it ends.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE);
}

void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl) { g_userCtrl = bUserCtrl; }

BOOL AFXAPI AfxOleGetUserCtrl() { return g_userCtrl; }

namespace {
std::atomic<bool> g_controlContainer{false};
} // namespace

void AFXAPI AfxEnableControlContainer() { g_controlContainer = true; }

BOOL AFXAPI AfxIsControlContainerEnabled() { return g_controlContainer ? TRUE : FALSE; }

BOOL AFXAPI AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName, LPCTSTR pszHelpDir)
{
    std::u16string path = ModulePath(reinterpret_cast<HMODULE>(hInstance));
    // A file name replaces the last part of the module's path: module C:\\app\\a.exe with b.tlb
    // gives C:\\app\\b.tlb. Without a name the library is read from the module itself.
    if (pszFileName) {
        char16_t folder[MAX_PATH * 2] = {};
        lstrcpynW(folder, path.c_str(), MAX_PATH * 2);
        PathRemoveFileSpecW(folder);
        PathAppendW(folder, pszFileName);
        path = folder;
    }
    ITypeLib* lib = nullptr;
    if (FAILED(LoadTypeLib(path.c_str(), &lib)))
        return FALSE;
    TLIBATTR* attr = nullptr;
    // The library must carry the id the caller expects; another library found at that path is not
    // registered and the call returns FALSE. The attributes are given back before the library that
    // lent them is released.
    bool same = SUCCEEDED(lib->GetLibAttr(&attr)) && attr->guid == tlid;
    if (attr)
        lib->ReleaseTLibAttr(attr);
    HRESULT hr = same ? RegisterTypeLib(lib, path.c_str(), pszHelpDir) : TYPE_E_INVDATAREAD;
    lib->Release();
    return SUCCEEDED(hr);
}

BOOL AFXAPI AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR lpszClassName, LPCTSTR lpszShortTypeName,
                                      LPCTSTR lpszLongTypeName, OLE_APPTYPE nAppType, LPCTSTR* rglpszRegister,
                                      LPCTSTR* rglpszOverwrite, int nIconIndex, LPCTSTR lpszFilterName,
                                      LPCTSTR lpszFilterExt)
{
    if (!lpszClassName || !*lpszClassName)
        return FALSE;
    (void)lpszFilterName;
    const std::u16string progId = lpszClassName;
    // Missing names fall back in a chain: the long name to the program id, the short name to the
    // long name, and the application name to the short name. No placeholder for a name is thus
    // left empty.
    const std::u16string longName = lpszLongTypeName && *lpszLongTypeName ? lpszLongTypeName : progId;
    const std::u16string shortName = lpszShortTypeName && *lpszShortTypeName ? lpszShortTypeName : longName;
    const std::u16string exe = ModulePath(nullptr);
    const std::u16string clsidText = qvcom::GuidToString(clsid);
    std::u16string appName = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : shortName;
    char16_t icon[16];
    swprintf(icon, 16, u"%d", nIconIndex);
    const std::u16string values[7] = {clsidText, progId, exe, shortName, longName, appName, icon};

    const std::u16string clsidKey = u"CLSID\\" + clsidText;
    // Each write runs only if the ones before it succeeded. Nothing is rolled back, so a failure
    // can leave the first keys in place.
    bool ok = SetKey(progId, nullptr, longName) && SetKey(progId + u"\\CLSID", nullptr, clsidText) &&
              SetKey(clsidKey, nullptr, longName) && SetKey(clsidKey + u"\\ProgID", nullptr, progId) &&
              SetKey(clsidKey + u"\\LocalServer32", nullptr, exe);
    // Automation objects stop at the class, program id and server keys: they have no user type
    // names, icon or verbs to show.
    if (ok && nAppType != OAT_DISPATCH_OBJECT) {
        ok = SetKey(clsidKey + u"\\AuxUserType\\2", nullptr, shortName) &&
             SetKey(clsidKey + u"\\AuxUserType\\3", nullptr, appName) &&
             SetKey(clsidKey + u"\\DefaultIcon", nullptr, exe + u"," + values[6]);
        // Only servers whose documents can be embedded are offered for insertion and given verbs;
        // containers get names and an icon alone.
        if (ok && (nAppType == OAT_SERVER || nAppType == OAT_INPLACE_SERVER || nAppType == OAT_DOC_OBJECT_SERVER)) {
            ok = SetKey(progId + u"\\Insertable", nullptr, u"") && SetKey(clsidKey + u"\\Insertable", nullptr, u"") &&
                 SetKey(clsidKey + u"\\verb\\0", nullptr, u"&Edit,0,2") &&
                 SetKey(clsidKey + u"\\verb\\1", nullptr, u"&Open,0,2") &&
                 SetKey(clsidKey + u"\\MiscStatus", nullptr, u"32");
        }
    }
    if (ok && lpszFilterExt && *lpszFilterExt) {
        std::u16string ext = lpszFilterExt;
        size_t dot = ext.find(u'.');
        size_t end = ext.find(u';');
        // The association takes the first extension of the filter: for "*.abc;*.xyz" dot is 1 and
        // end is 5, so substr(1, 4) yields ".abc". Without a semicolon the rest of the text is
        // taken, and without a dot no association is written.
        if (dot != std::u16string::npos)
            ok = SetKey(ext.substr(dot, end == std::u16string::npos ? end : end - dot), nullptr, progId);
    }
    // The caller's templates come after the standard keys. Register entries therefore leave those
    // keys alone, while overwrite entries can replace them.
    ok = ok && ApplyTemplates(rglpszRegister, values, false) && ApplyTemplates(rglpszOverwrite, values, true);
    return ok;
}

// ---- COleObjectFactory ----

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

BEGIN_INTERFACE_MAP(COleObjectFactory, CCmdTarget)
    INTERFACE_PART(COleObjectFactory, IID_IClassFactory, ClassFactory)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleObjectFactory, ClassFactory)

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance,
                                     LPCTSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_bMultiInstance(bMultiInstance), m_lpszProgID(lpszProgID)
{
    Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    // COM must drop its registration before the factory disappears, or a later activation would
    // call a destroyed object.
    Revoke();
    auto& all = Factories();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == this) {
            all.erase(it);
            break;
        }
}

BOOL COleObjectFactory::Register()
{
    // A nonzero cookie means the factory is already registered, so repeated calls do not register
    // it twice.
    if (m_dwRegister)
        return TRUE;
    IUnknown* unk = GetInterface(&IID_IClassFactory);
    // A multi-instance factory is registered for a single use, so one registration serves one
    // client; the others serve any number. The cookie stored here is what Revoke needs.
    return SUCCEEDED(CoRegisterClassObject(m_clsid, unk, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                                           m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE, &m_dwRegister));
}

void COleObjectFactory::Revoke()
{
    if (m_dwRegister) {
        CoRevokeClassObject(m_dwRegister);
        m_dwRegister = 0;
    }
}

BOOL PASCAL COleObjectFactory::RegisterAll()
{
    BOOL ok = TRUE;
    // A null class id belongs to a template server that was not connected yet, so it is passed
    // over without counting as a failure. One factory that fails does not keep the rest from being
    // registered.
    for (COleObjectFactory* f : Factories())
        if (f->m_clsid != CLSID_NULL && !f->Register())
            ok = FALSE;
    return ok;
}

const std::vector<COleObjectFactory*>& PASCAL COleObjectFactory::AllFactories() { return Factories(); }

void PASCAL COleObjectFactory::RevokeAll()
{
    for (COleObjectFactory* f : Factories())
        f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    // A class with a program id is an automation object: its ProgID and CLSID keys.
    if (!bRegister || !m_lpszProgID || !*m_lpszProgID)
        return TRUE;
    return AfxOleRegisterServerClass(m_clsid, m_lpszProgID, m_lpszProgID, m_lpszProgID, OAT_DISPATCH_OBJECT);
}

BOOL PASCAL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    // A control module registers its own factories (COleControlModule::UpdateRegistryAll).
    const std::vector<COleObjectFactory*> all = Factories();
    // The loop runs over a copy of the list, so a factory constructed or destroyed inside an
    // UpdateRegistry call does not upset the iteration itself.
    BOOL ok = TRUE;
    for (COleObjectFactory* f : all)
        if (!qvmfc::ModuleOfAddress(f) && !f->UpdateRegistry(bRegister))
            ok = FALSE;
    return ok;
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    if (!m_pRuntimeClass)
        return nullptr;
    CObject* o = m_pRuntimeClass->CreateObject();
    auto* target = dynamic_cast<CCmdTarget*>(o);
    // An object that is no command target cannot serve interfaces, so it is deleted and the caller
    // gets null. When creation itself failed, o is null and the delete does nothing.
    if (!target)
        delete o;
    return target;
}

STDMETHODIMP COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    METHOD_PROLOGUE(COleObjectFactory, ClassFactory)
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Objects are not made as part of an outer object; a request for aggregation is refused before
    // anything is created.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CCmdTarget* obj = nullptr;
    // Objects of a control module find their module (resources, strings) through this.
    qvmfc::SetCreatingModule(qvmfc::ModuleOfAddress(pThis));
    // An MFC exception must not cross the COM boundary, so it becomes a result code here. Both
    // ways out reset the creating module, or objects made later on this thread would be taken for
    // the module's own.
    try {
        obj = pThis->OnCreateObject();
    } catch (CException* e) {
        qvmfc::SetCreatingModule(nullptr);
        e->Delete();
        return E_OUTOFMEMORY;
    }
    qvmfc::SetCreatingModule(nullptr);
    if (!obj)
        return E_OUTOFMEMORY;
    // The object's own reference goes to the client through the interface it asked for.
    HRESULT hr = HRESULT(obj->ExternalQueryInterface(&riid, ppv));
    // A successful query has added the client's reference, so this leaves the object with that one
    // alone. After a failed query it drops the only reference and the object goes away.
    obj->ExternalRelease();
    return hr;
}

STDMETHODIMP COleObjectFactory::XClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

// ---- COleTemplateServer ----

IMPLEMENT_DYNAMIC(COleTemplateServer, COleObjectFactory)

COleTemplateServer::COleTemplateServer() : COleObjectFactory(CLSID_NULL, nullptr, FALSE, nullptr) {}

COleTemplateServer::~COleTemplateServer()
{
    // The link is cleared only if it still points here: another server may have been connected to
    // the same template since.
    if (m_pDocTemplate && m_pDocTemplate->m_pAttachedFactory == this)
        m_pDocTemplate->m_pAttachedFactory = nullptr;
}

void COleTemplateServer::ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance)
{
    // Until this call the class id is null and RegisterAll skips the factory. The runtime class is
    // taken from the template, though OnCreateObject here opens a whole document instead.
    m_clsid = clsid;
    m_pDocTemplate = pDocTemplate;
    m_bMultiInstance = bMultiInstance;
    m_pRuntimeClass = pDocTemplate ? pDocTemplate->m_pDocClass : nullptr;
    if (pDocTemplate)
        pDocTemplate->m_pAttachedFactory = this;
}

void COleTemplateServer::UpdateRegistry(OLE_APPTYPE nAppType, LPCTSTR* rglpszRegister, LPCTSTR* rglpszOverwrite,
                                        BOOL bRegister)
{
    if (!bRegister || !m_pDocTemplate)
        return;
    CString typeId, typeName, newName, filterName, filterExt;
    // A template without a file type id has no program id to register under, so nothing is
    // written. The type name falls back to that id, and the new-document name, used as the short
    // name, to the type name.
    if (!m_pDocTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
        return;
    if (!m_pDocTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName) || typeName.IsEmpty())
        typeName = typeId;
    if (!m_pDocTemplate->GetDocString(newName, CDocTemplate::fileNewName) || newName.IsEmpty())
        newName = typeName;
    m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
    m_pDocTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    AfxOleRegisterServerClass(m_clsid, typeId, newName, typeName, nAppType, rglpszRegister, rglpszOverwrite, 0,
                              filterName, filterExt);
}

BOOL COleTemplateServer::UpdateRegistry(BOOL bRegister)
{
    // The four arguments select the overload that takes an application type, not this method
    // again.
    UpdateRegistry(OAT_INPLACE_SERVER, nullptr, nullptr, bRegister);
    return TRUE;
}

CCmdTarget* COleTemplateServer::OnCreateObject()
{
    if (!m_pDocTemplate)
        return nullptr;
    // A new document, not shown: the client decides what the user sees. Its first reference
    // is the client's, so that it closes with the client's last release.
    CDocument* doc = m_pDocTemplate->OpenDocumentFile(nullptr, FALSE);
    if (doc)
        qvmfc::MarkMadeForClient(doc);
    return doc;
}
