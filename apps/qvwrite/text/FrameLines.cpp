// Lines and column widths seen through a body's chain of frames: which frame holds a line,
// where a line lies on its page, and column widths that follow the frames.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

namespace {

int FirstLineOfChainFrame(const CTextBody* b, int i)
{
    if (i < 0 || i >= b->frameStarts.GetCount() - 1)
        return b->lines.GetCount() - 1;
    const int block = std::clamp(b->frameStarts[i], 0, b->columnBlocks.GetCount() - 1);
    return std::clamp(b->columnBlocks[block].firstLine[0], 0, b->lines.GetCount() - 1);
}

// The last line of chain frame i: one before the first line of the next frame's first block
// that holds lines (the last line of the table for the last frame).
int LastLineOfChainFrame(const CTextBody* b, int i)
{
    const int last = b->lines.GetCount() - 1;
    if (i < 0 || i + 1 >= b->frameStarts.GetCount() - 1)
        return last;
    const int blocks = b->columnBlocks.GetCount();
    for (int k = std::max(0, b->frameStarts[i + 1]); k + 1 < blocks; ++k) {
        const int first = b->columnBlocks[k].firstLine[0];
        if (first >= 0 && first < b->columnBlocks[k + 1].firstLine[0])
            return std::clamp(first - 1, 0, last);
    }
    return last;
}

} // namespace

CFrame* CFrame::FindChainFrameOfLine(int line, INT& top, ChainLineCache* cache) const
{
    const CTextBody* b = contentBody;
    if (!b || !b->firstFrame)
        return nullptr;
    CFrame* f = b->firstFrame;
    int index = 0;
    // The cached frame is a valid start only when the line does not lie before it.
    if (cache && cache->frame && cache->index >= 0 && line >= FirstLineOfChainFrame(b, cache->index) &&
        b->GetChainFrame(cache->index) == cache->frame) {
        f = cache->frame;
        index = cache->index;
    }
    // The frames' last lines rise along the chain: the first frame that reaches the line is
    // found by halving (a walk from the first frame, for every line drawn or measured, made a
    // long document quadratic in its pages). The chain's last frame takes what lies beyond.
    if (f->next && LastLineOfChainFrame(b, index) < line) {
        const std::vector<CFrame*>& chain = b->ChainFrames();
        int lo = index + 1, hi = int(chain.size()) - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (LastLineOfChainFrame(b, mid) < line)
                lo = mid + 1;
            else
                hi = mid;
        }
        index = std::max(lo, index);
        f = chain[size_t(index)];
    }
    top = b->lines[FirstLineOfChainFrame(b, index)].top;
    if (cache)
        *cache = ChainLineCache{f, index, line, top};
    return f;
}

void CTextBody::GetLineRect(int line, RECT& out, ChainLineCache* cache) const
{
    out = RECT{0, 0, 0, 0};
    if (!firstFrame || lines.GetCount() < 2)
        return;
    line = std::clamp(line, 0, lines.GetCount() - 2);
    INT top = 0;
    CFrame* frame = firstFrame->FindChainFrameOfLine(line, top, cache);
    RECT page{};
    frame->GetPageRect(-1, page, TRUE);
    out.left = page.left + GetLineColumnOffset(line);
    out.right = out.left + GetLineColumnWidth(line);
    out.top = 0;
    out.bottom = lines[line + 1].top - lines[line].top;
}

void CTextBody::SetChainFrameWidth(int frame, int width)
{
    if (frame < 0 || frame >= frameStarts.GetCount())
        return;
    const int blocks = columnBlocks.GetCount();
    const int end = frame + 1 < frameStarts.GetCount() ? frameStarts[frame + 1] : blocks;
    for (int k = std::max(0, frameStarts[frame]); k < end && k < blocks; ++k) {
        if (k == blocks - 1) {
            // The sentinel keeps one width for what is appended after the text.
            columnBlocks[k].columns[0][0] = width;
            break;
        }
        ScaleColumnWidths(k, k + 1, width);
    }
}

void CFrame::SyncContentWidth()
{
    CTextBody* b = contentBody;
    if (!b)
        return;
    RECT inner{};
    if (b->kind == CTextBody::CellBody || b->kind == CTextBody::FrameBody)
        CalcRect(-1, inner, TRUE);
    // Padding wider than the frame leaves no room, never a negative column.
    const INT innerWidth = std::max<INT>(0, inner.right - inner.left);
    if (b->kind == CTextBody::CellBody) {
        b->SetColumnWidth(-1, innerWidth, 0);
    } else if (b->kind == CTextBody::FrameBody) {
        b->SetChainFrameWidth(std::max(0, GetChainIndex()), innerWidth);
    } else if ((b->kind >= CTextBody::MainText && b->kind <= CTextBody::EvenFooter) || b->kind == CTextBody::FootnoteBody) {
        if (const PageFormat* f = GetPageFormat())
            b->SetChainFrameWidth(std::max(0, GetChainIndex()), std::max<INT>(0, f->PrintableWidth()));
    }
}
