// The insertable effect control: one text effect that draws itself, persists as the effect
// record in a stream (or the stream "Contents" of a storage) and is edited in the sheet.
#pragma once

#include "libs/pagefx/control/PageFXLib.h"
#include "libs/pagefx/effect/FX.h"
#include "platform/atl/AtlCom.h"
#include "platform/com/OcIdl.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/OleIdl.h"

#include <memory>

// Joins one text effect, m_fx, to the OLE interfaces through which a container shows, stores,
// sizes and activates a control. A container hands over a client site and a view sink, singly or
// together through QuickActivate, gives the effect its state with InitNew or Load, and from then
// on asks for drawing, saving or a verb. These groups of methods meet in shared fields: the
// effect, its extent, the dirty flag, the sites and the sink. The reference count is ATL's
// single-threaded one, so calls have to stay in the apartment that made the object.
class CQVPageFX : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                  public ATL::CComCoClass<CQVPageFX, &CLSID_QVPageFX>,
                  public IQVPageFX,
                  public IViewObjectEx,
                  public IOleInPlaceObjectWindowless,
                  public IOleInPlaceActiveObject,
                  public IOleControl,
                  public IOleObject,
                  public IPersistStreamInit,
                  public IConnectionPointContainer,
                  public ISpecifyPropertyPages,
                  public IQuickActivate,
                  public IPersistStorage,
                  public IDataObject,
                  public IProvideClassInfo2 {
public:
    CQVPageFX();
    // Needs its body where PropertyNotifyPoint is a complete type, because destroying m_notify
    // deletes one. The class is just declared in this header, so an inline body would break files
    // that include nothing more.
    virtual ~CQVPageFX();
    // The module's RegisterServer and UnregisterServer reach this through the object map entry,
    // with TRUE to register and FALSE to remove. It is static because no control exists at that
    // time.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    // The control may be created inside an outer object. AddRef, Release and QueryInterface on its
    // interfaces then go to the outer IUnknown, which decides how long the control lives.
    DECLARE_AGGREGATABLE(CQVPageFX)

    BEGIN_COM_MAP(CQVPageFX)
        COM_INTERFACE_ENTRY(IQVPageFX)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
        COM_INTERFACE_ENTRY2(IPersist, IPersistStreamInit)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
        COM_INTERFACE_ENTRY(IQuickActivate)
        COM_INTERFACE_ENTRY(IPersistStorage)
        COM_INTERFACE_ENTRY(IDataObject)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    // The base list names IQVPageFX itself and no ATL dispatch helper, so the class has to answer
    // the IDispatch calls on its own. A type info returned here carries a reference that the
    // caller releases.
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    // IQVPageFX
    STDMETHODIMP ShowProperties() override;
    STDMETHODIMP SetLanguageLibrary(BSTR name) override;
    // IViewObject2
    STDMETHODIMP Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                      HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                      BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR), ULONG_PTR dwContinue) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void**) override;
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override;
    STDMETHODIMP Unfreeze(DWORD) override;
    // There is one sink slot, m_viewSink, with its aspects and flags beside it, so a second sink
    // takes the place of the first instead of joining it.
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    STDMETHODIMP GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    // Shares its name with the IOleObject method further down but also takes lindex and a target
    // device. The two answers should agree, or a container would lay out one size and draw
    // another.
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, SIZEL* lpsizel) override;
    // IViewObjectEx
    STDMETHODIMP GetRect(DWORD dwAspect, LPRECTL pRect) override;
    STDMETHODIMP GetViewStatus(DWORD* pdwStatus) override;
    STDMETHODIMP QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint,
                               DWORD* pHitResult) override;
    STDMETHODIMP QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
                              DWORD* pHitResult) override;
    STDMETHODIMP GetNaturalExtent(DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                  DVEXTENTINFO* pExtentInfo, SIZEL* pSizel) override;
    // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject: in place, the control
    // draws windowless through a site that allows it, else in a child window of its own.
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    // Both rectangles are pixels in the client area of the container's window, unlike the extents,
    // which are in units of 0.01 mm.
    STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHODIMP ReactivateAndUndo() override;
    // Without a window of its own the control gets its messages from the site through this method;
    // in windowed mode they arrive at WindowProc. S_FALSE leaves a message to the site.
    STDMETHODIMP OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;
    STDMETHODIMP GetDropTarget(IDropTarget** ppDropTarget) override;
#pragma push_macro("TranslateAccelerator")
#undef TranslateAccelerator
    // Windows headers may define this name as a macro for the A or W function. Undefining it keeps
    // the method's real name, since a renamed one would no longer override the interface's.
    STDMETHODIMP TranslateAccelerator(LPMSG lpmsg) override;
