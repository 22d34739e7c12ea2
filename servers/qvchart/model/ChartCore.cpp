/*
 * Supplies chart elements with the objects they are built from: drawings, curves, groups and
 * attribute sets. TakeClassObjects fetches the four class objects, and the New methods create
 * instances through them, so after it fails they return null. The chart holds counted references
 * to the class objects and to its data source until it is destroyed.
 */
#include "servers/qvchart/model/ChartCore.h"

#include "platform/com/ObjBase.h"
#include "servers/qvchart/model/ChartBaseObject.h"

namespace qvchart {

namespace {

// The caller owns the one reference returned. Asking for I's own interface id is what makes the
// cast from void* valid.
template <class I>
I* Create(IClassFactory* factory)
{
    if (!factory)
        return nullptr;
    void* p = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, qvcom::uuid_of<I>(), &p)))
        return nullptr;
    return static_cast<I*>(p);
}

void ReleaseClass(IClassFactory*& f)
{
    if (f)
        f->Release();
    // A cleared slot makes a repeated release harmless and has Create return null.
    f = nullptr;
}

} // namespace

// A new chart is 100 mm by 80 mm.
CChartCore::CChartCore() : m_width(10000 * kHimetricToPoints), m_height(8000 * kHimetricToPoints), m_extent{10000, 8000}
{
}

CChartCore::~CChartCore()
{
    SetDataSourcePointer(nullptr);
    ReleaseClass(m_shapeClass);
    ReleaseClass(m_curveClass);
    ReleaseClass(m_groupClass);
    ReleaseClass(m_attributeClass);
}

HRESULT CChartCore::TakeClassObjects()
{
    const CLSID* classes[] = {&CLSID_AutoShape, &CLSID_Curve, &CLSID_Group, &CLSID_AttributeSet};
    IClassFactory** slots[] = {&m_shapeClass, &m_curveClass, &m_groupClass, &m_attributeClass};
    for (int i = 0; i < 4; ++i) {
        HRESULT hr = CoGetClassObject(*classes[i], CLSCTX_ALL, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void**>(slots[i]));
        if (FAILED(hr) || !*slots[i]) {
            // All or nothing: if the third class fails, the first two are released as well.
            // Success with a null pointer is reported as E_FAIL.
            for (IClassFactory** slot : slots)
                ReleaseClass(*slot);
            return FAILED(hr) ? hr : E_FAIL;
        }
    }
    return S_OK;
}

IDrawing* CChartCore::NewShape() { return Create<IDrawing>(m_shapeClass); }
ICurve2* CChartCore::NewCurve() { return Create<ICurve2>(m_curveClass); }
IDrawingGroup* CChartCore::NewGroup() { return Create<IDrawingGroup>(m_groupClass); }
IAttributeSet* CChartCore::NewAttributeSet() { return Create<IAttributeSet>(m_attributeClass); }

void CChartCore::SetElementBox(CChartBaseObject& element, float left, float top, float right, float bottom)
{
    // The element keeps its box even when it has no drawing yet.
    element.SetBox(left, top, right, bottom);
    if (IDrawing* d = element.Drawing()) {
        _tagAARect_i box{left, top, right, bottom};
        d->SetBox(&box);
    }
}

void CChartCore::CreateElementAttributes(CChartBaseObject& element, IAttributeSet* source, bool combine)
{
    // The old set goes first, so a failed creation leaves the element with none.
    element.SetAttributes(nullptr);
    IAttributeSet* set = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, 23 /* in-process server or handler, local or remote */,
                                IID_IAttributeSet, reinterpret_cast<void**>(&set))) ||
        !set)
        return;
    if (combine)
        set->Combine(source, 0);
    else
        set->SetParentSet(source);
    element.SetAttributes(set);
    // The element took its own reference; this drops the one from creation.
    set->Release();
    if (IDrawing* d = element.Drawing())
        d->SetAttributes(element.Attributes());
}

void CChartCore::SetDataSourcePointer(IQVDataSource* source)
{
    // AddRef comes before Release so that setting the source already held cannot destroy it.
    if (source)
        source->AddRef();
    if (m_data)
        m_data->Release();
    m_data = source;
}

void CChartCore::Redraw() {}
void CChartCore::RelayoutChart() {}

} // namespace qvchart
