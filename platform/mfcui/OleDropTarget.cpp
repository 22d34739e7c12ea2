#include "platform/mfcui/OleDropTarget.h"

#include "platform/mfcui/Wnd.h"

COleDataObject::COleDataObject() = default;

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

LPDATAOBJECT COleDataObject::Detach()
{
    LPDATAOBJECT d = m_lpDataObject;
    m_lpDataObject = nullptr;
    return d;
}

void COleDataObject::Release()
{
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC fe = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    fe.cfFormat = cfFormat;
    return m_lpDataObject->QueryGetData(&fe) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC fe = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    fe.cfFormat = cfFormat;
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
    return medium.hGlobal;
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
    if (!pWnd || !pWnd->m_hWnd || m_pWnd)
        return FALSE;
    if (FAILED(RegisterDragDrop(pWnd->m_hWnd, &m_xDropTarget)))
        return FALSE;
    m_pWnd = pWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_pWnd && m_pWnd->m_hWnd)
        RevokeDragDrop(m_pWnd->m_hWnd);
    m_pWnd = nullptr;
    if (m_lpDataObject) {
        m_lpDataObject->Release();
        m_lpDataObject = nullptr;
    }
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
void COleDropTarget::OnDragLeave(CWnd*) {}

namespace {
CPoint ClientPoint(CWnd* wnd, POINTL pt)
{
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
    if (pDataObj)
        pDataObj->AddRef();
    if (pThis->m_lpDataObject)
        pThis->m_lpDataObject->Release();
    pThis->m_lpDataObject = pDataObj;
    COleDataObject data;
    data.Attach(pDataObj, FALSE);
    *pdwEffect &= pThis->OnDragEnter(pThis->m_pWnd, &data, keys, ClientPoint(pThis->m_pWnd, pt));
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (!pdwEffect)
        return E_POINTER;
    COleDataObject data;
    data.Attach(pThis->m_lpDataObject, FALSE);
    *pdwEffect &= pThis->OnDragOver(pThis->m_pWnd, &data, keys, ClientPoint(pThis->m_pWnd, pt));
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    pThis->OnDragLeave(pThis->m_pWnd);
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
    DROPEFFECT effect = *pdwEffect & pThis->OnDragOver(pThis->m_pWnd, &data, keys, p);
    if (effect == DROPEFFECT_NONE || !pThis->OnDrop(pThis->m_pWnd, &data, effect, p))
        effect = DROPEFFECT_NONE;
    *pdwEffect = effect;
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    return S_OK;
}
