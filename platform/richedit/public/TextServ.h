// Windowless rich edit text services: the host interface a program implements (ITextHost),
// the services interface it gets (ITextServices), and CreateTextServices, exported by the
// "riched20" library. LoadLibraryW(u"riched20.DLL") and a direct call reach the same library.
//
// The services hold the host without a reference: the host owns the services and outlives them.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/richedit/public/RichEdit.h"

struct tagDVTARGETDEVICE;
typedef struct tagDVTARGETDEVICE DVTARGETDEVICE;
struct IDropTarget;

// ---- property bits (TxGetPropertyBits, OnTxPropertyBitsChange) ----
#define TXTBIT_RICHTEXT 0x00000001
#define TXTBIT_MULTILINE 0x00000002
#define TXTBIT_READONLY 0x00000004
#define TXTBIT_SHOWACCELERATOR 0x00000008
#define TXTBIT_USEPASSWORD 0x00000010
#define TXTBIT_HIDESELECTION 0x00000020
#define TXTBIT_SAVESELECTION 0x00000040
#define TXTBIT_AUTOWORDSEL 0x00000080
#define TXTBIT_VERTICAL 0x00000100
#define TXTBIT_SELBARCHANGE 0x00000200
#define TXTBIT_WORDWRAP 0x00000400
#define TXTBIT_ALLOWBEEP 0x00000800
#define TXTBIT_DISABLEDRAG 0x00001000
#define TXTBIT_VIEWINSETCHANGE 0x00002000
#define TXTBIT_BACKSTYLECHANGE 0x00004000
#define TXTBIT_MAXLENGTHCHANGE 0x00008000
#define TXTBIT_SCROLLBARCHANGE 0x00010000
#define TXTBIT_CHARFORMATCHANGE 0x00020000
#define TXTBIT_PARAFORMATCHANGE 0x00040000
#define TXTBIT_EXTENTCHANGE 0x00080000
#define TXTBIT_CLIENTRECTCHANGE 0x00100000
#define TXTBIT_USECURRENTBKG 0x00200000

// lViewId of TxDraw: the in-place view (caret, selection, scroll position) or any other.
#define TXTVIEW_ACTIVE 0
#define TXTVIEW_INACTIVE (-1)

// dwMode of TxGetNaturalSize.
#define TXTNS_FITTOCONTENT 1
#define TXTNS_ROUNDTOLINE 2

typedef enum _TXTBACKSTYLE { TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1 } TXTBACKSTYLE;

typedef enum _TXTHITRESULT {
    TXTHITRESULT_NOHIT = 0,
    TXTHITRESULT_TRANSPARENT = 1,
    TXTHITRESULT_CLOSE = 2,
    TXTHITRESULT_HIT = 3
} TXTHITRESULT;

// Implemented by the program; the services call it from within their own calls, on the same
// thread. Formats handed back stay owned by the host and may be CHARFORMATW or CHARFORMAT2W
// (PARAFORMAT or PARAFORMAT2), told apart by cbSize.
struct ITextHost : IUnknown {
    STDMETHOD_(HDC, TxGetDC)() PURE;
    STDMETHOD_(INT, TxReleaseDC)(HDC hdc) PURE;
    STDMETHOD_(BOOL, TxShowScrollBar)(INT fnBar, BOOL fShow) PURE;
    STDMETHOD_(BOOL, TxEnableScrollBar)(INT fuSBFlags, INT fuArrowflags) PURE;
    STDMETHOD_(BOOL, TxSetScrollRange)(INT fnBar, LONG nMinPos, INT nMaxPos, BOOL fRedraw) PURE;
    STDMETHOD_(BOOL, TxSetScrollPos)(INT fnBar, INT nPos, BOOL fRedraw) PURE;
    STDMETHOD_(void, TxInvalidateRect)(LPCRECT prc, BOOL fMode) PURE;
    STDMETHOD_(void, TxViewChange)(BOOL fUpdate) PURE;
    STDMETHOD_(BOOL, TxCreateCaret)(HBITMAP hbmp, INT xWidth, INT yHeight) PURE;
    STDMETHOD_(BOOL, TxShowCaret)(BOOL fShow) PURE;
    STDMETHOD_(BOOL, TxSetCaretPos)(INT x, INT y) PURE;
    STDMETHOD_(BOOL, TxSetTimer)(UINT idTimer, UINT uTimeout) PURE;
    STDMETHOD_(void, TxKillTimer)(UINT idTimer) PURE;
    STDMETHOD_(void, TxScrollWindowEx)(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                                       LPRECT lprcUpdate, UINT fuScroll) PURE;
    STDMETHOD_(void, TxSetCapture)(BOOL fCapture) PURE;
    STDMETHOD_(void, TxSetFocus)() PURE;
    STDMETHOD_(void, TxSetCursor)(HCURSOR hcur, BOOL fText) PURE;
    STDMETHOD_(BOOL, TxScreenToClient)(LPPOINT lppt) PURE;
    STDMETHOD_(BOOL, TxClientToScreen)(LPPOINT lppt) PURE;
    STDMETHOD(TxActivate)(LONG* plOldState) PURE;
    STDMETHOD(TxDeactivate)(LONG lNewState) PURE;
    STDMETHOD(TxGetClientRect)(LPRECT prc) PURE;
    // Insets in HIMETRIC.
    STDMETHOD(TxGetViewInset)(LPRECT prc) PURE;
    STDMETHOD(TxGetCharFormat)(const CHARFORMATW** ppCF) PURE;
    STDMETHOD(TxGetParaFormat)(const PARAFORMAT** ppPF) PURE;
    STDMETHOD_(COLORREF, TxGetSysColor)(int nIndex) PURE;
    STDMETHOD(TxGetBackStyle)(TXTBACKSTYLE* pstyle) PURE;
    STDMETHOD(TxGetMaxLength)(DWORD* plength) PURE;
    STDMETHOD(TxGetScrollBars)(DWORD* pdwScrollBar) PURE;
    STDMETHOD(TxGetPasswordChar)(TCHAR* pch) PURE;
    STDMETHOD(TxGetAcceleratorPos)(LONG* pcp) PURE;
    // The natural size of the client area in HIMETRIC; with the client rectangle it gives the
    // zoom at which the text is laid out.
    STDMETHOD(TxGetExtent)(SIZEL* lpExtent) PURE;
    STDMETHOD(OnTxCharFormatChange)(const CHARFORMATW* pCF) PURE;
    STDMETHOD(OnTxParaFormatChange)(const PARAFORMAT* pPF) PURE;
    STDMETHOD(TxGetPropertyBits)(DWORD dwMask, DWORD* pdwBits) PURE;
    STDMETHOD(TxNotify)(DWORD iNotify, void* pv) PURE;
    STDMETHOD_(HIMC, TxImmGetContext)() PURE;
    STDMETHOD_(void, TxImmReleaseContext)(HIMC himc) PURE;
    STDMETHOD(TxGetSelectionBarWidth)(LONG* lSelBarWidth) PURE;
};
QV_DECLARE_INTERFACE_IID(ITextHost, "C5BDD8D0-D26E-11CE-A89E-00AA006CADC5");

