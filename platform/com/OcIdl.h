// Connection points, class information and property notifications of automation objects; the
// ActiveX control interfaces of a control and its site (keyboard information, persistence in a
// stream, windowless activation, hit tests, property pages).
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OleIdl.h"

struct IConnectionPoint;
struct IConnectionPointContainer;
struct ITypeInfo;

typedef struct tagCONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

struct IEnumConnections : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumConnections, "B196B287-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPoint : IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) PURE;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) PURE;
    // CONNECT_E_CANNOTCONNECT when the sink lacks the interface.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE; // CONNECT_E_NOCONNECTION for an unknown cookie
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) PURE;
};
typedef IConnectionPoint* LPCONNECTIONPOINT;
QV_DECLARE_INTERFACE_IID(IConnectionPoint, "B196B286-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnectionPoints : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumConnectionPoints, "B196B285-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer : IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) PURE;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) PURE; // CONNECT_E_NOCONNECTION
};
QV_DECLARE_INTERFACE_IID(IConnectionPointContainer, "B196B284-BAB4-101A-B69C-00AA00341D07");

struct IProvideClassInfo : IUnknown {
#pragma push_macro("GetClassInfo")
#undef GetClassInfo // the window-class function's name (WinUser.h) must not rename the method
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
#pragma pop_macro("GetClassInfo")
};
QV_DECLARE_INTERFACE_IID(IProvideClassInfo, "B196B283-BAB4-101A-B69C-00AA00341D07");

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

struct IProvideClassInfo2 : IProvideClassInfo {
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};
QV_DECLARE_INTERFACE_IID(IProvideClassInfo2, "A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");

#define MULTICLASSINFO_GETTYPEINFO 0x1
#define MULTICLASSINFO_GETNUMRESERVEDDISPIDS 0x2
#define MULTICLASSINFO_GETIIDPRIMARY 0x4
#define MULTICLASSINFO_GETIIDSOURCE 0x8

struct IProvideMultipleClassInfo : IProvideClassInfo2 {
    STDMETHOD(GetMultiTypeInfoCount)(ULONG* pcti) PURE;
    STDMETHOD(GetInfoOfIndex)(ULONG iti, DWORD dwFlags, ITypeInfo** pptiCoClass, DWORD* pdwTIFlags, ULONG* pcdispidReserved,
                              IID* piidPrimary, IID* piidSource) PURE;
};
QV_DECLARE_INTERFACE_IID(IProvideMultipleClassInfo, "A7ABA9C1-8983-11cf-8F20-00805F2CD064");

struct IPropertyNotifySink : IUnknown {
    STDMETHOD(OnChanged)(DISPID dispID) PURE;
    STDMETHOD(OnRequestEdit)(DISPID dispID) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyNotifySink, "9BFBBC02-EFF1-101A-84ED-00AA00341D07");

// ---- controls and their sites ----
typedef struct tagCONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

#define CTRLINFO_EATS_RETURN 1
#define CTRLINFO_EATS_ESCAPE 2

struct IOleControl : IUnknown {
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) PURE;
    STDMETHOD(OnMnemonic)(LPMSG pMsg) PURE;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) PURE;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleControl, "B196B288-BAB4-101A-B69C-00AA00341D07");

typedef struct tagPOINTF {
    FLOAT x;
    FLOAT y;
} POINTF, *LPPOINTF;

#define XFORMCOORDS_POSITION 0x1
#define XFORMCOORDS_SIZE 0x2
#define XFORMCOORDS_HIMETRICTOCONTAINER 0x4
#define XFORMCOORDS_CONTAINERTOHIMETRIC 0x8

struct IOleControlSite : IUnknown {
    STDMETHOD(OnControlInfoChanged)() PURE;
    STDMETHOD(LockInPlaceActive)(BOOL fLock) PURE;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) PURE;
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) PURE;
    STDMETHOD(TranslateAccelerator)(LPMSG pMsg, DWORD grfModifiers) PURE;
    STDMETHOD(OnFocus)(BOOL fGotFocus) PURE;
    STDMETHOD(ShowPropertyFrame)() PURE;
};
QV_DECLARE_INTERFACE_IID(IOleControlSite, "B196B289-BAB4-101A-B69C-00AA00341D07");

