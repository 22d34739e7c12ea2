// Monikers: the running object table (one a process; other processes are not seen), bind
// contexts, file monikers and display-name parsing.
#pragma once

#include "platform/com/ObjIdl.h"

struct IMoniker;
struct IBindCtx;
struct IRunningObjectTable;

#define ROTFLAGS_REGISTRATIONKEEPSALIVE 0x1
#define ROTFLAGS_ALLOWANYCLIENT 0x2

#define BIND_MAYBOTHERUSER 1
#define BIND_JUSTTESTEXISTENCE 2

typedef enum tagMKSYS {
    MKSYS_NONE = 0,
    MKSYS_GENERICCOMPOSITE = 1,
    MKSYS_FILEMONIKER = 2,
    MKSYS_ANTIMONIKER = 3,
    MKSYS_ITEMMONIKER = 4,
    MKSYS_POINTERMONIKER = 5,
    MKSYS_CLASSMONIKER = 7,
} MKSYS;

typedef enum tagMKRREDUCE {
    MKRREDUCE_ONE = 3 << 16,
    MKRREDUCE_TOUSER = 2 << 16,
    MKRREDUCE_THROUGHUSER = 1 << 16,
    MKRREDUCE_ALL = 0
} MKRREDUCE;

typedef struct tagBIND_OPTS {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
} BIND_OPTS, *LPBIND_OPTS;

struct IEnumString : IUnknown {
    STDMETHOD(Next)(ULONG celt, LPOLESTR* rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumString** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumString, "00000101-0000-0000-C000-000000000046");

struct IEnumMoniker : IUnknown {
    STDMETHOD(Next)(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumMoniker** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumMoniker, "00000102-0000-0000-C000-000000000046");

struct IRunningObjectTable : IUnknown {
    // MK_S_MONIKERALREADYREGISTERED when an equal name is registered already (both stay).
    STDMETHOD(Register)(DWORD grfFlags, IUnknown* punkObject, IMoniker* pmkObjectName, DWORD* pdwRegister) PURE;
    STDMETHOD(Revoke)(DWORD dwRegister) PURE; // E_INVALIDARG for an unknown cookie
    STDMETHOD(IsRunning)(IMoniker* pmkObjectName) PURE; // S_OK or S_FALSE
    STDMETHOD(GetObject)(IMoniker* pmkObjectName, IUnknown** ppunkObject) PURE; // MK_E_UNAVAILABLE
    STDMETHOD(NoteChangeTime)(DWORD dwRegister, FILETIME* pfiletime) PURE;
    STDMETHOD(GetTimeOfLastChange)(IMoniker* pmkObjectName, FILETIME* pfiletime) PURE;
    STDMETHOD(EnumRunning)(IEnumMoniker** ppenumMoniker) PURE;
#ifndef GetObject
    // GDI's header names GetObject GetObjectW, as Windows' does: callers compiled after it
    // reach the same function under that name.
    HRESULT GetObjectW(IMoniker* pmkObjectName, IUnknown** ppunkObject) { return GetObject(pmkObjectName, ppunkObject); }
#endif
};
typedef IRunningObjectTable* LPRUNNINGOBJECTTABLE;
QV_DECLARE_INTERFACE_IID(IRunningObjectTable, "00000010-0000-0000-C000-000000000046");

struct IBindCtx : IUnknown {
    STDMETHOD(RegisterObjectBound)(IUnknown* punk) PURE;
    STDMETHOD(RevokeObjectBound)(IUnknown* punk) PURE;
    STDMETHOD(ReleaseBoundObjects)() PURE;
    STDMETHOD(SetBindOptions)(BIND_OPTS* pbindopts) PURE;
    STDMETHOD(GetBindOptions)(BIND_OPTS* pbindopts) PURE;
    STDMETHOD(GetRunningObjectTable)(IRunningObjectTable** pprot) PURE;
    STDMETHOD(RegisterObjectParam)(LPOLESTR pszKey, IUnknown* punk) PURE;
    STDMETHOD(GetObjectParam)(LPOLESTR pszKey, IUnknown** ppunk) PURE;
    STDMETHOD(EnumObjectParam)(IEnumString** ppenum) PURE;
    STDMETHOD(RevokeObjectParam)(LPOLESTR pszKey) PURE;
};
typedef IBindCtx* LPBINDCTX;
typedef IBindCtx* LPBC;
QV_DECLARE_INTERFACE_IID(IBindCtx, "0000000e-0000-0000-C000-000000000046");

struct IMoniker : IPersistStream {
    STDMETHOD(BindToObject)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) PURE;
    STDMETHOD(BindToStorage)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) PURE;
    STDMETHOD(Reduce)(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) PURE;
    STDMETHOD(ComposeWith)(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) PURE;
    STDMETHOD(Enum)(BOOL fForward, IEnumMoniker** ppenumMoniker) PURE;
    STDMETHOD(IsEqual)(IMoniker* pmkOtherMoniker) PURE;
    STDMETHOD(Hash)(DWORD* pdwHash) PURE;
    STDMETHOD(IsRunning)(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) PURE;
    STDMETHOD(GetTimeOfLastChange)(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) PURE;
    STDMETHOD(Inverse)(IMoniker** ppmk) PURE;
    STDMETHOD(CommonPrefixWith)(IMoniker* pmkOther, IMoniker** ppmkPrefix) PURE;
    STDMETHOD(RelativePathTo)(IMoniker* pmkOther, IMoniker** ppmkRelPath) PURE;
    STDMETHOD(GetDisplayName)(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) PURE;
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) PURE;
    STDMETHOD(IsSystemMoniker)(DWORD* pdwMksys) PURE;
};
typedef IMoniker* LPMONIKER;
QV_DECLARE_INTERFACE_IID(IMoniker, "0000000f-0000-0000-C000-000000000046");

struct IPersistFile : IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) PURE;
    STDMETHOD(Save)(LPCOLESTR pszFileName, BOOL fRemember) PURE;
    STDMETHOD(SaveCompleted)(LPCOLESTR pszFileName) PURE;
    STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName) PURE;
};
QV_DECLARE_INTERFACE_IID(IPersistFile, "0000010b-0000-0000-C000-000000000046");

inline constexpr CLSID CLSID_FileMoniker = qvcom::ParseGuidLiteral("00000303-0000-0000-C000-000000000046");

HRESULT CreateBindCtx(DWORD reserved, LPBC* ppbc);
HRESULT GetRunningObjectTable(DWORD reserved, LPRUNNINGOBJECTTABLE* pprot);
// A file moniker keeps the path as given; names compare without regard to case. Binding
// finds a running object of that name, else creates the file's class (GetClassFile) and loads
// the file through IPersistFile; MK_E_UNAVAILABLE when neither works.
HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, LPMONIKER* ppmk);
// The whole name as a file moniker when a running object or an existing file has that name;
// MK_E_SYNTAX (*pchEaten 0) otherwise.
HRESULT MkParseDisplayName(LPBC pbc, LPCOLESTR szUserName, ULONG* pchEaten, LPMONIKER* ppmk);
HRESULT BindMoniker(LPMONIKER pmk, DWORD grfOpt, REFIID iidResult, LPVOID* ppvResult);
// The class of a compound file's root storage, else of the file's extension through its
// registered ProgID; MK_E_CANTOPENFILE when there is none.
HRESULT GetClassFile(LPCOLESTR szFilename, CLSID* pclsid);