// The services object also answers ITextDocument (platform/richedit/public/Tom.h).
struct ITextServices : IUnknown {
    // S_OK when the message was handled (its result in *plresult), S_FALSE when the host
    // should handle it itself; a failure code when a handled message failed (a stream that
    // could not be read, a record of the wrong size).
    STDMETHOD(TxSendMessage)(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) PURE;
    // Draws the laid-out text into hdcDraw within lprcBounds (logical units of hdcDraw); a null
    // lprcBounds draws the in-place view into the host's client rectangle.
    STDMETHOD(TxDraw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                      HDC hicTargetDev, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, LPRECT lprcUpdate,
                      BOOL(CALLBACK* pfnContinue)(DWORD), DWORD dwContinue, LONG lViewId) PURE;
    STDMETHOD(TxGetHScroll)(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) PURE;
    STDMETHOD(TxGetVScroll)(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) PURE;
    STDMETHOD(OnTxSetCursor)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                             HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y) PURE;
    STDMETHOD(TxQueryHitPoint)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                               HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y, DWORD* pHitResult) PURE;
    STDMETHOD(OnTxInPlaceActivate)(LPCRECT prcClient) PURE;
    STDMETHOD(OnTxInPlaceDeactivate)() PURE;
    STDMETHOD(OnTxUIActivate)() PURE;
    STDMETHOD(OnTxUIDeactivate)() PURE;
    // The whole text, paragraphs ending in a carriage return, the last one included.
    STDMETHOD(TxGetText)(BSTR* pbstrText) PURE;
    // Replaces the whole text (null: empty) in the default formats; clears the undo history.
    STDMETHOD(TxSetText)(LPCWSTR pszText) PURE;
    STDMETHOD(TxGetCurTargetX)(LONG* x) PURE;
    STDMETHOD(TxGetBaseLinePos)(LONG* x) PURE;
    STDMETHOD(TxGetNaturalSize)(DWORD dwAspect, HDC hdcDraw, HDC hicTargetDev, DVTARGETDEVICE* ptd, DWORD dwMode,
                                const SIZEL* psizelExtent, LONG* pwidth, LONG* pheight) PURE;
    STDMETHOD(TxGetDropTarget)(IDropTarget** ppDropTarget) PURE;
    // The services ask the host for the bits in dwMask and keep what TxGetPropertyBits reports.
    STDMETHOD(OnTxPropertyBitsChange)(DWORD dwMask, DWORD dwBits) PURE;
    STDMETHOD(TxGetCachedSize)(DWORD* pdwWidth, DWORD* pdwHeight) PURE;
};
QV_DECLARE_INTERFACE_IID(ITextServices, "8D33F740-CF58-11CE-A89D-00AA006CADC5");

// CLASS_E_NOAGGREGATION for an outer unknown, E_INVALIDARG without a host or out pointer.
STDAPI CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk);
typedef HRESULT(STDAPICALLTYPE* PCreateTextServices)(IUnknown* punkOuter, ITextHost* pITextHost,
                                                     IUnknown** ppUnk);
