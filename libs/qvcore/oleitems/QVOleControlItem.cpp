/*
 * Hosts an embedded COM object as a control site on top of MFC's client item. FinishCreate asks
 * the object for its interfaces and connects two sinks, whose calls become AFX_EVENT records that
 * go to OnEvent, and whose result travels back to the control. Calls in the other direction go
 * through a dispatch driver attached for the length of a call. A windowless control borrows the
 * view's window, focus, capture and DC through the in-place site part. The sinks are not counted,
 * so they have to be disconnected while m_lpObject is still held, before the base class lets the
 * object go.
 */
#include "libs/qvcore/oleitems/QVOleControlItem.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/view/QVView.h"
#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Locale.h"
#include "support/qvshare/ole/OlePropSheet.h"

#undef TranslateAccelerator // the method of the interfaces, not the window function
#undef GetClassInfo

#include <cstdlib>

namespace {

// Returns a counted reference that the caller has to release, or null when the object is null or
// lacks the interface. Callers therefore need to test just the result, not the object first.
template <class Q>
Q* QueryOf(IUnknown* unk)
{
    Q* q = nullptr;
    if (unk)
        unk->QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(&q));
    return q;
}

// The pointer is set to null before Release runs, because Release can call back into the item,
// which must then find no pointer rather than a dying one.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// a × b ÷ c rounded to nearest, halves away from zero (as Win32's MulDiv); -1 for c == 0.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so two large ints cannot overflow it. Adding half the
    // divisor to the magnitudes rounds: 100 × 96 ÷ 2540 gives (9600 + 1270) / 2540 = 4, and -100
    // gives -4.
    long long n = static_cast<long long>(a) * b;
    long long q = (n < 0) == (c < 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
    return int(q);
}
// Null for an item that is not a CQVOleRectItem, the type under which the view tracks focus and
// capture.
CQVOleRectItem* AsRectItem(CQVOleControlItem* item) { return dynamic_cast<CQVOleRectItem*>(item); }

} // namespace

// IOleInPlaceSiteEx and IOleInPlaceSiteWindowless are answered by one part, since the windowless
// interface derives from the other. The two sinks are left out of the map: controls receive them
// through ConnectSink, not by querying the site.
IMPLEMENT_DYNAMIC(CQVOleControlItem, COleClientItem)

BEGIN_INTERFACE_MAP(CQVOleControlItem, COleClientItem)
    INTERFACE_PART(CQVOleControlItem, IID_IDispatch, AmbientProps)
    INTERFACE_PART(CQVOleControlItem, IID_IOleInPlaceSiteWindowless, OleIPSiteWindowless)
    INTERFACE_PART(CQVOleControlItem, IID_IOleInPlaceSiteEx, OleIPSiteWindowless)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CQVOleControlItem, AmbientProps)
QV_IMPLEMENT_PART_IUNKNOWN(CQVOleControlItem, OleIPSiteWindowless)

// The control site: its methods are below with the site's other parts.
class CQVOleControlItem::ControlSite final : public IOleControlSite {
public:
    // The item is kept as a plain pointer. It owns this object and deletes it in its destructor,
    // so the pointer cannot outlive its target.
    explicit ControlSite(CQVOleControlItem* item) : m_item(item) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Identity and reference count are the item's own, so a control can move between this
        // interface and the site's others as COM demands, and a reference to this part keeps the
        // whole item alive.
        return HRESULT(m_item->ExternalQueryInterface(&riid, ppv));
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_item->ExternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_item->ExternalRelease(); }
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(BOOL fLock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) override;
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override;
    STDMETHOD(TranslateAccelerator)(LPMSG pMsg, DWORD grfModifiers) override;
    STDMETHOD(OnFocus)(BOOL fGotFocus) override;
    STDMETHOD(ShowPropertyFrame)() override;

private:
    CQVOleControlItem* m_item;
};

CQVOleControlItem::CQVOleControlItem(COleDocument* pContainerDoc) : COleClientItem(pContainerDoc) {}

CQVOleControlItem::~CQVOleControlItem()
{
    // After Delete both cookies are 0 and these calls do nothing. They matter for an item
    // destroyed without it, where the control would otherwise keep pointers to sinks inside freed
    // memory.
    DisconnectSink(m_iidEvents, m_dwEventSink);
    DisconnectSink(IID_IPropertyNotifySink, m_dwPropNotifySink);
    m_dwEventSink = m_dwPropNotifySink = 0;
    ReleaseAndClear(m_pWindowlessObject);
    ReleaseAndClear(m_pViewObjectEx);
    ReleaseAndClear(m_pPointerInactive);
    m_dispDriver.ReleaseDispatch();
    // Safe on null: the site exists only once a control has asked for IOleControlSite.
    delete m_pControlSite;
}

// Null when the item has no document or its document is of another class; callers test for it.
CQVDoc* CQVOleControlItem::GetDocument() const { return dynamic_cast<CQVDoc*>(m_pDocument); }

