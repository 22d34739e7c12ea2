/*
 * Places an OLE object in a document as a rectangle with a position, a displayed size and the
 * object's own base size. OLE callbacks run the base class first in most cases and then pass to
 * the companion CQVOleItem, which the rectangle item owns and which sends redraws to the views.
 * Creating a control also builds an event list on the object, and that list must go before the
 * object does. Serialization writes the client item, the exchange blocks and the companion in that
 * order, and loading reads them back the same way. CQVCell adds its own block to the same
 * exchange.
 */
#include "libs/qvcore/items/QVOleRectItem.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/oleitems/QVControlEventList.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <cstdlib>
#include "platform/mfc/Archive.h"
#include "platform/win/WString.h"
#include "support/qvcells/Cell.h"

namespace {
// a × b ÷ c rounded to nearest, halves away from zero (as Win32's MulDiv); -1 for c == 0.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long n = static_cast<long long>(a) * b;
    // The sums are made in 64 bits so the product cannot overflow. 5 × 1 ÷ 2 gives (5 + 1) / 2 =
    // 3, and -5 gives -3.
    long long q = (n < 0) == (c < 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
    return int(q);
}
} // namespace

IMPLEMENT_SERIAL(CQVOleRectItem, CQVOleControlItem, 0)

CQVOleRectItem::CQVOleRectItem() = default;

CQVOleRectItem::CQVOleRectItem(COleDocument* pDoc, CQVOleItem* pOleItem) : CQVOleControlItem(pDoc)
{
    // The item takes ownership of the companion passed in, or makes one, and deletes it in its
    // destructor.
    m_pOleItem = pOleItem ? pOleItem : new CQVOleItem;
    m_pOleItem->Initialize(this);
    if (auto* doc = dynamic_cast<CQVDoc*>(pDoc))
        m_dwHandle = doc->GetNewItemHandle();
}

CQVOleRectItem::~CQVOleRectItem()
{
    // The list was built on the OLE object, so it goes before the base destructors deal with that
    // object.
    delete m_pEventList;
    m_pEventList = nullptr;
    delete m_pOleItem;
    m_pOleItem = nullptr;
}

CQVDoc* CQVOleRectItem::GetQVDocument() const { return dynamic_cast<CQVDoc*>(m_pDocument); }

// The starting value s_nInitDocRefs is a marker and not a count, so the first reference sets 1
// instead of adding to it.
CQVOleRectItem* CQVOleRectItem::AddDocumentRef()
{
    m_nDocRefs = m_nDocRefs == s_nInitDocRefs ? 1 : m_nDocRefs + 1;
    return this;
}

// Compares the object's cached extent with the base size remembered from last time, and returns
// TRUE only when that base changed.
int CQVOleRectItem::UpdateExtent()
{
    CSize extent;
    if (!GetCachedExtent(&extent, m_nDrawAspect))
        return FALSE;
    // One redraw before the size changes and one after it cover both the old and the new area.
    Invalidate(nullptr);
    const CSize base = GetBaseSize();
    if (base == extent)
        return FALSE;
    // A base of (0, 0) means that the object has not been measured yet, so it gets its natural
    // size: an extent of 2540 × 1270 becomes 100 × 50.
    if (base == CSize(0, 0)) {
        CSize converted = extent;
        if (m_pOleItem)
            m_pOleItem->GetViewSize(converted);
        SetSize(converted);
    } else if (!IsInPlaceActive()) {
        // A size the user changed keeps its proportion to the object's own size.
        const CSize size = GetSize();
        // With a width of 150, a base of 2540 and a new extent of 5080, the width becomes 150 ×
        // 5080 / 2540 = 300.
        SetSize(CSize(MulDivRound(size.cx, extent.cx, base.cx), MulDivRound(size.cy, extent.cy, base.cy)));
    }
    // The base is updated even while the item is active in place and its size was left alone, so
    // the next comparison starts from the current extent.
    SetBaseSize(extent);
    Invalidate(nullptr);
    return TRUE;
}

void CQVOleRectItem::ResetSize()
{
    Invalidate(nullptr);
    // A zero base makes UpdateExtent treat the object as unmeasured, which drops scaling done by
    // the user. Without a cached extent the displayed size stays as it was.
    SetBaseSize(CSize(0, 0));
    UpdateExtent();
}

void CQVOleRectItem::Move(const CRect& rect)
{
    Invalidate(nullptr);
    SetRect(rect);
    Invalidate(nullptr);
    // With null rectangles, SetItemRects asks the item for its position again, so the in-place
    // window follows the move.
    if (IsInPlaceActive())
        SetItemRects(nullptr, nullptr);
}

