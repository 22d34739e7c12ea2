// The control side of MFC's ActiveX framework: COleControlModule (the module object of an
// in-process control server with its entry points), COleControl (an ActiveX control: stock
// properties, events, persistence through property exchange, verbs and in-place activation in
// a container's window), the registration of control and property-page classes, and
// OleTranslateColor.
//
// A control module is a shared library loaded into its container's process. Its module object
// is not the process's application (the container has that): it keeps the module's handle,
// resources and class factories, which are told apart from other modules' by the module
// their objects live in.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/OleApp.h"

#include <memory>
#include <vector>
#include "platform/com/OcIdl.h"
#include "platform/com/OleCtl.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Dispatch.h"

class CDC;
class CFontHolder;
class CPropExchange;
class COleObjectFactory;
struct ITypeLib;

typedef DWORD OLE_COLOR;

// The colour an OLE_COLOR stands for: 0x80000000 | n is system colour n, 0x01000000 | i a
// palette index (taken as its RGB value here), anything else an RGB value. E_INVALIDARG for
// a system colour index out of range or other high bytes.
HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* lpcolorref);

#define OLEIVERB_PROPERTIES (-7)
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_SETCLIENTSITEFIRST 0x20000
// Flags of AfxOleRegisterControlClass.
#define afxRegDefault 0x0000
#define afxRegInsertable 0x0001
#define afxRegApartmentThreading 0x0002

// ---- registration ----
// Writes HKCR\CLSID\{clsid} for an in-process control: its type name (string idTypeName of the
// module), InprocServer32 (the module's file; ThreadingModel only with afxRegApartmentThreading),
// ProgID, Control, ToolboxBitmap32, MiscStatus\1, TypeLib and Version, Insertable with
// afxRegInsertable, and the ProgID's own key. FALSE when a value cannot be written.
BOOL AFXAPI AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                       UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                       WORD wVerMinor);
// HKCR\CLSID\{clsid} with the type name and InprocServer32 of a property page.
BOOL AFXAPI AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                            int nRegFlags = afxRegDefault);
// Removes the class's key, and the ProgID's when one is given. TRUE when nothing is left.
BOOL AFXAPI AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID);
// Removes the type library's registration (every version's key of the library).
BOOL AFXAPI AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid = 0);

// ---- the module ----
class COleControlModule : public CCmdTarget {
    DECLARE_DYNAMIC(COleControlModule)
public:
    // The module is found from the object's own address (it is a static of the module).
    explicit COleControlModule(LPCTSTR lpszAppName = nullptr);
    ~COleControlModule() override;

    // Start-up and shut-down of the module: the base answers TRUE and 0.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs InitInstance once; later calls answer its first result.
    BOOL Startup();
    // Runs ExitInstance once after a start-up.
    void Shutdown();

    // The entry points of the module's server, over the factories of this module.
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    HRESULT DllCanUnloadNow();
    // Every factory of the module updates its registry entries; FALSE at the first failure.
    BOOL UpdateRegistryAll(BOOL bRegister);
    // The module's resources are found first while this lives (as AFX_MANAGE_STATE does).
    class ResourceScope {
    public:
        explicit ResourceScope(HINSTANCE hModule);
        ~ResourceScope();
        ResourceScope(const ResourceScope&) = delete;
        ResourceScope& operator=(const ResourceScope&) = delete;

    private:
        HINSTANCE m_hPrevious;
    };

    HINSTANCE m_hInstance = nullptr;
    CString m_strAppName;
    LPCTSTR m_pszAppName = nullptr;

private:
    int m_nStarted = 0; // 0 not yet, 1 started, -1 failed
};

namespace qvmfc {
// Controls and pages alive in control modules (what DllCanUnloadNow waits for).
LONG ControlObjectCount();
// A control or page of a control module begins (+1) or ends (-1).
void CountControlObject(int delta);
} // namespace qvmfc

// ---- the control ----
class COleControl : public CWnd {
    DECLARE_DYNAMIC(COleControl)
public:
    COleControl();
    ~COleControl() override;