CQVView* CQVOleControlItem::GetActiveQVView() const { return dynamic_cast<CQVView*>(m_pView); }

// ---- properties and methods ----

void CQVOleControlItem::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                      const BYTE* pbParamInfo, va_list argList)
{
    // The driver takes over the reference from QueryOf (the TRUE argument), so there is no Release
    // here. When the object has no IDispatch, pvRet stays as the caller left it, so give it a
    // value beforehand.
    if (!m_dispDriver.m_lpDispatch) {
        IDispatch* disp = QueryOf<IDispatch>(m_lpObject);
        if (!disp)
            return;
        m_dispDriver.AttachDispatch(disp, TRUE);
    }
    // Each call asks the control afresh.
    struct Detach {
        // A destructor does the release so that it also happens when the invocation below throws.
        COleDispatchDriver& d;
        ~Detach() { d.ReleaseDispatch(); }
    } detach{m_dispDriver};
    m_dispDriver.InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
}

void CQVOleControlItem::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                     const BYTE* pbParamInfo, ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    // va_end has to run in the function that ran va_start, on the throwing path too, hence the
    // catch and rethrow.
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CQVOleControlItem::SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList)
{
    // The parameter description is a zero-terminated string with one type byte per argument, here
    // a single one.
    BYTE params[2] = {BYTE(vtProp), 0};
    // VT_BYREF is 0x4000 and would be lost in the cast to a byte. For example VT_BYREF | VT_I4,
    // 0x4003, becomes 0x43.
    if (vtProp & VT_BYREF)
        params[0] = BYTE((vtProp & ~VT_BYREF) | 0x40); // the by-reference marker of the type strings
    // An object is assigned by reference, other types by value. The test is for exactly
    // VT_DISPATCH, so a by-reference dispatch pointer goes out as a plain put.
    const WORD flags = vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    InvokeHelperV(dwDispID, flags, VT_EMPTY, nullptr, params, argList);
}

void CQVOleControlItem::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    va_list args;
    va_start(args, vtProp);
    try {
        SetPropertyV(dwDispID, vtProp, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

BOOL CQVOleControlItem::SafeSetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    va_list args;
    va_start(args, vtProp);
    BOOL ok = TRUE;
    try {
        // A control without IDispatch raises nothing, so TRUE means that no exception came, not
        // that the property exists.
        SetPropertyV(dwDispID, vtProp, args);
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, and whoever swallows one has to delete it.
        e->Delete();
        ok = FALSE;
    } catch (...) {
        ok = FALSE;
    }
    va_end(args);
    return ok;
}

void CQVOleControlItem::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp)
{
    // A property get has no arguments, hence the null parameter description. pvProp must point to
    // storage of the type that vtProp names.
    InvokeHelper(dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr);
}

// Refuses each id and leaves the variant alone. A control's own ambient queries do not pass here:
// they arrive at XAmbientProps::Invoke.
BOOL CQVOleControlItem::GetAmbientProperty(DISPID, VARIANT*) { return FALSE; }

BOOL CQVOleControlItem::OnAmbientChanged(DISPID dispid)
{
    // The notice carries just the id. The control then reads the new value back through the site's
    // IDispatch, which is the AmbientProps part.
    if (auto* ctl = QueryOf<IOleControl>(m_lpObject)) {
        ctl->OnAmbientPropertyChange(dispid);
        ctl->Release();
    }
    return TRUE;
}

// The sinks ignore the return value and hand m_hResult to the control, so an override has to put
// its answer there.
BOOL CQVOleControlItem::OnEvent(AFX_EVENT* pEvent, LCID)
{
    pEvent->m_hResult = DISP_E_MEMBERNOTFOUND;
    return TRUE;
}

void CQVOleControlItem::DeleteItem() { Delete(TRUE); }

void CQVOleControlItem::Delete(BOOL bAutoDelete)
{
    // Disconnecting has to come before the base call, because DisconnectSink finds the connection
    // point through m_lpObject. Zeroing the cookies keeps the destructor from doing it a second
    // time.
    DisconnectSink(m_iidEvents, m_dwEventSink);
    m_dwEventSink = 0;
    DisconnectSink(IID_IPropertyNotifySink, m_dwPropNotifySink);
    m_dwPropNotifySink = 0;
    // This comes last: with bAutoDelete the item itself may be destroyed here, so no member can be
    // touched afterwards.
    COleClientItem::Delete(bAutoDelete);
}

void CQVOleControlItem::Release(OLECLOSE dwCloseOption)
{
    // These cached interfaces are references to the embedded object and are given up before the
    // base class releases it. FinishCreate fetches them again.
    ReleaseAndClear(m_pViewObjectEx);
    ReleaseAndClear(m_pPointerInactive);
    COleClientItem::Release(dwCloseOption);
}

// ---- queries ----

BOOL CQVOleControlItem::IsControl() const
{
    // Support for IOleControl is the whole test; other embedded OLE objects give FALSE, and
    // FinishCreate then leaves them without sinks.
    auto* ctl = QueryOf<IOleControl>(m_lpObject);
    if (!ctl)
        return FALSE;
    ctl->Release();
    return TRUE;
}

