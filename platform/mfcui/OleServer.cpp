#include "platform/mfcui/OleServer.h"

#include "platform/com/ObjBase.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/Splitter.h"
#include "platform/mfcui/internal/ClientDocuments.h"
#include "platform/mfcui/internal/ObjectDescriptor.h"
#include "platform/user/WinUser.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"

#include <map>

// ---- documents made for a client ----

namespace {

// Each such document with the count of its client's references to the embedding (IOleObject).
std::map<const CDocument*, LONG>& MadeForClient()
{
    static std::map<const CDocument*, LONG> docs;
    return docs;
}

} // namespace

void qvmfc::MarkMadeForClient(CDocument* doc)
{
    if (dynamic_cast<COleServerDoc*>(doc))
        MadeForClient()[doc] = 0;
}

// ---- COleServerDoc ----

IMPLEMENT_DYNAMIC(COleServerDoc, COleLinkingDoc)

BEGIN_INTERFACE_MAP(COleServerDoc, COleLinkingDoc)
    INTERFACE_PART(COleServerDoc, IID_IPersistStorage, PersistStorage)
    INTERFACE_PART(COleServerDoc, IID_IOleInPlaceObject, OleInPlaceObject)
    INTERFACE_PART(COleServerDoc, IID_IOleInPlaceActiveObject, OleInPlaceActiveObject)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleServerDoc, PersistStorage)
QV_IMPLEMENT_PART_IUNKNOWN(COleServerDoc, OleInPlaceObject)
QV_IMPLEMENT_PART_IUNKNOWN(COleServerDoc, OleInPlaceActiveObject)

namespace {

// The in-place site of the document's container, held until deactivation.
IOleInPlaceSite* SiteOf(IOleClientSite* client)
{
    IOleInPlaceSite* site = nullptr;
    if (client)
        client->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site));
    return site;
}

// A frame window of the container: its MFC frame in this process, else a wrapper.
CFrameWnd* FrameFor(HWND hwnd, BOOL& owned)
{
    owned = FALSE;
    if (!hwnd)
        return nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hwnd)))
        return frame;
    auto* wrapper = new COleCntrFrameWnd;
    wrapper->Attach(hwnd);
    owned = TRUE;
    return wrapper;
}

} // namespace

COleServerDoc::COleServerDoc() = default;

COleServerDoc::~COleServerDoc()
{
    MadeForClient().erase(this);
    if (m_pInPlaceFrame)
        OnDeactivate();
    if (m_lpClientSite)
        m_lpClientSite->Release();
}

IUnknown* COleServerDoc::GetInterfaceHook(const void* iid)
{
    if (*static_cast<const IID*>(iid) == IID_IOleObject)
        if (COleServerItem* item = GetEmbeddedItem())
            return item->GetOleObject();
    return nullptr;
}

COleServerItem* COleServerDoc::GetEmbeddedItem()
{
    if (!m_pEmbeddedItem)
        m_pEmbeddedItem = OnGetEmbeddedItem();
    return m_pEmbeddedItem;
}

IMoniker* COleServerDoc::GetMoniker(OLEGETMONIKER nAssign)
{
    if (m_bEmbedded && m_lpClientSite) {
        IMoniker* mk = nullptr;
        if (SUCCEEDED(m_lpClientSite->GetMoniker(DWORD(nAssign), OLEWHICHMK_OBJFULL, &mk)))
            return mk;
        return nullptr;
    }
    return COleLinkingDoc::GetMoniker(nAssign);
}

void COleServerDoc::UpdateAllItems(COleServerItem* pSender, LPARAM lHint, CObject* pHint, DVASPECT nDrawAspect)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleServerItem*>(GetNextItem(pos)); item && item != pSender)
            item->OnUpdate(pSender, lHint, pHint, nDrawAspect);
}

void COleServerDoc::NotifyChanged() { UpdateAllItems(nullptr); }

void COleServerDoc::NotifyClosed()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleServerItem*>(GetNextItem(pos)))
            for (IAdviseSink* s : std::vector<IAdviseSink*>(item->m_sinks))
                if (s)
                    s->OnClose();
}

void COleServerDoc::NotifySaved()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleServerItem*>(GetNextItem(pos)))
            for (IAdviseSink* s : std::vector<IAdviseSink*>(item->m_sinks))
                if (s)
                    s->OnSave();
}

void COleServerDoc::SaveEmbedding()
{
    if (m_lpClientSite && SUCCEEDED(m_lpClientSite->SaveObject())) {
        SetModifiedFlag(FALSE);
        NotifySaved();
    }
}

