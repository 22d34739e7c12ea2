// The site of an ActiveX control (or any OLE object) in a document: place and sizes per draw
// aspect, properties and methods by dispatch id, the control's events and property notices
// handed to OnEvent, ambient properties answered by the document's automation object,
// windowless activation with the framework view, hit tests and the control's property pages.
#pragma once

#include "platform/com/OcIdl.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDispatchDriver.h"

#include <cstdarg>

class CQVDoc;
class CQVView;
struct tagMSG;
typedef struct tagMSG MSG;

// One event or property notice of a control, as the site hands it on.
struct AFX_EVENT {
    enum { event, propRequest, propChanged, propDSCNotify };
    AFX_EVENT(int eventKind, DISPID dispid = 0, DISPPARAMS* pDispParams = nullptr, EXCEPINFO* pExcepInfo = nullptr,
              UINT* puArgError = nullptr)
        : m_eventKind(eventKind), m_dispid(dispid), m_pDispParams(pDispParams), m_pExcepInfo(pExcepInfo),
          m_puArgError(puArgError)
    {
    }
    int m_eventKind;
    DISPID m_dispid;
    DISPPARAMS* m_pDispParams;
    EXCEPINFO* m_pExcepInfo;
    UINT* m_puArgError;
    BOOL m_bPropChanged = FALSE;
    HRESULT m_hResult = S_OK;
};

class CQVOleControlItem : public COleClientItem {
    DECLARE_DYNAMIC(CQVOleControlItem)
public:
    explicit CQVOleControlItem(COleDocument* pContainerDoc = nullptr);
    ~CQVOleControlItem() override;

    // ---- properties and methods (no IDispatch: nothing happens) ----
    virtual void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                               va_list argList);
    virtual void SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList);
    virtual void AFX_CDECL InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                        const BYTE* pbParamInfo, ...);
    virtual void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp);
    virtual void AFX_CDECL SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
    // FALSE when the call raised.
    virtual BOOL AFX_CDECL SafeSetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
    virtual BOOL GetAmbientProperty(DISPID dispid, VARIANT* pvar);
    // Tells the control (IOleControl::OnAmbientPropertyChange); always TRUE.
    virtual BOOL OnAmbientChanged(DISPID dispid);
    // The event's result is DISP_E_MEMBERNOTFOUND here; derived items handle events.
    virtual BOOL OnEvent(AFX_EVENT* pEvent, LCID lcid);
    virtual void DeleteItem();
    void Delete(BOOL bAutoDelete = TRUE) override;
    void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE) override;

    // ---- queries ----
    BOOL IsControl() const;
    BOOL GetEventIID(IID* piid);
    void GetControlInfo();
    BOOL IsWindowless() const { return m_bWindowless; }
    BOOL IsUIActive() const { return m_nItemState == activeUIState; }
    DWORD GetHandle() const { return m_dwHandle; }
    CQVDoc* GetDocument() const;
    // The view the item is active in, as the framework view (null for other views).
    CQVView* GetActiveQVView() const;
    CRect GetRect() const { return m_rect; }
    CSize GetSize() const;
    void SetSize(const CSize& size);
    CSize GetBaseSize() const;
    void SetBaseSize(const CSize& size);
    void SetRect(const CRect& rect);
    BOOL ShouldActivateWhenVisible();
    // HITRESULT_OUTSIDE outside the device rectangle, else the control's answer (HIT when it
    // cannot tell).
    int HitTest(CPoint point);
    // TRUE only when a windowless control answered S_OK.
    BOOL OnWindowMessage(const MSG* pMsg, LRESULT* pResult);
    void InvalidateItem();
    void UpdateFromServerExtent();
    // The embedded object's IUnknown (not referenced), null without one.
    IUnknown* GetObjectUnknown() const { return m_lpObject; }

    // ---- MFC's item ----
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
    void OnGetItemPosition(CRect& rPosition) override;
    void OnDeactivateUI(BOOL bUndoable) override;
    void OnGetClipRect(CRect& rClipRect) override;
    void OnActivateUI() override;
    void OnDeactivate() override;
    virtual void OnDeactivate(BOOL bNoRedraw);
    BOOL OnChangeItemPosition(const CRect& rectPos) override;
    BOOL FinishCreate(SCODE sc) override;

    // Connects a sink to the control's connection point of that interface: the cookie, 0 when
    // no connection was made.
    DWORD ConnectSink(REFIID iid, IUnknown* pUnkSink);
    void DisconnectSink(REFIID iid, DWORD dwCookie);

    COleDispatchDriver m_dispDriver;
    IID m_iidEvents{};
    DWORD m_dwEventSink = 0;
    DWORD m_dwPropNotifySink = 0;
    DWORD m_dwMiscStatus = 0;
    CONTROLINFO m_ctlInfo{};
    // Place and sizes in document units: the icon pair (records 4115, 4116) serves
    // DVASPECT_ICON, the content pair (4117, 4118) every other aspect.
    CPoint m_ptPos{10, -10};
    DWORD m_dwHandle = 0;
    CSize m_sizeActive{0, 0};     // icon size
    CSize m_size{0, 0};           // content size
    CSize m_sizeActiveBase{0, 0}; // icon base size
    CSize m_sizeBase{0, 0};       // content base size
    BOOL m_bWindowless = FALSE;
    BOOL m_bViewFlag = TRUE;
    CRect m_rect{10, 10, 210, 210}; // in view device units
    IOleInPlaceObjectWindowless* m_pWindowlessObject = nullptr;
    IViewObjectEx* m_pViewObjectEx = nullptr;
    IPointerInactive* m_pPointerInactive = nullptr;
    DWORD m_dwViewStatus = 0;
    CString m_strText;
    BOOL m_bInsideOut = FALSE;
    CDC* m_pDCLent = nullptr; // the view window's DC while a windowless control holds it

    // The control site (IOleControlSite) lives in the source: its TranslateAccelerator must not
    // meet the window headers' macro of that name.
    IUnknown* GetInterfaceHook(const void* iid) override;

    DECLARE_INTERFACE_MAP()
