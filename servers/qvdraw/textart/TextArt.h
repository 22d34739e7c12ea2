// Text art: a text drawn as filled glyph outlines bent along a warp's guide paths.
#pragma once

#include "servers/qvdraw/core/DrawingImpl.h"
#include "servers/qvdraw/textart/TextWarp.h"

#include <memory>
#include <string>

namespace qvdraw {

// Holds the state of a text drawing (box, text, face, warp and resulting subpaths) and offers it
// through several drawing interfaces. The points a user can move are not stored here but belong to
// the warp, and flips are read from the order of the box's edges. Many interface methods are stubs
// that answer E_NOTIMPL and leave their outputs as they were, so callers must test the result
// before reading them.
class C_text_art : public DrawingImpl,
                   public IDrawingPathData,
                   public ISpecifyPropertyPages,
                   public IConnectionSites,
                   public IDrawingCtrls {
public:
    virtual ~C_text_art();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();
    void FinalRelease();

    _tagAARect_i GetLocalBox() override { return m_box; }
    // One point for each handle of the warp, so the count can change with the warp and is zero
    // until a new one has been laid out. m_warp starts out null and is dereferenced here: a warp
    // must be in place first.
    LONG PointCount() override { return m_warp->GetHandleCount(); }
    void GetPoint(LONG index, _tagPoint_i& point) override;
    void SetPoint(LONG index, const _tagPoint_i& point) override;
    LONG GetPointType(LONG) override { return 1; }
    void CollectParts(std::vector<SSubpath*>& list) override;

    STDMETHOD(Draw)(IGraphics* g) override;
    STDMETHOD(ToolDraw)(IGraphics* g) override;
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(SetTransform)(_tagMatrix_i* m) override;
    STDMETHOD(ModifyTransform)(_tagMatrix_i* m, LONG) override;
    STDMETHOD(ScaleXY)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(Scale)(float) override { return E_NOTIMPL; }
    STDMETHOD(GetOutBox)(_tagAARect_i* box) override;
    STDMETHOD(GetBaseTransform)(_tagMatrix_i* m) override;
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHOD(QueryHitPoint)(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult) override;
    STDMETHOD(SetRotationA)(float Angle) override;
    STDMETHOD(SetClientObjectSink)(IClientObjectSink*) override { return E_NOTIMPL; }
    STDMETHOD(GetClientObjectSink)(IClientObjectSink**) override { return E_NOTIMPL; }
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG Val) override;
    // Xmin 100 with Xmax 0 means flipped, while equal edges count as not flipped. Sorting the
    // edges would lose the flip. S_FALSE is a success code too, so compare with S_OK instead of
    // using SUCCEEDED.
    STDMETHOD(get_FlipX)() override { return m_box.Xmax < m_box.Xmin ? S_OK : S_FALSE; }
    STDMETHOD(get_FlipY)() override { return m_box.Ymax < m_box.Ymin ? S_OK : S_FALSE; }
    STDMETHOD(put_FlipX)() override;
    STDMETHOD(put_FlipY)() override;
    STDMETHOD(get_MSAnchor)(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHOD(Clone)(IDrawing** ppNew) override;

    STDMETHOD(GetPathData)(BYTE** ppData) override;
    STDMETHOD(GetPages)(CAUUID* pPages) override;
    STDMETHOD(Count)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetSitePoint)(LONG, _tagPoint_i*) override { return E_NOTIMPL; }
    STDMETHOD(Connect)(LONG, IConnectionAdvise*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Disconnect)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumConnections)(LONG, IEnumSiteConnections**) override { return E_NOTIMPL; }
    STDMETHOD(GetCtrlCount)(LONG* pCount) override;
    STDMETHOD(GetCtrlPos)(LONG index, LONG, double* x, double* y) override;
    STDMETHOD(SetCtrlPos)(LONG index, LONG, double x, double y) override;

    const std::u16string& Text() const { return m_text; }

private:
    void Frame();
    void Rebuild();
    HRESULT Render(IGraphics* g, bool tool);

    // Width and height taken as maximum minus minimum can be negative, since the edges may be
    // reversed.
    _tagAARect_i m_box{0, 0, 100, 100};
    _tagAARect_i m_design{0, 0, 1000, 1000};
    _tagMatrix_i m_toBox = Identity();
    _tagMatrix_i m_toDesign = Identity();
    _tagMatrix_i m_inverse = Identity();
    // Bare pointers: clearing the vector deletes no subpath.
    std::vector<SSubpath*> m_output;
    // Replacing the warp ends the life of the old one and of its guide paths, so pointers from
    // GetGuidePaths must not be kept beyond that.
    std::unique_ptr<C_text_warp_shape> m_warp;
    std::u16string m_text = u"SAMPLE TEXT";
    std::u16string m_face = u"Arial";
    BYTE m_dirty = 0;
    // Unlike m_warp, a bare pointer: a reference held here has to be given back explicitly.
    IAttributeSet* m_tool = nullptr;
};

} // namespace qvdraw