BOOL COleServerDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    if (m_bEmbedded && !lpszPathName) {
        SaveEmbedding();
        return TRUE;
    }
    return COleLinkingDoc::DoSave(lpszPathName, bReplace);
}

void COleServerDoc::OnCloseDocument()
{
    if (m_pInPlaceFrame)
        OnDeactivate();
    NotifyClosed();
    if (m_lpClientSite) {
        m_lpClientSite->Release();
        m_lpClientSite = nullptr;
    }
    COleLinkingDoc::OnCloseDocument();
}

COleIPFrameWnd* COleServerDoc::CreateInPlaceFrame(CWnd* pParentWnd)
{
    CDocTemplate* t = GetDocTemplate();
    if (!t || !t->m_pOleFrameClass)
        return nullptr;
    CObject* o = t->m_pOleFrameClass->CreateObject();
    auto* frame = dynamic_cast<COleIPFrameWnd*>(o);
    if (!frame) {
        delete o;
        return nullptr;
    }
    CCreateContext context;
    context.m_pCurrentDoc = this;
    context.m_pNewDocTemplate = t;
    context.m_pNewViewClass = t->m_pOleViewClass ? t->m_pOleViewClass : t->m_pViewClass;
    if (!frame->LoadFrame(t->m_nIDServerResource, WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, pParentWnd, &context))
        return nullptr; // a frame that fails its creation is gone
    frame->InitialUpdateFrame(this, FALSE);
    return frame;
}

void COleServerDoc::DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd)
{
    if (!pFrameWnd)
        return;
    if (pFrameWnd->m_bOwnMainFrame && pFrameWnd->m_pMainFrame) {
        pFrameWnd->m_pMainFrame->Detach();
        delete pFrameWnd->m_pMainFrame;
    }
    pFrameWnd->m_pMainFrame = nullptr;
    // A view borrowed from the document's own frame goes back there as it was, so that it
    // outlives the in-place frame.
    if (CWnd* parent = m_pOrigParent) {
        m_pOrigParent = nullptr;
        auto* view = dynamic_cast<CView*>(pFrameWnd->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
        if (view && view->m_hWnd && parent->m_hWnd) {
            pFrameWnd->SetActiveView(nullptr, FALSE);
            ::SetParent(view->m_hWnd, parent->m_hWnd);
            const DWORD style = view->GetStyle(), exStyle = view->GetExStyle();
            view->ModifyStyle(style & ~m_dwOrigStyle, m_dwOrigStyle & ~style, SWP_FRAMECHANGED);
            view->ModifyStyleEx(exStyle & ~m_dwOrigStyleEx, m_dwOrigStyleEx & ~exStyle, SWP_FRAMECHANGED);
            if (auto* splitter = dynamic_cast<CSplitterWnd*>(parent))
                splitter->RecalcLayout();
            else if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
                frame->RecalcLayout();
        }
    }
    // The document outlives the views of its in-place frame.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    pFrameWnd->DestroyWindow();
    m_bAutoDelete = autoDelete;
}

void COleServerDoc::OnClose(OLECLOSE dwCloseOption)
{
    if (dwCloseOption == OLECLOSE_SAVEIFDIRTY && IsModified())
        SaveEmbedding();
    if (IsInPlaceActive())
        OnDeactivate();
    NotifyClosed();
}

BOOL COleServerDoc::ActivateInPlace()
{
    if (m_pInPlaceFrame)
        return TRUE;
    IOleInPlaceSite* site = SiteOf(m_lpClientSite);
    if (!site)
        return FALSE;
    if (site->CanInPlaceActivate() != S_OK) {
        site->Release();
        return FALSE;
    }
    site->OnInPlaceActivate();
    HWND hwndSite = nullptr;
    site->GetWindow(&hwndSite);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* docWnd = nullptr;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{sizeof(OLEINPLACEFRAMEINFO), FALSE, nullptr, nullptr, 0};
    COleIPFrameWnd* ipFrame = nullptr;
    if (SUCCEEDED(site->GetWindowContext(&frame, &docWnd, &pos, &clip, &info)) && frame && hwndSite)
        ipFrame = CreateInPlaceFrame(CWnd::FromHandle(hwndSite));
    if (!ipFrame) {
        if (frame)
            frame->Release();
        if (docWnd)
            docWnd->Release();
        site->OnInPlaceDeactivate();
        site->Release();
        return FALSE;
    }
    m_pInPlaceFrame = ipFrame;
    m_lpFrame = frame;
    m_lpDocFrame = docWnd;
    ipFrame->m_lpFrame = frame;
    HWND hwndFrame = nullptr;
    frame->GetWindow(&hwndFrame);
    ipFrame->m_pMainFrame = FrameFor(hwndFrame, ipFrame->m_bOwnMainFrame);
    if (docWnd) {
        HWND hwndDoc = nullptr;
        docWnd->GetWindow(&hwndDoc);
        ipFrame->m_pDocFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hwndDoc));
    }
    ipFrame->RepositionFrame(&pos, &clip);
    site->Release(); // the client site keeps the container reachable
    if (!ipFrame->OnCreateControlBars(ipFrame->m_pMainFrame, ipFrame->m_pDocFrame)) {
        OnDeactivate();
        return FALSE;
    }
    // The user works in the object now.
    site = SiteOf(m_lpClientSite);
    if (site) {
        site->OnUIActivate();
        site->Release();
    }
    frame->SetActiveObject(&m_xOleInPlaceActiveObject, GetTitle().GetString());
    if (docWnd)
        docWnd->SetActiveObject(&m_xOleInPlaceActiveObject, GetTitle().GetString());
    OnShowControlBars(ipFrame->m_pMainFrame, TRUE);
    ipFrame->ShowWindow(SW_SHOW);
    ipFrame->m_bUIActive = TRUE;
    m_bUIActive = TRUE;
    if (CView* view = ipFrame->GetActiveView())
        view->SetFocus();
    return TRUE;
}

