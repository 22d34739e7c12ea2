// OLE documents: embedded and linked objects, in-place activation, data transfer and drag and
// drop. The interfaces; the objects are MFC's (platform/mfcui) and the programs'.
#pragma once

#include "platform/com/Moniker.h"

struct tagMSG;
typedef struct tagMSG* LPMSG;
struct IOleClientSite;
struct IOleInPlaceActiveObject;
struct IEnumOLEVERB;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IEnumFORMATETC;

typedef HANDLE HOLEMENU;
typedef RECT BORDERWIDTHS;
typedef LPRECT LPBORDERWIDTHS;
typedef LPCRECT LPCBORDERWIDTHS;

// ---- data transfer ----
typedef struct tagDVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
} DVTARGETDEVICE;

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
} FORMATETC, *LPFORMATETC;

#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64
#define TYMED_NULL 0

typedef enum tagDVASPECT {
    DVASPECT_CONTENT = 1,
    DVASPECT_THUMBNAIL = 2,
    DVASPECT_ICON = 4,
    DVASPECT_DOCPRINT = 8
} DVASPECT;

typedef struct tagSTGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HMETAFILE hMetaFilePict;
        HENHMETAFILE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

typedef enum tagDATADIR { DATADIR_GET = 1, DATADIR_SET = 2 } DATADIR;

struct IEnumFORMATETC : IUnknown {
    STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumFORMATETC** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumFORMATETC, "00000103-0000-0000-C000-000000000046");

struct IDataObject : IUnknown {
    STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) PURE;
    STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) PURE;
    STDMETHOD(QueryGetData)(FORMATETC* pformatetc) PURE;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) PURE;
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
    STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) PURE;
    STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(DUnadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
};
typedef IDataObject* LPDATAOBJECT;
QV_DECLARE_INTERFACE_IID(IDataObject, "0000010e-0000-0000-C000-000000000046");

struct IAdviseSink : IUnknown {
    STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) PURE;
    STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) PURE;
    STDMETHOD_(void, OnRename)(IMoniker* pmk) PURE;
    STDMETHOD_(void, OnSave)() PURE;
    STDMETHOD_(void, OnClose)() PURE;
};
QV_DECLARE_INTERFACE_IID(IAdviseSink, "0000010f-0000-0000-C000-000000000046");

// One advise connection or cache entry.
typedef struct tagSTATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink* pAdvSink;
    DWORD dwConnection;
} STATDATA, *LPSTATDATA;

struct IEnumSTATDATA : IUnknown {
    STDMETHOD(Next)(ULONG celt, STATDATA* rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumSTATDATA** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumSTATDATA, "00000105-0000-0000-C000-000000000046");

// The presentations an object keeps for drawing while it is not running.
struct IOleCache : IUnknown {
    STDMETHOD(Cache)(FORMATETC* pformatetc, DWORD advf, DWORD* pdwConnection) PURE;
    STDMETHOD(Uncache)(DWORD dwConnection) PURE;
    STDMETHOD(EnumCache)(IEnumSTATDATA** ppenumSTATDATA) PURE;
    STDMETHOD(InitCache)(IDataObject* pDataObject) PURE;
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleCache, "0000011e-0000-0000-C000-000000000046");

// ---- objects and sites ----
typedef enum tagOLEWHICHMK { OLEWHICHMK_CONTAINER = 1, OLEWHICHMK_OBJREL = 2, OLEWHICHMK_OBJFULL = 3 } OLEWHICHMK;
typedef enum tagOLEGETMONIKER {
    OLEGETMONIKER_ONLYIFTHERE = 1,
    OLEGETMONIKER_FORCEASSIGN = 2,
    OLEGETMONIKER_UNASSIGN = 3,
    OLEGETMONIKER_TEMPFORUSER = 4
} OLEGETMONIKER;
typedef enum tagUSERCLASSTYPE { USERCLASSTYPE_FULL = 1, USERCLASSTYPE_SHORT = 2, USERCLASSTYPE_APPNAME = 3 } USERCLASSTYPE;
typedef enum tagOLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 } OLECLOSE;

#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLEIVERB_DISCARDUNDOSTATE (-6)

#define OLEMISC_RECOMPOSEONRESIZE 0x1
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_IGNOREACTIVATEWHENVISIBLE 0x80000

typedef struct tagOLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
} OLEVERB, *LPOLEVERB;

struct IEnumOLEVERB : IUnknown {
    STDMETHOD(Next)(ULONG celt, LPOLEVERB rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumOLEVERB** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumOLEVERB, "00000104-0000-0000-C000-000000000046");

struct IParseDisplayName : IUnknown {
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) PURE;
};
QV_DECLARE_INTERFACE_IID(IParseDisplayName, "0000011a-0000-0000-C000-000000000046");

struct IOleContainer : IParseDisplayName {
    STDMETHOD(EnumObjects)(DWORD grfFlags, IUnknown** ppenum) PURE;
    STDMETHOD(LockContainer)(BOOL fLock) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleContainer, "0000011b-0000-0000-C000-000000000046");

