#include "servers/qvdraw/containers/Group.h"

#include <limits>

namespace qvdraw {

// ---- root drawing ----

CRootDrawing::~CRootDrawing() = default;

HRESULT CRootDrawing::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcom::uuid_of<IRootDrawing>())
        return Answer<IRootDrawing>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingContainer>())
        return Answer<IDrawingContainer>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingGroup>())
        return Answer<IDrawingGroup>(this, pp);
    if (iid == qvcom::uuid_of<IPersistStream>())
        return Answer<IPersistStream>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    return E_NOINTERFACE;
}

STDMETHODIMP CRootDrawing::GetClassID(CLSID* pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = CLSID_RootDrawing;
    return S_OK;
}

// The page's own properties are the host's: the root names no pages.
STDMETHODIMP CRootDrawing::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

HRESULT CRootDrawing::FinalConstruct()
{
    HRESULT hr = NewAttributeSet(&m_attributes);
    if (FAILED(hr))
        return hr;
    m_attributes->SetAttribute(443, 1);
    m_attributes->SetAttribute(385, 0x08000000);
    m_attributes->SetAttribute(831, 0x00010001);
    return S_OK;
}

void CRootDrawing::FinalRelease()
{
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        m->SetContainer(nullptr);
        m->Release();
    }
    m_list.members.Clear();
    if (m_attributes)
        m_attributes->Release();
    m_attributes = nullptr;
}

STDMETHODIMP CRootDrawing::GetDocument(IUnknown** pp)
{
    if (pp)
        *pp = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CRootDrawing::GetContainerType(LONG* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 0;
    return S_OK;
}

STDMETHODIMP CRootDrawing::Add(IDrawing* pDrawing, INT nPos)
{
    return m_list.Add(pDrawing, nPos, static_cast<IDrawingContainer*>(this));
}

STDMETHODIMP CRootDrawing::Count(INT* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    *pCount = INT(m_list.members.Count());
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetAttributtes(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_attributes;
    if (m_attributes)
        m_attributes->AddRef();
    return S_OK;
}

STDMETHODIMP CRootDrawing::Update()
{
    if (m_sink)
        m_sink->OnAttributesOperation(4, m_attributes);
    return S_OK;
}

STDMETHODIMP CRootDrawing::TranslateColor(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor)
{
    if (!pColor)
        return E_INVALIDARG;
    if (m_sink)
        return m_sink->TranslateColor(dwFlags, propertyId, color, pColor);
    *pColor = color;
    return S_OK;
}

STDMETHODIMP CRootDrawing::Draw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    g->PushTransform();
    g->PushAttributes();
    g->SetAttributes(m_attributes);
    g->Draw();
    g->PopAttributes();
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        m->Draw(g);
        m->Release();
    }
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetNaturalInterface(IUnknown** pp)
{
    if (pp)
        *pp = nullptr;
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetContainer(IDrawingContainer** pp)
{
    if (pp)
        *pp = nullptr;
    return S_FALSE;
}

STDMETHODIMP CRootDrawing::GetId(LONG_PTR* pId)
{
    if (!pId)
        return E_INVALIDARG;
    *pId = m_id;
    return S_OK;
}

STDMETHODIMP CRootDrawing::SetId(LONG_PTR Id)
{
    m_id = Id;
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetAttributes(IAttributeSet** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_attributes;
    if (m_attributes)
        m_attributes->AddRef();
    return S_OK;
}

// A null set is refused: the page's attributes must stay.
STDMETHODIMP CRootDrawing::SetAttributes(IAttributeSet* p)
{
    if (!p)
        return E_INVALIDARG;
    p->AddRef();
    if (m_attributes)
        m_attributes->Release();
    m_attributes = p;
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = -1;
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetTransform(_tagMatrix_i* m)
{
    if (m)
        *m = Identity();
    return S_OK;
}

HRESULT CRootDrawing::EmptyBox(_tagAARect_i* box, HRESULT hr)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (box)
        *box = {inf, inf, -inf, -inf};
    return hr;
}

STDMETHODIMP CRootDrawing::GetControlPoints(IControlPoints** pp)
{
    if (pp)
        *pp = nullptr;
    return S_OK;
}

STDMETHODIMP CRootDrawing::QueryHitPoint(_tagPoint_i*, float, ULONG* pHit)
{
    if (pHit)
        *pHit = 0;
    return S_OK;
}

STDMETHODIMP CRootDrawing::SetClientObjectSink(IClientObjectSink* pSink)
{
    if (m_sink)
        m_sink->OnDisconnect(nullptr);
    m_sink = pSink;
    if (m_sink)
        m_sink->OnConnected(nullptr);
    return S_OK;
}

STDMETHODIMP CRootDrawing::GetClientObjectSink(IClientObjectSink** pp)
{
    if (pp)
        *pp = nullptr;
    return S_OK;
}

STDMETHODIMP CRootDrawing::get_Zorder(INT* pPos)
{
    if (pPos)
        *pPos = 0;
    return S_OK;
}

STDMETHODIMP CRootDrawing::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    switch (dwFlags & 0xFF) {
    case 1:
    case 8:
        if (m_sink)
            m_sink->OnAttributesOperation(dwFlags & 0xFF, m_attributes);
        return S_OK;
    case 2: {
        if (!ppSet)
            return E_INVALIDARG;
        *ppSet = nullptr;
        IAttributeSet* set = nullptr;
        HRESULT hr = NewAttributeSet(&set);
        if (FAILED(hr))
            return hr;
        set->Combine(m_attributes, 0);
        IAttributeSet* parent = nullptr;
        m_attributes->GetParentSet(&parent);
        set->SetParentSet(parent);
        if (m_sink)
            m_sink->OnAttributesOperation(2, set);
        *ppSet = set;
        return S_OK;
    }
    default:
        return S_OK;
    }
}

STDMETHODIMP CRootDrawing::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 0;
    return S_OK;
}

STDMETHODIMP CRootDrawing::get_MSAnchor(_tagAARect_i* p)
{
    if (!p)
        return E_INVALIDARG;
    return EmptyBox(p, S_FALSE);
}

STDMETHODIMP CRootDrawing::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    return E_FAIL;
}