public:
    class ControlSite;
    ControlSite* m_pControlSite = nullptr; // owned

    BEGIN_INTERFACE_PART(AmbientProps, IDispatch)
        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
        STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
        STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    END_INTERFACE_PART(AmbientProps)

    BEGIN_INTERFACE_PART(PropertyNotifySink, IPropertyNotifySink)
        STDMETHOD(OnChanged)(DISPID dispID) override;
        STDMETHOD(OnRequestEdit)(DISPID dispID) override;
    END_INTERFACE_PART(PropertyNotifySink)

    BEGIN_INTERFACE_PART(EventSink, IDispatch)
        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
        STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
        STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    END_INTERFACE_PART(EventSink)

    BEGIN_INTERFACE_PART(OleIPSiteWindowless, IOleInPlaceSiteWindowless)
        STDMETHOD(GetWindow)(HWND* phwnd) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
        STDMETHOD(CanInPlaceActivate)() override;
        STDMETHOD(OnInPlaceActivate)() override;
        STDMETHOD(OnUIActivate)() override;
        STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                    LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
        STDMETHOD(Scroll)(SIZE scrollExtant) override;
        STDMETHOD(OnUIDeactivate)(BOOL fUndoable) override;
        STDMETHOD(OnInPlaceDeactivate)() override;
        STDMETHOD(DiscardUndoState)() override;
        STDMETHOD(DeactivateAndUndo)() override;
        STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;
        STDMETHOD(OnInPlaceActivateEx)(BOOL* pfNoRedraw, DWORD dwFlags) override;
        STDMETHOD(OnInPlaceDeactivateEx)(BOOL fNoRedraw) override;
        STDMETHOD(RequestUIActivate)() override;
        STDMETHOD(CanWindowlessActivate)() override;
        STDMETHOD(GetCapture)() override;
        STDMETHOD(SetCapture)(BOOL fCapture) override;
        STDMETHOD(GetFocus)() override;
        STDMETHOD(SetFocus)(BOOL fFocus) override;
        STDMETHOD(GetDC)(LPCRECT pRect, DWORD grfFlags, HDC* phDC) override;
        STDMETHOD(ReleaseDC)(HDC hDC) override;
        STDMETHOD(InvalidateRect)(LPCRECT pRect, BOOL fErase) override;
        STDMETHOD(InvalidateRgn)(HRGN hRGN, BOOL fErase) override;
        STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) override;
        STDMETHOD(AdjustRect)(LPRECT prc) override;
        STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;
    END_INTERFACE_PART(OleIPSiteWindowless)
};

// The interface of controls that bring their own property sheet.
struct IQVAttrSupport : IUnknown {};
QV_DECLARE_INTERFACE_IID(IQVAttrSupport, "07202B6A-8AAF-44A9-91E1-3E26926A10C9");
