// The data source's cache and delayed offers, the clipboard and drags it takes part in, and the
// drop source of those drags.
#include "platform/mfcui/OleDataSource.h"

#include "platform/com/ComImpl.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>


// ---- COleDropSource ----

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDropSource, CCmdTarget)
    INTERFACE_PART(COleDropSource, IID_IDropSource, DropSource)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleDropSource, DropSource)

COleDropSource::COleDropSource() : m_dwButtonCancel(MK_RBUTTON), m_dwButtonDrop(MK_LBUTTON) {}

COleDropSource::~COleDropSource() = default;

// Peeks at each queued message before removing it, so a message that settles the question is still
// there for whoever runs next. When the queue is empty, the current button state decides.
BOOL COleDropSource::OnBeginDrag(CWnd*)
{
    // The button that started it drops; the other cancels.
    if (GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0) {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    } else {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    }
    CRect start = m_rectStartDrag;
    // An empty rectangle means the caller set none, so one is built around the pointer. PtInRect
    // leaves out the right and bottom edges, hence the extra 1: with the pointer at x = 100 and a
    // drag distance of 4, the rectangle runs from 96 to 105 and holds 96 to 104, the same distance
    // on both sides.
    if (start.IsRectEmpty()) {
        DWORD pos = GetMessagePos();
        // The SHORT casts keep the sign: screen coordinates are negative on a monitor left of or
        // above the primary one.
        CPoint p(SHORT(LOWORD(pos)), SHORT(HIWORD(pos)));
        int dx = std::max(1, GetSystemMetrics(SM_CXDRAG));
        int dy = std::max(1, GetSystemMetrics(SM_CYDRAG));
        start = CRect(p.x - dx, p.y - dy, p.x + dx + 1, p.y + dy + 1);
    }
    const UINT upMsg = m_dwButtonDrop == MK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP;
    // The bound ends the wait even if dispatched handlers keep posting messages; the button state
    // then decides, as with an empty queue.
    for (int n = 0; n < 100000; ++n) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
            break;
        if (m.message == WM_QUIT || m.message == upMsg ||
            (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE))
            return m_bDragStarted = FALSE;
        if (m.message == WM_MOUSEMOVE) {
            POINT p{SHORT(LOWORD(m.lParam)), SHORT(HIWORD(m.lParam))};
            ::ClientToScreen(m.hwnd, &p);
            if (!start.PtInRect(p))
                return m_bDragStarted = TRUE; // the move stays queued for the drag
            // A move inside the rectangle has to be taken out, or the next peek would return the
            // same message again.
            PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
            continue;
        }
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
        // Other messages are dispatched so that windows keep working during the wait. Mouse
        // messages other than moves and the awaited button-up are dropped, and no window sees
        // them.
        if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // Nothing more comes headless: the drag delay passes while the button is held.
    const int vk = m_dwButtonDrop == MK_LBUTTON ? VK_LBUTTON : VK_RBUTTON;
    // GetAsyncKeyState sets the high bit while the key is down, which makes the SHORT negative.
    return m_bDragStarted = GetAsyncKeyState(vk) < 0;
}

// Cancelling is tested before dropping, so it wins when both apply. In a left-button drag, a state
// with MK_LBUTTON and MK_RBUTTON both set gives DRAGDROP_S_CANCEL.
SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    if (!(dwKeyState & m_dwButtonDrop))
        return DRAGDROP_S_DROP;
    return S_OK;
}

// Leaves the cursor to OLE, which shows its standard one for the effect; a derived class can
// override this to set its own.
SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

STDMETHODIMP COleDropSource::XDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    // The interface part is a member embedded in the COleDropSource; the macro works back from its
    // address to the enclosing object, pThis, so that the virtual method of the class is called.
    METHOD_PROLOGUE(COleDropSource, DropSource)
    return pThis->QueryContinueDrag(fEscapePressed, grfKeyState);
}

STDMETHODIMP COleDropSource::XDropSource::GiveFeedback(DWORD dwEffect)
{
    METHOD_PROLOGUE(COleDropSource, DropSource)
    return pThis->GiveFeedback(dwEffect);
}

// ---- COleDataSource ----

namespace {
// Holds no reference. It may go stale once another program takes the clipboard, so read it through
// GetClipboardOwner, which checks it with OLE.
COleDataSource* g_clipboardSource = nullptr; // the last source handed to the clipboard
}

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDataSource, CCmdTarget)
    INTERFACE_PART(COleDataSource, IID_IDataObject, DataObject)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleDataSource, DataObject)

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource()
{
    // Without this, GetClipboardOwner could later pass the address of a deleted source to OLE.
    if (g_clipboardSource == this)
        g_clipboardSource = nullptr;
    Empty();
}