struct IPersistStreamInit : IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(IStream* pStm) PURE;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    STDMETHOD(InitNew)() PURE;
};
QV_DECLARE_INTERFACE_IID(IPersistStreamInit, "7FD52380-4E07-101B-AE2D-08002B2EC713");

// ---- windowless activation ----
#define ACTIVATE_WINDOWLESS 1

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceObjectWindowless, "1C2056CC-5EF4-101B-8BC8-00AA003E3B29");

struct IOleInPlaceSiteEx : IOleInPlaceSite {
    STDMETHOD(OnInPlaceActivateEx)(BOOL* pfNoRedraw, DWORD dwFlags) PURE;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL fNoRedraw) PURE;
    STDMETHOD(RequestUIActivate)() PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceSiteEx, "9C2CAD80-3424-11CF-B670-00AA004CD6D8");

struct IOleInPlaceSiteWindowless : IOleInPlaceSiteEx {
    STDMETHOD(CanWindowlessActivate)() PURE;
    STDMETHOD(GetCapture)() PURE;
    STDMETHOD(SetCapture)(BOOL fCapture) PURE;
    STDMETHOD(GetFocus)() PURE;
    STDMETHOD(SetFocus)(BOOL fFocus) PURE;
    STDMETHOD(GetDC)(LPCRECT pRect, DWORD grfFlags, HDC* phDC) PURE;
    STDMETHOD(ReleaseDC)(HDC hDC) PURE;
    STDMETHOD(InvalidateRect)(LPCRECT pRect, BOOL fErase) PURE;
    STDMETHOD(InvalidateRgn)(HRGN hRGN, BOOL fErase) PURE;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) PURE;
    STDMETHOD(AdjustRect)(LPRECT prc) PURE;
    STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
};
QV_DECLARE_INTERFACE_IID(IOleInPlaceSiteWindowless, "922EADA0-3424-11CF-B670-00AA004CD6D8");

#define POINTERINACTIVE_ACTIVATEONENTRY 1
#define POINTERINACTIVE_DEACTIVATEONLEAVE 2
#define POINTERINACTIVE_ACTIVATEONDRAG 4

struct IPointerInactive : IUnknown {
    STDMETHOD(GetActivationPolicy)(DWORD* pdwPolicy) PURE;
    STDMETHOD(OnInactiveMouseMove)(LPCRECT pRectBounds, LONG x, LONG y, DWORD grfKeyState) PURE;
    STDMETHOD(OnInactiveSetCursor)(LPCRECT pRectBounds, LONG x, LONG y, DWORD dwMouseMsg, BOOL fSetAlways) PURE;
};
QV_DECLARE_INTERFACE_IID(IPointerInactive, "55980BA0-35AA-11CF-B671-00AA004CD6D8");

// ---- drawing and hit tests ----
struct IViewObject : IUnknown {
    STDMETHOD(Draw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                    HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR),
                    ULONG_PTR dwContinue) PURE;
    STDMETHOD(GetColorSet)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                           void** ppColorSet) PURE;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) PURE;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) PURE;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) PURE;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) PURE;
};
QV_DECLARE_INTERFACE_IID(IViewObject, "0000010d-0000-0000-C000-000000000046");

struct IViewObject2 : IViewObject {
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, SIZEL* lpsizel) PURE;
};
QV_DECLARE_INTERFACE_IID(IViewObject2, "00000127-0000-0000-C000-000000000046");

#define VIEWSTATUS_OPAQUE 1
#define VIEWSTATUS_SOLIDBKGND 2
#define VIEWSTATUS_DVASPECTOPAQUE 4
#define VIEWSTATUS_DVASPECTTRANSPARENT 8

typedef enum tagHITRESULT {
    HITRESULT_OUTSIDE = 0,
    HITRESULT_TRANSPARENT = 1,
    HITRESULT_CLOSE = 2,
    HITRESULT_HIT = 3
} HITRESULT;

typedef struct tagExtentInfo {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
} DVEXTENTINFO;