// Finds the control's default outgoing interface in two steps: the direct question to
// IProvideClassInfo2, then a search of the class's type information. *piid is GUID_NULL whenever
// the result is FALSE, except for a null piid.
BOOL CQVOleControlItem::GetEventIID(IID* piid)
{
    if (!piid)
        return FALSE;
    *piid = GUID_NULL;
    if (auto* pci2 = QueryOf<IProvideClassInfo2>(m_lpObject)) {
        // A failed call may have left something in *piid, and the fallback below runs only while
        // it is GUID_NULL.
        if (FAILED(pci2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, piid)))
            *piid = GUID_NULL;
        pci2->Release();
    }
    if (*piid == GUID_NULL) {
        if (auto* pci = QueryOf<IProvideClassInfo>(m_lpObject)) {
            ITypeInfo* ti = nullptr;
            if (SUCCEEDED(pci->GetClassInfo(&ti)) && ti) {
                TYPEATTR* attr = nullptr;
                if (SUCCEEDED(ti->GetTypeAttr(&attr)) && attr) {
                    // The loop ends at the first match, since *piid is then no longer null. An
                    // entry whose flags or type cannot be read is passed over rather than ending
                    // the search.
                    for (UINT i = 0; i < attr->cImplTypes && *piid == GUID_NULL; ++i) {
                        INT flags = 0;
                        if (FAILED(ti->GetImplTypeFlags(i, &flags)))
                            continue;
                        // The restricted flag is in the mask so that it has to be clear. Default
                        // (1) plus source (2) gives 3 and is accepted; 2 alone is a secondary
                        // event set, and 7 is restricted, so both are skipped. Flags outside the
                        // mask do not matter.
                        const INT mask = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED;
                        if ((flags & mask) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
                            continue;
                        HREFTYPE ref = 0;
                        ITypeInfo* impl = nullptr;
                        if (SUCCEEDED(ti->GetRefTypeOfImplType(i, &ref)) && SUCCEEDED(ti->GetRefTypeInfo(ref, &impl))) {
                            TYPEATTR* ia = nullptr;
                            if (SUCCEEDED(impl->GetTypeAttr(&ia)) && ia) {
                                *piid = ia->guid;
                                // The attribute block belongs to the type information, so the GUID
                                // is copied out before the block is given back.
                                impl->ReleaseTypeAttr(ia);
                            }
                            impl->Release();
                        }
                    }
                    ti->ReleaseTypeAttr(attr);
                }
                ti->Release();
            }
            pci->Release();
        }
    }
    return *piid != GUID_NULL;
}

void CQVOleControlItem::GetControlInfo()
{
    // Cleared first, so that nothing from an earlier answer survives when the object has no
    // IOleControl. The control site calls this again whenever the control reports a change.
    m_ctlInfo = CONTROLINFO{};
    m_ctlInfo.cb = 16;
    if (auto* ctl = QueryOf<IOleControl>(m_lpObject)) {
        ctl->GetControlInfo(&m_ctlInfo);
        ctl->Release();
    }
}

// Under DVASPECT_ICON the m_sizeActive pair is used, under other aspects m_size. SetSize and the
// base size accessors choose in the same way, so a value has to be read under the aspect it was
// set in.
CSize CQVOleControlItem::GetSize() const { return m_nDrawAspect == DVASPECT_ICON ? m_sizeActive : m_size; }

void CQVOleControlItem::SetSize(const CSize& size)
{
    (m_nDrawAspect == DVASPECT_ICON ? m_sizeActive : m_size) = size;
    m_rect = CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + m_size.cx, m_ptPos.y + m_size.cy);
}

CSize CQVOleControlItem::GetBaseSize() const
{
    return m_nDrawAspect == DVASPECT_ICON ? m_sizeActiveBase : m_sizeBase;
}

void CQVOleControlItem::SetBaseSize(const CSize& size)
{
    (m_nDrawAspect == DVASPECT_ICON ? m_sizeActiveBase : m_sizeBase) = size;
}

void CQVOleControlItem::SetRect(const CRect& rect)
{
    // The position goes in first because SetSize builds m_rect from it. The passed rectangle is
    // stored last and so replaces whatever SetSize computed.
    m_ptPos = rect.TopLeft();
    SetSize(rect.Size());
    m_rect = rect;
}

BOOL CQVOleControlItem::ShouldActivateWhenVisible()
{
    const DWORD status = GetMiscStatus(m_nDrawAspect);
    if (!(status & OLEMISC_ACTIVATEWHENVISIBLE))
        return FALSE;
    CQVDoc* doc = GetDocument();
    // The control's wish to have the flag ignored counts only if the document honours it. Without
    // a CQVDoc the answer stays TRUE.
    return !((status & OLEMISC_IGNOREACTIVATEWHENVISIBLE) && doc && doc->HonorIgnoreActivateWhenVisible());
}

