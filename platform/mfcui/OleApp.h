// OLE in an MFC program: the application lock that keeps a server running while clients hold
// its objects, class factories and the template server, and registration of server classes
// and type libraries in the registry store.
#pragma once

#include "platform/mfc/Dispatch.h"

#include <vector>

class CDocTemplate;

namespace qvmfc {
// The module that holds the object at that address (its code or static data); null for the
// program itself or an unknown address.
HINSTANCE ModuleOfAddress(const void* p);
// The module whose factory is creating an object on this thread (null outside a creation).
void SetCreatingModule(HINSTANCE h);
HINSTANCE CreatingModule();
} // namespace qvmfc

// OleInitialize for the program's thread; FALSE when it fails.
BOOL AFXAPI AfxOleInit();
// Objects handed to clients count here; when the count returns to 0 and the user does not
// control the program, the main window is closed (AfxOleOnReleaseAllObjects).
void AFXAPI AfxOleLockApp();
void AFXAPI AfxOleUnlockApp();
BOOL AFXAPI AfxOleCanExitApp();
LONG AFXAPI AfxOleGetLockCountForTesting();
void AFXAPI AfxOleOnReleaseAllObjects();
void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl);
BOOL AFXAPI AfxOleGetUserCtrl();
// The program's windows may host controls from here on (for the process).
void AFXAPI AfxEnableControlContainer();
BOOL AFXAPI AfxIsControlContainerEnabled();

// Registers the library that the file beside hInstance's module holds (null file: the module
// itself). FALSE when it cannot be loaded or registered.
BOOL AFXAPI AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName = nullptr,
                                  LPCTSTR pszHelpDir = nullptr);

enum OLE_APPTYPE {
    OAT_UNKNOWN = -1,
    OAT_INPLACE_SERVER = 0,
    OAT_SERVER = 1,
    OAT_CONTAINER = 2,
    OAT_DISPATCH_OBJECT = 3,
    OAT_DOC_OBJECT_SERVER = 4,
    OAT_DOC_OBJECT_CONTAINER = 5,
};
// Writes the class (HKEY_CLASSES_ROOT\CLSID\{…}) and its ProgID lpszClassName: type names,
// the running program as local server, icon, verbs for servers, and the file extension's
// association. FALSE when the store refuses or a name is missing.
BOOL AFXAPI AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR lpszClassName, LPCTSTR lpszShortTypeName,
                                      LPCTSTR lpszLongTypeName, OLE_APPTYPE nAppType = OAT_SERVER,
                                      LPCTSTR* rglpszRegister = nullptr, LPCTSTR* rglpszOverwrite = nullptr,
                                      int nIconIndex = 0, LPCTSTR lpszFilterName = nullptr,
                                      LPCTSTR lpszFilterExt = nullptr);

// A class factory for a class of this program: Register makes it known to CoCreateInstance
// (in this process), Revoke withdraws it. Objects come from OnCreateObject.
class COleObjectFactory : public CCmdTarget {
    DECLARE_DYNAMIC(COleObjectFactory)
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, LPCTSTR lpszProgID);
    ~COleObjectFactory() override;

    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    REFCLSID GetClassID() const { return m_clsid; }
    // Registers every factory constructed and not yet registered.
    static BOOL PASCAL RegisterAll();
    static void PASCAL RevokeAll();
    // Every factory constructed and not yet destroyed, in order of construction.
    static const std::vector<COleObjectFactory*>& PASCAL AllFactories();
    // The registry entries of the class: the base writes those of an automation object when
    // the factory has a program id, else none.
    virtual BOOL UpdateRegistry(BOOL bRegister = TRUE);
    // UpdateRegistry of every factory of the program itself (not of a loaded module); FALSE
    // when one fails.
    static BOOL PASCAL UpdateRegistryAll(BOOL bRegister = TRUE);

    // A new object of the runtime class; null when it cannot be created.
    virtual CCmdTarget* OnCreateObject();

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(ClassFactory, IClassFactory)
        STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
        STDMETHOD(LockServer)(BOOL fLock) override;
    END_INTERFACE_PART(ClassFactory)

protected:
    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCTSTR m_lpszProgID;
    DWORD m_dwRegister = 0;
};

// The factory of a document template: each object it creates is a new, invisible document of
// the template.
class COleTemplateServer : public COleObjectFactory {
    DECLARE_DYNAMIC(COleTemplateServer)
public:
    COleTemplateServer();
    ~COleTemplateServer() override;

    void ConnectTemplate(REFCLSID clsid, CDocTemplate* pDocTemplate, BOOL bMultiInstance);
    // The template's strings (regFileTypeId, regFileTypeName, fileNewName, filterName,
    // filterExt) through AfxOleRegisterServerClass.
    void UpdateRegistry(OLE_APPTYPE nAppType = OAT_INPLACE_SERVER, LPCTSTR* rglpszRegister = nullptr,
                        LPCTSTR* rglpszOverwrite = nullptr, BOOL bRegister = TRUE);
    BOOL UpdateRegistry(BOOL bRegister) override;
    CCmdTarget* OnCreateObject() override;

    CDocTemplate* m_pDocTemplate = nullptr;
};
