// The records every outline of the server is held in: nodes shared by counted references,
// subpaths owning their segments, a curve's path, and the path-data block writer.
#pragma once

#include "support/graphics/public/DrawingTypes.h"

#include <atomic>
#include <vector>

namespace qvdraw {

struct SNode {
    float x = 0;
    float y = 0;
    LONG type = 1;
    SNode(float px, float py, LONG t = 1) : x(px), y(py), type(t) {}
    void AddRef() { ++m_refs; }
    void Release()
    {
        if (--m_refs == 0)
            delete this;
    }

private:
    ~SNode() = default;
    std::atomic<LONG> m_refs{1};
};

struct SSegment {
    SNode* end;
    LONG kind = 0; // 1 cubic, anything else straight
    DWORD flags = 1;
    _tagPoint_i control1{0, 0};
    _tagPoint_i control2{0, 0};
    SSegment(float x, float y, DWORD f) : end(new SNode(x, y)), flags(f) {}
    SSegment(float x, float y, float c1x, float c1y, float c2x, float c2y, DWORD f)
        : end(new SNode(x, y)), kind(1), flags(f), control1{c1x, c1y}, control2{c2x, c2y}
    {
    }
    ~SSegment() { end->Release(); }
    SSegment(const SSegment&) = delete;
    SSegment& operator=(const SSegment&) = delete;
};

// A process-unique number for a subpath record's life, by which objects name it.
UINT32 NextSubpathSerial();

struct SSubpath {
    const UINT32 serial = NextSubpathSerial();
    SNode* start;
    std::vector<SSegment*> segments;
    BYTE closed = 0;
    SSubpath(float x, float y) : start(new SNode(x, y)) {}
    ~SSubpath();
    SSubpath(const SSubpath&) = delete;
    SSubpath& operator=(const SSubpath&) = delete;

    // The last segment ends on the start node itself; nothing without segments or when closed.
    void Close();
    // The last segment gets a node of its own at the start's position.
    void Open();
    // Takes the segment; on a closed subpath it goes before the last two segments (nothing
    // happens to a closed subpath of fewer than two: the segment is freed).
    void Append(SSegment* segment);
    // Line to a new node at (x, y) / cubic to (x, y).
    void LineTo(float x, float y, DWORD flags = 1) { Append(new SSegment(x, y, flags)); }
    void CubicTo(float x, float y, float c1x, float c1y, float c2x, float c2y, DWORD flags = 1)
    {
        Append(new SSegment(x, y, c1x, c1y, c2x, c2y, flags));
    }
    // The point a segment starts on.
    const SNode* StartOf(size_t segment) const { return segment == 0 ? start : segments[segment - 1]->end; }
};

SSegment* CopySegment(const SSegment& source);
SSubpath* CopySubpath(const SSubpath& source);
// Target and source must differ.
void AppendSubpathCopies(std::vector<SSubpath*>& target, const std::vector<SSubpath*>& source);
void ClearSubpaths(std::vector<SSubpath*>& list);

class CPathImpl {
public:
    virtual ~CPathImpl();
    virtual void Clear();
    std::vector<SSubpath*> subpaths;

    LONG SegmentCount() const;
    LONG NodeCount() const;
    // False when n names no node: then subpath and index are untouched. index 0 is the start,
    // k the end of segment k - 1.
    bool LocateNode(LONG n, LONG& subpath, LONG& index) const;
    bool LocateSegment(LONG n, LONG& subpath, LONG& index) const;
};

// Node count of one subpath under the path numbering.
inline LONG NodeCountOf(const SSubpath& s) { return LONG(s.segments.size()) + (s.closed ? 0 : 1); }

class DrawingPathDataBuilder {
public:
    virtual ~DrawingPathDataBuilder();
    void AddSubpath(const SSubpath& subpath);
    void AddSubpaths(const std::vector<SSubpath*>& list);
    void TransformPoints(const _tagMatrix_i& m);
    // A task-allocator block, or null when the allocator fails.
    BYTE* Finish() const;

private:
    struct Entry {
        double x, y;
        LONG kind;
    };
    void Add(float x, float y, LONG kind);
    std::vector<Entry> m_entries;
    _tagAARect_i m_bounds{__builtin_inff(), __builtin_inff(), -__builtin_inff(), -__builtin_inff()};
};

} // namespace qvdraw
