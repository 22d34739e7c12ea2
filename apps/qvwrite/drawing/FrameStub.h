// STUB_frame: a frame's representative in the drawing layer. It gives the frame its page group,
// keeps the frame's rectangle in drawing terms, and draws the frame's drawing objects.
#pragma once

#include "apps/qvwrite/drawing/PageGroup.h"
#include "libs/qvo/core/Geometry.h"
#include "platform/win/WinDef.h"

class CFrame;

// Maps one rectangle onto another: points move with the centres and scale by the extents
// (an extent below 1e-7 gives a scale of 0).
struct RectMapping {
    RectMapping(const qvo::DRect& source, const qvo::DRect& target);
    qvo::DPoint Map(const qvo::DPoint& p) const;
    qvo::DRect MapRect(const qvo::DRect& r) const;
    qvo::DPoint sourceCentre{}, targetCentre{};
    double scaleX = 0, scaleY = 0;
    double inverseX = 0, inverseY = 0;
};

class STUB_frame {
public:
    explicit STUB_frame(CFrame* frame) : m_pFrame(frame) {}
    virtual ~STUB_frame();
    STUB_frame(const STUB_frame&) = delete;
    STUB_frame& operator=(const STUB_frame&) = delete;

    // Moves every object of the page group by the frame's shift, once; stores the rectangle.
    virtual void FrameMoved(const RECT& rect);
    // Stores the rectangle (logical units of dc) and its device form.
    virtual void SetPaintRects(HDC dc, const RECT& rect);
    // Renders the page group's objects, mapping drawing units (0.1 mm from the frame's page
    // corner) onto the device rectangle of the given logical rectangle of dc.
    virtual void DrawObjects(HDC dc, const RECT& rect, const qvo::DRect& drawingRect);

    // The main text's page: the document's group for the page key (empty without one); other
    // frames: a group of their own made on first use.
    qvo::TPtr<IMP_page_group> get_page_group();
    // Device point → the frame's drawing units, through the last paint rectangles.
    qvo::DPoint DeviceToDrawing(const qvo::DPoint& p) const;

    CFrame* m_pFrame;
    qvo::DRect rect{};
    qvo::DRect logical_rect{};
    qvo::DRect device_rect{};
    // The drawing-unit rectangle the last paint mapped onto device_rect.
    qvo::DRect drawing_rect{};

private:
    qvo::TPtr<IMP_page_group> m_pageGroup;
};
