// The auto shape's geometry strategies: the frame map, the owner interface, the base every kind
// derives from, and the hand-coded kinds.
#pragma once

#include "servers/qvdraw/autoshape/ShapePart.h"

#include "libs/qvo/core/TPtr.h"

#include <memory>

struct IGraphics;

namespace qvo::shp {
class I_ideal;
}

namespace qvdraw {

class CFrameMap {
public:
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0, cos = 1, sin = 0, sx = 1, sy = 1, isx = 1, isy = 1;
    float angle = 0;
    void Map(double& x, double& y) const;
    void Unmap(double& x, double& y) const;
    void MapPoint(float& x, float& y) const;
    // Source sides below 1e-7 give scale 0.
    static CFrameMap FromRects(double sx0, double sy0, double sx1, double sy1, double tx0, double ty0, double tx1,
                               double ty1);
    // The ordered copy of the box onto the box itself: a mirrored axis scales by -1.
    static CFrameMap FromBox(const _tagAARect_i& box);
    static CFrameMap ScaleAbout(double px, double py, double sx, double sy);
    static CFrameMap RotateScale(double cx0, double cy0, double cx1, double cy1, double sx, double sy, float angle);
};

class CAutoShapeStrategyOwner {
public:
    virtual IAttributeSet* GetShapeAttributes() = 0;
    virtual _tagMatrix_i GetShapeTransform() = 0;
    virtual _tagMatrix_i GetShapeAbsTransform() = 0;
    virtual _tagMatrix_i GetShapeBaseInverse() = 0;
    virtual _tagAARect_i GetShapeBox() = 0;

protected:
    ~CAutoShapeStrategyOwner() = default;
};

class CAutoShapeStrategy {
public:
    CAutoShapeStrategy();
    virtual ~CAutoShapeStrategy();
    virtual void ClearParts();
    virtual void BuildGeometry(const _tagAARect_i* box);
    virtual _tagPoint_i GetHandleLocal(LONG index);
    virtual void SetHandleLocal(_tagPoint_i point, LONG index);
    virtual _tagPoint_i GetSiteLocal(LONG index);
    virtual void SetBox(const _tagAARect_i& box);
    virtual void OnAttributesChanged();
    virtual HRESULT Draw(IGraphics* g);
    virtual HRESULT ToolDraw(IGraphics* g);
    virtual void SetOwner(CAutoShapeStrategyOwner* owner) { m_owner = owner; }
    virtual _tagAARect_i GetOutlineBounds();
    virtual LONG GetCode() { return 3; }
    virtual _tagAARect_i GetBox() { return m_box; }
    // The box's part that holds the shape's text, ordered; false: the whole box.
    virtual bool GetTextRect(_tagAARect_i&) { return false; }
    virtual LONG GetHandleCount() { return m_handleCount; }
    virtual _tagPoint_i GetHandle(LONG index);
    virtual void SetHandle(_tagPoint_i point, LONG index);
    virtual void GetHandleType(LONG, LONG* type) { *type = 1; }
    virtual LONG GetAdjustCount() { return m_adjustCount; }
    virtual float GetAdjust(LONG index);
    virtual float SetAdjust(LONG index, float value);
    virtual LONG GetAdjustInt(LONG index);
    virtual LONG SetAdjustInt(LONG index, LONG value);
    virtual LONG GetSiteCount() { return 4; }
    virtual _tagPoint_i GetSite(LONG index);
    virtual void CollectSubpaths(std::vector<SSubpath*>& list);
    virtual void WritePathData(DrawingPathDataBuilder& builder);

    const std::vector<SASPart*>& Parts() const { return m_parts; }

protected:
    SASPart* NewPart(LONG shade, BYTE filled, BYTE stroked);
    // The hand-coded kinds' box rule: widened when flat, ordered; null keeps the stored box.
    _tagAARect_i PrepareBox(const _tagAARect_i* box);
    HRESULT DrawParts(IGraphics* g, bool tool);

    _tagAARect_i m_box{0, 0, 50, 50};
    _tagAARect_i m_norm{0, 0, 50, 50};
    float m_adjust[10] = {};
    LONG m_adjustCount = 0;
    LONG m_handleCount = 0;
    CAutoShapeStrategyOwner* m_owner = nullptr;
    std::vector<SASPart*> m_parts;
    std::unique_ptr<CFrameMap> m_map;
};

// The strategy of a shape type (the hand-coded kinds, else the definition-driven one).
std::unique_ptr<CAutoShapeStrategy> CreateStrategy(LONG shapeType);
// The hand-coded kind of a type, or null.
std::unique_ptr<CAutoShapeStrategy> CreateHandCoded(LONG shapeType);
// The frustum of types 205 to 208, or null.
std::unique_ptr<CAutoShapeStrategy> CreateFrustum(LONG shapeType);
// The definition-driven strategy over a definition of the older engine, or null without one.
std::unique_ptr<CAutoShapeStrategy> CreateLegacyStrategy(qvo::TPtr<qvo::shp::I_ideal> definition);
// The kind a new auto shape holds.
std::unique_ptr<CAutoShapeStrategy> CreateRectStrategy();

} // namespace qvdraw
