// The COM library: initialisation, task memory, class objects and class creation through the
// registry store, ProgIDs. Includes the GUID text and storage entry points, as on Windows.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2
#define REGCLS_SUSPENDED 4
#define REGCLS_SURROGATE 8

#define MEMCTX_TASK 1

// S_OK for the thread's first call, S_FALSE for later ones (each needs a CoUninitialize).
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// NULL when out of memory; CoTaskMemFree(NULL) does nothing.
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);
HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc);

// Classes registered with CoRegisterClassObject first, then the registry key
// HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32:
// the named module is loaded and asked through DllGetClassObject.
// REGDB_E_CLASSNOTREG for an unknown class, CO_E_DLLNOTFOUND when the module cannot be loaded,
// CO_E_ERRORINDLL when it has no DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// The class's TreatAs entry: clsidNew (a different class) is created where clsidOld is asked
// for (the class objects above follow it); GUID_NULL or clsidOld itself removes the entry.
// REGDB_E_WRITEREGDB when the store cannot be written.
HRESULT CoTreatAsClass(REFCLSID clsidOld, REFCLSID clsidNew);
// The class clsidOld is treated as: S_OK with its TreatAs entry, S_FALSE (the class itself)
// without one.
HRESULT CoGetTreatAsClass(REFCLSID clsidOld, LPCLSID pClsidNew);
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);
HRESULT CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL fLastUnlockReleases);
// Unloads loaded server modules whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// CO_E_CLASSSTRING when the ProgID is not registered; follows CurVer of a version-independent one.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// *lplpszProgID is CoTaskMemAlloc'ed; REGDB_E_CLASSNOTREG when the class has no ProgID.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// The class's user type name from the registry (form 2, short, and 3, application: the
// AuxUserType entry, else the full name); *pszUserType is CoTaskMemAlloc'ed.
// REGDB_E_CLASSNOTREG when the class is not registered or has no name.
HRESULT OleRegGetUserType(REFCLSID clsid, DWORD dwFormOfType, LPOLESTR* pszUserType);
