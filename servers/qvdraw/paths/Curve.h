// The free-form curve drawing and the subpath objects that edit it.
#pragma once

#include "servers/qvdraw/core/DrawingImpl.h"

#include <map>
#include <tuple>

namespace qvdraw {

class CSubpath;

class CCurve : public DrawingImpl,
               public ICurve2,
               public ICurveDataInternal,
               public ICurveIO,
               public IDrawingPathData,
               public ISpecifyPropertyPages,
               public IConnectionSites {
public:
    virtual ~CCurve();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();

    _tagAARect_i GetLocalBox() override;
    void CollectParts(std::vector<SSubpath*>& list) override { list.insert(list.end(), m_path.subpaths.begin(), m_path.subpaths.end()); }
    LONG PointCount() override { return m_path.NodeCount(); }
    void GetPoint(LONG index, _tagPoint_i& point) override;
    void SetPoint(LONG index, const _tagPoint_i& point) override;
    LONG GetPointType(LONG) override { return 0; }

    // IDrawing
    STDMETHOD(Draw)(IGraphics* g) override;
    STDMETHOD(ToolDraw)(IGraphics* g) override;
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(SetTransform)(_tagMatrix_i* m) override;
    STDMETHOD(ModifyTransform)(_tagMatrix_i* m, LONG bLeft) override;
    STDMETHOD(GetBox)(_tagAARect_i* box) override;
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG) override { return S_FALSE; }
    STDMETHOD(get_FlipX)() override { return m_flipX ? S_OK : S_FALSE; }
    STDMETHOD(get_FlipY)() override { return m_flipY ? S_OK : S_FALSE; }
    STDMETHOD(get_MSAnchor)(_tagAARect_i* p) override;
    STDMETHOD(Clone)(IDrawing** ppNew) override;

    // ICurve
    STDMETHOD(CreateSubpath)(float x, float y, ISubpath** ppSub) override;
    STDMETHOD(Close)(LONG) override { return S_OK; }
    STDMETHOD(get_SubpathCount)(LONG* lpCount) override;
    STDMETHOD(get_Subpath)(LONG nSubpathIndex, ISubpath** ppSub) override;
    STDMETHOD(CombineWith)(ICurve* pCurve) override;
    STDMETHOD(Clear)() override;
    STDMETHOD(CreateMSGeoPath)(LONG vxCount, void* lpVertices, LONG sgCount, void* lpSegmentInfo) override;
    STDMETHOD(get_SegmentCount)(LONG* lpCount) override;
    STDMETHOD(get_NodeCount)(LONG* lpCount) override;
    STDMETHOD(get_Segment)(LONG, ICurveSegment** ppSeg) override;
    STDMETHOD(get_Node)(LONG, INode** ppNode) override;
    // ICurve2
    STDMETHOD(CreateRectangle1)(float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateRectangle2)(float xTL, float yTL, float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateRectangle3)(float xTL, float yTL, float xBR, float yBR, ISubpath** ppSub) override;
    STDMETHOD(CreateRectangle4)(_tagPoint_i* ptTL, float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateRectangle5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, ISubpath** ppSub) override;
    STDMETHOD(CreateRectangle6)(float xo, float yo, float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse1)(float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse2)(float xTL, float yTL, float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse3)(float xTL, float yTL, float xBR, float yBR, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse4)(_tagPoint_i* ptTL, float W, float H, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, ISubpath** ppSub) override;
    STDMETHOD(CreateEllipse6)(float xo, float yo, float rx, float ry, ISubpath** ppSub) override;
    STDMETHOD(CreateArcs1)(float W, float H, float san, float ean, LONG Type, ISubpath** ppSub) override;
    STDMETHOD(CreateArcs2)(float xTL, float yTL, float W, float H, float san, float ean, LONG Type,
                           ISubpath** ppSub) override;
    STDMETHOD(CreateArcs3)(float xTL, float yTL, float xBR, float yBR, float san, float ean, LONG Type,
                           ISubpath** ppSub) override;
    STDMETHOD(CreateArcs4)(_tagPoint_i* ptTL, float W, float H, float san, float ean, LONG Type,
                           ISubpath** ppSub) override;
    STDMETHOD(CreateArcs5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, float san, float ean, LONG Type,
                           ISubpath** ppSub) override;
    STDMETHOD(CreateArcs6)(float xo, float yo, float rx, float ry, float san, float ean, LONG Type,
                           ISubpath** ppSub) override;
    STDMETHOD(CreateSector1)(float xo, float yo, float rxo, float ryo, float rxi, float ryi, float san, float ean,
                             ISubpath** ppSub) override;
    STDMETHOD(CreatePolyline)(_tagPoint_i* lpPoints, LONG nPoints, ISubpath** ppSub) override;
    STDMETHOD(CreatePolygone)(_tagPoint_i* lpPoints, LONG nPoints, ISubpath** ppSub) override;

