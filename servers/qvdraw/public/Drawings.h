// The drawing server's curve, subpath and drawing interfaces as far as the shape engine calls
// them; the server's own classes complete them.
#pragma once

#include "platform/com/OaIdl.h"
#include "support/graphics/public/DrawingTypes.h"

struct ISubpath : IUnknown {
    // Appends a straight segment ending at (x, y).
    STDMETHOD(AppendLineSegment1)(float x, float y, LONG flags) PURE;
    // Appends a cubic segment ending at (x, y) with the control points (xc1, yc1), (xc2, yc2).
    STDMETHOD(AppendBezierSegment4)(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags) PURE;
    STDMETHOD(Close)(LONG close) PURE;
};
QV_DECLARE_INTERFACE_IID(ISubpath, "9AB2EEA0-32BA-4A57-AF01-31D38087E079");

struct ICurve : IUnknown {
    // A new subpath starting at (x, y), handed out with a reference.
    STDMETHOD(CreateSubpath)(float x, float y, ISubpath** subpath) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurve, "2B90FFDF-D734-4300-8DCD-4EDE8A831312");

struct IDrawing : IUnknown {
    STDMETHOD(GetBox)(_tagAARect_i* box) PURE;
    STDMETHOD(SetBox)(_tagAARect_i* box) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawing, "A6CCFB3A-1D54-44FC-8C5E-7F6FFE430C8F");
