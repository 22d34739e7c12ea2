/*
 * Keeps two sets of geometry for a frame: the rectangle used to shift its objects when it moves,
 * and the paint rectangles used to render them and to turn device points back into drawing units.
 * Both the move and the paint fetch the page group through one lookup, which caches what it finds.
 * A paint records its rectangles first, and later hit points are mapped through those, so their
 * results are only as current as the last paint.
 */
#include "apps/qvwrite/drawing/FrameStub.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/text/TextFactories.h"
#include "platform/gdi/Gdi.h"

#include <cmath>

using namespace qvo;

namespace {

double Scale(double target, double source)
{
    // A zero scale sends every point to the target's centre on that axis, instead of dividing by
    // almost nothing.
    return std::fabs(source) < 1e-7 ? 0.0 : target / source;
}

double Inverse(double scale)
{
    return std::fabs(scale) < 1e-7 ? 0.0 : 1.0 / scale;
}

DRect DeviceRect(HDC dc, const RECT& rect)
{
    // Only two corners are converted, so x1 may be less than x0, or y1 less than y0, when the DC's
    // mapping flips an axis.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(dc, corners, 2);
    return DRect{double(corners[0].x), double(corners[0].y), double(corners[1].x), double(corners[1].y)};
}

} // namespace

RectMapping::RectMapping(const DRect& source, const DRect& target)
    : sourceCentre{(source.x0 + source.x1) / 2, (source.y0 + source.y1) / 2},
      targetCentre{(target.x0 + target.x1) / 2, (target.y0 + target.y1) / 2},
      scaleX(Scale(target.x1 - target.x0, source.x1 - source.x0)),
      scaleY(Scale(target.y1 - target.y0, source.y1 - source.y0)), inverseX(Inverse(scaleX)), inverseY(Inverse(scaleY))
{
}

DPoint RectMapping::Map(const DPoint& p) const
{
    // For x, source 0 to 100 and target 0 to 50 give scale 0.5, so 75 maps to (75 - 50) * 0.5 + 25
    // = 37.5.
    return DPoint{(p.x - sourceCentre.x) * scaleX + targetCentre.x, (p.y - sourceCentre.y) * scaleY + targetCentre.y};
}

DRect RectMapping::MapRect(const DRect& r) const
{
    const DPoint a = Map({r.x0, r.y0}), b = Map({r.x1, r.y1});
    return DRect{a.x, a.y, b.x, b.y};
}

STUB_frame::~STUB_frame() = default;

TPtr<IMP_page_group> STUB_frame::get_page_group()
{
    if (m_pageGroup || !m_pFrame || !m_pFrame->document)
        return m_pageGroup;
    CWDocument* doc = m_pFrame->document;
    if (m_pFrame->contentBody && m_pFrame->contentBody->kind != CTextBody::MainText) {
        m_pageGroup = IMP_page_group::Create(0, m_pFrame, doc->context);
        return m_pageGroup;
    }
    // A miss is not cached, so a group added to the document later is still found.
    auto it = doc->pageGroups.find(m_pFrame->serial);
    if (it != doc->pageGroups.end())
        m_pageGroup = it->second;
    return m_pageGroup;
}

void STUB_frame::FrameMoved(const RECT& r)
{
    const DRect next{double(r.left), double(r.top), double(r.right), double(r.bottom)};
    // The shift is measured against the old rectangle, which must therefore be replaced only
    // afterwards.
    if (TPtr<IMP_page_group> group = get_page_group())
        group->MoveObjects(m_pFrame->document->context, next.x0 - rect.x0, next.y0 - rect.y0);
    rect = next;
}

void STUB_frame::SetPaintRects(HDC dc, const RECT& r)
{
    logical_rect = DRect{double(r.left), double(r.top), double(r.right), double(r.bottom)};
    device_rect = DeviceRect(dc, r);
}

DPoint STUB_frame::DeviceToDrawing(const DPoint& p) const
{
    return RectMapping(device_rect, drawing_rect).Map(p);
}

void STUB_frame::DrawObjects(HDC dc, const RECT& r, const DRect& drawingRect)
{
    // This must run while the caller's mapping mode is still set, and before the early return, so
    // that DeviceToDrawing works for frames without objects too.
    SetPaintRects(dc, r);
    drawing_rect = drawingRect;
    TPtr<IMP_page_group> group = get_page_group();
    if (!group || !group->count() || !m_pFrame || !m_pFrame->document)
        return;
    const int saved = SaveDC(dc);
    // Dropping the clip region lets objects draw beyond the frame, and the identity mapping makes
    // logical units equal the pixels of device_rect. RestoreDC undoes both.
    SelectClipRgn(dc, nullptr);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    ctx::c_ctx view = ctx::c_ctx::sub_of(m_pFrame->document->context, ctx::level_view);
    // The layer works in 0.1 mm: 254/72 units a point.
    view.put_value(ctx::keys::view_scale, 254.0 / 72.0);
    TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(gfx::create_old(view));
    if (g) {
        g->set_hdc(c_variant::make<void*>(static_cast<void*>(dc)));
        g->begin_viewport(device_rect, drawing_rect);
        view.put_entity(ctx::keys::old_gfx, g);
        qvo::text::setup_renderer(view);
        group->RenderOnDevice(view, dc, device_rect, drawing_rect);
        g->set_hdc(c_variant::make<void*>(nullptr));
    }
    RestoreDC(dc, saved);
}
