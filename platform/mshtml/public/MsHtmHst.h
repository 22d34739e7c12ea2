// What the web-browser control asks of its host: the client site may answer IDocHostUIHandler
// for borders, menus, accelerators, the option key and the script external object.
#pragma once

#include "platform/com/OaIdl.h"

struct IOleCommandTarget;
struct IDropTarget;
struct IDataObject;
struct IOleInPlaceActiveObject;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct tagMSG;

typedef struct _DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    OLECHAR* pchHostCss;
    OLECHAR* pchHostNS;
} DOCHOSTUIINFO;

#define DOCHOSTUIFLAG_DIALOG 0x1
#define DOCHOSTUIFLAG_DISABLE_HELP_MENU 0x2
#define DOCHOSTUIFLAG_NO3DBORDER 0x4
#define DOCHOSTUIFLAG_SCROLL_NO 0x8
#define DOCHOSTUIDBLCLK_DEFAULT 0
#define DOCHOSTUIDBLCLK_SHOWPROPERTIES 1
#define DOCHOSTUIDBLCLK_SHOWCODE 2

// ShowContextMenu ids.
#define CONTEXT_MENU_DEFAULT 0
#define CONTEXT_MENU_IMAGE 1
#define CONTEXT_MENU_CONTROL 2
#define CONTEXT_MENU_TEXTSELECT 4
#define CONTEXT_MENU_ANCHOR 5

struct IDocHostUIHandler : IUnknown {
    // S_OK: the host handled it (no menu); S_FALSE: the browser shows its own.
    STDMETHOD(ShowContextMenu)(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) PURE;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) PURE;
    STDMETHOD(ShowUI)(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                      IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc) PURE;
    STDMETHOD(HideUI)() PURE;
    STDMETHOD(UpdateUI)() PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fRameWindow) PURE;
    // S_OK: the host translated the key; S_FALSE: the browser handles it.
    STDMETHOD(TranslateAccelerator)(tagMSG* lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) PURE;
    // *pchKey is allocated with CoTaskMemAlloc and freed by the browser.
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD dw) PURE;
    STDMETHOD(GetDropTarget)(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) PURE;
    // S_OK with an add-referenced object: what page scripts reach as window.external.
    STDMETHOD(GetExternal)(IDispatch** ppDispatch) PURE;
    STDMETHOD(TranslateUrl)(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) PURE;
    STDMETHOD(FilterDataObject)(IDataObject* pDO, IDataObject** ppDORet) PURE;
};
QV_DECLARE_INTERFACE_IID(IDocHostUIHandler, "BD3F23C0-D43E-11CF-893B-00AA00BDCE1A");
