// The part of IDrawing every drawing class shares: transforms, attribute set, container, sink,
// id, control points, connections. A class derives from DrawingImpl and supplies GetLocalBox.
#pragma once

#include "servers/qvdraw/core/AttributeSet.h"
#include "servers/qvdraw/core/ControlPoints.h"
#include "servers/qvdraw/core/HitQuery.h"
#include "servers/qvdraw/shape-model/MatrixHelpers.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace qvdraw {

// One attached callback. The site is what enumerators filter by, and the cookie is handed back to
// the advise so that it can tell its connections apart. The advise may be null, so readers test it
// before calling.
struct ConnectionRecord {
    LONG site;
    IConnectionAdvise* advise; // not counted
    DWORD cookie;
};

// A process-unique id for a drawing's life (never its address).
LONG_PTR NextDrawingId();

inline _tagMatrix_i Identity()
{
    _tagMatrix_i m;
    qvo::shapes::matrix_identity(m);
    return m;
}

// Returns by value so that calls nest. Factors act on a point from left to right: a first, then b.
inline _tagMatrix_i Product(const _tagMatrix_i& a, const _tagMatrix_i& b)
{
    _tagMatrix_i out;
    qvo::shapes::matrix_multiply(a, b, out);
    return out;
}

inline _tagMatrix_i Translation(float dx, float dy)
{
    _tagMatrix_i m;
    qvo::shapes::matrix_translation(m, dx, dy);
    return m;
}

// Lifetime runs through FinalConstruct and FinalRelease rather than the destructor, so a derived
// class with its own versions must call these too. The control-point collection keeps a plain
// pointer to this object, which FinalRelease cuts.
class DrawingImpl : public ComRoot,
                    public IDrawing,
                    public IQVAttrSupport,
                    public I_attributes_management,
                    public CControlPointsContainer,
                    public IHitQueryClient {
public:
    virtual ~DrawingImpl();
    // In local coordinates, before m_m. The boxes, the rotation centre and ModifyAboutCentre are
    // all computed from it, so a change in its result moves the pivot.
    virtual _tagAARect_i GetLocalBox() = 0;
    virtual _tagAARect_i GetOutlineBounds() { return GetLocalBox(); }
    // Called by DropConnections for each record, after its advise has been told and the record has
    // left m_connections.
    virtual void OnConnectionDropped(ConnectionRecord&) {}

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(GetContainer)(IDrawingContainer** pp) override;
    STDMETHOD(SetContainer)(IDrawingContainer* p) override;
    STDMETHOD(GetId)(LONG_PTR* pId) override;
    STDMETHOD(SetId)(LONG_PTR Id) override;
    STDMETHOD(GetAttributes)(IAttributeSet** pp) override;
    STDMETHOD(SetAttributes)(IAttributeSet* p) override;
    STDMETHOD(GetTransform)(_tagMatrix_i* m) override;
    STDMETHOD(GetBaseTransform)(_tagMatrix_i* m) override;
    STDMETHOD(GetAbsTransform)(_tagMatrix_i* m) override;
    STDMETHOD(SetTransform)(_tagMatrix_i* m) override;
    STDMETHOD(ScaleXY)(float sx, float sy) override;
    STDMETHOD(Scale)(float s) override;
    STDMETHOD(GetOutBox)(_tagAARect_i* box) override;
    STDMETHOD(GetBox)(_tagAARect_i* box) override;
    STDMETHOD(GetControlPoints)(IControlPoints** pp) override;
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* box) override;
    STDMETHOD(QueryHitPoint)(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult) override;
    STDMETHOD(SetRotationA)(float Angle) override;
    STDMETHOD(SetRotationT)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(GetRotationA)(float* pAngle) override;
    STDMETHOD(GetRotationT)(float*, float*) override { return E_NOTIMPL; }
    STDMETHOD(ModifyRotationA)(float) override { return E_NOTIMPL; }
    STDMETHOD(ModifyRotationT)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(SetClientObjectSink)(IClientObjectSink* pSink) override;
    STDMETHOD(GetClientObjectSink)(IClientObjectSink** pp) override;
    STDMETHOD(get_Zorder)(INT* pPos) override;
    STDMETHOD(put_Zorder)(INT Pos) override;
    STDMETHOD(put_FlipX)() override;
    STDMETHOD(put_FlipY)() override;
    STDMETHOD(get_MSAnchor)(_tagAARect_i* p) override;

    STDMETHOD(GetAttributtes)(IUnknown** pp) override;
    STDMETHOD(GetCategoryName)(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override;
    STDMETHOD(TranslateColor)(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor) override;
    STDMETHOD(ManageAttributes)(DWORD code, LONG_PTR, LONG_PTR, IAttributeSet* pIn, IAttributeSet** ppOut) override;

    // Control points: none unless the class has handles.
    LONG PointCount() override { return 0; }
    // Leaves the point as the caller set it; with a PointCount of 0 there is no valid index to ask
    // for.
    void GetPoint(LONG, _tagPoint_i&) override {}
    void SetPoint(LONG, const _tagPoint_i&) override {}
    LONG GetPointType(LONG) override { return 1; }
    // Hit query: no outline unless the class gives one.
    void CollectParts(std::vector<SSubpath*>&) override {}
    // Lends the pointer without adding a reference, unlike GetAttributes; the hit query must not
    // release it.
    IAttributeSet* HitAttributes() override { return m_attributes; }

protected:
    // M := T(-c) · L · A · T(c) about the local box's centre.
    void ModifyAboutCentre(const _tagMatrix_i& a);
    // Uses the base captured by the last BeginDraw. Before the first one m_base is the identity,
    // so m_abs equals m_m.
    void UpdateAbsolute() { m_abs = Product(m_m, m_base); }
    void BeginDraw(IGraphics* g);
    void DropConnections();
    // The advise of every record gets the site's position in the parent's frame.
    void NotifySitesMoved();
    // The site's position in local coordinates (auto shapes).
    virtual _tagPoint_i SitePosition(LONG) { return {0, 0}; }

    // Local coordinates to the parent's frame.
    _tagMatrix_i m_m = Identity();
    _tagMatrix_i m_abs = Identity();
    // The graphics transform as it stood before m_m was applied; GetBaseTransform hands out its
    // inverse.
    _tagMatrix_i m_base = Identity();
    BYTE m_flipX = 0;
    BYTE m_flipY = 0;
    // Not counted: BeginDraw stores the caller's pointer, which is good only while that caller
    // keeps the graphics object alive.
    IGraphics* m_graphics = nullptr;
    // One counted reference, taken over from NewAttributeSet or added by SetAttributes.
    IAttributeSet* m_attributes = nullptr;
    IClientObjectSink* m_sink = nullptr;
    // Not counted, so that SetContainer creates no reference cycle with a container that holds its
    // drawings.
    IDrawingContainer* m_container = nullptr;
    LONG_PTR m_id = 0;
    std::vector<ConnectionRecord> m_connections;
    // Null until GetControlPoints is first called; then one counted reference.
    ComObject<CControlPoints>* m_points = nullptr;
};

} // namespace qvdraw
