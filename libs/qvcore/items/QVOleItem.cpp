#include "libs/qvcore/items/QVOleItem.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/View.h"

IMPLEMENT_SERIAL(CQVOleItem, CObject, 1)

CQVOleItem::CQVOleItem() = default;
CQVOleItem::~CQVOleItem() = default;

CQVDoc* CQVOleItem::GetDocument() const { return m_pRectItem ? m_pRectItem->GetQVDocument() : nullptr; }

CView* CQVOleItem::GetActiveView() const { return m_pRectItem ? m_pRectItem->GetActiveView() : nullptr; }

void CQVOleItem::Invalidate(CView* pNotThis)
{
    if (CQVDoc* doc = GetDocument())
        doc->UpdateAllViews(pNotThis, 0, this);
}

void CQVOleItem::OnChange(int nCode, DWORD)
{
    if (!m_pRectItem)
        return;
    switch (nCode) {
    case OLE_CHANGED:
        m_pRectItem->UpdateExtent();
        Invalidate(nullptr);
        break;
    case OLE_CHANGED_STATE:
    case OLE_CHANGED_ASPECT:
        Invalidate(nullptr);
        break;
    default:
        break;
    }
}

BOOL CQVOleItem::OnChangeItemPosition(const CRect&) { return m_pRectItem != nullptr; }

namespace {
// n × 10 / 254 rounded half away from zero (HIMETRIC to tenths of a millimetre's view units).
int ScaleDown(int n)
{
    const long long p = (long long)n * 10;
    const long long q = ((p < 0 ? -p : p) + 127) / 254;
    return int(p < 0 ? -q : q);
}
} // namespace

BOOL CQVOleItem::GetViewSize(CSize& size)
{
    size.cx = ScaleDown(size.cx);
    size.cy = ScaleDown(size.cy);
    return TRUE;
}

namespace {

void Exchange(CQVOleItem* item, CArchive& ar, int version)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    CQVRWExchange ex(version);
    ex.SetQVDoc(doc);
    ex.SetCurOleItem(item);
    ex.Begin(ar);
    if (ar.IsLoading())
        ex.Read();
    else
        ex.WriteOleItem(item);
    ex.End();
}

} // namespace

void CQVOleItem::Serialize(CArchive& ar)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    if (doc->GetRWVersion() == 1) {
        SerializeV4(ar);
        return;
    }
    Exchange(this, ar, 0);
}

void CQVOleItem::SerializeV4(CArchive& ar) { Exchange(this, ar, 1); }

namespace {

LONG_PTR PictureValue(const COleDispatchDriver& d, DISPID id)
{
    VARIANT v;
    VariantInit(&v);
    d.GetProperty(id, VT_VARIANT, &v);
    LONG_PTR r = v.vt == VT_I8 || v.vt == VT_UI8 ? LONG_PTR(v.llVal) : LONG_PTR(v.lVal);
    VariantClear(&v);
    return r;
}

} // namespace

LONG_PTR CQVOlePicture::GetHandle() const { return PictureValue(*this, 0); }
LONG_PTR CQVOlePicture::GetHPal() const { return PictureValue(*this, 2); }

short CQVOlePicture::GetType() const
{
    short v = 0;
    GetProperty(3, VT_I2, &v);
    return v;
}

LONG CQVOlePicture::GetWidth() const
{
    LONG v = 0;
    GetProperty(4, VT_I4, &v);
    return v;
}

LONG CQVOlePicture::GetHeight() const
{
    LONG v = 0;
    GetProperty(5, VT_I4, &v);
    return v;
}
