// Bases for test doubles of the server's interfaces: every method answers E_NOTIMPL until the
// double overrides it. IUnknown stays for the double to implement.
#pragma once

#include "servers/qvdraw/public/Drawings.h"

namespace qvdraw_test {

#define QVDRAW_STUB(name, ...) \
    STDMETHOD(name)(__VA_ARGS__) override { return E_NOTIMPL; }

class StubDrawing : public IDrawing {
public:
    QVDRAW_STUB(Draw, IGraphics*)
    QVDRAW_STUB(ToolDraw, IGraphics*)
    QVDRAW_STUB(GetNaturalInterface, IUnknown**)
    QVDRAW_STUB(GetContainer, IDrawingContainer**)
    QVDRAW_STUB(SetContainer, IDrawingContainer*)
    QVDRAW_STUB(GetId, LONG_PTR*)
    QVDRAW_STUB(SetId, LONG_PTR)
    QVDRAW_STUB(GetAttributes, IAttributeSet**)
    QVDRAW_STUB(SetAttributes, IAttributeSet*)
    QVDRAW_STUB(GetType, LONG_PTR*)
    QVDRAW_STUB(GetTransform, _tagMatrix_i*)
    QVDRAW_STUB(GetBaseTransform, _tagMatrix_i*)
    QVDRAW_STUB(GetAbsTransform, _tagMatrix_i*)
    QVDRAW_STUB(SetTransform, _tagMatrix_i*)
    QVDRAW_STUB(ModifyTransform, _tagMatrix_i*, LONG)
    QVDRAW_STUB(ScaleXY, float, float)
    QVDRAW_STUB(Scale, float)
    QVDRAW_STUB(GetOutBox, _tagAARect_i*)
    QVDRAW_STUB(GetBox, _tagAARect_i*)
    QVDRAW_STUB(GetControlPoints, IControlPoints**)
    QVDRAW_STUB(SetBox, _tagAARect_i*)
    QVDRAW_STUB(GetTextBoundingBox, _tagAARect_i*)
    QVDRAW_STUB(QueryHitPoint, _tagPoint_i*, float, ULONG*)
    QVDRAW_STUB(SetRotationA, float)
    QVDRAW_STUB(SetRotationT, float, float)
    QVDRAW_STUB(GetRotationA, float*)
    QVDRAW_STUB(GetRotationT, float*, float*)
    QVDRAW_STUB(ModifyRotationA, float)
    QVDRAW_STUB(ModifyRotationT, float, float)
    QVDRAW_STUB(SetClientObjectSink, IClientObjectSink*)
    QVDRAW_STUB(GetClientObjectSink, IClientObjectSink**)
    QVDRAW_STUB(get_Zorder, INT*)
    QVDRAW_STUB(put_Zorder, INT)
    QVDRAW_STUB(DoAttributeSet, DWORD, IAttributeSet**)
    QVDRAW_STUB(get_ShapeType, LONG*)
    QVDRAW_STUB(put_ShapeType, LONG)
    QVDRAW_STUB(get_FlipX)
    QVDRAW_STUB(get_FlipY)
    QVDRAW_STUB(put_FlipX)
    QVDRAW_STUB(put_FlipY)
    QVDRAW_STUB(get_MSAnchor, _tagAARect_i*)
    QVDRAW_STUB(Clone, IDrawing**)
};

class StubCurve : public ICurve {
public:
    QVDRAW_STUB(CreateSubpath, float, float, ISubpath**)
    QVDRAW_STUB(Close, LONG)
    QVDRAW_STUB(get_SubpathCount, LONG*)
    QVDRAW_STUB(get_Subpath, LONG, ISubpath**)
    QVDRAW_STUB(CombineWith, ICurve*)
    QVDRAW_STUB(Clear)
    QVDRAW_STUB(CreateMSGeoPath, LONG, void*, LONG, void*)
    QVDRAW_STUB(get_SegmentCount, LONG*)
    QVDRAW_STUB(get_NodeCount, LONG*)
    QVDRAW_STUB(get_Segment, LONG, ICurveSegment**)
    QVDRAW_STUB(get_Node, LONG, INode**)
};

class StubSubpath : public ISubpath {
public:
    QVDRAW_STUB(AppendLineSegment1, float, float, LONG)
    QVDRAW_STUB(AppendLineSegment2, _tagPoint_i*, LONG)
    QVDRAW_STUB(AppendBezierSegment1)
    QVDRAW_STUB(AppendBezierSegment2)
    QVDRAW_STUB(AppendBezierSegment3)
    QVDRAW_STUB(AppendBezierSegment4, float, float, float, float, float, float, LONG)
    QVDRAW_STUB(AppendBezierSegment5, _tagPoint_i*, float, float, float, float, LONG)
    QVDRAW_STUB(AppendBezierSegment6, _tagPoint_i*, _tagPoint_i*, _tagPoint_i*, LONG)
    QVDRAW_STUB(Close, LONG)
    QVDRAW_STUB(GetCurve, ICurve**)
    QVDRAW_STUB(get_SegmentCount, LONG*)
    QVDRAW_STUB(get_NodeCount, LONG*)
    QVDRAW_STUB(get_Segment, LONG, ICurveSegment**)
    QVDRAW_STUB(get_Node, LONG, INode**)
};

#undef QVDRAW_STUB

} // namespace qvdraw_test