#pragma pop_macro("TranslateAccelerator")
    STDMETHODIMP OnFrameWindowActivate(BOOL fActivate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL fActivate) override;
    STDMETHODIMP ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
    STDMETHODIMP EnableModeless(BOOL fEnable) override;
    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* pCI) override;
    STDMETHODIMP OnMnemonic(LPMSG pMsg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID dispID) override;
    STDMETHODIMP FreezeEvents(BOOL bFreeze) override;
    // IConnectionPointContainer: the one point is for IPropertyNotifySink.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
    STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override;
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override;
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override;
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override;
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
    STDMETHODIMP GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override;
    STDMETHODIMP Unadvise(DWORD) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override;
    STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHODIMP SetColorScheme(void*) override;
    // IPersist, IPersistStreamInit, IPersistStorage
    STDMETHODIMP GetClassID(CLSID* pClassID) override;
    // S_OK once the sheet changed the effect, until a save that clears it.
    STDMETHODIMP IsDirty() override;
    // Null stream: E_INVALIDARG; a damaged or short record: STG_E_READFAULT.
    STDMETHODIMP Load(IStream* pStm) override;
    // FALSE in fClearDirty means the caller is writing a copy, so the dirty state has to survive
    // the call.
    STDMETHODIMP Save(IStream* pStm, BOOL fClearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    STDMETHODIMP InitNew() override;
    // The storage counterpart of the InitNew above. A container chooses the stream or the storage
    // interface and calls InitNew or Load on it before other use.
    STDMETHODIMP InitNew(IStorage* pStg) override;
    STDMETHODIMP Load(IStorage* pStg) override;
    STDMETHODIMP Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    // Ends the phase that saving to a storage begins; until then the object must not write to that
    // storage. The class has no field for a storage.
    STDMETHODIMP SaveCompleted(IStorage* pStgNew) override;
    STDMETHODIMP HandsOffStorage() override;
    // IDataObject: the content as an enhanced metafile, drawn as the view draws it.
    STDMETHODIMP GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override;
    STDMETHODIMP QueryGetData(FORMATETC* pformatetc) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) override;
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override;
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
    STDMETHODIMP DUnadvise(DWORD) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override;
    // ISpecifyPropertyPages: none.
    STDMETHODIMP GetPages(CAUUID* pPages) override;
    // IQuickActivate: the client site, the view sink and the property-change sink in one call.
    STDMETHODIMP QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl) override;
    STDMETHODIMP SetContentExtent(LPSIZEL pSizel) override;
    STDMETHODIMP GetContentExtent(LPSIZEL pSizel) override;
    // IProvideClassInfo2
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    // The macro of this name would rename the override, as with TranslateAccelerator.
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
#pragma pop_macro("GetClassInfo")
    STDMETHODIMP GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // Public, so other code can change the effect directly. Such a write does not set the private
    // m_dirty by itself.
    CFX m_fx;

private:
    class PropertyNotifyPoint;
    HRESULT TypeInfo(REFGUID guid, ITypeInfo** out);
    // Owned outright rather than by reference count, so the point object ends with the control.
    std::unique_ptr<PropertyNotifyPoint> m_notify;
    RECT m_rcPos{0, 0, 0, 0};
    void FireViewChange();
    HRESULT InPlaceActivate(LONG verb);
    void ReleaseInPlace();
    // A window procedure has no this pointer, hence static; the control has to be found from hwnd.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // In units of 0.01 mm, 2540 to the inch: 5080 by 5080 is a square of 2 by 2 inches until
    // another extent is set.
    SIZEL m_extent{5080, 5080};
    // This and the interface fields below are raw pointers, so references taken on them must be
    // released by hand, and null means there is none.
    IAdviseSink* m_viewSink = nullptr;
    DWORD m_viewAspects = 0, m_viewAdvf = 0;
    IOleClientSite* m_site = nullptr;
    bool m_dirty = false;
    // While in place active: the site (windowless when it allowed it), its frame and document
    // window, and the control's own window when not windowless.
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    // Set in windowless mode, where m_hwnd stays null. Code that repaints or captures the mouse
    // must go through this site then, as there is no window to name.
    IOleInPlaceSiteWindowless* m_windowlessSite = nullptr;
    IOleInPlaceFrame* m_frame = nullptr;
    IOleInPlaceUIWindow* m_doc = nullptr;
    HWND m_hwnd = nullptr;
    // A further stage on top of being in place active: UIDeactivate ends just this stage,
    // InPlaceDeactivate ends both.
    bool m_uiActive = false;
};

namespace pagefx {

// The language library the controls hold (null when none), for tests.
HMODULE ControlLanguageLibrary();

} // namespace pagefx
