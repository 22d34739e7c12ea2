/*
 * Manages the life of subpath records, numbers nodes and segments across a whole path and packs
 * outlines into a path-data block. A closed subpath is one whose last segment shares the start
 * node, with a reference held by each side. Lists own their subpaths through raw pointers and free
 * them with ClearSubpaths. For a block, subpaths are added to the builder first, then optionally
 * transformed, and Finish writes the result.
 */
#include "servers/qvdraw/paths/PathRecords.h"

#include "platform/com/ObjBase.h"
#include "servers/qvdraw/shape-model/MatrixHelpers.h"

#include <cstring>

namespace qvdraw {

UINT32 NextSubpathSerial()
{
    static std::atomic<UINT32> serials{0};
    // The atomic increment gives two threads different numbers without a lock.
    return ++serials;
}

// On a closed subpath the start node has one reference from the last segment and one from the
// subpath, so both releases are needed to free it.
SSubpath::~SSubpath()
{
    for (SSegment* s : segments)
        delete s;
    start->Release();
}

void SSubpath::Close()
{
    if (closed || segments.empty())
        return;
    closed = 1;
    SSegment* last = segments.back();
    // The last end point is given up, not joined to the start by a new line. A path (0,0), (5,0),
    // (5,5) closes with its second segment running from (5,0) back to (0,0).
    last->end->Release();
    start->AddRef();
    last->end = start;
}

void SSubpath::Open()
{
    if (!closed)
        return;
    closed = 0;
    if (segments.empty())
        return;
    SSegment* last = segments.back();
    // The new node copies the start's position and type, so the shape looks the same but the two
    // ends can now move apart.
    SNode* node = new SNode(start->x, start->y, start->type);
    last->end->Release();
    last->end = node;
}

void SSubpath::Append(SSegment* segment)
{
    if (!closed) {
        segments.push_back(segment);
        return;
    }
    if (segments.size() < 2) {
        // Append owns the segment from the moment of the call, so one it can't place must be freed
        // here.
        delete segment;
        return;
    }
    // With segments A, B, C the new one N gives A, N, B, C, so the segment that ends on the start
    // stays last.
    segments.insert(segments.end() - 2, segment);
}

SSegment* CopySegment(const SSegment& source)
{
    SSegment* s = source.kind == 1 ? new SSegment(source.end->x, source.end->y, source.control1.x, source.control1.y,
                                                  source.control2.x, source.control2.y, source.flags)
                                   : new SSegment(source.end->x, source.end->y, source.flags);
    // The constructors leave the node type at 1, so it has to be copied separately.
    s->end->type = source.end->type;
    return s;
}

SSubpath* CopySubpath(const SSubpath& source)
{
    auto* s = new SSubpath(source.start->x, source.start->y);
    s->start->type = source.start->type;
    for (const SSegment* seg : source.segments)
        s->Append(CopySegment(*seg));
    // Closing comes last because Append on a closed subpath would insert out of order or drop
    // segments. The copy also gets a serial number of its own.
    if (source.closed)
        s->Close();
    return s;
}

void AppendSubpathCopies(std::vector<SSubpath*>& target, const std::vector<SSubpath*>& source)
{
    const size_t n = source.size();
    for (size_t i = 0; i < n; ++i)
        target.push_back(CopySubpath(*source[i]));
}

void ClearSubpaths(std::vector<SSubpath*>& list)
{
    for (SSubpath* s : list)
        delete s;
    list.clear();
}

CPathImpl::~CPathImpl() { ClearSubpaths(subpaths); }

void CPathImpl::Clear() { ClearSubpaths(subpaths); }

LONG CPathImpl::SegmentCount() const
{
    LONG n = 0;
    for (const SSubpath* s : subpaths)
        n += LONG(s->segments.size());
    return n;
}

LONG CPathImpl::NodeCount() const
{
    LONG n = 0;
    for (const SSubpath* s : subpaths)
        n += NodeCountOf(*s);
    return n;
}

// Subtracts each subpath's count until n falls inside one. With an open subpath of two segments
// (three nodes) before a closed triangle, n = 4 leaves 1 and gives subpath 1, index 1.
bool CPathImpl::LocateNode(LONG n, LONG& subpath, LONG& index) const
{
    if (n < 0)
        return false;
    for (size_t i = 0; i < subpaths.size(); ++i) {
        const LONG count = NodeCountOf(*subpaths[i]);
        if (n < count) {
            subpath = LONG(i);
            index = n;
            return true;
        }
        n -= count;
    }
    return false;
}

// Works like LocateNode but counts segments: with subpaths of two and three segments, n = 4 gives
// subpath 1, index 2.
bool CPathImpl::LocateSegment(LONG n, LONG& subpath, LONG& index) const
{
    if (n < 0)
        return false;
    for (size_t i = 0; i < subpaths.size(); ++i) {
        const LONG count = LONG(subpaths[i]->segments.size());
        if (n < count) {
            subpath = LONG(i);
            index = n;
            return true;
        }
        n -= count;
    }
    return false;
}

DrawingPathDataBuilder::~DrawingPathDataBuilder() = default;

void DrawingPathDataBuilder::Add(float x, float y, LONG kind)
{
    qvo::shapes::frect box{m_bounds.Xmin, m_bounds.Ymin, m_bounds.Xmax, m_bounds.Ymax};
    qvo::shapes::bbox_add_point(box, {x, y});
    m_bounds = {box.x0, box.y0, box.x1, box.y1};
    m_entries.push_back({double(x), double(y), kind});
}

void DrawingPathDataBuilder::AddSubpath(const SSubpath& s)
{
    Add(s.start->x, s.start->y, 0);
    for (const SSegment* seg : s.segments) {
        if (seg->kind == 1) {
            Add(seg->control1.x, seg->control1.y, 2);
            Add(seg->control2.x, seg->control2.y, 2);
            Add(seg->end->x, seg->end->y, 2);
        } else {
            Add(seg->end->x, seg->end->y, 1);
        }
    }
    // The flag goes on the last point, which exists because the start was added above. A subpath
    // closed by a line ends with 0x11, one closed by a cubic with 0x12.
    if (s.closed)
        m_entries.back().kind |= 0x10;
}

void DrawingPathDataBuilder::AddSubpaths(const std::vector<SSubpath*>& list)
{
    for (const SSubpath* s : list)
        AddSubpath(*s);
}

void DrawingPathDataBuilder::TransformPoints(const _tagMatrix_i& m)
{
    if (m_entries.empty())
        return;
    bool first = true;
    qvo::shapes::frect box{};
    for (Entry& e : m_entries) {
        qvo::shapes::fpoint p{float(e.x), float(e.y)};
        qvo::shapes::matrix_transform_point(p, m);
        e.x = p.x;
        e.y = p.y;
        // The box is rebuilt from the moved points. Starting it at the first one keeps the zeros
        // of the empty box from pulling in the origin.
        if (first) {
            box = {p.x, p.y, p.x, p.y};
            first = false;
        } else {
            qvo::shapes::bbox_add_point(box, p);
        }
    }
    m_bounds = {box.x0, box.y0, box.x1, box.y1};
}

BYTE* DrawingPathDataBuilder::Finish() const
{
    const size_t n = m_entries.size();
    // The layout is 40 bytes of header, 24 per entry and 24 zero bytes at the end. Two entries sit
    // at 40 and 64, end at 88 and make a block of 112.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(64 + 24 * n));
    if (!block)
        return nullptr;
    // Clears the gaps no later write touches: after the count, after each entry's kind and at the
    // tail.
    std::memset(block, 0, 64 + 24 * n);
    auto put32 = [](BYTE* at, INT32 v) {
        for (int i = 0; i < 4; ++i)
            at[i] = BYTE(UINT32(v) >> (8 * i));
    };
    auto putd = [](BYTE* at, double v) {
        UINT64 bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            at[i] = BYTE(bits >> (8 * i));
    };
    put32(block, INT32(n));
    putd(block + 8, m_bounds.Xmin);
    putd(block + 16, m_bounds.Ymin);
    putd(block + 24, m_bounds.Xmax);
    putd(block + 32, m_bounds.Ymax);
    for (size_t i = 0; i < n; ++i) {
        BYTE* e = block + 40 + 24 * i;
        putd(e, m_entries[i].x);
        putd(e + 8, m_entries[i].y);
        put32(e + 16, m_entries[i].kind);
    }
    return block;
}

} // namespace qvdraw
