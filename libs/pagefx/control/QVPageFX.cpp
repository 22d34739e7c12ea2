#include "libs/pagefx/control/QVPageFX.h"

#include "libs/pagefx/sheet/PropertySheet.h"
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kRegistryScript = 16081;
constexpr DWORD kMiscStatus = 131473;
const char16_t kDescription[] = u"Orvanta Page FX";

// The language library all controls share, with its place in the resource chain.
struct LanguageLibrary {
    HMODULE module = nullptr;
    std::u16string name; // as the control was given it

    std::unique_ptr<CDynLinkLibrary> chain;
    ~LanguageLibrary()
    {
        chain.reset();
        if (module)
            FreeLibrary(module);
    }
};

LanguageLibrary& Language()
{
    static LanguageLibrary lib;
    return lib;
}

HMODULE Self() { return GetModuleHandleW(u"PageFX"); }

// Runs an archive over the stream; archive and file errors become failure results.
template <class F>
HRESULT WithArchive(IStream* stream, UINT mode, HRESULT failure, F&& body)
{
    if (!stream)
        return E_INVALIDARG;
    COleStreamFile file;
    stream->AddRef();
    file.Attach(stream);
    HRESULT hr = S_OK;
    try {
        CArchive ar(&file, mode, 4096);
        body(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        hr = failure;
    }
    file.Detach()->Release();
    return hr;
}

} // namespace

namespace pagefx {

HMODULE ControlLanguageLibrary() { return Language().module; }

} // namespace pagefx

// The connection point for property-change sinks; it lives inside the control and counts
// references on it.
class CQVPageFX::PropertyNotifyPoint final : public IConnectionPoint {
public:
    explicit PropertyNotifyPoint(CQVPageFX& owner) : m_owner(owner) {}
    ~PropertyNotifyPoint()
    {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<IQVPageFX&>(m_owner).AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<IQVPageFX&>(m_owner).Release(); }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = IID_IPropertyNotifySink;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override
    {
        if (!ppCPC)
            return E_POINTER;
        *ppCPC = &m_owner;
        static_cast<IConnectionPointContainer&>(m_owner).AddRef();
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        IPropertyNotifySink* sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(IID_IPropertyNotifySink, reinterpret_cast<void**>(&sink))))
            return CONNECT_E_CANNOTCONNECT;
        *pdwCookie = ++m_next;
        m_sinks.emplace_back(*pdwCookie, sink);
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
            if (it->first == dwCookie) {
                it->second->Release();
                m_sinks.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    CQVPageFX& m_owner;
    std::vector<std::pair<DWORD, IPropertyNotifySink*>> m_sinks;
    DWORD m_next = 0;
};

CQVPageFX::CQVPageFX() : m_notify(std::make_unique<PropertyNotifyPoint>(*this))
{
    // The library is the process's: a new control takes the default only when none is held, so
    // that it does not undo the language the others were given.
    if (!Language().module) {
        BSTR name = SysAllocString(u"QVEnu.DLL");
        SetLanguageLibrary(name);
        SysFreeString(name);
    }
}

CQVPageFX::~CQVPageFX()
{
    InPlaceDeactivate();
    if (m_viewSink)
        m_viewSink->Release();
    if (m_site)
        m_site->Release();
}

HRESULT WINAPI CQVPageFX::UpdateRegistry(BOOL bRegister)
{
    return ATL::AtlUpdateRegistryFromResource(Self(), kRegistryScript, bRegister, nullptr);
}

HRESULT CQVPageFX::TypeInfo(REFGUID guid, ITypeInfo** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    char16_t path[4096] = {};
    if (!GetModuleFileNameW(Self(), path, 4096))
        return TYPE_E_CANTLOADLIBRARY;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(path, &lib);
    if (FAILED(hr))
        return hr;
    hr = lib->GetTypeInfoOfGuid(guid, out);
    lib->Release();
    return hr;
}

STDMETHODIMP CQVPageFX::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    return TypeInfo(IID_IQVPageFX, ppTInfo);
}

STDMETHODIMP CQVPageFX::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    ITypeInfo* info = nullptr;
    HRESULT hr = TypeInfo(IID_IQVPageFX, &info);
    if (FAILED(hr))
        return hr;
    hr = DispGetIDsOfNames(info, rgszNames, cNames, rgDispId);
    info->Release();
    return hr;
}

