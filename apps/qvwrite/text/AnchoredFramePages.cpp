// A line asks which frames of its body stand on its page, and so does each page of a walk over
// the line tops: asked of every frame, that made a document with a frame a page quadratic in its
// pages. A frame placed by a paragraph stands on the page of the line before that paragraph, and
// the paragraphs' lines run in the text's order, so such frames sorted by their paragraphs stand
// on the pages in that order too: each page's are found by bisection over the current layout.
#include "apps/qvwrite/text/AnchoredFramePages.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <utility>

namespace {

struct BodyIndex {
    unsigned long long generation = 0;
    int count = -1;
    const CFrame* const* data = nullptr;
    // (paragraph, position in the list) of the frames placed by a paragraph of the body itself.
    std::vector<std::pair<int, int>> byParagraph;
    // The positions of all others, ascending.
    std::vector<int> others;
};

struct PassState {
    int depth = 0;
    unsigned long long generation = 1;
    std::unordered_map<const CTextBody*, BodyIndex> bodies;
} g_pass;

bool PlacedByOwnParagraph(const CTextBody& body, const CFrame* f) { return f && f->vAnchor == 2 && f->anchorBody == &body; }

// The page a frame placed by paragraph vRef stands on, as the frame itself works it out.
int PageOfParagraph(const CTextBody& body, int vRef)
{
    const int para = std::clamp(vRef, 0, body.paragraphs.GetCount() - 1);
    const int line = std::max(0, body.paragraphs[para].firstLine - 1);
    return body.FindFrameIndexAt(body.lines[std::clamp(line, 0, body.lines.GetCount() - 1)].start);
}

BodyIndex& IndexOf(const CTextBody& body)
{
    BodyIndex& index = g_pass.bodies[&body];
    const int n = body.anchoredFrames.GetCount();
    if (index.generation == g_pass.generation && index.count == n && index.data == body.anchoredFrames.GetData())
        return index;
    index.generation = g_pass.generation;
    index.count = n;
    index.data = body.anchoredFrames.GetData();
    index.byParagraph.clear();
    index.others.clear();
    for (int k = 0; k < n; ++k) {
        const CFrame* f = body.anchoredFrames[k];
        if (PlacedByOwnParagraph(body, f))
            index.byParagraph.emplace_back(int(f->vRef), k);
        else
            index.others.push_back(k);
    }
    // Frames read one after another come in their paragraphs' order already.
    if (!std::is_sorted(index.byParagraph.begin(), index.byParagraph.end()))
        std::sort(index.byParagraph.begin(), index.byParagraph.end());
    return index;
}

} // namespace

namespace wlayout {

AnchoredFramePass::AnchoredFramePass() { ++g_pass.depth; }

AnchoredFramePass::~AnchoredFramePass()
{
    if (--g_pass.depth == 0) {
        g_pass.bodies.clear();
        ++g_pass.generation;
    }
}

void AnchoredFramesChanged() { ++g_pass.generation; }

bool& AnchoredFramesIndexedForTesting()
{
    static bool indexed = true;
    return indexed;
}

void AnchoredFramesNear(const CTextBody& body, int page, std::vector<int>& out)
{
    out.clear();
    const int n = body.anchoredFrames.GetCount();
    if (g_pass.depth == 0 || !AnchoredFramesIndexedForTesting() || n < 8 || body.paragraphs.GetCount() < 1 || body.lines.GetCount() < 1) {
        for (int k = 0; k < n; ++k)
            out.push_back(k);
        return;
    }
    const BodyIndex& index = IndexOf(body);
    out = index.others;
    // Paragraphs from the deferred one on have not yet taken the lines inserted before them:
    // their first lines run in order among themselves, and so do those before them.
    const auto& sorted = index.byParagraph;
    const int deferred = body.deferredFrom >= 0 ? int(body.deferredFrom) : body.paragraphs.GetCount();
    const auto split = std::partition_point(sorted.begin(), sorted.end(), [&](const std::pair<int, int>& e) {
        return std::clamp(e.first, 0, body.paragraphs.GetCount() - 1) < deferred;
    });
    const size_t before = out.size();
    for (const auto& [from, to] : {std::pair{sorted.begin(), split}, std::pair{split, sorted.end()}}) {
        auto at = std::partition_point(from, to, [&](const std::pair<int, int>& e) {
            return PageOfParagraph(body, int(body.anchoredFrames[e.second]->vRef)) < page;
        });
        for (; at != to && PageOfParagraph(body, int(body.anchoredFrames[at->second]->vRef)) == page; ++at)
            out.push_back(at->second);
    }
    if (out.size() > before)
        std::sort(out.begin(), out.end());
#ifndef NDEBUG
    // Every frame placed by its paragraph on this page is among them.
    for (int k = 0; k < n; ++k) {
        CFrame* f = body.anchoredFrames[k];
        if (PlacedByOwnParagraph(body, f) && CFrame::FirstPage(f->GetPageRange(TRUE)) == page)
            assert(std::binary_search(out.begin(), out.end(), k));
    }
#endif
}

void AnchoredFramesFrom(const CTextBody& body, int page, std::vector<int>& out)
{
    out.clear();
    const int n = body.anchoredFrames.GetCount();
    if (g_pass.depth == 0 || !AnchoredFramesIndexedForTesting() || n < 8 || body.paragraphs.GetCount() < 1 ||
        body.lines.GetCount() < 1 || page <= 0) {
        for (int k = 0; k < n; ++k)
            out.push_back(k);
        return;
    }
    const BodyIndex& index = IndexOf(body);
    out = index.others;
    const auto& sorted = index.byParagraph;
    const int deferred = body.deferredFrom >= 0 ? int(body.deferredFrom) : body.paragraphs.GetCount();
    const auto split = std::partition_point(sorted.begin(), sorted.end(), [&](const std::pair<int, int>& e) {
        return std::clamp(e.first, 0, body.paragraphs.GetCount() - 1) < deferred;
    });
    for (const auto& [from, to] : {std::pair{sorted.begin(), split}, std::pair{split, sorted.end()}}) {
        auto at = std::partition_point(from, to, [&](const std::pair<int, int>& e) {
            return PageOfParagraph(body, int(body.anchoredFrames[e.second]->vRef)) < page;
        });
        for (; at != to; ++at)
            out.push_back(at->second);
    }
    std::sort(out.begin(), out.end());
#ifndef NDEBUG
    for (int k = 0; k < n; ++k) {
        CFrame* f = body.anchoredFrames[k];
        if (PlacedByOwnParagraph(body, f) && CFrame::FirstPage(f->GetPageRange(TRUE)) >= page)
            assert(std::binary_search(out.begin(), out.end(), k));
    }
#endif
}

} // namespace wlayout
