/*
 * Keeps the geometry of one shape part together with its attribute overrides, and answers bounds,
 * node and midpoint queries on it. AttachAttributes must run before Send for the overrides to
 * count, because Send hands the set to the graphics object ahead of the subpaths. Node and segment
 * indexes run on from one subpath to the next in list order.
 */
#include "servers/qvdraw/autoshape/ShapePart.h"

#include "servers/qvdraw/core/AttributeSet.h"
#include "servers/qvdraw/shape-model/MatrixHelpers.h"
#include "support/graphics/public/GraphicsInterfaces.h"

namespace qvdraw {

SASPart::~SASPart()
{
    Clear();
    if (attributes)
        attributes->Release();
}

void SASPart::AttachAttributes(IAttributeSet* parent)
{
    if (!attributes) {
        if (FAILED(NewAttributeSet(&attributes)))
            return;
        // The parent is set just once, on creation; CAutoShapeStrategy::OnAttributesChanged
        // replaces it later. Calling this again adds overrides but does not take back ones written
        // earlier.
        attributes->SetParentSet(parent);
    }
    if (!stroked)
        attributes->SetAttribute(508, 0);
    // An unfilled part returns here, so its shade has no effect.
    if (!filled) {
        attributes->SetAttribute(443, 0);
        return;
    }
    if (shade == 0)
        return;
    static constexpr LONG_PTR kShades[] = {0x13B002F0, 0x13D002F0, 0x13D001F0, 0x13B001F0};
    if (shade >= 1 && shade <= 4)
        attributes->SetAttribute(1002, kShades[shade - 1]);
    // Shade 0 has returned above and inherits the fill unchanged. A shade outside 1 to 4 still
    // gets this override, but no value for 1002.
    attributes->SetAttribute(384, 0);
}

IAttributeSet* SASPart::GetAttributes() const
{
    if (attributes)
        attributes->AddRef();
    return attributes;
}

void SASPart::AddToBounds(_tagAARect_i& box) const
{
    // Grows the caller's box, which must hold real bounds or start inverted at infinity. Control
    // points count too, so the result can be larger than the visible curve.
    qvo::shapes::frect r{box.Xmin, box.Ymin, box.Xmax, box.Ymax};
    for (const SSubpath* s : subpaths) {
        qvo::shapes::bbox_add_point(r, {s->start->x, s->start->y});
        for (const SSegment* seg : s->segments) {
            qvo::shapes::bbox_add_point(r, {seg->end->x, seg->end->y});
            if (seg->kind == 1) {
                qvo::shapes::bbox_add_point(r, {seg->control1.x, seg->control1.y});
                qvo::shapes::bbox_add_point(r, {seg->control2.x, seg->control2.y});
            }
        }
    }
    box = {r.x0, r.y0, r.x1, r.y1};
}

void SASPart::GetSegmentMidpoint(LONG index, _tagPoint_i& point) const
{
    const SSubpath* chosen = nullptr;
    size_t seg = 0;
    for (const SSubpath* s : subpaths) {
        if (index >= 0 && size_t(index) < s->segments.size()) {
            chosen = s;
            seg = size_t(index);
            break;
        }
        // With subpaths of 3 and 5 segments, index 4 becomes 1 and picks the second segment of the
        // second subpath. A negative index matches none and ends at the fallback below.
        index -= LONG(s->segments.size());
    }
    if (!chosen) {
        // With nothing to fall back on, the caller's point is left untouched.
        if (subpaths.empty() || subpaths.back()->segments.empty())
            return;
        chosen = subpaths.back();
        seg = chosen->segments.size() - 1;
    }
    const SNode* p0 = chosen->StartOf(seg);
    const SSegment* s = chosen->segments[seg];
    if (s->kind == 0) {
        point = {(p0->x + s->end->x) * 0.5f, (p0->y + s->end->y) * 0.5f};
    } else if (s->kind == 1) {
        // A cubic at its middle is (start + 3 * control1 + 3 * control2 + end) / 8.
        point = {((s->control1.x + s->control2.x) * 3 + (p0->x + s->end->x)) * 0.125f,
                 ((s->control1.y + s->control2.y) * 3 + (p0->y + s->end->y)) * 0.125f};
    }
}

void SASPart::GetNodePosition(LONG index, _tagPoint_i& point) const
{
    for (const SSubpath* s : subpaths) {
        const LONG count = NodeCountOf(*s);
        if (index < count) {
            // Node 0 is the subpath's start and node k is the end of segment k - 1. An index past
            // the last node leaves point unchanged.
            if (index <= 0)
                point = {s->start->x, s->start->y};
            else
                point = {s->segments[size_t(index) - 1]->end->x, s->segments[size_t(index) - 1]->end->y};
            return;
        }
        index -= count;
    }
}

void SASPart::AppendSubpathsTo(std::vector<SSubpath*>& list) const
{
    list.insert(list.end(), subpaths.begin(), subpaths.end());
}

void SASPart::Clear() { ClearSubpaths(subpaths); }

void SendSubpath(IGraphics* g, const SSubpath& s, bool close)
{
    g->CreateSubpath(s.start->x, s.start->y);
    for (const SSegment* seg : s.segments) {
        if (seg->kind == 1)
            g->PutBezierSegment(seg->end->x, seg->end->y, seg->control1.x, seg->control1.y, seg->control2.x,
                                seg->control2.y, LONG(seg->flags));
        else
            g->PutLineSegment(seg->end->x, seg->end->y, LONG(seg->flags));
    }
    if (close && s.closed == 1)
        g->CloseSubpath();
}

void SASPart::Send(IGraphics* g) const
{
    g->AddPath(attributes);
    for (const SSubpath* s : subpaths)
        SendSubpath(g, *s, true);
}

} // namespace qvdraw