int CQVOleControlItem::HitTest(CPoint point)
{
    if (!m_rect.PtInRect(point))
        return HITRESULT_OUTSIDE;
    // Asks the object afresh instead of using m_pViewObjectEx, so it also works before
    // FinishCreate and after Release, when that pointer is null.
    auto* vo = QueryOf<IViewObjectEx>(m_lpObject);
    if (!vo)
        return HITRESULT_HIT;
    // An object that cannot tell counts as hit over its whole rectangle. The value is set again
    // after a failure, as the call may have changed it.
    DWORD result = HITRESULT_HIT;
    RECT bounds = m_rect;
    if (FAILED(vo->QueryHitPoint(DVASPECT_CONTENT, &bounds, point, 0, &result)))
        result = HITRESULT_HIT;
    vo->Release();
    return int(result);
}

BOOL CQVOleControlItem::OnWindowMessage(const MSG* pMsg, LRESULT* pResult)
{
    if (!m_pWindowlessObject || !pMsg)
        return FALSE;
    LRESULT r = 0;
    // S_OK means the control handled the message; S_FALSE means it did not, and the caller should
    // go on with its own handling. *pResult is written in both cases, but is left alone when there
    // is no windowless object.
    HRESULT hr = m_pWindowlessObject->OnWindowMessage(pMsg->message, pMsg->wParam, pMsg->lParam, &r);
    if (pResult)
        *pResult = r;
    return hr == S_OK;
}

void CQVOleControlItem::InvalidateItem()
{
    // The null sender means that no view is skipped, and the item goes along as the hint object.
    if (CQVDoc* doc = GetDocument())
        doc->UpdateAllViews(nullptr, 2035, this);
}

void CQVOleControlItem::UpdateFromServerExtent()
{
    CSize extent;
    if (!GetCachedExtent(&extent, m_nDrawAspect))
        return;
    // HIMETRIC to device pixels of the screen.
    HDC screen = ::GetDC(nullptr);
    // 2540 HIMETRIC units make one inch, so an extent of 5080 at 96 dpi becomes 5080 × 96 ÷ 2540 =
    // 192 pixels. 96 dpi is assumed when no screen DC can be had.
    const int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    const CSize device(MulDivRound(extent.cx, dpiX, 2540), MulDivRound(extent.cy, dpiY, 2540));
    // An item that is active in place keeps its rectangle; a changed extent does not resize it
    // under the user.
    if (device == GetSize() || IsInPlaceActive())
        return;
    // The views are told once with the old rectangle and once with the new one, so that both areas
    // can be repainted when the item shrinks or grows.
    InvalidateItem();
    m_rect = CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + device.cx, m_ptPos.y + device.cy);
    InvalidateItem();
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

// ---- MFC's item ----

void CQVOleControlItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    // The base class handles the notice first. Only changed data can bring a new extent; a change
    // of state or aspect needs no more than a repaint.
    COleClientItem::OnChange(nCode, dwParam);
    if (nCode == OLE_CHANGED) {
        InvalidateItem();
        UpdateFromServerExtent();
    } else if (nCode == OLE_CHANGED_STATE || nCode == OLE_CHANGED_ASPECT) {
        InvalidateItem();
    }
}

void CQVOleControlItem::OnGetItemPosition(CRect& rPosition) { rPosition = m_rect; }

void CQVOleControlItem::OnDeactivateUI(BOOL bUndoable) { COleClientItem::OnDeactivateUI(bUndoable); }

void CQVOleControlItem::OnGetClipRect(CRect& rClipRect)
{
    // A windowless control draws in the view's window and has none of its own to clip it, so its
    // clip rectangle is its own position.
    if (m_bWindowless)
        OnGetItemPosition(rClipRect);
    else
        COleClientItem::OnGetClipRect(rClipRect);
}

void CQVOleControlItem::OnActivateUI() { COleClientItem::OnActivateUI(); }

// MFC calls the version without arguments; it goes on to the overload with redrawing allowed.
void CQVOleControlItem::OnDeactivate() { OnDeactivate(FALSE); }

void CQVOleControlItem::OnDeactivate(BOOL bNoRedraw)
{
    // Focus is handed back while the item still counts as windowless and the view can be found.
    // Without this the view would go on naming an inactive item as the focus holder. Once
    // m_pWindowlessObject is gone, OnWindowMessage answers FALSE.
    if (m_bWindowless) {
        CQVView* view = GetActiveQVView();
        if (view && view->GetItemWithFocus() == AsRectItem(this))
            view->OnWindowlessReleaseFocus();
        m_bWindowless = FALSE;
        ReleaseAndClear(m_pWindowlessObject);
    }
    if (!bNoRedraw)
        InvalidateItem();
    // The qualified name calls the base version directly. An unqualified OnDeactivate() would come
    // back to this overload without end.
    COleClientItem::OnDeactivate();
}

