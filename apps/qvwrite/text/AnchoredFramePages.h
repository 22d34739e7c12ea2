// The frames a body anchors, looked up by the page they stand on while the body is laid out.
#pragma once

#include <vector>

class CTextBody;

namespace wlayout {

// Raised for the length of a layout pass (it nests): the lookup below keeps an index of each
// body's frames meanwhile, dropped when the outermost pass ends.
struct AnchoredFramePass {
    AnchoredFramePass();
    ~AnchoredFramePass();
    AnchoredFramePass(const AnchoredFramePass&) = delete;
    AnchoredFramePass& operator=(const AnchoredFramePass&) = delete;
};

// A frame left a body's list, a body went, or paragraphs came or went: the indexes are made anew.
void AnchoredFramesChanged();

// Into `out`, ascending, the positions in body.anchoredFrames of the frames that may stand on
// `page` (a superset of those whose first page it is): outside a pass all of them; within one,
// of the frames placed by a paragraph of the body itself only those whose paragraph is on it.
void AnchoredFramesNear(const CTextBody& body, int page, std::vector<int>& out);

// Into `out`, ascending, the positions of the frames that may stand on `page` or after it (a
// superset of those whose first page is not before it), as above.
void AnchoredFramesFrom(const CTextBody& body, int page, std::vector<int>& out);

// Cleared, every frame is given for every page, as outside a pass (a test compares the layouts).
bool& AnchoredFramesIndexedForTesting();

} // namespace wlayout