void COleServerDoc::OnDeactivateUI(BOOL bUndoable)
{
    if (!m_pInPlaceFrame || !m_bUIActive)
        return;
    OnShowControlBars(m_pInPlaceFrame->m_pMainFrame, FALSE);
    if (m_lpFrame)
        m_lpFrame->SetActiveObject(nullptr, nullptr);
    if (m_lpDocFrame)
        m_lpDocFrame->SetActiveObject(nullptr, nullptr);
    m_bUIActive = FALSE;
    m_pInPlaceFrame->m_bUIActive = FALSE;
    if (IOleInPlaceSite* site = SiteOf(m_lpClientSite)) {
        site->OnUIDeactivate(bUndoable);
        site->Release();
    }
}

void COleServerDoc::OnDeactivate()
{
    if (!m_pInPlaceFrame)
        return;
    OnDeactivateUI(FALSE);
    COleIPFrameWnd* ipFrame = m_pInPlaceFrame;
    m_pInPlaceFrame = nullptr;
    DestroyInPlaceFrame(ipFrame);
    if (m_lpFrame)
        m_lpFrame->Release();
    if (m_lpDocFrame)
        m_lpDocFrame->Release();
    m_lpFrame = nullptr;
    m_lpDocFrame = nullptr;
    if (IOleInPlaceSite* site = SiteOf(m_lpClientSite)) {
        site->OnInPlaceDeactivate();
        site->Release();
    }
}

void COleServerDoc::OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow)
{
    if (!pFrameWnd || !m_pInPlaceFrame)
        return;
    // The bars of the in-place frame that live in the container's frame.
    POSITION pos = pFrameWnd->m_listControlBars.GetHeadPosition();
    while (pos) {
        auto* bar = static_cast<CControlBar*>(pFrameWnd->m_listControlBars.GetNext(pos));
        if (bar && bar->GetOwner() == m_pInPlaceFrame)
            pFrameWnd->ShowControlBar(bar, bShow, TRUE);
    }
    m_pInPlaceFrame->OnShowControlBars(pFrameWnd, bShow);
    pFrameWnd->DelayRecalcLayout();
}

void COleServerDoc::OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect)
{
    if (m_pInPlaceFrame)
        m_pInPlaceFrame->RepositionFrame(lpPosRect, lpClipRect);
}

void COleServerDoc::OnDocWindowActivate(BOOL bActivate)
{
    if (m_pInPlaceFrame && m_pInPlaceFrame->m_pDocFrame)
        OnShowControlBars(m_pInPlaceFrame->m_pDocFrame, bActivate);
}

void COleServerDoc::OnFrameWindowActivate(BOOL) {}

BOOL COleServerDoc::OnNewEmbedding(IStorage* lpStorage)
{
    m_bEmbedded = TRUE;
    if (lpStorage)
        lpStorage->AddRef();
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = lpStorage;
    return OnNewDocument();
}

BOOL COleServerDoc::OnOpenEmbedding(IStorage* lpStorage)
{
    m_bEmbedded = TRUE;
    if (!lpStorage)
        return FALSE;
    lpStorage->AddRef();
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = lpStorage;
    DeleteContents();
    try {
        LoadFromStorage();
    } catch (CException* e) {
        e->Delete();
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL COleServerDoc::OnSaveEmbedding(IStorage* lpStorage)
{
    IStorage* previous = m_lpRootStg;
    m_lpRootStg = lpStorage;
    BOOL ok = TRUE;
    try {
        SaveToStorage();
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    m_lpRootStg = previous;
    return ok;
}

// IPersistStorage: how a container creates, loads and saves the embedded document.
STDMETHODIMP COleServerDoc::XPersistStorage::GetClassID(CLSID* pClassID)
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    if (!pClassID)
        return E_POINTER;
    CDocTemplate* t = pThis->GetDocTemplate();
    auto* f = t ? dynamic_cast<COleObjectFactory*>(t->m_pAttachedFactory) : nullptr;
    *pClassID = f ? f->GetClassID() : CLSID_NULL;
    return S_OK;
}
STDMETHODIMP COleServerDoc::XPersistStorage::IsDirty()
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    return pThis->IsModified() ? S_OK : S_FALSE;
}
STDMETHODIMP COleServerDoc::XPersistStorage::InitNew(IStorage* pStg)
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    return pThis->OnNewEmbedding(pStg) ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerDoc::XPersistStorage::Load(IStorage* pStg)
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    return pThis->OnOpenEmbedding(pStg) ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerDoc::XPersistStorage::Save(IStorage* pStgSave, BOOL)
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    if (!pStgSave)
        return E_POINTER;
    return pThis->OnSaveEmbedding(pStgSave) ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerDoc::XPersistStorage::SaveCompleted(IStorage* pStgNew)
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    if (pStgNew) {
        pStgNew->AddRef();
        if (pThis->m_lpRootStg)
            pThis->m_lpRootStg->Release();
        pThis->m_lpRootStg = pStgNew;
    }
    pThis->SetModifiedFlag(FALSE);
    pThis->NotifySaved();
    return S_OK;
}
STDMETHODIMP COleServerDoc::XPersistStorage::HandsOffStorage()
{
    METHOD_PROLOGUE(COleServerDoc, PersistStorage)
    if (pThis->m_lpRootStg) {
        pThis->m_lpRootStg->Release();
        pThis->m_lpRootStg = nullptr;
    }
    return S_OK;
}

STDMETHODIMP COleServerDoc::XOleInPlaceObject::GetWindow(HWND* phwnd)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceObject)
    if (!phwnd)
        return E_POINTER;
    *phwnd = pThis->m_pInPlaceFrame ? pThis->m_pInPlaceFrame->m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerDoc::XOleInPlaceObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
STDMETHODIMP COleServerDoc::XOleInPlaceObject::InPlaceDeactivate()
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceObject)
    pThis->OnDeactivate();
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceObject::UIDeactivate()
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceObject)
    pThis->OnDeactivateUI(FALSE);
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceObject::SetObjectRects(LPCRECT pos, LPCRECT clip)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceObject)
    if (!pos || !clip)
        return E_INVALIDARG;
    pThis->OnSetItemRects(pos, clip);
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceObject::ReactivateAndUndo() { return HRESULT(0x800401A0L); } // INPLACE_E_NOTUNDOABLE

STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::GetWindow(HWND* phwnd)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceActiveObject)
    return pThis->m_xOleInPlaceObject.GetWindow(phwnd);
}
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::TranslateAccelerator(LPMSG lpmsg)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceActiveObject)
    if (!lpmsg || !pThis->m_pInPlaceFrame)
        return S_FALSE;
    return pThis->m_pInPlaceFrame->PreTranslateMessage(lpmsg) ? S_OK : S_FALSE;
}
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::OnFrameWindowActivate(BOOL fActivate)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceActiveObject)
    pThis->OnFrameWindowActivate(fActivate);
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::OnDocWindowActivate(BOOL fActivate)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceActiveObject)
    pThis->OnDocWindowActivate(fActivate);
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    METHOD_PROLOGUE(COleServerDoc, OleInPlaceActiveObject)
    if (pThis->m_pInPlaceFrame && pThis->m_pInPlaceFrame->m_pMainFrame)
        pThis->m_pInPlaceFrame->m_pMainFrame->DelayRecalcLayout();
    return S_OK;
}
STDMETHODIMP COleServerDoc::XOleInPlaceActiveObject::EnableModeless(BOOL) { return S_OK; }

// ---- COleServerItem ----

// The item's own data source: renders through the item.
class COleServerItemDataSource final : public COleDataSource {
public:
    explicit COleServerItemDataSource(COleServerItem* item) : m_item(item) {}
    BOOL RenderDefault(LPFORMATETC fe, LPSTGMEDIUM m) { return COleDataSource::OnRenderData(fe, m); }

protected:
    BOOL OnRenderData(LPFORMATETC fe, LPSTGMEDIUM m) override { return m_item->OnRenderData(fe, m); }
    BOOL OnRenderGlobalData(LPFORMATETC fe, HGLOBAL* ph) override { return m_item->OnRenderGlobalData(fe, ph); }
    BOOL OnRenderFileData(LPFORMATETC fe, CFile* f) override { return m_item->OnRenderFileData(fe, f); }

private:
    COleServerItem* m_item;
};

IMPLEMENT_DYNAMIC(COleServerItem, CDocItem)

BEGIN_INTERFACE_MAP(COleServerItem, CDocItem)
    INTERFACE_PART(COleServerItem, IID_IOleObject, OleObject)
END_INTERFACE_MAP()

// The embedded item's IOleObject is the document's own: its references keep the document.
ULONG STDMETHODCALLTYPE COleServerItem::XOleObject::AddRef()
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    COleServerDoc* doc = pThis->GetDocument();
    if (!doc || doc->m_pEmbeddedItem != pThis)
        return pThis->ExternalAddRef();
    if (auto it = MadeForClient().find(doc); it != MadeForClient().end())
        ++it->second;
    return doc->ExternalAddRef();
}

ULONG STDMETHODCALLTYPE COleServerItem::XOleObject::Release()
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    COleServerDoc* doc = pThis->GetDocument();
    if (!doc || doc->m_pEmbeddedItem != pThis)
        return pThis->ExternalRelease();
    auto it = MadeForClient().find(doc);
    const bool last = it != MadeForClient().end() && --it->second == 0;
    if (!last)
        return doc->ExternalRelease();
    // The client let go of the embedding: the document leaves the running object table, whose
    // hold would keep it for good, and ends with the last reference left, closed as a user's
    // close would so that its frames and views go with it.
    MadeForClient().erase(it);
    doc->InternalAddRef();
    doc->ExternalRelease();
    doc->Revoke();
    if (doc->m_dwRef > 1)
        return doc->InternalRelease();
    doc->OnCloseDocument();
    return 0;
}

HRESULT STDMETHODCALLTYPE COleServerItem::XOleObject::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    return HRESULT(pThis->ExternalQueryInterface(&iid, ppvObj));
}

COleServerItem::COleServerItem(COleServerDoc* pServerDoc, BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete)
{
    if (pServerDoc)
        pServerDoc->AddItem(this);
}

IUnknown* COleServerItem::GetInterfaceHook(const void* iid)
{
    const IID& want = *static_cast<const IID*>(iid);
    if (!m_bEmbedded || want == IID_IUnknown || want == IID_IOleObject)
        return nullptr;
    COleServerDoc* doc = GetDocument();
    return doc ? doc->GetInterface(iid) : nullptr;
}

COleServerItem::~COleServerItem()
{
    delete m_pDataSource;
    for (IAdviseSink* s : m_sinks)
        if (s)
            s->Release();
    // The document may be past its own destructor (its base deletes the items), when it is no
    // longer a server document and holds no embedded item to clear.
    if (auto* doc = dynamic_cast<COleServerDoc*>(m_pDocument); doc && doc->m_pEmbeddedItem == this)
        doc->m_pEmbeddedItem = nullptr;
}

COleServerDoc* COleServerItem::GetDocument() const { return static_cast<COleServerDoc*>(m_pDocument); }

IOleObject* COleServerItem::GetOleObject() { return &m_xOleObject; }

BOOL COleServerItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    if (nDrawAspect != DVASPECT_CONTENT)
        return FALSE;
    rSize = m_sizeExtent;
    return TRUE;
}

BOOL COleServerItem::OnSetExtent(DVASPECT nDrawAspect, const CSize& size)
{
    if (nDrawAspect != DVASPECT_CONTENT)
        return FALSE;
    m_sizeExtent = size;
    return TRUE;
}

void COleServerItem::OnDoVerb(LONG iVerb)
{
    switch (iVerb) {
    case OLEIVERB_OPEN:
        OnOpen();
        break;
    case OLEIVERB_HIDE:
        OnHide();
        break;
    default:
        OnShow();
        break;
    }
}

void COleServerItem::OnShow()
{
    COleServerDoc* doc = GetDocument();
    if (doc && !doc->ActivateInPlace())
        OnOpen();
}

void COleServerItem::OnOpen()
{
    COleServerDoc* doc = GetDocument();
    if (!doc)
        return;
    if (doc->IsInPlaceActive())
        doc->OnDeactivate();
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* view = pos ? doc->GetNextView(pos) : nullptr)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->ActivateFrame();
    if (doc->m_lpClientSite)
        doc->m_lpClientSite->OnShowWindow(TRUE);
}

void COleServerItem::OnHide()
{
    COleServerDoc* doc = GetDocument();
    if (!doc)
        return;
    if (doc->IsInPlaceActive()) {
        doc->OnDeactivate();
        return;
    }
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* view = pos ? doc->GetNextView(pos) : nullptr)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->ShowWindow(SW_HIDE);
    if (doc->m_lpClientSite)
        doc->m_lpClientSite->OnShowWindow(FALSE);
}

void COleServerItem::OnUpdate(COleServerItem*, LPARAM, CObject*, DVASPECT nDrawAspect) { NotifyChanged(nDrawAspect); }

BOOL COleServerItem::IsConnected() const
{
    for (IAdviseSink* s : m_sinks)
        if (s)
            return TRUE;
    return FALSE;
}

void COleServerItem::NotifyChanged(DVASPECT nDrawAspect)
{
    for (IAdviseSink* s : std::vector<IAdviseSink*>(m_sinks))
        if (s)
            s->OnViewChange(DWORD(nDrawAspect), -1);
}

STDMETHODIMP COleServerItem::XOleObject::SetClientSite(IOleClientSite* pClientSite)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    COleServerDoc* doc = pThis->GetDocument();
    if (!doc)
        return E_UNEXPECTED;
    if (pClientSite)
        pClientSite->AddRef();
    if (doc->m_lpClientSite)
        doc->m_lpClientSite->Release();
    doc->m_lpClientSite = pClientSite;
    doc->m_bEmbedded = pClientSite != nullptr || doc->m_bEmbedded;
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::GetClientSite(IOleClientSite** pp)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (!pp)
        return E_POINTER;
    COleServerDoc* doc = pThis->GetDocument();
    *pp = doc ? doc->m_lpClientSite : nullptr;
    if (*pp)
        (*pp)->AddRef();
    return *pp ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerItem::XOleObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }
STDMETHODIMP COleServerItem::XOleObject::Close(DWORD dwSaveOption)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (COleServerDoc* doc = pThis->GetDocument())
        doc->OnClose(OLECLOSE(dwSaveOption));
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::SetMoniker(DWORD, IMoniker*) { return S_OK; }
STDMETHODIMP COleServerItem::XOleObject::GetMoniker(DWORD dwAssign, DWORD, IMoniker** ppmk)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (!ppmk)
        return E_POINTER;
    COleServerDoc* doc = pThis->GetDocument();
    *ppmk = doc ? doc->GetMoniker(OLEGETMONIKER(dwAssign)) : nullptr;
    return *ppmk ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerItem::XOleObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
