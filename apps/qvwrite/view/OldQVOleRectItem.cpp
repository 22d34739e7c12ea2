#include "apps/qvwrite/view/OldQVOleRectItem.h"

#include "libs/qvcore/items/QVOleItem.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/WinBase.h"

#include <algorithm>

IMPLEMENT_SERIAL(CWOldQVOleRectItem, CQVOleRectItem, 0)

CWOldQVOleRectItem::CWOldQVOleRectItem() = default;
CWOldQVOleRectItem::CWOldQVOleRectItem(COleDocument* pDoc, CQVOleItem* pOleItem) : CQVOleRectItem(pDoc, pOleItem) {}
CWOldQVOleRectItem::~CWOldQVOleRectItem() = default;

void CWOldQVOleRectItem::SetStorageName(LPCWSTR name)
{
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
    if (m_lpStorage)
        m_lpStorage->Release();
    m_lpStorage = storage;
    IUnknown* unknown = nullptr;
    hr = OleLoad(m_lpStorage, IID_IUnknown, &m_xOleClientSite, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown)
        AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    IOleObject* object = nullptr;
    hr = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    unknown->Release();
    if (FAILED(hr) || !object)
        AfxThrowOleException(E_OUTOFMEMORY);
    if (m_lpObject)
        m_lpObject->Release();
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
        SetSize(CSize(MulDiv(size.cx, extent.cx, base.cx), MulDiv(size.cy, extent.cy, base.cy)));
    }
    SetBaseSize(extent);
    return TRUE;
}