struct IOleClientSite : IUnknown {
    STDMETHOD(SaveObject)() PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) PURE;
    STDMETHOD(ShowObject)() PURE;
    STDMETHOD(OnShowWindow)(BOOL fShow) PURE;
    STDMETHOD(RequestNewObjectLayout)() PURE;
};
typedef IOleClientSite* LPOLECLIENTSITE;
QV_DECLARE_INTERFACE_IID(IOleClientSite, "00000118-0000-0000-C000-000000000046");

struct IOleObject : IUnknown {
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) PURE;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) PURE;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) PURE;
    STDMETHOD(Close)(DWORD dwSaveOption) PURE;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) PURE;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) PURE;
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                      LPCRECT lprcPosRect) PURE;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) PURE;
    STDMETHOD(Update)() PURE;
    STDMETHOD(IsUpToDate)() PURE;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) PURE;
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) PURE;
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(Unadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) PURE;
    STDMETHOD(SetColorScheme)(void* pLogpal) PURE;
};
typedef IOleObject* LPOLEOBJECT;
QV_DECLARE_INTERFACE_IID(IOleObject, "00000112-0000-0000-C000-000000000046");

// ---- links ----
typedef enum tagOLERENDER { OLERENDER_NONE = 0, OLERENDER_DRAW = 1, OLERENDER_FORMAT = 2, OLERENDER_ASIS = 3 } OLERENDER;
typedef enum tagOLEUPDATE { OLEUPDATE_ALWAYS = 1, OLEUPDATE_ONCALL = 3 } OLEUPDATE;
#define OLELINKBIND_EVENIFCLASSDIFF 1

struct IOleLink : IUnknown {
    STDMETHOD(SetUpdateOptions)(DWORD dwUpdateOpt) PURE;
    STDMETHOD(GetUpdateOptions)(DWORD* pdwUpdateOpt) PURE;
    STDMETHOD(SetSourceMoniker)(IMoniker* pmk, REFCLSID rclsid) PURE;
    STDMETHOD(GetSourceMoniker)(IMoniker** ppmk) PURE;
    STDMETHOD(SetSourceDisplayName)(LPCOLESTR pszStatusText) PURE;
    STDMETHOD(GetSourceDisplayName)(LPOLESTR* ppszDisplayName) PURE;
    STDMETHOD(BindToSource)(DWORD bindflags, IBindCtx* pbc) PURE;
    STDMETHOD(BindIfRunning)() PURE;
    STDMETHOD(GetBoundSource)(IUnknown** ppunk) PURE;
    STDMETHOD(UnbindSource)() PURE;
    STDMETHOD(Update)(IBindCtx* pbc) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleLink, "0000011d-0000-0000-C000-000000000046");

inline constexpr CLSID CLSID_StdOleLink = qvcom::ParseGuidLiteral("00000300-0000-0000-C000-000000000046");

// A link object naming the file. The name is only recorded: the file is never opened, bound
// or run, so binding, updating and the verbs fail with OLE_E_CANT_BINDTOSOURCE and
// GetBoundSource gives null. SetSourceMoniker records the source's class (its user class) and,
// with a moniker, takes the moniker's display name. The link saves into a storage of class
// CLSID_StdOleLink and loads from one. E_INVALIDARG for a null or empty name.
HRESULT OleCreateLinkToFile(LPCOLESTR lpszFileName, REFIID riid, DWORD renderopt, LPFORMATETC lpFormatEtc,
                            LPOLECLIENTSITE pClientSite, LPSTORAGE pStg, LPVOID* ppvObj);

// ---- in-place activation ----
struct IOleWindow : IUnknown {
    STDMETHOD(GetWindow)(HWND* phwnd) PURE;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleWindow, "00000114-0000-0000-C000-000000000046");

struct IOleInPlaceObject : IOleWindow {
    STDMETHOD(InPlaceDeactivate)() PURE;
    STDMETHOD(UIDeactivate)() PURE;
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) PURE;
    STDMETHOD(ReactivateAndUndo)() PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceObject, "00000113-0000-0000-C000-000000000046");

struct IOleInPlaceUIWindow : IOleWindow {
    STDMETHOD(GetBorder)(LPRECT lprectBorder) PURE;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS pborderwidths) PURE;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS pborderwidths) PURE;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceUIWindow, "00000115-0000-0000-C000-000000000046");

struct IOleInPlaceActiveObject : IOleWindow {
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) PURE;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceActiveObject, "00000117-0000-0000-C000-000000000046");

typedef struct tagOIFI {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
} OLEINPLACEFRAMEINFO, *LPOLEINPLACEFRAMEINFO;

typedef struct tagOleMenuGroupWidths {
    LONG width[6];
} OLEMENUGROUPWIDTHS, *LPOLEMENUGROUPWIDTHS;

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    STDMETHOD(InsertMenus)(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) PURE;
    STDMETHOD(SetMenu)(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) PURE;
    STDMETHOD(RemoveMenus)(HMENU hmenuShared) PURE;
    STDMETHOD(SetStatusText)(LPCOLESTR pszStatusText) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg, WORD wID) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceFrame, "00000116-0000-0000-C000-000000000046");

