// The auto shape: a preset shape in a box whose geometry is its strategy's.
#pragma once

#include "servers/qvdraw/autoshape/Strategy.h"
#include "servers/qvdraw/core/DrawingImpl.h"

namespace qvdraw {

// A COM drawing that is also the owner of its strategy. Clients come in through the interfaces,
// while the strategy reads attributes, matrices and box back through the GetShape methods, so it
// needs no copy of them. Creation and destruction run through FinalConstruct and FinalRelease, not
// through the constructor and destructor.
class CAutoShape : public DrawingImpl,
                   public IDrawingPathData,
                   public ISpecifyPropertyPages,
                   public IConnectionSites,
                   public ISupportErrorInfo,
                   public IDrawingCtrls,
                   public IDrawingsLibraryE,
                   public CAutoShapeStrategyOwner {
public:
    virtual ~CAutoShape();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();
    void FinalRelease();

    _tagAARect_i GetLocalBox() override { return m_box; }
    _tagAARect_i GetOutlineBounds() override { return m_strategy->GetOutlineBounds(); }

    STDMETHOD(Draw)(IGraphics* g) override;
    STDMETHOD(ToolDraw)(IGraphics* g) override;
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(SetAttributes)(IAttributeSet* p) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(ModifyTransform)(_tagMatrix_i* m, LONG bLeft) override;
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG Val) override;
    STDMETHOD(get_FlipX)() override;
    STDMETHOD(get_FlipY)() override;
    // The setters change nothing and say so with S_FALSE. A shape is mirrored by giving SetBox a
    // box with swapped edges.
    STDMETHOD(put_FlipX)() override { return S_FALSE; }
    STDMETHOD(put_FlipY)() override { return S_FALSE; }
    STDMETHOD(get_MSAnchor)(_tagAARect_i* p) override;
    STDMETHOD(Clone)(IDrawing** ppNew) override;
    // The preset's text rectangle in the box (the hand-coded kinds take their type's preset).
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* box) override;

    STDMETHOD(GetPathData)(BYTE** ppData) override;
    STDMETHOD(GetPages)(CAUUID* pPages) override;
    STDMETHOD(Count)(LONG* pVal) override;
    STDMETHOD(GetSitePoint)(LONG Id, _tagPoint_i* Pt) override;
    STDMETHOD(Connect)(LONG Id, IConnectionAdvise* lpCA, DWORD* dwCookie) override;
    STDMETHOD(Disconnect)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(LONG SiteId, IEnumSiteConnections** ppEnum) override;
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;
    STDMETHOD(GetCtrlCount)(LONG* pCount) override;
    STDMETHOD(GetCtrlPos)(LONG index, LONG, double* x, double* y) override;
    STDMETHOD(SetCtrlPos)(LONG index, LONG, double x, double y) override;
    STDMETHOD(comeon)(IUnknown** ppUnk) override;

    // The pointer is returned without an added reference, so the strategy must not release it.
    IAttributeSet* GetShapeAttributes() override { return m_attributes; }
    _tagMatrix_i GetShapeTransform() override { return m_m; }
    _tagMatrix_i GetShapeAbsTransform() override { return m_abs; }
    // Hands out m_base as stored, the matrix that Draw reads from the context before adding the
    // shape's own.
    _tagMatrix_i GetShapeBaseInverse() override { return m_base; }
    _tagAARect_i GetShapeBox() override { return m_box; }

    // These methods expose the handles as points in absolute coordinates; GetCtrlPos and
    // SetCtrlPos offer the same handles in local ones.
    LONG PointCount() override { return m_strategy->GetHandleCount(); }
    void GetPoint(LONG index, _tagPoint_i& point) override;
    void SetPoint(LONG index, const _tagPoint_i& point) override;
    LONG GetPointType(LONG) override { return 1; }
    void CollectParts(std::vector<SSubpath*>& list) override { m_strategy->CollectSubpaths(list); }

    // The reference is good only until the next strategy is installed, which destroys this one.
    CAutoShapeStrategy& Strategy() { return *m_strategy; }
    // Used by the custom geometry: the shape type stays.
    void SetStrategy(std::unique_ptr<CAutoShapeStrategy> strategy);
    // The custom geometry's strategy; the shape type becomes 100.
    void SetCustomStrategy(std::unique_ptr<CAutoShapeStrategy> strategy);

protected:
    // The site in local coordinates, as the strategy gives it; GetSitePoint applies m_m on top.
    _tagPoint_i SitePosition(LONG site) override { return m_strategy->GetSite(site); }

private:
    void Install(std::unique_ptr<CAutoShapeStrategy> strategy);
    void ApplyHandleMove();

    // Xmin may exceed Xmax, and Ymin may exceed Ymax: that is how a flip is stored.
    _tagAARect_i m_box{0, 0, 0.9f, 0.9f};
    // -1 until a type is set, 100 for a custom geometry, otherwise the number last given to
    // put_ShapeType.
    LONG m_type = -1;
    // Owned here and replaced only through Install once FinalConstruct has made the first one.
    std::unique_ptr<CAutoShapeStrategy> m_strategy;
    std::unique_ptr<CAutoShapeStrategy> m_textStrategy; // the hand-coded kinds' preset, made on demand
    // The type m_textStrategy was last looked up for, also when nothing was found. It starts equal
    // to m_type, so an untyped shape makes no lookup.
    LONG m_textType = -1;
    // Holds one reference, taken in FinalConstruct and released in FinalRelease.
    IUnknown* m_geometry = nullptr; // the aggregated custom geometry's inner unknown
};

} // namespace qvdraw