    // ---- what the derived class says about itself ----
    virtual HRESULT GetClassID(LPCLSID pclsid) = 0;
    virtual UINT GetUserTypeNameID() = 0;
    virtual DWORD GetMiscStatus() = 0;
    // The property pages of the Properties verb, in order (none by default).
    virtual LPCLSID GetPropPageIDs(ULONG& cPropPages);
    // The type library that describes the control (E_NOTIMPL by default).
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib);
    // The primary dispatch and the event interfaces; the control's type information comes from
    // the library by these ids.
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // The module whose factory made the control (its resources and strings).
    HINSTANCE GetModuleInstance() const { return m_hModule; }

    // ---- stock properties ----
    OLE_COLOR GetBackColor();
    void SetBackColor(OLE_COLOR clr);
    OLE_COLOR GetForeColor();
    void SetForeColor(OLE_COLOR clr);
    SHORT GetBorderStyle();
    void SetBorderStyle(SHORT sBorderStyle);
    virtual void OnBackColorChanged();
    virtual void OnForeColorChanged();
    virtual void OnBorderStyleChanged();
    // OleTranslateColor; black for a colour it refuses.
    COLORREF TranslateColor(OLE_COLOR clrColor, HPALETTE hpal = nullptr);
    void AboutBox() {}

    // ---- events: each parameter as its VTS type says; nothing while events are frozen ----
    void AFX_CDECL FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    int EventSinkCount();

    // ---- state ----
    // Marks (or clears) the control as changed since it was saved.
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // Asks for a repaint: the window's area when it has one, the container's view otherwise.
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);
    // In pixels: the window's client size while active in place, else the extent at 96 dpi.
    void GetControlSize(int* pcx, int* pcy);
    BOOL SetControlSize(int cx, int cy);
    // The size in HIMETRIC (the OLE extent).
    SIZEL GetExtent() const { return m_sizeExtent; }
    // Sets the control's size before it has a container (pixels).
    void SetInitialSize(int cx, int cy);
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    BOOL IsUIActive() const { return m_bUIActive; }
    IOleClientSite* GetClientSite() { return m_pClientSite; }
    // Draws the control into a metafile or onto a device as the container's view asks.
    void DrawContent(CDC* pDC, CRect& rc);
    void DrawMetafile(CDC* pDC, CRect& rc);

    // ---- property exchange ----
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    BOOL ExchangeExtent(CPropExchange* pPX);
    void ExchangeStockProps(CPropExchange* pPX);
    // The version the last load found.
    DWORD GetLoadedVersion() const { return m_dwVersionLoaded; }

    // ---- overridables ----
    // Version, extent and stock properties.
    virtual void DoPropExchange(CPropExchange* pPX);
    // Every property to its default (a property exchange that resets).
    virtual void OnResetState();
    virtual void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid);
    virtual void OnDrawMetafile(CDC* pDC, const CRect& rcBounds);
    // Creates the window in the site's window (when there is none yet) and tells the site; UI
    // activation makes it the active object of the site's frame. E_FAIL when the site refuses.
    virtual HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg);
    // The Edit (primary) verb: UI activation in place.
    virtual BOOL OnEdit(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    // The Properties verb: the property frame with GetPropPageIDs's pages.
    virtual BOOL OnProperties(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    // Closing with the container's save option: deactivates, saves through the site when asked.
    virtual void OnClose(DWORD dwSaveOption);
    virtual void OnHide();
    virtual void OnSetClientSite();
    // Deactivates in place: window destroyed, the site told.
    void InPlaceDeactivate();

    DECLARE_INTERFACE_MAP()
    DECLARE_CONNECTION_MAP()
    DECLARE_DISPATCH_MAP()

public:
    // ---- framework state ----
    UINT GetDispatchTypeInfoCount() override;
    HRESULT GetDispatchTypeInfo(LCID lcid, ITypeInfo** ppTypeInfo) override;
    void OnFinalRelease() override;
    void PostNcDestroy() override;
    IUnknown* GetInterfaceHook(const void* iid) override;

    BEGIN_INTERFACE_PART(OleObject, IOleObject)
        STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override;
        STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override;
        STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
        STDMETHOD(Close)(DWORD dwSaveOption) override;
        STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) override;
        STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
        STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
        STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) override;
        STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                          LPCRECT lprcPosRect) override;
        STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override;
        STDMETHOD(Update)() override;
        STDMETHOD(IsUpToDate)() override;
        STDMETHOD(GetUserClassID)(CLSID* pClsid) override;
        STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
        STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
        STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
        STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
        STDMETHOD(Unadvise)(DWORD dwConnection) override;
        STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override;
        STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) override;
        STDMETHOD(SetColorScheme)(void* pLogpal) override;
    END_INTERFACE_PART(OleObject)

    BEGIN_INTERFACE_PART(OleInPlaceObject, IOleInPlaceObject)
        STDMETHOD(GetWindow)(HWND* phwnd) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
        STDMETHOD(InPlaceDeactivate)() override;
        STDMETHOD(UIDeactivate)() override;
        STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
        STDMETHOD(ReactivateAndUndo)() override;
    END_INTERFACE_PART(OleInPlaceObject)


    BEGIN_INTERFACE_PART(OleControl, IOleControl)
        STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) override;
        STDMETHOD(OnMnemonic)(MSG* pMsg) override;
        STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) override;
        STDMETHOD(FreezeEvents)(BOOL bFreeze) override;
    END_INTERFACE_PART(OleControl)

    BEGIN_INTERFACE_PART(ViewObject, IViewObject2)
        STDMETHOD(Draw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                        HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR),
                        ULONG_PTR dwContinue) override;
        STDMETHOD(GetColorSet)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                               void** ppColorSet) override;
        STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
        STDMETHOD(Unfreeze)(DWORD dwFreeze) override;
        STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
        STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
        STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, SIZEL* lpsizel) override;
    END_INTERFACE_PART(ViewObject)

    BEGIN_INTERFACE_PART(PersistStreamInit, IPersistStreamInit)
        STDMETHOD(GetClassID)(CLSID* pClassID) override;
        STDMETHOD(IsDirty)() override;
        STDMETHOD(Load)(LPSTREAM pStm) override;
        STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) override;
        STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) override;
        STDMETHOD(InitNew)() override;
    END_INTERFACE_PART(PersistStreamInit)


    BEGIN_INTERFACE_PART(SpecifyPropertyPages, ISpecifyPropertyPages)
        STDMETHOD(GetPages)(CAUUID* pPages) override;
    END_INTERFACE_PART(SpecifyPropertyPages)

    // The event interface's connection point (its IID is the control's event interface).
    class XEventConnPt : public CConnectionPoint {
    public:
        REFIID GetIID() override;
        COleControl* m_pControl = nullptr;
    } m_xEventConnPt;
    class XPropConnPt : public CConnectionPoint {
    public:
        REFIID GetIID() override;
    } m_xPropConnPt;

    // IOleInPlaceActiveObject and IProvideClassInfo live in the source, where the window
    // headers' macros of their method names can be kept away from them.
    class ActiveObjectPart;
    class ClassInfoPart;
    std::unique_ptr<ActiveObjectPart> m_pActiveObject;
    std::unique_ptr<ClassInfoPart> m_pClassInfo;
    IOleInPlaceActiveObject* GetActiveObjectInterface();