struct IOleInPlaceSite : IOleWindow {
    STDMETHOD(CanInPlaceActivate)() PURE;
    STDMETHOD(OnInPlaceActivate)() PURE;
    STDMETHOD(OnUIActivate)() PURE;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) PURE;
    STDMETHOD(Scroll)(SIZE scrollExtant) PURE;
    STDMETHOD(OnUIDeactivate)(BOOL fUndoable) PURE;
    STDMETHOD(OnInPlaceDeactivate)() PURE;
    STDMETHOD(DiscardUndoState)() PURE;
    STDMETHOD(DeactivateAndUndo)() PURE;
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceSite, "00000119-0000-0000-C000-000000000046");

// ---- drag and drop ----
typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

struct IDropTarget : IUnknown {
    STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
    STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
    STDMETHOD(DragLeave)() PURE;
    STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
};
typedef IDropTarget* LPDROPTARGET;
QV_DECLARE_INTERFACE_IID(IDropTarget, "00000122-0000-0000-C000-000000000046");

struct IDropSource : IUnknown {
    STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) PURE;
    STDMETHOD(GiveFeedback)(DWORD dwEffect) PURE;
};
QV_DECLARE_INTERFACE_IID(IDropSource, "00000121-0000-0000-C000-000000000046");

// S_OK for the first call of the thread, S_FALSE after.
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
// DRAGDROP_E_INVALIDHWND for a null window, DRAGDROP_E_ALREADYREGISTERED when it has a target.
HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
HRESULT RevokeDragDrop(HWND hwnd); // DRAGDROP_E_NOTREGISTERED
// The modal drag: follows the mouse and key messages already queued (the test input driver's),
// entering, moving over and leaving the drop targets under the pointer (a window's own, else
// its nearest ancestor's) and dispatching other messages; the source's QueryContinueDrag decides
// when it drops or cancels. Escape, or the queue running dry (no more input comes headless),
// cancels. A drop on a target whose last answer was DROPEFFECT_NONE is a DragLeave and
// DRAGDROP_S_CANCEL. With qvcom::SetDragDropTargetForTesting set, that target is entered and
// dropped on at once instead.
HRESULT DoDragDrop(LPDATAOBJECT pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect);
void ReleaseStgMedium(LPSTGMEDIUM pmedium);

// grfKeyState's Alt key, beside the MK_ mouse-message flags.
#define MK_ALT 0x20

// ---- the OLE clipboard, on the window layer's clipboard ----
#define CLIPBRD_E_CANT_EMPTY _HRESULT_TYPEDEF_(0x800401D1L)
#define CLIPBRD_E_CANT_SET _HRESULT_TYPEDEF_(0x800401D2L)
#define CLIPBRD_E_BAD_DATA _HRESULT_TYPEDEF_(0x800401D3L)
#define CLIPBRD_E_CANT_CLOSE _HRESULT_TYPEDEF_(0x800401D4L)
// Puts the object on the clipboard: each format it offers in global memory, a stream or a
// storage is promised and rendered (as global memory) only when someone asks for it. The
// clipboard holds a reference until it is emptied, flushed or replaced. A null object empties
// the clipboard. CLIPBRD_E_CANT_OPEN while another thread has the clipboard open.
HRESULT OleSetClipboard(LPDATAOBJECT pDataObj);
// An object over what the clipboard holds now, whoever put it there: global memory, streams
// and storages made from it. While our object is on the clipboard, its own data.
HRESULT OleGetClipboard(LPDATAOBJECT* ppDataObj);
// Renders every format of the object on the clipboard into global memory and lets go of the
// object; the data stay. S_OK when the clipboard holds no object of ours.
HRESULT OleFlushClipboard();
// S_OK when pDataObj is the object on the clipboard, else S_FALSE.
HRESULT OleIsCurrentClipboard(LPDATAOBJECT pDataObj);

// Writes the object's class into the storage, then the object (IPersistStorage::Save).
HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad);
// Creates the object of the storage's class in process, loads it from the storage and gives
// it the site; REGDB_E_CLASSNOTREG for an unknown class, the object's error when it cannot load.
HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite* pClientSite, LPVOID* ppvObj);
// Objects are in-process servers only, so every object runs once it exists: S_OK for an
// object, E_INVALIDARG for null; OleIsRunning is TRUE for any object.
HRESULT OleRun(IUnknown* pUnknown);
BOOL OleIsRunning(IOleObject* pObject);

namespace qvcom {
// The drop target registered for a window (a reference for the caller), null when none.
IDropTarget* GetRegisteredDropTarget(HWND hwnd);
// The window and client point the next DoDragDrop drops on; a null window cancels drags.
void SetDragDropTargetForTesting(HWND hwnd, POINTL screenPoint, DWORD keyState);
} // namespace qvcom
