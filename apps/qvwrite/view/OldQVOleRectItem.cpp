/*
 * Turns the stored record of an embedded object into a live OLE item shown in the text.
 * ParseOldRecord decodes the bytes; CreateFromOldRecord then makes the item, names its storage,
 * has the object loaded and wraps the item in a GOle. The name has to be set before the load,
 * because it selects the sub-storage to open. Load failures travel as COleException and end in
 * CreateFromOldRecord as an error code and a null result.
 */
#include "apps/qvwrite/view/OldQVOleRectItem.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"
#include "platform/win/WinBase.h"

#include <algorithm>

IMPLEMENT_SERIAL(CWOldQVOleRectItem, CQVOleRectItem, 0)

CWOldQVOleRectItem::CWOldQVOleRectItem() = default;
CWOldQVOleRectItem::CWOldQVOleRectItem(COleDocument* pDoc, CQVOleItem* pOleItem) : CQVOleRectItem(pDoc, pOleItem) {}
CWOldQVOleRectItem::~CWOldQVOleRectItem() = default;

void CWOldQVOleRectItem::SetStorageName(LPCWSTR name)
{
    // Stopping at 63 leaves the last unit for the terminator. A null name gives an empty string.
    size_t n = 0;
    for (; name && name[n] && n < 63; ++n)
        m_szStorageName[n] = name[n];
    m_szStorageName[n] = 0;
}

void CWOldQVOleRectItem::LoadObjectFromStorage()
{
    IStorage* root = m_pDocument ? m_pDocument->m_lpRootStg : nullptr;
    if (!root)
        AfxThrowOleException(E_UNEXPECTED);
    IStorage* storage = nullptr;
    HRESULT hr = root->OpenStorage(m_szStorageName, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                   nullptr, 0, &storage);
    if (FAILED(hr) || !storage)
        AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    // The old storage is released only once the new one is open, so a failed open leaves it in
    // place.
    if (m_lpStorage)
        m_lpStorage->Release();
    m_lpStorage = storage;
    IUnknown* unknown = nullptr;
    hr = OleLoad(m_lpStorage, IID_IUnknown, &m_xOleClientSite, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown)
        AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    IOleObject* object = nullptr;
    hr = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    // The query took its own reference, so this one is dropped whether or not it succeeded.
    unknown->Release();
    if (FAILED(hr) || !object)
        AfxThrowOleException(E_OUTOFMEMORY);
    if (m_lpObject)
        m_lpObject->Release();
    // FinishCreate works on m_lpObject, so the object must be in place before that call.
    m_lpObject = object;
    if (!FinishCreate(S_OK))
        AfxThrowOleException(E_FAIL);
}

BOOL CWOldQVOleRectItem::UpdateSizeFromExtent()
{
    CSize extent;
    if (!GetCachedExtent(&extent, m_nDrawAspect))
        return FALSE;
    const CSize base = GetBaseSize();
    if (extent == base)
        return FALSE;
    if (base == CSize(0, 0)) {
        CSize size = extent;
        if (m_pOleItem)
            m_pOleItem->GetViewSize(size);
        SetSize(size);
    } else if (!IsInPlaceActive() && base.cx != 0 && base.cy != 0) {
        const CSize size = GetSize();
        // Keeps the user's scaling: a width of 300 on a base of 200 becomes 600 when the extent
        // grows to 400.
        SetSize(CSize(MulDiv(size.cx, extent.cx, base.cx), MulDiv(size.cy, extent.cy, base.cy)));
    }
    // The base moves even when the size was left alone, so the next call compares with this
    // extent.
    SetBaseSize(extent);
    return TRUE;
}

BOOL CWOldQVOleRectItem::ParseOldRecord(std::span<const BYTE> bytes, OldRecord& record)
{
    if (bytes.size() < OldRecordSize)
        return FALSE;
    // Low byte first, then sign-extended: the bytes FE FF give -2, which is stored as 0 below.
    auto i16 = [&](size_t at) { return INT(SHORT(WORD(bytes[at] | bytes[at + 1] << 8))); };
    const std::span<const BYTE> name = bytes.subspan(4, 32);
    int length = 0;
    while (length < 32 && name[size_t(length)] != 0)
        ++length;
    std::u16string wide(size_t(length), u'\0');
    // The conversion rejects a length of 0, so an empty name skips it. A failed conversion also
    // yields an empty name, which CreateFromOldRecord refuses with E_INVALIDARG.
    const int n = length == 0 ? 0
                              : MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(name.data()), length,
                                                    wide.data(), length);
    wide.resize(size_t(std::max(n, 0)));
    // A negative size is no size.
    record.width = std::max(i16(0), 0);
    record.height = std::max(i16(2), 0);
    record.storageName = std::move(wide);
    return TRUE;
}

GOle* CWOldQVOleRectItem::CreateFromOldRecord(const OldRecord& record, CTextBody& body, int pos, HRESULT* pError)
{
    if (pError)
        *pError = S_OK;
    CWDocument* doc = body.document;
    if (!doc || record.storageName.empty()) {
        if (pError)
            *pError = E_INVALIDARG;
        return nullptr;
    }
    auto* item = new CWOldQVOleRectItem(doc, nullptr);
    item->SetStorageName(record.storageName.c_str());
    try {
        item->LoadObjectFromStorage();
    } catch (COleException* e) {
        // The code is copied out before e->Delete() frees the exception.
        if (pError)
            *pError = e->m_sc;
        e->Delete();
        item->Delete();
        return nullptr;
    }
    auto* object = new GOle(pos, item, &body);
    item->UpdateSizeFromExtent();
    object->m_nWidth = record.width;
    object->m_nHeight = record.height;
    return object;
}