STDMETHODIMP CQVPageFX::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                               VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    ITypeInfo* info = nullptr;
    HRESULT hr = TypeInfo(IID_IQVPageFX, &info);
    if (FAILED(hr))
        return hr;
    hr = DispInvoke(static_cast<IQVPageFX*>(this), info, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                    puArgErr);
    info->Release();
    return hr;
}

void CQVPageFX::FireViewChange()
{
    if (m_hwnd)
        ::InvalidateRect(m_hwnd, nullptr, TRUE);
    else if (m_windowlessSite)
        m_windowlessSite->InvalidateRect(nullptr, TRUE);
    else if (m_viewSink)
        m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
}

namespace {

const char16_t kWindowClass[] = u"QVPageFXWindow";

bool RegisterControlWindowClass(WNDPROC proc)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(Self(), kWindowClass, &existing))
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = Self();
    wc.lpszClassName = kWindowClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc) != 0;
}

} // namespace

LRESULT CALLBACK CQVPageFX::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<CQVPageFX*>(create->lpCreateParams)->m_hwnd = hwnd;
    }
    auto* self = reinterpret_cast<CQVPageFX*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the effect paints every pixel
    case WM_PAINT:
        if (self) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            const RECTL bounds{client.left, client.top, client.right, client.bottom};
            self->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        if (self && self->m_hwnd == hwnd)
            self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HRESULT CQVPageFX::InPlaceActivate(LONG verb)
{
    if (!m_site)
        return E_UNEXPECTED;
    if (!m_inPlaceSite) {
        IOleInPlaceSiteWindowless* windowless = nullptr;
        IOleInPlaceSite* site = nullptr;
        if (SUCCEEDED(m_site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless)))) {
            site = windowless;
            site->AddRef();
        } else if (FAILED(m_site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) {
            return E_NOINTERFACE;
        }
        if (site->CanInPlaceActivate() != S_OK) {
            site->Release();
            if (windowless)
                windowless->Release();
            return E_FAIL;
        }
        if (windowless && windowless->CanWindowlessActivate() != S_OK) {
            windowless->Release();
            windowless = nullptr;
        }
        m_inPlaceSite = site;
        m_windowlessSite = windowless;
        if (windowless) {
            BOOL noRedraw = FALSE;
            windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        } else {
            site->OnInPlaceActivate();
        }
        RECT pos{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        if (SUCCEEDED(site->GetWindowContext(&m_frame, &m_doc, &pos, &clip, &info)))
            m_rcPos = pos;
        if (!windowless) {
            HWND parent = nullptr;
            if (FAILED(site->GetWindow(&parent)) || !parent || !RegisterControlWindowClass(&WindowProc) ||
                !CreateWindowExW(0, kWindowClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left, m_rcPos.bottom - m_rcPos.top,
                                 parent, nullptr, Self(), this)) {
                InPlaceDeactivate();
                return E_FAIL;
            }
        }
    }
    if (verb == OLEIVERB_UIACTIVATE && !m_uiActive) {
        m_uiActive = true;
        m_inPlaceSite->OnUIActivate();
        if (m_hwnd)
            ::SetFocus(m_hwnd);
        else if (m_windowlessSite)
            m_windowlessSite->SetFocus(TRUE);
        if (m_frame)
            m_frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        if (m_doc)
            m_doc->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    }
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_SHOW);
    m_site->ShowObject();
    return S_OK;
}

void CQVPageFX::ReleaseInPlace()
{
    if (m_frame)
        m_frame->Release();
    if (m_doc)
        m_doc->Release();
    if (m_windowlessSite)
        m_windowlessSite->Release();
    if (m_inPlaceSite)
        m_inPlaceSite->Release();
    m_frame = nullptr;
    m_doc = nullptr;
    m_windowlessSite = nullptr;
    m_inPlaceSite = nullptr;
}

STDMETHODIMP CQVPageFX::ShowProperties()
{
    int result = ShowPageFXProperyDlg(m_fx, PAGEFX_TEMPLATES);
    if (result == IDOK)
        m_dirty = true; // the container must save the edited effect
    m_fx.m_bRegenerate = 1;
    FireViewChange();
    return result == IDOK ? S_OK : S_FALSE;
}

STDMETHODIMP CQVPageFX::SetLanguageLibrary(BSTR name)
{
    // A base name only: the library is looked for beside the suite's modules, nowhere else.
    std::u16string text = name ? std::u16string(name) : std::u16string();
    if (text.empty() || text.find_first_of(u"/\\:") != std::u16string::npos || text == u"." || text == u"..")
        return S_OK;
    LanguageLibrary& lang = Language();
    if (lang.module && lang.name == text)
        return S_OK; // every control shares the one it holds
    HMODULE loaded = LoadLibraryW(text.c_str());
    if (!loaded)
        return S_OK;
    lang.chain.reset();
    if (lang.module)
        FreeLibrary(lang.module);
    lang.module = loaded;
    lang.name = text;
    lang.chain = std::make_unique<CDynLinkLibrary>(loaded, loaded);
    return S_OK;
}

STDMETHODIMP CQVPageFX::Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds,
                             LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (!hdcDraw || !lprcBounds)
        return E_INVALIDARG;
    CDC dc;
    dc.Attach(hdcDraw);
    dc.SetAttribDC(hdcTargetDev ? hdcTargetDev : hdcDraw);
    m_fx.Draw(&dc, CRect(*lprcBounds));
    dc.SetAttribDC(hdcDraw);
    dc.Detach();
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void**) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP CQVPageFX::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink)
{
    if (pAdvSink)
        pAdvSink->AddRef();
    if (m_viewSink)
        m_viewSink->Release();
    m_viewSink = pAdvSink;
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    if (pAspects)
        *pAspects = m_viewAspects;
    if (pAdvf)
        *pAdvf = m_viewAdvf;
    if (ppAdvSink) {
        *ppAdvSink = m_viewSink;
        if (m_viewSink)
            m_viewSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL* lpsizel)
{
    if (!lpsizel)
        return E_POINTER;
    *lpsizel = m_extent;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetRect(DWORD dwAspect, LPRECTL pRect)
{
    if (!pRect)
        return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *pRect = m_rcPos;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetViewStatus(DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_POINTER;
    // The effect paints every pixel of its rectangle.
    *pdwStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

STDMETHODIMP CQVPageFX::QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG, DWORD* pHitResult)
{
    if (!pRectBounds || !pHitResult)
        return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT)
        return E_FAIL;
    *pHitResult = ::PtInRect(pRectBounds, ptlLoc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CQVPageFX::QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG, DWORD* pHitResult)
{
    if (!pRectBounds || !pRectLoc || !pHitResult)
        return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT)
        return E_FAIL;
    RECT common;
    *pHitResult = ::IntersectRect(&common, pRectBounds, pRectLoc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL* pSizel)
{
    if (!pSizel)
        return E_POINTER;
    *pSizel = m_extent;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_hwnd;
    return m_hwnd ? S_OK : E_FAIL;
}

STDMETHODIMP CQVPageFX::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CQVPageFX::InPlaceDeactivate()
{
    if (!m_inPlaceSite)
        return S_OK;
    UIDeactivate();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    // The site may release the control while told, so the pointers are let go first.
    IOleInPlaceSite* site = m_inPlaceSite;
    IOleInPlaceSiteWindowless* windowless = m_windowlessSite;
    site->AddRef();
    ReleaseInPlace();
    if (windowless)
        static_cast<IOleInPlaceSiteEx*>(site)->OnInPlaceDeactivateEx(TRUE);
    else
        site->OnInPlaceDeactivate();
    site->Release();
    return S_OK;
}

STDMETHODIMP CQVPageFX::UIDeactivate()
{
    if (!m_uiActive)
        return S_OK;
    m_uiActive = false;
    if (m_doc)
        m_doc->SetActiveObject(nullptr, nullptr);
    if (m_frame)
        m_frame->SetActiveObject(nullptr, nullptr);
    if (m_inPlaceSite)
        m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetObjectRects(LPCRECT lprcPosRect, LPCRECT)
{
    if (!lprcPosRect)
        return E_POINTER;
    m_rcPos = *lprcPosRect;
    if (m_hwnd)
        MoveWindow(m_hwnd, m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left, m_rcPos.bottom - m_rcPos.top, TRUE);
    return S_OK;
}

STDMETHODIMP CQVPageFX::ReactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return S_FALSE; }

STDMETHODIMP CQVPageFX::GetDropTarget(IDropTarget** ppDropTarget)
{
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

#pragma push_macro("TranslateAccelerator")
#undef TranslateAccelerator // the window function's name must not rename the method
STDMETHODIMP CQVPageFX::TranslateAccelerator(LPMSG) { return S_FALSE; }
#pragma pop_macro("TranslateAccelerator")
STDMETHODIMP CQVPageFX::OnFrameWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP CQVPageFX::OnDocWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP CQVPageFX::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
STDMETHODIMP CQVPageFX::EnableModeless(BOOL) { return S_OK; }

STDMETHODIMP CQVPageFX::GetControlInfo(CONTROLINFO* pCI)
{
    if (!pCI)
        return E_POINTER;
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP CQVPageFX::OnMnemonic(LPMSG) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::OnAmbientPropertyChange(DISPID) { return S_OK; }
STDMETHODIMP CQVPageFX::FreezeEvents(BOOL) { return S_OK; }

STDMETHODIMP CQVPageFX::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CQVPageFX::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (riid != IID_IPropertyNotifySink)
        return CONNECT_E_NOCONNECTION;
    *ppCP = m_notify.get();
    (*ppCP)->AddRef();
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetClientSite(IOleClientSite* pClientSite)
{
    if (!pClientSite)
        InPlaceDeactivate(); // a site going away ends the activation it started
    if (pClientSite)
        pClientSite->AddRef();
    if (m_site)
        m_site->Release();
    m_site = pClientSite;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_site;
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }
STDMETHODIMP CQVPageFX::Close(DWORD) { return InPlaceDeactivate(); }
STDMETHODIMP CQVPageFX::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::GetClipboardData(DWORD, IDataObject**) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::DoVerb(LONG iVerb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT lprcPosRect)
{
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE: {
        HRESULT hr = InPlaceActivate(iVerb == OLEIVERB_INPLACEACTIVATE ? OLEIVERB_INPLACEACTIVATE : OLEIVERB_UIACTIVATE);
        if (SUCCEEDED(hr) && lprcPosRect)
            SetObjectRects(lprcPosRect, lprcPosRect);
        return hr;
    }
    case OLEIVERB_HIDE:
        UIDeactivate();
        if (m_hwnd)
            ShowWindow(m_hwnd, SW_HIDE);
        return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}
STDMETHODIMP CQVPageFX::EnumVerbs(IEnumOLEVERB**) { return OLEOBJ_E_NOVERBS; }
STDMETHODIMP CQVPageFX::Update() { return S_OK; }
STDMETHODIMP CQVPageFX::IsUpToDate() { return S_OK; }

STDMETHODIMP CQVPageFX::GetUserClassID(CLSID* pClsid)
{
    if (!pClsid)
        return E_POINTER;
    *pClsid = CLSID_QVPageFX;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetUserType(DWORD, LPOLESTR* pszUserType)
{
    if (!pszUserType)
        return E_POINTER;
    auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kDescription));
    if (!text)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < sizeof kDescription / sizeof kDescription[0]; ++i)
        text[i] = kDescription[i];
    *pszUserType = text;
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetExtent(DWORD, SIZEL* psizel)
{
    if (!psizel)
        return E_POINTER;
    m_extent = *psizel;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetExtent(DWORD, SIZEL* psizel)
{
    if (!psizel)
        return E_POINTER;
    *psizel = m_extent;
    return S_OK;
}

STDMETHODIMP CQVPageFX::Advise(IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CQVPageFX::Unadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CQVPageFX::EnumAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

STDMETHODIMP CQVPageFX::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = kMiscStatus;
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetColorScheme(void*) { return E_NOTIMPL; }

STDMETHODIMP CQVPageFX::GetClassID(CLSID* pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = CLSID_QVPageFX;
    return S_OK;
}

STDMETHODIMP CQVPageFX::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

STDMETHODIMP CQVPageFX::Load(IStream* pStm)
{
    return WithArchive(pStm, CArchive::load, STG_E_READFAULT, [&](CArchive& ar) { m_fx.Serialize(ar); });
}

STDMETHODIMP CQVPageFX::Save(IStream* pStm, BOOL fClearDirty)
{
    HRESULT hr = WithArchive(pStm, CArchive::store, STG_E_WRITEFAULT, [&](CArchive& ar) { m_fx.Serialize(ar); });
    if (SUCCEEDED(hr) && fClearDirty)
        m_dirty = false;
    return hr;
}

STDMETHODIMP CQVPageFX::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }
STDMETHODIMP CQVPageFX::InitNew() { return S_OK; }
STDMETHODIMP CQVPageFX::InitNew(IStorage* pStg) { return pStg ? S_OK : E_INVALIDARG; }

STDMETHODIMP CQVPageFX::Load(IStorage* pStg)
{
    if (!pStg)
        return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = pStg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr))
        return hr;
    hr = Load(stream);
    stream->Release();
    return hr;
}

STDMETHODIMP CQVPageFX::Save(IStorage* pStgSave, BOOL)
{
    if (!pStgSave)
        return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = pStgSave->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    hr = Save(stream, TRUE);
    stream->Release();
    return hr;
}

STDMETHODIMP CQVPageFX::SaveCompleted(IStorage*) { return S_OK; }
STDMETHODIMP CQVPageFX::HandsOffStorage() { return S_OK; }

namespace {

bool IsContentMetafile(const FORMATETC* f)
{
    return f && f->cfFormat == CF_ENHMETAFILE && (f->tymed & TYMED_ENHMF) && f->dwAspect == DVASPECT_CONTENT;
}

} // namespace

STDMETHODIMP CQVPageFX::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium)
        return E_POINTER;
    if (!IsContentMetafile(pformatetcIn))
        return DV_E_FORMATETC;
    HDC screen = ::GetDC(nullptr);
    // The frame in 0.01 mm is the extent; the drawing's bounds are its size in pixels.
    RECT frame{0, 0, m_extent.cx, m_extent.cy};
    HDC meta = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    RECTL bounds{0, 0, LONG(std::lround(m_extent.cx * GetDeviceCaps(screen, LOGPIXELSX) / 2540.0)),
                 LONG(std::lround(m_extent.cy * GetDeviceCaps(screen, LOGPIXELSY) / 2540.0))};
    ::ReleaseDC(nullptr, screen);
    if (!meta)
        return E_OUTOFMEMORY;
    Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr, nullptr, 0);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    if (!emf)
        return E_OUTOFMEMORY;
    pmedium->tymed = TYMED_ENHMF;
    pmedium->hEnhMetaFile = emf;
    pmedium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CQVPageFX::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

STDMETHODIMP CQVPageFX::QueryGetData(FORMATETC* pformatetc)
{
    return IsContentMetafile(pformatetc) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP CQVPageFX::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut)
{
    if (pformatetcOut)
        pformatetcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP CQVPageFX::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

STDMETHODIMP CQVPageFX::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc)
{
    if (ppenumFormatEtc)
        *ppenumFormatEtc = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CQVPageFX::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CQVPageFX::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CQVPageFX::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

STDMETHODIMP CQVPageFX::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

STDMETHODIMP CQVPageFX::QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl)
{
    if (!pQaContainer || !pQaControl)
        return E_POINTER;
    if (pQaContainer->cbSize < sizeof(QACONTAINER) || pQaControl->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    const ULONG controlSize = pQaControl->cbSize;
    *pQaControl = QACONTROL{};
    pQaControl->cbSize = controlSize;
    HRESULT hr = SetClientSite(pQaContainer->pClientSite);
    if (FAILED(hr))
        return hr;
    if (pQaContainer->pAdviseSink)
        SetAdvise(DVASPECT_CONTENT, 0, pQaContainer->pAdviseSink);
    if (pQaContainer->pPropertyNotifySink)
        m_notify->Advise(pQaContainer->pPropertyNotifySink, &pQaControl->dwPropNotifyCookie);
    // The event interface has no connection point of its own: the event cookie stays 0.
    GetMiscStatus(DVASPECT_CONTENT, &pQaControl->dwMiscStatus);
    GetViewStatus(&pQaControl->dwViewStatus);
    return S_OK;
}

STDMETHODIMP CQVPageFX::SetContentExtent(LPSIZEL pSizel) { return SetExtent(DVASPECT_CONTENT, pSizel); }
STDMETHODIMP CQVPageFX::GetContentExtent(LPSIZEL pSizel) { return GetExtent(DVASPECT_CONTENT, pSizel); }

#pragma push_macro("GetClassInfo")
#undef GetClassInfo
STDMETHODIMP CQVPageFX::GetClassInfo(ITypeInfo** ppTI) { return TypeInfo(CLSID_QVPageFX, ppTI); }
#pragma pop_macro("GetClassInfo")

STDMETHODIMP CQVPageFX::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    if (!pGUID)
        return E_POINTER;
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *pGUID = DIID__IQVPageFXEvents;
    return S_OK;
}