BOOL CQVOleControlItem::OnChangeItemPosition(const CRect& rectPos)
{
    // When the base class refuses the move, the rectangle and the document's modified flag stay as
    // they were.
    if (!COleClientItem::OnChangeItemPosition(rectPos))
        return FALSE;
    InvalidateItem();
    m_rect = rectPos;
    InvalidateItem();
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return TRUE;
}

BOOL CQVOleControlItem::FinishCreate(SCODE sc)
{
    if (!COleClientItem::FinishCreate(sc))
        return FALSE;
    // An object that is not a control is still created successfully, just without sinks, control
    // information or cached interfaces.
    if (!IsControl())
        return TRUE;
    // m_iidEvents has to be filled before connecting: during Advise a control usually queries the
    // sink for its event interface, and XEventSink::QueryInterface recognises it by this member.
    if (GetEventIID(&m_iidEvents))
        m_dwEventSink = ConnectSink(m_iidEvents, &m_xEventSink);
    m_dwPropNotifySink = ConnectSink(IID_IPropertyNotifySink, &m_xPropertyNotifySink);
    GetControlInfo();
    m_dwMiscStatus = GetMiscStatus(DVASPECT_CONTENT);
    m_bInsideOut = (m_dwMiscStatus & OLEMISC_INSIDEOUT) != 0;
    // The old reference is dropped first, so a second run on the same item does not leak it.
    ReleaseAndClear(m_pPointerInactive);
    m_pPointerInactive = QueryOf<IPointerInactive>(m_lpObject);
    ReleaseAndClear(m_pViewObjectEx);
    m_pViewObjectEx = QueryOf<IViewObjectEx>(m_lpObject);
    // Stays 0 for an object without IViewObjectEx.
    m_dwViewStatus = 0;
    if (m_pViewObjectEx)
        m_pViewObjectEx->GetViewStatus(&m_dwViewStatus);
    return TRUE;
}

// The control's container hands out the connection point for the interface. Releasing that point
// does not end the connection; that takes the cookie, given to DisconnectSink with the same
// interface id.
DWORD CQVOleControlItem::ConnectSink(REFIID iid, IUnknown* pUnkSink)
{
    auto* cpc = QueryOf<IConnectionPointContainer>(m_lpObject);
    if (!cpc)
        return 0;
    DWORD cookie = 0;
    IConnectionPoint* cp = nullptr;
    if (SUCCEEDED(cpc->FindConnectionPoint(iid, &cp)) && cp) {
        if (FAILED(cp->Advise(pUnkSink, &cookie)))
            cookie = 0;
        cp->Release();
    }
    cpc->Release();
    return cookie;
}

void CQVOleControlItem::DisconnectSink(REFIID iid, DWORD dwCookie)
{
    // A cookie of 0 stands for no connection, so callers need no check of their own. The members
    // that hold cookies are not reset here; the callers do that.
    if (dwCookie == 0)
        return;
    auto* cpc = QueryOf<IConnectionPointContainer>(m_lpObject);
    if (!cpc)
        return;
    IConnectionPoint* cp = nullptr;
    if (SUCCEEDED(cpc->FindConnectionPoint(iid, &cp)) && cp) {
        cp->Unadvise(dwCookie);
        cp->Release();
    }
    cpc->Release();
}

// ---- control site ----

IUnknown* CQVOleControlItem::GetInterfaceHook(const void* iid)
{
    if (*static_cast<const IID*>(iid) != IID_IOleControlSite)
        return COleClientItem::GetInterfaceHook(iid);
    // Made on first request and then kept, so the control gets the same pointer each time. It is
    // returned without AddRef, as MFC's query code counts the reference itself.
    if (!m_pControlSite)
        m_pControlSite = new ControlSite(this);
    return m_pControlSite;
}

