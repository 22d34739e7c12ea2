/*
 * Serves a copied selection to the clipboard from a private document made at the moment of
 * copying. Formats are only offered at first; when a reader asks, OnRenderData settles the medium,
 * Rendered writes the bytes and keeps them, and FillGlobal or StorageOfBytes turns them into a
 * memory block or a storage. An empty byte string stands for a failed rendering and is kept like
 * any other, so a failed format is not tried again.
 */
#include "apps/qvwrite/view/WOleDataSource.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/text/TextBody.h"

#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace {

UINT NativeFormat() { return ::RegisterClipboardFormatW(u"Orvanta Write 2004"); }
UINT RtfFormat() { return ::RegisterClipboardFormatW(u"Rich Text Format"); }
UINT HtmlFormat() { return ::RegisterClipboardFormatW(u"HTML Format"); }

// bytes, plus a terminating 0 for text, into *phGlobal (made when null; else it must be large
// enough).
BOOL FillGlobal(const std::string& bytes, bool text, HGLOBAL* phGlobal)
{
    // Text takes one byte more for its closing 0: "abc" needs 4 bytes, and c_str() below supplies
    // the fourth.
    const SIZE_T size = bytes.size() + (text ? 1 : 0);
    const bool made = *phGlobal == nullptr;
    if (made)
        *phGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    else if (::GlobalSize(*phGlobal) < size)
        return FALSE;
    void* p = *phGlobal ? ::GlobalLock(*phGlobal) : nullptr;
    if (!p) {
        // Only a block made here is freed; a caller's block stays the caller's.
        if (made && *phGlobal) {
            ::GlobalFree(*phGlobal);
            *phGlobal = nullptr;
        }
        return FALSE;
    }
    std::memcpy(p, bytes.c_str(), size);
    ::GlobalUnlock(*phGlobal);
    return TRUE;
}

// The native file's bytes (a compound file) opened as a storage on memory; null when they are
// not one.
IStorage* StorageOfBytes(const std::string& bytes)
{
    HGLOBAL h = nullptr;
    if (!FillGlobal(bytes, false, &h))
        return nullptr;
    ILockBytes* lockBytes = nullptr;
    // TRUE passes the memory to the lock bytes, which free it with their last reference. Until
    // this succeeds the block has to be freed here.
    if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lockBytes))) {
        ::GlobalFree(h);
        return nullptr;
    }
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                          &storage)))
        storage = nullptr;
    // The opened storage holds its own reference, so the lock bytes and their memory live as long
    // as the storage does.
    lockBytes->Release();
    return storage;
}

} // namespace

IMPLEMENT_DYNAMIC(CWOleDataSource, COleDataSource)

CWOleDataSource::CWOleDataSource(const CTextBody& body)
    : m_pDocument(CopyRangeToClipboardDocument(body, body.selStart, body.selEnd))
{
}

CWOleDataSource::~CWOleDataSource() = default;

void CWOleDataSource::DelayRichFormats()
{
    FORMATETC fmt{CLIPFORMAT(RtfFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    DelayRenderData(fmt.cfFormat, &fmt);
    fmt.cfFormat = CLIPFORMAT(NativeFormat());
    fmt.tymed = TYMED_HGLOBAL | TYMED_ISTORAGE;
    DelayRenderData(fmt.cfFormat, &fmt);
    if (CWDocument::htmlWriter) {
        fmt.cfFormat = CLIPFORMAT(HtmlFormat());
        fmt.tymed = TYMED_HGLOBAL;
        DelayRenderData(fmt.cfFormat, &fmt);
    }
}

const std::string& CWOleDataSource::Rendered(UINT format)
{
    // The first request makes an unset slot; a set but empty string marks a failure. The returned
    // reference stays valid when other formats are added, as a map does not move its entries.
    std::optional<std::string>& slot = m_rendered[format];
    if (!slot) {
        ++m_nRendered;
        if (!m_pDocument)
            slot.emplace();
        else if (format == NativeFormat())
            slot = SaveClipboardNative(*m_pDocument);
        else if (format == RtfFormat())
            slot = SaveClipboardRtf(*m_pDocument);
        else
            slot = SaveClipboardHtml(*m_pDocument);
    }
    return *slot;
}

BOOL CWOleDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (!lpFormatEtc || !lpStgMedium)
        return FALSE;
    const UINT format = lpFormatEtc->cfFormat;
    const bool native = format == NativeFormat();
    if (!native && format != RtfFormat() && format != HtmlFormat())
        return COleDataSource::OnRenderData(lpFormatEtc, lpStgMedium);
    const bool fresh = lpStgMedium->tymed == TYMED_NULL;
    // A storage is handed out when the caller brought one, or when it takes a storage but no
    // global memory. A reader with an empty medium that takes both gets the memory block further
    // down.
    if (native && (lpFormatEtc->tymed & TYMED_ISTORAGE) &&
        (lpStgMedium->tymed == TYMED_ISTORAGE || (fresh && !(lpFormatEtc->tymed & TYMED_HGLOBAL)))) {
        const std::string& bytes = Rendered(format);
        IStorage* storage = bytes.empty() ? nullptr : StorageOfBytes(bytes);
        if (!storage)
            return FALSE;
        if (fresh) {
            lpStgMedium->tymed = TYMED_ISTORAGE;
            // The reader owns the storage from here: with no pUnkForRelease, releasing the medium
            // releases it.
            lpStgMedium->pstg = storage;
            lpStgMedium->pUnkForRelease = nullptr;
            return TRUE;
        }
        // The caller's storage gets the document's streams and keeps them.
        HRESULT hr = lpStgMedium->pstg ? storage->CopyTo(0, nullptr, nullptr, lpStgMedium->pstg) : E_INVALIDARG;
        if (SUCCEEDED(hr))
            hr = lpStgMedium->pstg->Commit(STGC_DEFAULT);
        storage->Release();
        return SUCCEEDED(hr);
    }
    if (!(lpFormatEtc->tymed & TYMED_HGLOBAL) || !(fresh || lpStgMedium->tymed == TYMED_HGLOBAL))
        return FALSE;
    // Nothing is handed out for what could not be written, never an empty block.
    const std::string& bytes = Rendered(format);
    if (bytes.empty())
        return FALSE;
    // A block the caller brought is filled in place and has to be large enough, since its handle
    // cannot change.
    HGLOBAL h = fresh ? nullptr : lpStgMedium->hGlobal;
    if (!FillGlobal(bytes, !native, &h))
        return FALSE;
    lpStgMedium->tymed = TYMED_HGLOBAL;
    lpStgMedium->hGlobal = h;
    if (fresh)
        lpStgMedium->pUnkForRelease = nullptr;
    return TRUE;
}