void CQVOleRectItem::OnGetItemPosition(CRect& rPosition)
{
    // An item that has no size yet is measured on the first request. The companion may still
    // change the finished rectangle.
    if (GetSize() == CSize(0, 0))
        UpdateExtent();
    const CSize size = GetSize();
    rPosition = CRect(m_ptPos.x, m_ptPos.y, m_ptPos.x + size.cx, m_ptPos.y + size.cy);
    if (m_pOleItem)
        m_pOleItem->OnGetItemPosition(rPosition);
}

BOOL CQVOleRectItem::OnChangeItemPosition(const CRect& rectPos)
{
    // The companion can veto the new position before the base class acts on it.
    if (m_pOleItem && !m_pOleItem->OnChangeItemPosition(rectPos))
        return FALSE;
    return CQVOleControlItem::OnChangeItemPosition(rectPos);
}

void CQVOleRectItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    CQVOleControlItem::OnChange(nCode, dwParam);
    if (m_pOleItem)
        m_pOleItem->OnChange(int(nCode), dwParam);
}

void CQVOleRectItem::OnActivate()
{
    // One item at a time is active in place in a view.
    if (m_pDocument && m_pView) {
        POSITION pos = m_pDocument->GetStartPosition();
        while (pos) {
            auto* other = dynamic_cast<COleClientItem*>(m_pDocument->GetNextItem(pos));
            // Only items active in this same view are closed, with changed data saved; items
            // active in other views stay open. This happens before the base class activates this
            // item.
            if (other && other != this && other->IsInPlaceActive() && other->GetActiveView() == m_pView)
                other->Close(OLECLOSE_SAVEIFDIRTY);
        }
    }
    CQVOleControlItem::OnActivate();
    if (m_pOleItem)
        m_pOleItem->OnActivate();
}

void CQVOleRectItem::OnSetMenu(CMenu* pMenuShared, HOLEMENU holemenu, HWND hwndActiveObject)
{
    CQVOleControlItem::OnSetMenu(pMenuShared, holemenu, hwndActiveObject);
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // The command bar menu gives way only if DoHideMenu agrees. The window's menu is set in either
    // case, and a null shared menu removes it.
    if (CXTPCommandBars* bars = frame->GetCommandBars(); bars && bars->GetMenuBar() && DoHideMenu())
        bars->GetMenuBar()->SetVisible(FALSE);
    ::SetMenu(frame->m_hWnd, pMenuShared ? pMenuShared->m_hMenu : nullptr);
}

void CQVOleRectItem::OnDeactivateUI(BOOL bUndoable)
{
    CQVOleControlItem::OnDeactivateUI(bUndoable);
    // An inside-out object can stay active with its window showing after its user interface is
    // gone, so it is told to hide.
    if (GetMiscStatus(m_nDrawAspect) & OLEMISC_INSIDEOUT) {
        if (m_lpObject)
            m_lpObject->DoVerb(OLEIVERB_HIDE, nullptr, &m_xOleClientSite, -1, nullptr, nullptr);
    }
    // This undoes the hiding in OnSetMenu. It does not ask DoHideMenu, since showing a visible
    // menu bar changes nothing.
    if (auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd()))
        if (CXTPCommandBars* bars = frame->GetCommandBars(); bars && bars->GetMenuBar())
            bars->GetMenuBar()->SetVisible(TRUE);
    if (m_pOleItem)
        m_pOleItem->OnDeactivateUI(bUndoable);
}

BOOL CQVOleRectItem::OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow)
{
    BOOL result = CQVOleControlItem::OnShowControlBars(pFrameWnd, bShow);
    if (auto* frame = dynamic_cast<CQVMDIFrame*>(pFrameWnd))
        frame->OnOleShowToolbars(bShow);
    return result;
}

void CQVOleRectItem::Invalidate(CView* pNotThis)
{
    if (m_pOleItem)
        m_pOleItem->Invalidate(pNotThis);
}

BOOL CQVOleRectItem::QueryQVInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return FALSE;
    *ppv = nullptr;
    // On success the caller holds a reference and must release it. On failure FALSE comes back.
    return m_lpObject && m_lpObject->QueryInterface(iid, ppv) == S_OK;
}