// Delayed entries pass through as well: their medium is TYMED_NULL, for which ReleaseStgMedium has
// nothing to free.
void COleDataSource::Empty()
{
    for (auto& e : m_entries)
        ReleaseStgMedium(&e.medium);
    m_entries.clear();
}

void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!lpStgMedium || lpStgMedium->tymed == TYMED_NULL)
        return;
    // The entry must describe the medium really held, so format and tymed are overwritten even
    // when the caller gives a FORMATETC. The target device is dropped because its pointer belongs
    // to the caller and would be kept beyond the call.
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, lpStgMedium->tymed};
    fmt.cfFormat = cfFormat;
    fmt.ptd = nullptr;
    fmt.tymed = lpStgMedium->tymed;
    // A cached medium replaces what was cached or promised for the format and aspect.
    std::erase_if(m_entries, [&](Entry& e) {
        // A delayed offer goes whatever its tymed, while a cached medium goes only if it is of the
        // same kind. Global memory and a stream cached for one format can therefore stand side by
        // side.
        bool same = e.fmt.cfFormat == fmt.cfFormat && e.fmt.dwAspect == fmt.dwAspect &&
                    (e.medium.tymed == TYMED_NULL || e.fmt.tymed == fmt.tymed);
        if (same)
            ReleaseStgMedium(&e.medium);
        return same;
    });
    // The medium is copied as a plain struct, so the caller must not free it afterwards. Caching a
    // format again puts it at the end, which also changes its place in EnumFormatEtc.
    m_entries.push_back({fmt, *lpStgMedium});
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = hGlobal;
    CacheData(cfFormat, &m, lpFormatEtc);
}

// Keeps at most one delayed entry per format and aspect. A second call overwrites the first in
// place instead of merging: offering TYMED_HGLOBAL and then TYMED_ISTREAM leaves only the stream
// on offer. A medium already cached for the format is not touched.
void COleDataSource::DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    fmt.cfFormat = cfFormat;
    fmt.ptd = nullptr;
    for (auto& e : m_entries) {
        if (e.fmt.cfFormat == fmt.cfFormat && e.fmt.dwAspect == fmt.dwAspect && e.medium.tymed == TYMED_NULL) {
            e.fmt = fmt;
            return;
        }
    }
    m_entries.push_back({fmt, STGMEDIUM{}});
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC fmt = lpFormatEtc ? *lpFormatEtc
                                : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM | TYMED_HGLOBAL};
    DelayRenderData(cfFormat, &fmt);
}

// Each call adds a reference that the caller must release.
IDataObject* COleDataSource::GetDataObject()
{
    m_xDataObject.AddRef();
    return &m_xDataObject;
}

// The source must have been created with new, and the caller must not use it afterwards: this
// gives up the creator's reference, and if OleSetClipboard took none, the object is deleted here.
void COleDataSource::SetClipboard()
{
    if (SUCCEEDED(OleSetClipboard(&m_xDataObject)))
        g_clipboardSource = this;
    InternalRelease(); // the clipboard's reference is the only one now
}

void PASCAL COleDataSource::FlushClipboard()
{
    if (GetClipboardOwner())
        OleFlushClipboard();
}