STDMETHODIMP COleServerItem::XOleObject::GetClipboardData(DWORD, IDataObject** pp)
{
    if (pp)
        *pp = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleServerItem::XOleObject::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    COleServerDoc* doc = pThis->GetDocument();
    if (doc && pActiveSite && !doc->m_lpClientSite) {
        pActiveSite->AddRef();
        doc->m_lpClientSite = pActiveSite;
        doc->m_bEmbedded = TRUE;
    }
    try {
        pThis->OnDoVerb(iVerb);
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::EnumVerbs(IEnumOLEVERB** pp)
{
    if (pp)
        *pp = nullptr;
    return OLE_S_USEREG;
}
STDMETHODIMP COleServerItem::XOleObject::Update() { return S_OK; }
STDMETHODIMP COleServerItem::XOleObject::IsUpToDate() { return S_OK; }
STDMETHODIMP COleServerItem::XOleObject::GetUserClassID(CLSID* pClsid)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    COleServerDoc* doc = pThis->GetDocument();
    return doc ? doc->m_xPersistStorage.GetClassID(pClsid) : E_UNEXPECTED;
}
STDMETHODIMP COleServerItem::XOleObject::GetUserType(DWORD, LPOLESTR* psz)
{
    if (psz)
        *psz = nullptr;
    return OLE_S_USEREG;
}
STDMETHODIMP COleServerItem::XOleObject::SetExtent(DWORD aspect, SIZEL* psizel)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (!psizel)
        return E_POINTER;
    return pThis->OnSetExtent(DVASPECT(aspect), CSize(psizel->cx, psizel->cy)) ? S_OK : E_FAIL;
}
STDMETHODIMP COleServerItem::XOleObject::GetExtent(DWORD aspect, SIZEL* psizel)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (!psizel)
        return E_POINTER;
    CSize size;
    if (!pThis->OnGetExtent(DVASPECT(aspect), size))
        return E_FAIL;
    psizel->cx = size.cx;
    psizel->cy = size.cy;
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (!pAdvSink || !pdwConnection)
        return E_POINTER;
    pAdvSink->AddRef();
    pThis->m_sinks.push_back(pAdvSink);
    *pdwConnection = DWORD(pThis->m_sinks.size());
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::Unadvise(DWORD dwConnection)
{
    METHOD_PROLOGUE(COleServerItem, OleObject)
    if (dwConnection == 0 || dwConnection > pThis->m_sinks.size() || !pThis->m_sinks[dwConnection - 1])
        return OLE_E_NOCONNECTION;
    // The slot stays, so that the cookies of later sinks keep their meaning.
    IAdviseSink* s = pThis->m_sinks[dwConnection - 1];
    pThis->m_sinks[dwConnection - 1] = nullptr;
    s->Release();
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::EnumAdvise(IEnumSTATDATA** pp)
{
    if (pp)
        *pp = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleServerItem::XOleObject::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_POINTER;
    *pdwStatus = OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}
STDMETHODIMP COleServerItem::XOleObject::SetColorScheme(void*) { return E_NOTIMPL; }

// ---- COleServerItem: data transfer ----

COleDataSource* COleServerItem::GetDataSource()
{
    if (!m_pDataSource)
        m_pDataSource = new COleServerItemDataSource(this);
    return m_pDataSource;
}

BOOL COleServerItem::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    GetDataSource();
    return m_pDataSource->RenderDefault(lpFormatEtc, lpStgMedium);
}

BOOL COleServerItem::OnRenderGlobalData(LPFORMATETC, HGLOBAL*) { return FALSE; }

BOOL COleServerItem::OnRenderFileData(LPFORMATETC, CFile*) { return FALSE; }

void COleServerItem::OnSaveEmbedding(LPSTORAGE lpStorage)
{
    COleServerDoc* doc = GetDocument();
    if (!doc)
        AfxThrowOleException(E_UNEXPECTED);
    IStorage* previous = doc->m_lpRootStg;
    doc->m_lpRootStg = lpStorage;
    try {
        doc->SaveToStorage(doc->m_pEmbeddedItem == this ? nullptr : this);
    } catch (...) {
        doc->m_lpRootStg = previous;
        throw;
    }
    doc->m_lpRootStg = previous;
}

void COleServerItem::GetEmbedSourceData(LPSTGMEDIUM lpStgMedium)
{
    COleServerDoc* doc = GetDocument();
    if (!doc || !lpStgMedium)
        AfxThrowOleException(E_UNEXPECTED);
    ILockBytes* bytes = nullptr;
    IStorage* stg = nullptr;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg);
    if (bytes)
        bytes->Release();
    if (FAILED(hr))
        AfxThrowOleException(hr);
    try {
        CLSID clsid{};
        doc->m_xPersistStorage.GetClassID(&clsid);
        hr = WriteClassStg(stg, clsid);
        if (FAILED(hr))
            AfxThrowOleException(hr);
        OnSaveEmbedding(stg);
        hr = stg->Commit(STGC_DEFAULT);
        if (FAILED(hr))
            AfxThrowOleException(hr);
    } catch (...) {
        stg->Release();
        throw;
    }
    *lpStgMedium = STGMEDIUM{};
    lpStgMedium->tymed = TYMED_ISTORAGE;
    lpStgMedium->pstg = stg;
}

void COleServerItem::GetObjectDescriptorData(LPPOINT lpOffset, LPSIZE lpSize, LPSTGMEDIUM lpStgMedium)
{
    COleServerDoc* doc = GetDocument();
    if (!lpStgMedium)
        AfxThrowOleException(E_INVALIDARG);
    CLSID clsid{};
    if (doc)
        doc->m_xPersistStorage.GetClassID(&clsid);
    CSize extent(0, 0);
    if (lpSize)
        extent = *lpSize;
    else
        OnGetExtent(DVASPECT_CONTENT, extent);
    POINT offset = lpOffset ? *lpOffset : POINT{0, 0};
    DWORD status = 0;
    m_xOleObject.GetMiscStatus(DVASPECT_CONTENT, &status);
    *lpStgMedium = STGMEDIUM{};
    lpStgMedium->tymed = TYMED_HGLOBAL;
    lpStgMedium->hGlobal = qvmfc::MakeObjectDescriptor(clsid, DVASPECT_CONTENT, extent, offset, status);
}

void COleServerItem::GetClipboardData(COleDataSource* pDataSource, BOOL, LPPOINT lpOffset, LPSIZE lpSize)
{
    if (!pDataSource)
        AfxThrowOleException(E_INVALIDARG);
    STGMEDIUM m{};
    GetEmbedSourceData(&m);
    FORMATETC embed{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    pDataSource->CacheData(embed.cfFormat, &m, &embed);
    GetObjectDescriptorData(lpOffset, lpSize, &m);
    pDataSource->CacheData(AfxGetObjectDescriptorFormat(), &m);

    // What the item's own source offers is rendered now: the new source cannot reach the item
    // once it is on the clipboard.
    if (!m_pDataSource || pDataSource == m_pDataSource)
        return;
    IDataObject* own = m_pDataSource->GetDataObject();
    IEnumFORMATETC* formats = nullptr;
    if (SUCCEEDED(own->EnumFormatEtc(DATADIR_GET, &formats)) && formats) {
        FORMATETC fe;
        ULONG got = 0;
        while (formats->Next(1, &fe, &got) == S_OK && got == 1) {
            STGMEDIUM data{};
            if (SUCCEEDED(own->GetData(&fe, &data)))
                pDataSource->CacheData(fe.cfFormat, &data, &fe);
        }
        formats->Release();
    }
    own->Release();
}

COleDataSource* COleServerItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    auto* source = new COleDataSource;
    try {
        GetClipboardData(source, bIncludeLink, lpOffset, lpSize);
    } catch (...) {
        source->InternalRelease();
        throw;
    }
    return source;
}

void COleServerItem::CopyToClipboard(BOOL bIncludeLink)
{
    OnGetClipboardData(bIncludeLink, nullptr, nullptr)->SetClipboard();
}

DROPEFFECT COleServerItem::DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink, DWORD dwEffects,
                                      LPCRECT lpRectStartDrag)
{
    // Pixels to HIMETRIC at the screen's resolution.
    HDC screen = ::GetDC(nullptr);
    int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    auto himetric = [](int px, int dpi) { return dpi > 0 ? int(LONGLONG(px) * 2540 / dpi) : 0; };
    CSize size(0, 0);
    if (lpItemRect)
        size = CSize(himetric(lpItemRect->right - lpItemRect->left, dpiX),
                     himetric(lpItemRect->bottom - lpItemRect->top, dpiY));
    CPoint offset(himetric(ptOffset.x, dpiX), himetric(ptOffset.y, dpiY));
    COleDataSource* source = OnGetClipboardData(bIncludeLink, &offset, lpItemRect ? &size : nullptr);
    DROPEFFECT effect = source->DoDragDrop(dwEffects, lpRectStartDrag);
    source->InternalRelease();
    return effect;
}

// ---- COleCntrFrameWnd ----

IMPLEMENT_DYNAMIC(COleCntrFrameWnd, CFrameWnd)

COleCntrFrameWnd::COleCntrFrameWnd() = default;
COleCntrFrameWnd::~COleCntrFrameWnd()
{
    if (m_hWnd)
        Detach(); // the container's window is not ours to destroy
}

// ---- COleIPFrameWnd ----

IMPLEMENT_DYNCREATE(COleIPFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(COleIPFrameWnd, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

COleIPFrameWnd::COleIPFrameWnd() = default;

COleIPFrameWnd::~COleIPFrameWnd()
{
    if (m_bOwnMainFrame && m_pMainFrame) {
        m_pMainFrame->Detach();
        delete m_pMainFrame;
    }
}

int COleIPFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CFrameWnd::OnCreate(lpCreateStruct); }

BOOL COleIPFrameWnd::OnCreateControlBars(CFrameWnd*, CFrameWnd*) { return TRUE; }

void COleIPFrameWnd::RepositionFrame(LPCRECT lpPosRect, LPCRECT lpClipRect)
{
    if (lpPosRect)
        m_rectPos = *lpPosRect;
    if (lpClipRect)
        m_rectClip = *lpClipRect;
    if (m_hWnd)
        MoveWindow(m_rectPos.left, m_rectPos.top, m_rectPos.Width(), m_rectPos.Height(), TRUE);
}