int CQVOleRectItem::CreateOleObject(REFCLSID clsid)
{
    // An item holds one OLE object, so a second creation is refused.
    if (m_lpObject)
        return FALSE;
    IOleObject* obj = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IOleObject,
                                reinterpret_cast<void**>(&obj))))
        return FALSE;
    IPersistStreamInit* psi = nullptr;
    // The object must support IPersistStreamInit and accept InitNew. Otherwise its only reference
    // is released and the item stays without an object.
    HRESULT hr = obj->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&psi));
    if (SUCCEEDED(hr)) {
        hr = psi->InitNew();
        psi->Release();
    }
    if (FAILED(hr)) {
        obj->Release();
        return FALSE;
    }
    // The reference from CoCreateInstance passes to the item here. Later failures are therefore
    // not released locally but handed to FinishCreate through hr.
    m_lpObject = obj;
    hr = m_lpObject->SetClientSite(&m_xOleClientSite);
    if (SUCCEEDED(hr)) {
        // The item number identifies the item's storage in the document, so it has to be assigned
        // before GetItemStorage. 0 means none has been given yet.
        if (m_dwItemNumber == 0 && m_pDocument)
            m_dwItemNumber = m_pDocument->GetNewItemNumber();
        if (!GetItemStorage())
            hr = E_OUTOFMEMORY;
    }
    return FinishCreate(hr);
}

BOOL CQVOleRectItem::FinishCreate(SCODE sc)
{
    if (!CQVOleControlItem::FinishCreate(sc))
        return FALSE;
    // Only controls get an event list. If building it fails or throws, the list is dropped and
    // creation still succeeds, just without events.
    if (!IsControl())
        return TRUE;
    delete m_pEventList;
    m_pEventList = new CQVControlEventList(m_lpObject);
    bool built = false;
    try {
        built = m_pEventList->Build();
    } catch (...) {
        built = false;
    }
    if (!built) {
        delete m_pEventList;
        m_pEventList = nullptr;
    }
    return TRUE;
}

BOOL CQVOleRectItem::OnEvent(AFX_EVENT* pEvent, LCID lcid)
{
    // An event counts as handled even when there is no list to receive it.
    pEvent->m_hResult = S_OK;
    if (m_pEventList)
        m_pEventList->OnEvent(pEvent->m_dispid, pEvent->m_pDispParams, lcid);
    return TRUE;
}

void CQVOleRectItem::Delete(BOOL bAutoDelete)
{
    // The list goes while the OLE object still exists. The pointer is cleared because the base
    // call may destroy this item, whose destructor deletes the list again; nothing may touch
    // members after that call.
    delete m_pEventList;
    m_pEventList = nullptr;
    CQVOleControlItem::Delete(bAutoDelete);
}

int CQVOleRectItem::CopyItemFrom(CQVOleRectItem* pSrc)
{
    // The clone brings over the OLE object; position and sizes are copied separately. The handle
    // and the companion stay the target's own.
    if (!pSrc || !CreateCloneFrom(pSrc))
        return FALSE;
    m_sizeActive = pSrc->m_sizeActive;
    m_size = pSrc->m_size;
    m_sizeActiveBase = pSrc->m_sizeActiveBase;
    m_sizeBase = pSrc->m_sizeBase;
    m_ptPos = pSrc->m_ptPos;
    return TRUE;
}

CQVOleRectItem* CQVOleRectItem::CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR)
{
    // The companion passed in belongs to this function from here on, and is deleted on failure
    // too.
    if (!pOleItem)
        pOleItem = new CQVOleItem;
    if (!pDoc)
        pDoc = m_pDocument;
    // The runtime class makes the copy the same class as this item, so a cell copies as a cell.
    // The object comes from the default constructor, so it still has no document or handle.
    CObject* made = GetRuntimeClass()->CreateObject();
    auto* item = dynamic_cast<CQVOleRectItem*>(made);
    if (!item) {
        delete made;
        delete pOleItem;
        return nullptr;
    }
    // As the document constructor does: join, take the companion and a fresh handle.
    if (pDoc)
        pDoc->AddItem(item);
    item->m_pOleItem = pOleItem;
    pOleItem->Initialize(item);
    if (auto* doc = dynamic_cast<CQVDoc*>(pDoc))
        item->m_dwHandle = doc->GetNewItemHandle();
    if (!item->CopyItemFrom(this)) {
        // Delete takes the half-made copy out of the document and destroys it, and the companion
        // goes with it.
        item->Delete(TRUE);
        return nullptr;
    }
    return item;
}

COleDataSource* CQVOleRectItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    auto* source = new COleDataSource;
    try {
        GetNativeClipboardData(source);
        GetClipboardData(source, bIncludeLink, lpOffset, lpSize);
    } catch (...) {
        // The source is freed before the exception travels on. On a normal return it belongs to
        // the caller.
        delete source;
        throw;
    }
    return source;
}