// Asks OLE each time, since another program may have replaced the clipboard's contents without the
// remembered pointer being cleared.
COleDataSource* PASCAL COleDataSource::GetClipboardOwner()
{
    COleDataSource* s = g_clipboardSource;
    if (s && OleIsCurrentClipboard(&s->m_xDataObject) == S_OK)
        return s;
    return nullptr;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource)
{
    // Can live on the stack because ::DoDragDrop returns only when the drag is over.
    COleDropSource fallback;
    COleDropSource* source = pDropSource ? pDropSource : &fallback;
    if (lpRectStartDrag)
        source->m_rectStartDrag = *lpRectStartDrag;
    // Read before the drag begins, and released only once OnBeginDrag agrees: a press that never
    // becomes a drag leaves the mouse capture as it was.
    HWND capture = ::GetCapture();
    if (!source->OnBeginDrag(capture ? CWnd::FromHandle(capture) : nullptr))
        return DROPEFFECT_NONE;
    if (capture)
        ::ReleaseCapture(); // the drag follows the pointer from here
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = ::DoDragDrop(&m_xDataObject, &source->m_xDropSource, dwEffects, &effect);
    // The effect counts only after a drop; on cancel or failure, whatever was left in it is
    // ignored.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

// Tries global memory before a stream. If the format allows both and the first attempt returns
// FALSE, OnRenderFileData can be called a second time, with a stream file, so an override must
// cope with that.
BOOL COleDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    const bool fresh = lpStgMedium->tymed == TYMED_NULL;
    if ((lpFormatEtc->tymed & TYMED_HGLOBAL) && (fresh || lpStgMedium->tymed == TYMED_HGLOBAL)) {
        HGLOBAL h = fresh ? nullptr : lpStgMedium->hGlobal;
        if (OnRenderGlobalData(lpFormatEtc, &h)) {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = h;
            return TRUE;
        }
        // Only for a new medium: the file allocates its own block, which could not take the place
        // of the one the caller supplied.
        if (fresh) {
            CSharedFile file(GMEM_MOVEABLE);
            if (OnRenderFileData(lpFormatEtc, &file)) {
                // The block grows in steps: cut it to what was written, so readers see its size.
                SIZE_T length = SIZE_T(file.GetLength());
                HGLOBAL h = file.Detach();
                if (!h)
                    return FALSE;
                // If the cut fails, the old block is still valid and is handed over uncut. An
                // empty file keeps one byte, so the block is never resized to zero.
                if (HGLOBAL cut = ::GlobalReAlloc(h, length ? length : 1, GMEM_MOVEABLE))
                    h = cut;
                lpStgMedium->tymed = TYMED_HGLOBAL;
                lpStgMedium->hGlobal = h;
                return TRUE;
            }
        }
    }
    if ((lpFormatEtc->tymed & TYMED_ISTREAM) && (fresh || lpStgMedium->tymed == TYMED_ISTREAM)) {
        COleStreamFile file;
        if (fresh) {
            if (!file.CreateMemoryStream())
                return FALSE;
        } else {
            // The stream remains the caller's, so the file gets a reference of its own.
            lpStgMedium->pstm->AddRef();
            file.Attach(lpStgMedium->pstm);
        }
        if (OnRenderFileData(lpFormatEtc, &file)) {
            if (fresh) {
                // Writing leaves the position at the end; without the rewind the receiver would
                // start reading there and find nothing.
                file.SeekToBegin();
                lpStgMedium->tymed = TYMED_ISTREAM;
                lpStgMedium->pstm = file.Detach();
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*) { return FALSE; }

BOOL COleDataSource::OnRenderFileData(LPFORMATETC, CFile*) { return FALSE; }

// Aspect and tymed are bit masks, and one shared bit is enough: an offer of TYMED_ISTREAM |
// TYMED_HGLOBAL answers a request for TYMED_HGLOBAL. The first cached match wins at once; the
// first delayed one is returned only when no cached one matches. The pointer goes into m_entries
// and is invalid once that changes.
const COleDataSource::Entry* COleDataSource::Find(const FORMATETC* fmt) const
{
    const Entry* delayed = nullptr;
    for (const auto& e : m_entries) {
        if (e.fmt.cfFormat != fmt->cfFormat || !(e.fmt.dwAspect & fmt->dwAspect) || !(e.fmt.tymed & fmt->tymed))
            continue;
        if (e.medium.tymed != TYMED_NULL)
            return &e;
        if (!delayed)
            delayed = &e;
    }
    return delayed;
}

// The caller receives a medium it must release, while the cached one stays in its entry, so the
// same format can be asked for repeatedly.
STDMETHODIMP COleDataSource::XDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!pformatetcIn || !pmedium)
        return E_POINTER;
    const Entry* e = pThis->Find(pformatetcIn);
    if (!e)
        return DV_E_FORMATETC;
    *pmedium = STGMEDIUM{};
    if (e->medium.tymed == TYMED_NULL) {
        // The renderer may cache what it makes, which changes the entries: work on a copy.
        FORMATETC fmt = e->fmt;
        // Narrowed to the kinds the caller accepts: an offer of TYMED_ISTREAM | TYMED_HGLOBAL (4 |
        // 1) asked for with TYMED_HGLOBAL (1) becomes 1, so the renderer does not make a stream.
        fmt.tymed &= pformatetcIn->tymed;
        fmt.lindex = pformatetcIn->lindex;
        // A renderer that reports success but leaves the medium empty counts as failed.
        if (!pThis->OnRenderData(&fmt, pmedium) || pmedium->tymed == TYMED_NULL) {
            ReleaseStgMedium(pmedium);
            return DV_E_FORMATETC;
        }
        return S_OK;
    }
    pmedium->tymed = e->medium.tymed;
    switch (e->medium.tymed) {
    case TYMED_HGLOBAL: {
        SIZE_T n = ::GlobalSize(e->medium.hGlobal);
        // At least one byte, because a movable block of size zero comes back discarded and cannot
        // be locked. Only n bytes are copied.
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
        if (!h)
            return E_OUTOFMEMORY;
        std::memcpy(::GlobalLock(h), ::GlobalLock(e->medium.hGlobal), n);
        ::GlobalUnlock(e->medium.hGlobal);
        ::GlobalUnlock(h);
        pmedium->hGlobal = h;
        return S_OK;
    }
    case TYMED_ISTORAGE:
    case TYMED_ISTREAM:
        // Shared: the caller's release drops its reference only.
        if (e->medium.tymed == TYMED_ISTORAGE) {
            pmedium->pstg = e->medium.pstg;
            pmedium->pstg->AddRef();
        } else {
            pmedium->pstm = e->medium.pstm;
            pmedium->pstm->AddRef();
        }
        return S_OK;
    default:
        // Set back so that the caller, on releasing the medium, does not free something it never
        // received.
        pmedium->tymed = TYMED_NULL;
        return DV_E_TYMED;
    }
}

// The caller supplies the medium, so its tymed rather than the one in the request chooses what is
// rendered. Of the cached media only a storage is copied into the caller's; other combinations
// give DV_E_TYMED.
STDMETHODIMP COleDataSource::XDataObject::GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!pformatetc || !pmedium)
        return E_POINTER;
    const Entry* e = pThis->Find(pformatetc);
    if (!e)
        return DV_E_FORMATETC;
    if (e->medium.tymed == TYMED_NULL) {
        if (pmedium->tymed == TYMED_NULL || !(e->fmt.tymed & pmedium->tymed))
            return DV_E_TYMED;
        FORMATETC fmt = e->fmt;
        fmt.tymed = pmedium->tymed;
        return pThis->OnRenderData(&fmt, pmedium) ? S_OK : DV_E_FORMATETC;
    }
    if (e->medium.tymed == TYMED_ISTORAGE && pmedium->tymed == TYMED_ISTORAGE && pmedium->pstg)
        return e->medium.pstg->CopyTo(0, nullptr, nullptr, pmedium->pstg);
    return DV_E_TYMED;
}

