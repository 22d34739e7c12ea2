// A frame's callout (the line from the frame to a point in the text it belongs to) and the
// trackers of a frame's attached object.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/text/ArrowLine.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Maps a chain frame to its first line in two steps: frameStarts gives the column block the frame
// begins with, and firstLine[0] of that block gives the line. A negative index, or one at or past
// the last entry of frameStarts, gives the index of the last line instead.
int FirstLineOfChainFrame(const CTextBody* b, int i)
{
    if (i < 0 || i >= b->frameStarts.GetCount() - 1)
        return b->lines.GetCount() - 1;
    const int block = std::clamp(b->frameStarts[i], 0, b->columnBlocks.GetCount() - 1);
    return std::clamp(b->columnBlocks[block].firstLine[0], 0, b->lines.GetCount() - 1);
}

// Half the line width and the spacing of one side of a border group; false when it has none.
bool BorderSide(const BorderGroup& g, int bit, INT& half)
{
    if (!(g.sides & bit))
        return false;
    const INT* side = bit == 4 ? g.top : bit == 8 ? g.bottom : bit == 1 ? g.left : g.right;
    half = wlayout::StandardFrameLine(std::clamp(side[2], 0, 9)).width / 2 + g.distance;
    return true;
}

// The page point in the view's client pixels; page units without a view.
POINT PageToView(CWView* view, int page, POINT p, PageFormat* f)
{
    if (!view || !f || f->Width() <= 0 || f->Height() <= 0)
        return p;
    // The products are formed in 64 bits so that large page coordinates can't overflow before the
    // division. With a page 2100 wide shown from pixel 100 to 940, x = 1050 becomes 100 + 1050 *
    // 840 / 2100 = 520.
    const RECT d = view->GetPageDeviceRect(page);
    return POINT{INT(d.left + LONGLONG(p.x) * (d.right - d.left) / f->Width()),
                 INT(d.top + LONGLONG(p.y) * (d.bottom - d.top) / f->Height())};
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

RECT LineBox(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

void CFrame::DrawCallout(CWView* view, BOOL draw, HDC dc)
{
    // Two paragraphs are the minimum because the clamp below stops at GetCount() - 2, so the last
    // paragraph never serves as anchor. On this return the stored callout points keep their former
    // values.
    if (!anchorBody || !anchorBody->firstFrame || anchorBody->paragraphs.GetCount() < 2)
        return;
    CTextBody* a = anchorBody;
    const int page = FirstPage(GetPageRange(TRUE));

    // The anchor: the paragraph's first line in the anchor body's frame on this page.
    RECT R{};
    a->firstFrame->GetPageRect(page, R, TRUE);
    const int para = std::clamp(int(calloutParagraph), 0, a->paragraphs.GetCount() - 2);
    const int line = std::clamp(a->paragraphs[para].firstLine, 0, a->lines.GetCount() - 1);
    const int chain = a->FindFrameIndexAt(a->lines[line].start);
    // Line tops run on through the body, so the top of the chain frame's first line is subtracted
    // to get a height within the frame. With R.top 300, a line top of 5400, chainTop 5000 and
    // calloutDy 20, the anchor's y is 300 + 400 + 20 = 720.
    const INT chainTop = a->lines[FirstLineOfChainFrame(a, chain)].top;
    // Offsets come from files: summed wide and kept in range.
    auto fit = [](LONGLONG v) { return INT(std::clamp<LONGLONG>(v, INT_MIN / 2, INT_MAX / 2)); };
    const POINT anchor{fit(LONGLONG(R.left) + calloutDx),
                       fit(LONGLONG(R.top) + (LONGLONG(a->lines[line].top) - chainTop) + calloutDy)};

    // The attachment: the nearer corner of the frame's text area, or with an elbow the middle
    // of one of that corner's edges.
    RECT I{};
    GetPageRect(-1, I, TRUE);
    // Each axis is decided by itself, and a tie goes to the right or the bottom because the
    // comparison is strict.
    const bool left = std::llabs(LONGLONG(anchor.x) - I.left) < std::llabs(LONGLONG(anchor.x) - I.right);
    const bool top = std::llabs(LONGLONG(anchor.y) - I.top) < std::llabs(LONGLONG(anchor.y) - I.bottom);
    POINT p{left ? I.left : I.right, top ? I.top : I.bottom};
    bool onSide = false;
    if (calloutElbow) {
        const LONGLONG dx = LONGLONG(anchor.x) - p.x, dy = LONGLONG(anchor.y) - p.y;
        // The middle of the left or right edge is taken only when the anchor is further away
        // across than down and lies beyond that edge. For an area from (100,100) to (300,200),
        // anchor (0,120) starts at corner (100,100) and moves to (100,150); anchor (180,400)
        // starts at (100,200) and moves to (200,200).
        if (std::llabs(dy) < std::llabs(dx) && (left ? dx < 0 : dx > 0)) {
            p.y += (top ? 1 : -1) * ((I.bottom - I.top) / 2);
            onSide = true;
        } else {
            p.x += (left ? 1 : -1) * ((I.right - I.left) / 2);
        }
    }

    // Clearance: the line starts outside the content's borders and its own width.
    INT J = wlayout::StandardFrameLine(lineStyle).width / 2;
    const int outward = left ? -1 : 1;
    // At a corner, or the middle of the top or bottom edge, a border matters only if its group
    // reaches the content's first or last line. The final entry of lines isn't counted as content
    // here.
    if (contentBody && contentBody->borderGroups.GetCount() && !onSide) {
        CTextBody* c = contentBody;
        const BorderGroup* g = nullptr;
        if (top) {
            const BorderGroup& first = c->borderGroups[0];
            if (c->FindLineAt(first.start) == 0)
                g = &first;
        } else {
            const BorderGroup& last = c->borderGroups[c->borderGroups.GetCount() - 1];
            if (c->FindLineAt(last.end) >= c->lines.GetCount() - 2)
                g = &last;
        }
        INT half = 0;
        if (g && BorderSide(*g, top ? 4 : 8, half)) {
            p.y += top ? -half : half;
            INT sideHalf = 0;
            if (BorderSide(*g, left ? 1 : 2, sideHalf))
                p.x += outward * sideHalf;
            // The border's distance cancels out, leaving the callout's half width less the
            // border's half width. With J = 10, a border half width of 4 and distance 20, half is
            // 24 and J becomes 6.
            J = std::max<INT>(0, J - half + g->distance);
        } else if (g) {
            p.y += top ? -J : J;
            J = 0;
        }
    } else if (contentBody && onSide) {
        CTextBody* c = contentBody;
        // The border group of the line level with the point.
        RECT F{};
        GetPageRect(-1, F, TRUE);
        const int first = FirstLineOfChainFrame(c, std::max(0, GetChainIndex()));
        // Stops at the last line whose top, measured from the frame's first line, is not below the
        // point.
        int at = first;
        while (at + 1 < c->lines.GetCount() - 1 && c->lines[at + 1].top - c->lines[first].top <= p.y - F.top)
            ++at;
        BOOL firstLine = FALSE;
        const int group = c->FindBorderGroupOfLine(at, firstLine);
        INT half = 0;
        if (group >= 0 && BorderSide(c->borderGroups[group], left ? 1 : 2, half))
            p.x += outward * half;
        p.x += outward * J;
        // The whole clearance has been spent sideways; a remainder would let the step below shift
        // the point up or down from the middle of the edge.
        J = 0;
    }
    // What is left of the clearance moves the point towards the anchor on both axes; an axis on
    // which the two already agree stays put.
    if (J > 0) {
        p.x += anchor.x > p.x ? J : anchor.x < p.x ? -J : 0;
        p.y += anchor.y > p.y ? J : anchor.y < p.y ? -J : 0;
    }
    // Stored before the drawing test, since UpdateCalloutRegion calls with draw off just to get
    // these two points.
    calloutAnchor = anchor;
    calloutAttach = p;

    if (!draw || !dc)
        return;
    RECT outer{};
    GetPageRect(-1, outer, FALSE);
    const bool inside = anchor.x >= outer.left && anchor.x < outer.right && anchor.y >= outer.top && anchor.y < outer.bottom;
    const wlayout::FrameLineStyle pen = wlayout::StandardFrameLine(lineStyle);
    if (!inside && pen.pen != PS_NULL && pen.width > 0) {
        LOGBRUSH brush{BS_SOLID, lineColour, 0};
        HPEN h = ExtCreatePen(PS_GEOMETRIC | DWORD(pen.pen) | PS_ENDCAP_FLAT, DWORD(pen.width), &brush, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        // The context's y axis points up. The heads take their unit from the line's width.
        ArrowLineRecord line;
        line.start = POINT{p.x, -p.y};
        line.end = POINT{anchor.x, -anchor.y};
        line.lineType = lineStyle;
        line.arrowKind = lineEnds1;
        line.headWidth = lineEnds2;
        line.headLength = lineEnds3;
        line.colour = lineColour;
        DrawBorderLine(dc, line);
        // The old pen goes back first, because GDI can't delete a pen that is still selected into
        // a context.
        SelectObject(dc, old);
        DeleteObject(h);
    }
    if (attachedObject && view) {
        const POINT v = PageToView(view, page, anchor, GetPageFormat());
        const RECT box{v.x - 6, v.y - 6, v.x + 6, v.y + 6};
        calloutTracker = std::make_unique<CWRectTracker>(&box, CRectTracker::solidLine | CRectTracker::resizeOutside);
        calloutTracker->m_nHandleSize = 12;
        CDC target;
        if (target.Attach(dc)) {
            calloutTracker->DrawDeviceUnits(&target);
            // The context belongs to the caller, so it is detached before target's destructor
            // could delete it.
            target.Detach();
        }
        trackerShown = 1;
    }
}

void CFrame::UpdateCalloutRegion()
{
    if (!hasCallout)
        return;
    const POINT oldAnchor = calloutAnchor, oldAttach = calloutAttach;
    // Without a context this only recomputes the points; if DrawCallout returns early they are
    // unchanged and no redraw is requested.
    DrawCallout(nullptr, FALSE, nullptr);
    if (SamePoint(oldAnchor, calloutAnchor) && SamePoint(oldAttach, calloutAttach))
        return;
    const RECT a = LineBox(oldAttach, oldAnchor), b = LineBox(calloutAttach, calloutAnchor);
    RECT r{std::min(a.left, b.left) - 13, std::min(a.top, b.top) - 13, std::max(a.right, b.right) + 13,
           std::max(a.bottom, b.bottom) + 13};
    if (contentBody) {
        RECT& pending = contentBody->redrawRect;
        // An empty pending rectangle is replaced, not merged: joining {0,0,0,0} with a box
        // starting at 500 would stretch the redraw to the page origin.
        if (pending.right > pending.left && pending.bottom > pending.top)
            r = RECT{std::min(r.left, pending.left), std::min(r.top, pending.top), std::max(r.right, pending.right),
                     std::max(r.bottom, pending.bottom)};
        pending = r;
    }
}

void CFrame::CreateObjectTracker(const SIZE& minimumSize)
{
    std::unique_ptr<CWLimitedTracker> tracker;
    if (hasCallout) {
        auto callout = std::make_unique<CWCalloutTracker>();
        // Copies the anchor as last computed, in page units, so the callout points must be up to
        // date before this call. Any earlier tracker is replaced at the end.
        callout->m_ptAnchor = CPoint(calloutAnchor.x, calloutAnchor.y);
        callout->m_ptTip = callout->m_ptAnchor;
        tracker = std::move(callout);
    } else {
        tracker = std::make_unique<CWLimitedTracker>();
    }
    tracker->m_sizeMin = CSize(std::max<INT>(0, minimumSize.cx), std::max<INT>(0, minimumSize.cy));
    attachedObject = std::move(tracker);
}

void CFrame::UpdateAttachedObjectRect(int page, CWView* view)
{
    if (!attachedObject || !contentBody || contentBody->kind <= CTextBody::EvenFooter)
        return;
    if (page < 0)
        page = FirstPage(GetPageRange(TRUE));
    PageFormat* f = GetPageFormat();
    RECT r{};
    GetPageRect(page, r, FALSE);
    const POINT tl = PageToView(view, page, POINT{r.left, r.top}, f);
    const POINT br = PageToView(view, page, POINT{r.right, r.bottom}, f);
    attachedObject->m_rect = CRect(tl.x, tl.y, br.x, br.y);
    const POINT p0 = PageToView(view, page, POINT{0, 0}, f);
    // The page's far corner goes through the same conversion as the rectangle, so limits and
    // rectangle share one unit. Without a page format both stay in page units and the upper limits
    // are left open at INT_MAX.
    const POINT p1 = f ? PageToView(view, page, POINT{f->Width(), f->Height()}, f) : POINT{INT_MAX, INT_MAX};
    attachedObject->m_nMinX = p0.x;
    attachedObject->m_nMinY = p0.y;
    attachedObject->m_nMaxX = p1.x;
    attachedObject->m_nMaxY = p1.y;
}