STDMETHODIMP CQVOleControlItem::ControlSite::OnControlInfoChanged()
{
    CQVOleControlItem* pThis = m_item;
    // The control calls this when its mnemonics or accelerators change; m_ctlInfo would be stale
    // otherwise.
    pThis->GetControlInfo();
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::ControlSite::LockInPlaceActive(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CQVOleControlItem::ControlSite::GetExtendedControl(IDispatch** ppDisp)
{
    // The out pointer is cleared even though the call fails, as COM expects of a failing method.
    if (ppDisp)
        *ppDisp = nullptr;
    return E_NOTIMPL;
}

// Converts between HIMETRIC and the view's pixels by letting GDI map two points. One direction
// flag and one of size or position are needed, or the result is E_INVALIDARG. If both directions
// are given, HIMETRIC to container wins.
STDMETHODIMP CQVOleControlItem::ControlSite::TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer,
                                                                  DWORD dwFlags)
{
    CQVOleControlItem* pThis = m_item;
    if (!pPtlHimetric || !pPtfContainer)
        return E_POINTER;
    CView* view = pThis->m_pView;
    CDC* dc = view ? view->GetDC() : nullptr;
    // The screen's DC stands in while the item has no view or the view yields no DC.
    CClientDC screen(nullptr);
    CDC* use = dc ? dc : &screen;
    use->SetMapMode(MM_HIMETRIC);
    HRESULT hr = S_OK;
    // The first point stays at the logical or device origin. A size is the difference from it, so
    // an origin offset in the DC cancels out, while a position keeps it.
    POINT pts[2] = {{0, 0}, {0, 0}};
    if (dwFlags & XFORMCOORDS_HIMETRICTOCONTAINER) {
        pts[1] = POINT{pPtlHimetric->x, pPtlHimetric->y};
        use->LPtoDP(pts, 2);
        // HIMETRIC's y axis points up and the pixels' points down, so y is subtracted the other
        // way round to keep a height positive. At 96 dpi a size of 2540 × 2540 maps to (96, -96)
        // and is returned as 96 × 96.
        if (dwFlags & XFORMCOORDS_SIZE)
            *pPtfContainer = POINTF{FLOAT(pts[1].x - pts[0].x), FLOAT(pts[0].y - pts[1].y)};
        else if (dwFlags & XFORMCOORDS_POSITION)
            *pPtfContainer = POINTF{FLOAT(pts[1].x), FLOAT(pts[1].y)};
        else
            hr = E_INVALIDARG;
    } else if (dwFlags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
        // Fractions are cut off here, so a container coordinate of 9.7 is converted as 9.
        pts[1] = POINT{LONG(pPtfContainer->x), LONG(pPtfContainer->y)};
        use->DPtoLP(pts, 2);
        if (dwFlags & XFORMCOORDS_SIZE)
            *pPtlHimetric = POINTL{pts[1].x - pts[0].x, pts[0].y - pts[1].y};
        else if (dwFlags & XFORMCOORDS_POSITION)
            *pPtlHimetric = POINTL{pts[1].x, pts[1].y};
        else
            hr = E_INVALIDARG;
    } else {
        hr = E_INVALIDARG;
    }
    use->SetMapMode(MM_TEXT);
    if (dc)
        view->ReleaseDC(dc);
    return hr;
}

STDMETHODIMP CQVOleControlItem::ControlSite::TranslateAccelerator(LPMSG, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CQVOleControlItem::ControlSite::OnFocus(BOOL) { return S_OK; }

// Shows the object's properties in one of two ways: a COlePropSheet for objects with
// IQVAttrSupport, otherwise the system's property frame with the pages the object lists. An object
// offering neither gives E_NOINTERFACE.
STDMETHODIMP CQVOleControlItem::ControlSite::ShowPropertyFrame()
{
    CQVOleControlItem* pThis = m_item;
    IUnknown* object = pThis->m_lpObject;
    if (!object)
        return E_NOINTERFACE;
    if (auto* attr = QueryOf<IQVAttrSupport>(object)) {
        // The interface serves only as a test and is released at once; the sheet works on the
        // object itself.
        attr->Release();
        COlePropSheet sheet(u"Object properties", nullptr);
        IUnknown* objects[] = {object};
        sheet.SetObjects(1, objects);
        sheet.CreatePages();
        sheet.DoModal();
        return S_OK;
    }
    auto* spp = QueryOf<ISpecifyPropertyPages>(object);
    if (!spp)
        return E_NOINTERFACE;
    CAUUID pages{};
    HRESULT hr = spp->GetPages(&pages);
    spp->Release();
    if (FAILED(hr))
        return hr;
    CWnd* owner = AfxGetMainWnd();
    IUnknown* objects[] = {object};
    hr = OleCreatePropertyFrame(owner ? owner->m_hWnd : nullptr, 0, 0, u"dialog", 1, objects, pages.cElems,
                                pages.pElems, GetUserDefaultLCID(), 0, nullptr);
    // GetPages allocates the page array and the caller owns it, so it is freed whether or not the
    // frame could be shown.
    CoTaskMemFree(pages.pElems);
    // Closing the dialog does not by itself put the focus back in the view.
    if (SUCCEEDED(hr) && pThis->m_pView)
        pThis->m_pView->SetFocus();
    return hr;
}

// ---- ambient properties: the document's automation object ----

STDMETHODIMP CQVOleControlItem::XAmbientProps::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CQVOleControlItem::XAmbientProps::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
// Ambient properties have fixed dispatch ids that controls know in advance, so Invoke suffices and
// names need no lookup.
STDMETHODIMP CQVOleControlItem::XAmbientProps::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CQVOleControlItem::XAmbientProps::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                                       DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                                       EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    // The part is embedded in the item; the macro works back from the part's address to the item
    // and supplies pThis.
    METHOD_PROLOGUE(CQVOleControlItem, AmbientProps)
    CQVDoc* doc = pThis->GetDocument();
    // FALSE asks for the pointer without a reference, so there is nothing to release after the
    // call. With no document or no automation object, the control is told that the property does
    // not exist and uses its own default.
    IDispatch* disp = doc ? doc->GetIDispatch(FALSE) : nullptr;
    if (!disp)
        return DISP_E_MEMBERNOTFOUND;
    return disp->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// ---- sinks: not reference-counted, they live as long as the item ----

STDMETHODIMP_(ULONG) CQVOleControlItem::XPropertyNotifySink::AddRef() { return 1; }
// The count means nothing here, so a control that still holds the sink cannot keep the item alive.
// That is why Delete and the destructor have to disconnect it.
STDMETHODIMP_(ULONG) CQVOleControlItem::XPropertyNotifySink::Release() { return 0; }
STDMETHODIMP CQVOleControlItem::XPropertyNotifySink::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    if (!ppvObj)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
        *ppvObj = this;
        return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CQVOleControlItem::XPropertyNotifySink::OnChanged(DISPID dispID)
{
    METHOD_PROLOGUE(CQVOleControlItem, PropertyNotifySink)
    AFX_EVENT event(AFX_EVENT::propChanged, dispID);
    // OnEvent is virtual and runs before the return, so a derived item's m_hResult is what the
    // control receives.
    pThis->OnEvent(&event, LOCALE_SYSTEM_DEFAULT);
    return event.m_hResult;
}

// Asked before a property changes. The control takes the returned m_hResult as permission or
// refusal, so a derived OnEvent has to set it deliberately.
STDMETHODIMP CQVOleControlItem::XPropertyNotifySink::OnRequestEdit(DISPID dispID)
{
    METHOD_PROLOGUE(CQVOleControlItem, PropertyNotifySink)
    AFX_EVENT event(AFX_EVENT::propRequest, dispID);
    pThis->OnEvent(&event, LOCALE_SYSTEM_DEFAULT);
    return event.m_hResult;
}

STDMETHODIMP_(ULONG) CQVOleControlItem::XEventSink::AddRef() { return 1; }
STDMETHODIMP_(ULONG) CQVOleControlItem::XEventSink::Release() { return 0; }
STDMETHODIMP CQVOleControlItem::XEventSink::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(CQVOleControlItem, EventSink)
    if (!ppvObj)
        return E_POINTER;
    // The event interface is a dispatch interface, so this same IDispatch serves for it. The
    // GUID_NULL test keeps a null id from matching while m_iidEvents is still empty.
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == pThis->m_iidEvents && iid != GUID_NULL)) {
        *ppvObj = this;
        return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP CQVOleControlItem::XEventSink::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CQVOleControlItem::XEventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CQVOleControlItem::XEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CQVOleControlItem::XEventSink::Invoke(DISPID dispIdMember, REFIID, LCID lcid, WORD,
                                                    DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                                    EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    // The event record keeps the argument pointers without copying what they point to, so a
    // handler may use them only until OnEvent returns.
    METHOD_PROLOGUE(CQVOleControlItem, EventSink)
    AFX_EVENT event(AFX_EVENT::event, dispIdMember, pDispParams, pExcepInfo, puArgErr);
    pThis->OnEvent(&event, lcid);
    // Handlers have no way to return a value through AFX_EVENT, so the control gets an empty
    // result.
    if (pVarResult)
        VariantClear(pVarResult);
    return event.m_hResult;
}

// ---- windowless in-place site ----

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::GetWindow(HWND* phwnd)
{
    // From here to OnPosRectChange the calls go on to MFC's own in-place site, so windowless and
    // windowed controls share its behaviour for them.
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.GetWindow(phwnd);
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::ContextSensitiveHelp(BOOL f)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.ContextSensitiveHelp(f);
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::CanInPlaceActivate()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.CanInPlaceActivate();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnInPlaceActivate()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.OnInPlaceActivate();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnUIActivate()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.OnUIActivate();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::GetWindowContext(IOleInPlaceFrame** ppFrame,
                                                                       IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                                                       LPRECT lprcClipRect,
                                                                       LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.GetWindowContext(ppFrame, ppDoc, lprcPosRect, lprcClipRect, lpFrameInfo);
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::Scroll(SIZE s)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.Scroll(s);
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnUIDeactivate(BOOL fUndoable)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.OnUIDeactivate(fUndoable);
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnInPlaceDeactivate()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.OnInPlaceDeactivate();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::DiscardUndoState()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.DiscardUndoState();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::DeactivateAndUndo()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.DeactivateAndUndo();
}
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnPosRectChange(LPCRECT r)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    return pThis->m_xOleIPSite.OnPosRectChange(r);
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD dwFlags)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    if (dwFlags & ACTIVATE_WINDOWLESS) {
        // Set before the base site is told of the activation, so that whatever it calls on the
        // item, such as OnGetClipRect, already sees a windowless control.
        pThis->m_bWindowless = TRUE;
        ReleaseAndClear(pThis->m_pWindowlessObject);
        pThis->m_pWindowlessObject = QueryOf<IOleInPlaceObjectWindowless>(pThis->m_lpObject);
    }
    // Tells the control it need not redraw when the view has no update region pending, and also
    // when there is no view.
    if (pfNoRedraw) {
        RECT pending{};
        CView* view = pThis->m_pView;
        *pfNoRedraw = !(view && view->GetUpdateRect(&pending, FALSE));
    }
    return pThis->m_xOleIPSite.OnInPlaceActivate();
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnInPlaceDeactivateEx(BOOL fNoRedraw)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    if (pThis->IsInPlaceActive()) {
        pThis->OnDeactivate(fNoRedraw);
        pThis->m_nItemState = loadedState;
        ReleaseAndClear(pThis->m_lpInPlaceObject);
    }
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::RequestUIActivate() { return S_OK; }

// The document decides; without a CQVDoc the answer is S_FALSE, and the control then falls back to
// a window of its own.
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::CanWindowlessActivate()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVDoc* doc = pThis->GetDocument();
    return doc && doc->CanWindowlessActivate() ? S_OK : S_FALSE;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::GetCapture()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVView* view = pThis->GetActiveQVView();
    // A windowless control has no window to hold the mouse, so the view keeps track of which item
    // has the capture. GetFocus answers from the view in the same way.
    return view && view->GetItemWithCapture() == AsRectItem(pThis) ? S_OK : S_FALSE;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::SetCapture(BOOL fCapture)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVView* view = pThis->GetActiveQVView();
    // Capture and focus need a CQVView to track them; in another kind of view both setters fail.
    if (!view)
        return E_FAIL;
    if (fCapture)
        view->OnWindowlessSetCapture(AsRectItem(pThis));
    else
        view->OnWindowlessReleaseCapture(AsRectItem(pThis));
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::GetFocus()
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVView* view = pThis->GetActiveQVView();
    return view && view->GetItemWithFocus() == AsRectItem(pThis) ? S_OK : S_FALSE;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::SetFocus(BOOL fFocus)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVView* view = pThis->GetActiveQVView();
    if (!view)
        return E_FAIL;
    if (fFocus)
        view->OnWindowlessSetFocus(AsRectItem(pThis));
    else
        view->OnWindowlessReleaseFocus();
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::GetDC(LPCRECT, DWORD, HDC* phDC)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    if (!phDC)
        return E_POINTER;
    *phDC = nullptr;
    // One DC is lent at a time. A second request before ReleaseDC fails, because storing it would
    // lose the first DC and it could no longer be given back.
    if (pThis->m_pDCLent || !pThis->m_pView)
        return E_FAIL;
    pThis->m_pDCLent = pThis->m_pView->GetDC();
    if (!pThis->m_pDCLent)
        return E_FAIL;
    CRect r;
    pThis->OnGetItemPosition(r);
    *phDC = pThis->m_pDCLent->m_hDC;
    return S_OK;
}