// Answers from the entries alone and renders nothing, so asking is cheap even for delayed formats.
STDMETHODIMP COleDataSource::XDataObject::QueryGetData(FORMATETC* pformatetc)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!pformatetc)
        return E_POINTER;
    return pThis->Find(pformatetc) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut)
{
    if (pformatetcOut)
        pformatetcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

// Receivers cannot store data here; entries come in through CacheData and the delayed offers.
STDMETHODIMP COleDataSource::XDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

namespace {
// Walks its own copy of the formats, so later changes to the source do not disturb it and it may
// outlive the source. A plain copy is enough because ptd is null in every entry.
class FormatEnum : public qvcom::ComImpl<IEnumFORMATETC> {
public:
    FormatEnum(std::vector<FORMATETC> formats, ULONG pos) : m_formats(std::move(formats)), m_pos(pos) {}
    // Returns S_FALSE when fewer were left than asked for, as COM expects: with three formats and
    // celt 5, it delivers 3 and returns S_FALSE; with celt 3 it returns S_OK.
    STDMETHODIMP Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override
    {
        ULONG n = 0;
        while (n < celt && m_pos < m_formats.size())
            rgelt[n++] = m_formats[m_pos++];
        if (pceltFetched)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        m_pos = std::min<size_t>(m_formats.size(), size_t(m_pos) + celt);
        return m_pos < m_formats.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumFORMATETC** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = new FormatEnum(m_formats, m_pos);
        return S_OK;
    }

private:
    std::vector<FORMATETC> m_formats;
    size_t m_pos;
};
} // namespace

STDMETHODIMP COleDataSource::XDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc)
{
    METHOD_PROLOGUE(COleDataSource, DataObject)
    if (!ppenumFormatEtc)
        return E_POINTER;
    *ppenumFormatEtc = nullptr;
    // Only formats to read are listed; with SetData not implemented, there are none to report for
    // DATADIR_SET.
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const auto& e : pThis->m_entries)
        formats.push_back(e.fmt);
    *ppenumFormatEtc = new FormatEnum(std::move(formats), 0);
    return S_OK;
}

STDMETHODIMP COleDataSource::XDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP COleDataSource::XDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

STDMETHODIMP COleDataSource::XDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }
