// One drawable path of an auto shape: subpaths with an attribute set that inherits from the
// shape's and overrides outline, fill and shade.
#pragma once

#include "servers/qvdraw/paths/PathRecords.h"

struct IGraphics;

namespace qvdraw {

class SASPart {
public:
    virtual ~SASPart();
    // Creates the set under parent when there is none, then writes the overrides.
    void AttachAttributes(IAttributeSet* parent);
    // Counted (null when none).
    IAttributeSet* GetAttributes() const;
    void AddToBounds(_tagAARect_i& box) const;
    // Past the last segment: the last segment of the last subpath.
    void GetSegmentMidpoint(LONG index, _tagPoint_i& point) const;
    void GetNodePosition(LONG index, _tagPoint_i& point) const;
    void AppendSubpathsTo(std::vector<SSubpath*>& list) const;
    void Clear();
    // AddPath with the part's set, then its subpaths.
    void Send(IGraphics* g) const;

    IAttributeSet* attributes = nullptr;
    std::vector<SSubpath*> subpaths;
    LONG shade = 0;
    BYTE stroked = 1;
    BYTE filled = 1;
};

// CreateSubpath, its segments and, when asked and closed, CloseSubpath.
void SendSubpath(IGraphics* g, const SSubpath& s, bool close);

} // namespace qvdraw
