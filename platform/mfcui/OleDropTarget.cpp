/*
 * Wraps a data object for reading its formats and passes OLE drag and drop calls on to a view.
 * COleDataObject either owns its interface or borrows it, as set on Attach, and returns data as a
 * medium, a memory handle or a CFile. COleDropTarget keeps the dragged object from DragEnter until
 * DragLeave, Drop or Revoke, because DragOver is not given one. Its interface methods convert the
 * point to client coordinates, lend the object to the On... methods and cut the answer down to the
 * effects the source allows.
 */
#include "platform/mfcui/OleDropTarget.h"

#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/Wnd.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace {
constexpr DWORD kAnyMedium = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_MFPICT |
                             TYMED_ENHMF;

// The clipboard format argument wins over the one in a given FORMATETC; the other fields of that
// structure are kept. Without one, the request is for the whole content (lindex -1) in the media
// of tymed.
FORMATETC formatOf(CLIPFORMAT cf, const FORMATETC* given, DWORD tymed)
{
    FORMATETC fe = given ? *given : FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, tymed};
    fe.cfFormat = cf;
    return fe;
}
} // namespace

COleDataObject::COleDataObject() = default;

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    // The object held before is let go first, under its own release setting, before the new
    // setting is stored.
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

LPDATAOBJECT COleDataObject::Detach()
{
    // The caller takes over the pointer and, where the object was to be released automatically,
    // the duty to release it.
    LPDATAOBJECT d = m_lpDataObject;
    m_lpDataObject = nullptr;
    return d;
}

void COleDataObject::Release()
{
    // A borrowed interface is merely forgotten; its reference belongs to whoever lent it.
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::AttachClipboard()
{
    // Runs before the clipboard is asked, so after a failure this object is empty and not still on
    // the old data.
    Release();
    LPDATAOBJECT d = nullptr;
    if (FAILED(OleGetClipboard(&d)) || !d)
        return FALSE;
    // OleGetClipboard hands out a reference, hence the automatic release.
    Attach(d, TRUE);
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC fe = formatOf(cfFormat, lpFormatEtc, kAnyMedium);
    // Compared with S_OK because a source may answer no with S_FALSE, which SUCCEEDED would take
    // for yes.
    return m_lpDataObject->QueryGetData(&fe) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject || !lpStgMedium)
        return FALSE;
    FORMATETC fe = formatOf(cfFormat, lpFormatEtc, kAnyMedium);
    *lpStgMedium = STGMEDIUM{};
    // On success the caller owns the medium and ends it with ReleaseStgMedium. On failure it is
    // reset, so nothing the source left in it is mistaken for data.
    if (FAILED(m_lpDataObject->GetData(&fe, lpStgMedium))) {
        *lpStgMedium = STGMEDIUM{};
        return FALSE;
    }
    return TRUE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC fe = formatOf(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    // Set even when the caller's FORMATETC names other media, as only a memory handle can be
    // returned.
    fe.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium{};
    if (FAILED(m_lpDataObject->GetData(&fe, &medium)) || medium.tymed != TYMED_HGLOBAL) {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    if (medium.pUnkForRelease) {
        // The data is not ours to keep.
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    // The handle now belongs to the caller, who frees it; the medium is deliberately not released
    // on this path.
    return medium.hGlobal;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC fe = formatOf(cfFormat, lpFormatEtc, TYMED_ISTREAM | TYMED_HGLOBAL | TYMED_FILE);
    // Keeps only the media handled below. A request for TYMED_HGLOBAL | TYMED_GDI (1 + 16) masked
    // with 7 leaves 1; one for TYMED_GDI alone leaves 0 and returns null without asking the
    // source.
    fe.tymed &= TYMED_ISTREAM | TYMED_HGLOBAL | TYMED_FILE;
    STGMEDIUM medium{};
    if (!fe.tymed || FAILED(m_lpDataObject->GetData(&fe, &medium)))
        return nullptr;
    CFile* file = nullptr;
    switch (medium.tymed) {
    case TYMED_ISTREAM: {
        // The file takes over one reference and ReleaseStgMedium drops another, so a second one is
        // needed.
        medium.pstm->AddRef();
        auto* f = new COleStreamFile(medium.pstm);
        // The source may hand over the stream positioned at its end, where a read would return
        // nothing.
        f->SeekToBegin();
        file = f;
        break;
    }
    case TYMED_HGLOBAL: {
        // The file owns its block: a shared one is copied first.
        HGLOBAL h = medium.hGlobal;
        if (medium.pUnkForRelease) {
            SIZE_T n = ::GlobalSize(h);
            // An empty block still gets one byte, since a moveable allocation of size 0 gives a
            // discarded block that cannot be locked.
            HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
            if (copy && n)
                std::memcpy(::GlobalLock(copy), ::GlobalLock(h), n);
            if (copy) {
                ::GlobalUnlock(copy);
                ::GlobalUnlock(h);
            }
            h = copy;
        } else {
            // With TYMED_NULL the ReleaseStgMedium below leaves the block alone; otherwise it
            // would free memory the file is using.
            medium.tymed = TYMED_NULL; // handed to the file
        }
        if (h) {
            auto* f = new CSharedFile(GMEM_MOVEABLE);
            f->SetHandle(h, FALSE);
            file = f;
        }
        break;
    }
    case TYMED_FILE: {
        auto* f = new CFile;
        if (f->Open(medium.lpszFileName, CFile::modeRead | CFile::shareDenyWrite))
            file = f;
        else
            delete f;
        break;
    }
    default: break;
    }
    ReleaseStgMedium(&medium);
    return file;
}

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDropTarget, CCmdTarget)
    INTERFACE_PART(COleDropTarget, IID_IDropTarget, DropTarget)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleDropTarget, DropTarget)

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    // One target serves one window at a time: a second Register fails until Revoke has cleared
    // m_pWnd.
    if (!pWnd || !pWnd->m_hWnd || m_pWnd)
        return FALSE;
    if (FAILED(RegisterDragDrop(pWnd->m_hWnd, &m_xDropTarget)))
        return FALSE;
    m_pWnd = pWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    // The window object is read here, so it must outlive the registration or Revoke must be called
    // first. If its handle is already gone, only the pointer is dropped.
    if (m_pWnd && m_pWnd->m_hWnd)
        RevokeDragDrop(m_pWnd->m_hWnd);
    m_pWnd = nullptr;
    // A drag may be in progress when the target is revoked, and its object is still held then.
    if (m_lpDataObject) {
        m_lpDataObject->Release();
        m_lpDataObject = nullptr;
    }
}

namespace {
// The class is checked before the cast. Windows that are not views give null, and the callers then
// answer with no effect or FALSE.
CView* viewOf(CWnd* wnd) { return wnd && wnd->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(wnd) : nullptr; }
} // namespace

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* v = viewOf(pWnd);
    return v ? v->OnDragEnter(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* v = viewOf(pWnd);
    return v ? v->OnDragOver(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    CView* v = viewOf(pWnd);
    return v ? v->OnDrop(pDataObject, dropEffect, point) : FALSE;
}

void COleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (CView* v = viewOf(pWnd))
        v->OnDragLeave();
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    CView* v = viewOf(pWnd);
    return v ? v->OnDragScroll(dwKeyState, point) : DROPEFFECT_NONE;
}

namespace {
CPoint ClientPoint(CWnd* wnd, POINTL pt)
{
    // OLE reports drag points in screen coordinates, while the views are given client ones.
    // Without a window the point stays as it came.
    CPoint p(pt.x, pt.y);
    if (wnd && wnd->m_hWnd)
        wnd->ScreenToClient(&p);
    return p;
}
} // namespace

STDMETHODIMP COleDropTarget::XDropTarget::DragEnter(IDataObject* pDataObj, DWORD keys, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect)
        return E_POINTER;
    // The new reference is taken before the old one is dropped, so the same object entering again
    // is not destroyed in between.
    if (pDataObj)
        pDataObj->AddRef();
    if (pThis->m_lpDataObject)
        pThis->m_lpDataObject->Release();
    pThis->m_lpDataObject = pDataObj;
    COleDataObject data;
    // Borrowed only: the reference taken above is kept in m_lpDataObject, and this wrapper must
    // not release it on return.
    data.Attach(pDataObj, FALSE);
    CPoint p = ClientPoint(pThis->m_pWnd, pt);
    // Scrolling is asked first, and the view sees the ordinary enter call only when that gives no
    // effect. The result is masked with what the source allows: copy and move allowed (3) and a
    // view answering copy (1) gives 1, while link (4) gives 0.
    DROPEFFECT e = pThis->OnDragScroll(pThis->m_pWnd, keys, p);
    if (e == DROPEFFECT_NONE)
        e = pThis->OnDragEnter(pThis->m_pWnd, &data, keys, p);
    *pdwEffect &= e;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect)
        return E_POINTER;
    COleDataObject data;
    // Uses the object kept since DragEnter, again without ownership.
    data.Attach(pThis->m_lpDataObject, FALSE);
    CPoint p = ClientPoint(pThis->m_pWnd, pt);
    DROPEFFECT e = pThis->OnDragScroll(pThis->m_pWnd, keys, p);
    if (e == DROPEFFECT_NONE)
        e = pThis->OnDragOver(pThis->m_pWnd, &data, keys, p);
    *pdwEffect &= e;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    pThis->OnDragLeave(pThis->m_pWnd);
    // The drag is over for this window, so the reference from DragEnter ends here.
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::Drop(IDataObject* pDataObj, DWORD keys, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect)
        return E_POINTER;
    COleDataObject data;
    data.Attach(pDataObj, FALSE);
    CPoint p = ClientPoint(pThis->m_pWnd, pt);
    // The view is asked once more with the final keys and point, and only effects that the source
    // also allows remain. If none does, OnDrop is not called.
    DROPEFFECT effect = *pdwEffect & pThis->OnDragOver(pThis->m_pWnd, &data, keys, p);
    // A refused drop reports no effect, so a source that was moving data does not take it for
    // moved.
    if (effect == DROPEFFECT_NONE || !pThis->OnDrop(pThis->m_pWnd, &data, effect, p))
        effect = DROPEFFECT_NONE;
    *pdwEffect = effect;
    // OLE sends no DragLeave after a Drop, so the object kept since DragEnter is released here.
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    return S_OK;
}