protected:
    // The properties' values, in bytes, as the stream persistence wrote them; the control's state
    // is exchanged through them. A failure leaves the defaults for what was not read.
    HRESULT LoadState(LPSTREAM pStm);
    HRESULT SaveState(LPSTREAM pStm);
    CWnd* GetParentOfControl();

    const IID* m_piidPrimary = nullptr;
    const IID* m_piidEvents = nullptr;
    HINSTANCE m_hModule = nullptr;
    IOleClientSite* m_pClientSite = nullptr;    // held
    IOleInPlaceSite* m_pInPlaceSite = nullptr;  // held while active in place
    IOleInPlaceFrame* m_pInPlaceFrame = nullptr; // held while active in place
    IOleInPlaceUIWindow* m_pInPlaceDoc = nullptr;
    IAdviseSink* m_pViewAdviseSink = nullptr;   // held
    DWORD m_dwViewAspects = 0;
    std::vector<IAdviseSink*> m_oleAdviseSinks; // a removed sink leaves a null slot
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bModified = FALSE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bClosing = FALSE;
    SIZEL m_sizeExtent{3440, 794};
    CRect m_rcPos{0, 0, 0, 0};
    int m_nFreezeEvents = 0;
    DWORD m_dwVersionLoaded = 0;
    OLE_COLOR m_clrBackColor = 0x80000005; // COLOR_WINDOW
    OLE_COLOR m_clrForeColor = 0x80000008; // COLOR_WINDOWTEXT
    SHORT m_sBorderStyle = 0;

    friend class CPropExchange;
};

// Stock properties in a control's dispatch map.
#define DISP_STOCKPROP_BACKCOLOR() \
    DISP_PROPERTY_EX_ID(COleControl, "BackColor", DISPID_BACKCOLOR, GetBackColor, SetBackColor, VT_COLOR)
#define DISP_STOCKPROP_FORECOLOR() \
    DISP_PROPERTY_EX_ID(COleControl, "ForeColor", DISPID_FORECOLOR, GetForeColor, SetForeColor, VT_COLOR)
#define DISP_STOCKPROP_BORDERSTYLE() \
    DISP_PROPERTY_EX_ID(COleControl, "BorderStyle", DISPID_BORDERSTYLE, GetBorderStyle, SetBorderStyle, VT_I2)