    STDMETHOD(GetPath)(LONG_PTR* pPath) override;
    STDMETHOD(GetPathData)(BYTE** ppData) override;
    STDMETHOD(GetPages)(CAUUID* pPages) override;

    // IConnectionSites: the nodes.
    STDMETHOD(Count)(LONG* pVal) override;
    STDMETHOD(GetSitePoint)(LONG Id, _tagPoint_i* Pt) override;
    STDMETHOD(Connect)(LONG Id, IConnectionAdvise* lpCA, DWORD* dwCookie) override;
    STDMETHOD(Disconnect)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(LONG, IEnumSiteConnections** ppEnum) override;

    CPathImpl& Path() { return m_path; }
    // The live object of subpath `subpath`, or a new one; E_INVALIDARG when there is none.
    HRESULT SubpathObject(SSubpath* subpath, ISubpath** ppSub);
    void Forget(UINT32 serial) { m_wrappers.erase(serial); }
    // The live object of segment or node `index` of a subpath, or a new one.
    HRESULT SegmentObject(SSubpath* subpath, LONG index, ICurveSegment** ppSeg);
    HRESULT NodeObject(SSubpath* subpath, LONG index, INode** ppNode);
    void ForgetElement(int kind, UINT32 serial, LONG index) { m_elements.erase({kind, serial, index}); }
    // The curve's subpath of that serial, or null once it is gone.
    SSubpath* Find(UINT32 serial) const;

protected:
    _tagPoint_i SitePosition(LONG site) override;

private:
    void Render(IGraphics* g, bool tool);
    HRESULT Added(SSubpath* s, ISubpath** ppSub);
    HRESULT Arc(float l, float t, float r, float b, float san, float ean, LONG type, ISubpath** ppSub);
    HRESULT Ellipse(float l, float t, float r, float b, ISubpath** ppSub);
    HRESULT Rect(float x0, float y0, std::initializer_list<std::pair<float, float>> corners, ISubpath** ppSub);
    void TellConnectors();
    bool SingleLine() const;

    CPathImpl m_path;
    BYTE m_defaultLinePending = 0;
    std::map<UINT32, CSubpath*> m_wrappers;
    std::map<std::tuple<int, UINT32, LONG>, IUnknown*> m_elements; // not counted
};

// The object of one subpath of a curve. It keeps its curve alive and fails once its subpath is
// gone from the curve.
class CSubpath : public ComRoot, public ISubpath2 {
public:
    virtual ~CSubpath();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    void Bind(CCurve* curve, SSubpath* subpath);

    STDMETHOD(AppendLineSegment1)(float x, float y, LONG flags) override;
    STDMETHOD(AppendLineSegment2)(_tagPoint_i* Pt, LONG flags) override;
    STDMETHOD(AppendBezierSegment1)() override { return S_OK; }
    STDMETHOD(AppendBezierSegment2)() override { return S_OK; }
    STDMETHOD(AppendBezierSegment3)() override { return S_OK; }
    STDMETHOD(AppendBezierSegment4)(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags) override;
    STDMETHOD(AppendBezierSegment5)(_tagPoint_i* Pt, float xc1, float yc1, float xc2, float yc2, LONG flags) override;
    STDMETHOD(AppendBezierSegment6)(_tagPoint_i* Pt, _tagPoint_i* c1, _tagPoint_i* c2, LONG flags) override;
    STDMETHOD(Close)(LONG bCloseOpen) override;
    STDMETHOD(GetCurve)(ICurve** ppCurve) override;
    STDMETHOD(get_SegmentCount)(LONG* lpCount) override;
    STDMETHOD(get_NodeCount)(LONG* lpCount) override;
    STDMETHOD(get_Segment)(LONG, ICurveSegment** ppSeg) override;
    STDMETHOD(get_Node)(LONG, INode** ppNode) override;
    STDMETHOD(get_StartPos)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_StartPos)(_tagPoint_i* lpPt) override;
    STDMETHOD(IsClosed)() override;

private:
    SSubpath* Live() const { return m_curve ? m_curve->Find(m_serial) : nullptr; }
    CCurve* m_curve = nullptr;
    UINT32 m_serial = 0;
};

} // namespace qvdraw