void CQVOleRectItem::GetNativeClipboardData(COleDataSource*) {}

BOOL CQVOleRectItem::DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg)
{
    if (m_lpObject)
        return CQVOleControlItem::DoVerb(nVerb, pView, lpMsg);
    // An item without an OLE object only records its state: OLEIVERB_HIDE gives loadedState, and
    // other verbs make it active in the given view. Close below resets both members.
    m_pView = pView;
    m_nItemState = nVerb == OLEIVERB_HIDE ? UINT(loadedState) : UINT(activeUIState);
    return TRUE;
}

void CQVOleRectItem::Close(OLECLOSE dwCloseOption)
{
    if (m_lpObject) {
        CQVOleControlItem::Close(dwCloseOption);
        return;
    }
    m_nItemState = loadedState;
    m_pView = nullptr;
}

namespace {

template <class Write>
void ExchangeItem(CQVOleRectItem* item, CArchive& ar, int version, Write write)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    CQVRWExchange ex(version);
    ex.SetQVDoc(doc);
    ex.Begin(ar);
    if (ar.IsLoading()) {
        ex.SetCurOleRectItem(item);
        // The cast decides how many blocks are read, one for a plain rectangle item and two for a
        // cell. The write callback must produce the same blocks in the same order.
        auto* cell = dynamic_cast<CQVCell*>(item);
        if (cell)
            ex.SetCurQVCell(cell);
        ex.Read(); // the rectangle's block
        if (cell)
            ex.Read(); // then the cell's
    } else {
        write(ex);
    }
    ex.End();
}

// The client item, the exchange records, then the companion.
template <class Write>
void SerializeItem(CQVOleRectItem* item, CArchive& ar, int version, Write write)
{
    if (!dynamic_cast<CQVDoc*>(ar.m_pDocument))
        return;
    // The qualified call runs just the client item's part. A virtual call would come back to the
    // item's own Serialize and never end.
    item->COleClientItem::Serialize(ar);
    ExchangeItem(item, ar, version, write);
    if (ar.IsLoading()) {
        CObject* o = ar.ReadObject(RUNTIME_CLASS(CQVOleItem));
        auto* companion = dynamic_cast<CQVOleItem*>(o);
        // An object of the wrong class is deleted first, as nothing else would own it once the
        // exception is thrown.
        if (o && !companion) {
            delete o;
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        // An item written without a companion (made for loading and never bound) has none.
        delete item->m_pOleItem;
        // The loaded companion replaces the current one, possibly with null. It is unbound while
        // being read, and Initialize ties it to this item afterwards.
        item->m_pOleItem = companion;
        if (companion)
            companion->Initialize(item);
    } else {
        ar.WriteObject(item->m_pOleItem);
    }
}

} // namespace

void CQVOleRectItem::SerializeV4(CArchive& ar)
{
    SerializeItem(this, ar, 1, [this](CQVRWExchange& ex) { ex.WriteOleRectItem(this); });
}

void CQVOleRectItem::Serialize(CArchive& ar)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    if (doc->GetRWVersion() == 1)
        SerializeV4(ar);
    else
        SerializeItem(this, ar, 0, [this](CQVRWExchange& ex) { ex.WriteOleRectItem(this); });
}

IMPLEMENT_SERIAL(CQVCell, CQVFieldItem, 0)

// The rectangle's records and the cell's in one exchange; a loaded cell shows what its engine
// part holds at once.
void CQVCell::Serialize(CArchive& ar)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    // SerializeV4 does its own refresh after loading, hence the return.
    if (doc->GetRWVersion() == 1) {
        SerializeV4(ar);
        return;
    }
    SerializeItem(this, ar, 0, [this](CQVRWExchange& ex) {
        // The rectangle's block has to be written before the cell's, because ExchangeItem reads
        // them in that order.
        ex.WriteOleRectItem(this);
        ex.WriteQVCell(this);
    });
    if (ar.IsLoading()) {
        // The refresh runs before the flag is cleared, so a change mark it may leave does not
        // outlast loading.
        RefreshFromEngine();
        ClearModifiedFlag();
    }
}

void CQVCell::SerializeV4(CArchive& ar)
{
    SerializeItem(this, ar, 1, [this](CQVRWExchange& ex) {
        ex.WriteOleRectItem(this);
        ex.WriteQVCell(this);
    });
    // The refresh needs the engine part that the exchange has just read, so it follows
    // SerializeItem and is skipped when storing.
    if (ar.IsLoading())
        RefreshFromEngine();
}

