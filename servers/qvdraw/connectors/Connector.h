// The connector drawing: a route between two ends, each free or attached to a connection site.
#pragma once

#include "servers/qvdraw/connectors/Routing.h"
#include "servers/qvdraw/core/DrawingImpl.h"

namespace qvdraw {

// Two index schemes meet here: the drawing overrides count ends and handles together, while the
// IConnector methods take an Id of 0 for the start or 1 for the end. As strategy owner it lends
// out its ends and path, which the strategy reads and fills.
class CConnector : public DrawingImpl,
                   public IConnector,
                   public ISpecifyPropertyPages,
                   public IConnectionAdvise,
                   public CConnectorStrategyOwner {
public:
    virtual ~CConnector();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();
    void FinalRelease();

    _tagAARect_i GetLocalBox() override { return EndBox(); }
    // Needs a live strategy, so it is valid only between FinalConstruct and FinalRelease.
    LONG PointCount() override { return 2 + m_strategy->GetHandleCount(); }
    void GetPoint(LONG index, _tagPoint_i& point) override;
    void SetPoint(LONG index, const _tagPoint_i& point) override;
    LONG GetPointType(LONG index) override;
    void CollectParts(std::vector<SSubpath*>& list) override;

    STDMETHOD(Draw)(IGraphics* g) override { return Render(g, false); }
    STDMETHOD(ToolDraw)(IGraphics* g) override { return Render(g, true); }
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(SetAttributes)(IAttributeSet* p) override { return DrawingImpl::SetAttributes(p); }
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    // Accepts the call but changes nothing; the geometry changes through the points, SetBox and
    // SetRotationA.
    STDMETHOD(ModifyTransform)(_tagMatrix_i*, LONG) override { return S_OK; }
    STDMETHOD(GetBox)(_tagAARect_i* box) override;
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* box) override { return GetBox(box); }
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(SetRotationA)(float Angle) override;
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG Val) override;
    STDMETHOD(get_FlipX)() override;
    STDMETHOD(get_FlipY)() override;
    STDMETHOD(put_FlipX)() override;
    STDMETHOD(put_FlipY)() override;
    STDMETHOD(get_MSAnchor)(_tagAARect_i* p) override { return p ? GetBox(p) : E_INVALIDARG; }
    STDMETHOD(Clone)(IDrawing** ppNew) override;

    STDMETHOD(Connect)(LONG Id, LONG Idsite, IConnectionSites* lpCS, DWORD dwCookie) override;
    STDMETHOD(Disconnect)(LONG Id) override;
    STDMETHOD(put_Type)(LONG Type) override;
    STDMETHOD(get_Type)(LONG* lpType) override;
    STDMETHOD(GetPoint)(LONG Id, _tagPoint_i* Pt) override;
    STDMETHOD(SetPoint)(LONG Id, _tagPoint_i* Pt) override;
    STDMETHOD(GetConnectionStatus)(LONG Id, ULONG* pVal) override;
    STDMETHOD(GetConnectionShape)(LONG Id, IDrawing** ppShape) override;
    STDMETHOD(GetConnectionSiteId)(LONG Id, LONG* pVal) override;

    STDMETHOD(OnSitePointChanged)(_tagPoint_i* Pt, DWORD dwCookie) override;
    STDMETHOD(OnDisconnect)(DWORD dwCookie) override;
    STDMETHOD(OnToolDraw)(IGraphics* g) override { return ToolDraw(g); }
    STDMETHOD(GetPages)(CAUUID* pPages) override;

    // Points into m_ends, so it is valid for as long as the connector lives.
    ConnectorEnd* GetStart() override { return &m_ends[0]; }
    ConnectorEnd* GetEnd() override { return &m_ends[1]; }
    // Null before FinalConstruct and after FinalRelease; the strategies test for that before
    // building.
    SSubpath* GetPath() override { return m_path; }
    void ClearPath() override;

    void MoveEnd(LONG i, _tagPoint_i p);
    void MoveHandle(LONG i, _tagPoint_i p);

private:
    // Runs from start to end without sorting, so Xmin exceeds Xmax when the start is on the right:
    // ends (100,0) and (0,40) give 100..0 by 0..40. That order carries the flip state. Bends lying
    // outside the ends are not included.
    _tagAARect_i EndBox() const
    {
        return {m_ends[0].point.x, m_ends[0].point.y, m_ends[1].point.x, m_ends[1].point.y};
    }
    HRESULT Render(IGraphics* g, bool tool);
    void Replace(LONG kind);
    void DetachEnd(ConnectorEnd& end);

    // Last box taken from the ends or given to SetBox. Flips swap its sides, and DoAttributeSet
    // writes it back to the ends.
    _tagAARect_i m_cached{};
    // Owned here; Clone deletes the copy's path before giving it a new one.
    SSubpath* m_path = nullptr;
    // Index 0 is the start and 1 the end, so the partner of i is 1 - i.
    ConnectorEnd m_ends[2];
    // Replaced as a whole when the kind changes, which loses its bends.
    std::unique_ptr<CConnectorStrategy> m_strategy;
};

} // namespace qvdraw