// ---- drawing document ----

CDrawingDocument::~CDrawingDocument() = default;

HRESULT CDrawingDocument::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcom::uuid_of<IDrawingDocument>())
        return Answer<IDrawingDocument>(this, pp);
    if (iid == qvcom::uuid_of<IPersistStream>())
        return Answer<IPersistStream>(this, pp);
    return E_NOINTERFACE;
}

STDMETHODIMP CDrawingDocument::GetClassID(CLSID* pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = CLSID_DrawingDocument;
    return S_OK;
}

STDMETHODIMP CDrawingDocument::AddRoot(IRootDrawing** ppRoot)
{
    if (!ppRoot)
        return E_INVALIDARG;
    *ppRoot = nullptr;
    ComObject<CRootDrawing>* root = nullptr;
    if (FAILED(NewObject<CRootDrawing>(&root)))
        return E_FAIL;
    HRESULT hr = root->QueryInterface(qvcom::uuid_of<IRootDrawing>(), reinterpret_cast<void**>(ppRoot));
    root->Release();
    return hr;
}

// ---- simple text ----

CSimpleText::~CSimpleText() = default;

HRESULT CSimpleText::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<I_attributes_management>())
        return Answer<I_attributes_management>(this, pp);
    return E_NOINTERFACE;
}

HRESULT CSimpleText::FinalConstruct()
{
    HRESULT hr = DrawingImpl::FinalConstruct();
    m_box = {-50, -50, 50, 50};
    return hr;
}

HRESULT CSimpleText::DrawBox(IGraphics* g, bool tool)
{
    if (!g)
        return E_INVALIDARG;
    BeginDraw(g);
    g->ClearPath();
    g->AddPath(nullptr);
    g->CreateSubpath(m_box.Xmin, m_box.Ymin);
    g->PutLineSegment(m_box.Xmin, m_box.Ymax, 1);
    g->PutLineSegment(m_box.Xmax, m_box.Ymax, 1);
    g->PutLineSegment(m_box.Xmax, m_box.Ymin, 1);
    g->PutLineSegment(m_box.Xmin, m_box.Ymin, 1);
    g->CloseSubpath();
    tool ? g->ToolDraw() : g->Draw();
    g->ClearPath();
    g->PopAttributes();
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP CSimpleText::GetNaturalInterface(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = static_cast<IDrawing*>(this);
    return S_OK;
}

STDMETHODIMP CSimpleText::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 2;
    return S_OK;
}

STDMETHODIMP CSimpleText::ModifyTransform(_tagMatrix_i* m, LONG)
{
    if (!m)
        return E_INVALIDARG;
    ModifyAboutCentre(*m);
    UpdateAbsolute();
    return S_OK;
}

STDMETHODIMP CSimpleText::SetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    m_box = *box;
    return S_OK;
}

STDMETHODIMP CSimpleText::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    if (dwFlags == 2 && ppSet) {
        *ppSet = m_attributes;
        if (m_attributes)
            m_attributes->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CSimpleText::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 0;
    return S_OK;
}

STDMETHODIMP CSimpleText::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    return E_NOTIMPL;
}

} // namespace qvdraw