struct IViewObjectEx : IViewObject2 {
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) PURE;
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) PURE;
    STDMETHOD(QueryHitPoint)(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(QueryHitRect)(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(GetNaturalExtent)(DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                DVEXTENTINFO* pExtentInfo, SIZEL* pSizel) PURE;
};
QV_DECLARE_INTERFACE_IID(IViewObjectEx, "3AF24292-0C96-11CE-A0CF-00AA00600AB8");

struct IAdviseSinkEx : IAdviseSink {
    STDMETHOD_(void, OnViewStatusChange)(DWORD dwViewStatus) PURE;
};
QV_DECLARE_INTERFACE_IID(IAdviseSinkEx, "3AF24290-0C96-11CE-A0CF-00AA00600AB8");

// ---- property pages ----
typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems;
} CAUUID, *LPCAUUID;

typedef struct tagPROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
} PROPPAGEINFO, *LPPROPPAGEINFO;

struct ISpecifyPropertyPages : IUnknown {
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};
QV_DECLARE_INTERFACE_IID(ISpecifyPropertyPages, "B196B28B-BAB4-101A-B69C-00AA00341D07");

struct IPropertyPageSite : IUnknown {
    STDMETHOD(OnStatusChange)(DWORD dwFlags) PURE;
    STDMETHOD(GetLocaleID)(LCID* pLocaleID) PURE;
    STDMETHOD(GetPageContainer)(IUnknown** ppUnk) PURE;
    STDMETHOD(TranslateAccelerator)(LPMSG pMsg) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyPageSite, "B196B28C-BAB4-101A-B69C-00AA00341D07");

struct IPropertyPage : IUnknown {
    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) PURE;
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) PURE;
    STDMETHOD(Deactivate)() PURE;
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) PURE;
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) PURE;
    STDMETHOD(Show)(UINT nCmdShow) PURE;
    STDMETHOD(Move)(LPCRECT pRect) PURE;
    STDMETHOD(IsPageDirty)() PURE;
    STDMETHOD(Apply)() PURE;
    STDMETHOD(Help)(LPCOLESTR pszHelpDir) PURE;
    STDMETHOD(TranslateAccelerator)(LPMSG pMsg) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyPage, "B196B28D-BAB4-101A-B69C-00AA00341D07");

#define PROPPAGESTATUS_DIRTY 0x1
#define PROPPAGESTATUS_VALIDATE 0x2
#define PROPPAGESTATUS_CLEAN 0x4

// Quick activation: a container hands a control its site, sinks and ambient values in one call.
struct IFont;
struct IOleUndoManager;
struct IBindHost;
struct IServiceProvider;
typedef DWORD OLE_COLOR;
typedef SIZEL* LPSIZEL;
#define QACONTAINER_SHOWHATCHING 0x1
#define QACONTAINER_SHOWGRABHANDLES 0x2
#define QACONTAINER_USERMODE 0x4
#define QACONTAINER_DISPLAYASDEFAULT 0x8
#define QACONTAINER_UIDEAD 0x10
#define QACONTAINER_AUTOCLIP 0x20
#define QACONTAINER_MESSAGEREFLECT 0x40
#define QACONTAINER_SUPPORTSMNEMONICS 0x80
#define DVEXTENT_CONTENT 0
#define DVEXTENT_INTEGRAL 1
typedef struct tagQACONTAINER {
    ULONG cbSize;
    IOleClientSite* pClientSite;
    IAdviseSinkEx* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    OLE_COLOR colorFore;
    OLE_COLOR colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    IBindHost* pBindHost;
    IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
} QACONTAINER;
typedef struct tagQACONTROL {
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
} QACONTROL;

struct IQuickActivate : IUnknown {
    STDMETHOD(QuickActivate)(QACONTAINER* pQaContainer, QACONTROL* pQaControl) PURE;
    STDMETHOD(SetContentExtent)(LPSIZEL pSizel) PURE;
    STDMETHOD(GetContentExtent)(LPSIZEL pSizel) PURE;
};
QV_DECLARE_INTERFACE_IID(IQuickActivate, "CF51ED10-62FE-11CF-BF86-00A0C9034836");