// The handle passed in is not used: m_pDCLent names the DC to return. Clearing it lets the next
// GetDC succeed.
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::ReleaseDC(HDC)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    if (pThis->m_pDCLent && pThis->m_pView)
        pThis->m_pView->ReleaseDC(pThis->m_pDCLent);
    pThis->m_pDCLent = nullptr;
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::InvalidateRect(LPCRECT pRect, BOOL fErase)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CRect item;
    pThis->OnGetItemPosition(item);
    CRect area = item;
    // Null means the whole item; a rectangle is cut to the item so that a control cannot
    // invalidate its neighbours. With the item at (10, 10, 210, 210), a request for (200, 200,
    // 300, 300) leaves (200, 200, 210, 210).
    if (pRect)
        area.IntersectRect(CRect(*pRect), item);
    if (!area.IsRectEmpty() && pThis->m_pView && pThis->m_pView->m_hWnd) {
        pThis->m_pView->InvalidateRect(&area, fErase);
        // Paints at once instead of waiting for the next paint message.
        pThis->m_pView->UpdateWindow();
    }
    return S_OK;
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::InvalidateRgn(HRGN hRGN, BOOL fErase)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CRect item;
    pThis->OnGetItemPosition(item);
    RECT box{};
    // The region is passed on as it is only if its bounding box lies within the item. PtInRect
    // leaves out the right and bottom edges, which suits the top left corner, while the box's own
    // right and bottom may equal the item's. Otherwise, or for a null region, the whole item is
    // invalidated.
    if (hRGN && ::GetRgnBox(hRGN, &box) != 0 && item.PtInRect(CPoint(box.left, box.top)) &&
        box.right <= item.right && box.bottom <= item.bottom) {
        if (pThis->m_pView && pThis->m_pView->m_hWnd)
            ::InvalidateRgn(pThis->m_pView->m_hWnd, hRGN, fErase);
        return S_OK;
    }
    return InvalidateRect(nullptr, fErase);
}

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return E_NOTIMPL; }
STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::AdjustRect(LPRECT) { return E_NOTIMPL; }

STDMETHODIMP CQVOleControlItem::XOleIPSiteWindowless::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                                                          LRESULT* plResult)
{
    METHOD_PROLOGUE(CQVOleControlItem, OleIPSiteWindowless)
    CQVView* view = pThis->GetActiveQVView();
    // S_FALSE says the message was not handled, and *plResult is left untouched.
    if (!view)
        return S_FALSE;
    return HRESULT(view->OnWindowlessDefWindowMessage(msg, wParam, lParam, plResult));
}
