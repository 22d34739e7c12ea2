// Re-laying out paragraphs: breaking their lines, inserting and removing line records,
// recomputing line tops, then paginating.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <tuple>
#include <vector>

namespace {

INT g_reformatBusy = 0;

struct BusyScope {
    BusyScope() { g_reformatBusy = 1; }
    ~BusyScope() { g_reformatBusy = 0; }
};

// Where a run of lines stands: all a page break depends on.
std::vector<std::tuple<INT, INT, INT, INT, INT, INT, INT, INT>> LinePlaces(const GapTable<LineRecord>& lines, int first,
                                                                           int end)
{
    std::vector<std::tuple<INT, INT, INT, INT, INT, INT, INT, INT>> out;
    out.reserve(size_t(std::max(end - first, 0)));
    for (int k = first; k < end; ++k) {
        const LineRecord& l = lines[k];
        out.emplace_back(l.start, l.top, l.baseline, l.height, l.extraBelow, l.reserved, l.heightFraction,
                         l.topFraction);
    }
    return out;
}

// Lines in a row that take nothing, as text moves down past an obstacle, before the rest of a
// paragraph stays where it is.
constexpr int MaxEmptyLines = 500;

} // namespace

void CTextBody::ReformatRange(int start, int end, BOOL, BOOL skipObjects, BOOL paginate)
{
    if (document && document->loadDepth > 0)
        return;
    const wlayout::AnchoredFramePass pass;
    const int last = GetTextLength() - 1;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    const int i = FindLineAt(start);
    const int p = FindParagraphAt(start);
    int q = FindParagraphAt(end);
    if (q >= paragraphs.GetCount() - 1)
        q = paragraphs.GetCount() - 2;
    int from = i;
    if (paragraphs[p].firstLine < i) {
        const int e = lines[i].start;
        const int d = e < 1 ? 0 : FindLineAt(e - 1);
        if (i - d > 1)
            lines[i].top = lines[d + 1].top;
        for (int k = d, j = i; k < j;) {
            if (k != d && lines[k].start == lines[j].start) {
                RemoveLineRecord(k, FALSE);
                --j;
                continue;
            }
            ++k;
        }
        from = d;
    }
    // Tables in the range lay out their cells first: their rows give the lines' heights. The
    // parts of one table share its cells, which one part lays out for all (once a part, a long
    // table's cells were laid out once for every page it takes).
    if (!skipObjects) {
        const CTable* previous = nullptr;
        for (int k = LowerBoundField(start); k < fields.GetCount() && fields[k]->m_nPos < end; ++k)
            if (fields[k]->m_nKind == GField::Table) {
                auto* table = static_cast<GFieldTable*>(fields[k]);
                if (table->m_pTable && table->m_pTable == previous)
                    continue;
                previous = table->m_pTable;
                table->ReformatCells();
            }
    }
    const int fromBlock = FindColumnBlockAt(lines[from].start);
    // The lines of the range and the first one after it, to tell whether anything moved. While
    // the document's refreshes are held (a file opening, fields recalculating for a print) the
    // main text's lines after one paragraph take their tops, and the pages their lines, once at
    // the release: so the paragraph's own lines tell.
    const bool whenMoved = paginate == PaginateWhenMoved;
    const bool held = whenMoved && p == q && kind == MainText && !skipObjects && document &&
                      document->viewRefreshHeld > 0;
    const int endLineBefore = whenMoved ? paragraphs[q + 1].firstLine : 0;
    auto places = [&](int endLine) { return LinePlaces(lines, from, std::min(endLine + (held ? 0 : 1), lines.GetCount())); };
    const auto placesBefore = whenMoved ? places(endLineBefore) : decltype(places(0)){};
    ReformatParagraph(from, !held, -1);
    // The paragraphs go in order: those beyond the next two take the lines inserted before them
    // as the layout reaches them. The last one's tops run to the end, over them all.
    struct Settle {
        CTextBody* body;
        ~Settle() { body->SettleParagraphLines(); }
    } settle{this};
    for (int r = p + 1; r <= q && r < paragraphs.GetCount() - 1; ++r) {
        if (r >= q)
            SettleParagraphLines();
        else
            DeferParagraphLines(r + 3);
        ReformatParagraph(paragraphs[r].firstLine, r >= q, -1);
    }
    SettleParagraphLines();
    if (whenMoved) {
        const int endLine = paragraphs[q + 1].firstLine;
        if (endLine == endLineBefore && places(endLine) == placesBefore)
            return;
        if (held) {
            const int at = ParagraphStart(p);
            heldTopsFrom = heldTopsFrom < 0 ? at : std::min(heldTopsFrom, at);
            // Positions, not line or block numbers: other changes meanwhile may renumber them.
            const int blockAt = columnBlocks[fromBlock].start;
            heldPaginationFrom = heldPaginationFrom < 0 ? blockAt : std::min(heldPaginationFrom, blockAt);
            document->paginationHeld = 1;
            return;
        }
    }
    FinishReformat(fromBlock, paginate, skipObjects);
}

void CTextBody::PaginateHeld()
{
    if (heldTopsFrom >= 0) {
        const int at = std::clamp(heldTopsFrom, 0, std::max(GetTextLength() - 1, 0));
        heldTopsFrom = -1;
        UpdateLineTops(FindLineAt(at), TRUE, -1);
    }
    if (heldPaginationFrom < 0)
        return;
    const int at = std::clamp(heldPaginationFrom, 0, std::max(GetTextLength() - 1, 0));
    heldPaginationFrom = -1;
    FinishReformat(FindColumnBlockAt(at), TRUE, FALSE);
}

void CTextBody::FinishReformat(int fromBlock, BOOL paginate, BOOL skipObjects)
{
    // Positions, not block numbers: the pagination renumbers the blocks.
    const int fromPos = columnBlocks[std::clamp(fromBlock, 0, std::max(columnBlocks.GetCount() - 1, 0))].start;
    if (paginate)
        Paginate(fromBlock);
    // The frames that show this text, and those placed by its paragraphs, follow the new lines.
    // A cell's frame is placed by its table, which lays the cells out in its own pass: moving
    // it from here would lay the text around the table out again in the middle of that pass.
    // The pages before the one the pagination started on (less one: a page may give lines to
    // the next) hold what they held, and their frames stand as they stood: each reformat had
    // moved every page of the document, so that reading a long one grew with the square of its
    // pages.
    if (!skipObjects && kind != CellBody) {
        const int firstFrameMoved = std::max(0, FindFrameIndexAt(fromPos) - 1);
        // The first of them found in the chain's list, not by walking every page before it.
        const std::vector<CFrame*>& chain = ChainFrames();
        for (CFrame* f = size_t(firstFrameMoved) < chain.size() ? chain[size_t(firstFrameMoved)] : nullptr; f; f = f->next)
            f->UpdateRect(FALSE);
        // So do the frames placed by paragraphs, unless lines before moved since (a removal
        // moves every line below it): those from the page before the first line that moved.
        int firstPlacedMoved = firstFrameMoved;
        if (frameTopsStaleFrom >= 0) {
            const int at = std::clamp(int(frameTopsStaleFrom), 0, std::max(GetTextLength() - 1, 0));
            firstPlacedMoved = std::min(firstPlacedMoved, std::max(0, FindFrameIndexAt(at) - 1));
            frameTopsStaleFrom = -1;
        }
        std::vector<int> placed;
        wlayout::AnchoredFramesFrom(*this, firstPlacedMoved, placed);
        for (const int k : placed)
            if (anchoredFrames[k]->vAnchor == 2)
                anchoredFrames[k]->UpdateRect(FALSE);
        for (int k = 0; k < anchoredFrames.GetCount(); ++k)
            anchoredFrames[k]->UpdateCalloutRegion();
    }
    // The notes' room follows the text it depends on: the main text's pages and the notes' own.
    if (document && (kind == FootnoteBody || this == document->GetMainBody()))
        document->SettleFootNotes();
}

void CTextBody::ReformatLines(int firstLine, int endLine, BOOL force, BOOL paginate)
{
    if (firstLine == endLine)
        return;
    const int s = lines[firstLine].start;
    int e = lines[std::max(endLine - 1, 0)].start + 1;
    if (e < s)
        e = s + 1;
    ReformatRange(s, e, force, FALSE, paginate);
}

void CTextBody::ReformatFrame(int n)
{
    INT first = 0, last = 0;
    GetFrameTextRange(n, first, last);
    if (first == INT(0x80000000))
        return;
    ReformatRange(first, last, TRUE, FALSE, TRUE);
}

void CTextBody::ReformatAll()
{
    if (document && document->loadDepth > 0)
        return;
    ReformatRange(0, GetTextLength() - 3, TRUE, FALSE, TRUE);
}

void CTextBody::ReformatParagraph(int fromLine, BOOL retopToEnd, int anchorLimit)
{
    if (g_reformatBusy)
        return;
    BusyScope busy;
    const int P = FindParagraphOfLine(fromLine);
    if (P >= paragraphs.GetCount() - 1)
        return;
    int lastLine = paragraphs[P + 1].firstLine;
    // Objects that make their text start afresh: a lost closing part goes, a split field cell
    // is whole again until the lines below split it where they end now.
    {
        const int s = lines[fromLine].start;
        for (int i = LowerBoundField(s); i < fields.GetCount() && fields[i]->m_nPos < lines[lastLine].start;) {
            GField* f = fields[i];
            if (f->IsClosingPart() && !f->GetOpeningPart()) {
                DeleteCharAt(f->m_nPos);
                continue;
            }
            if (f->HasGeneratedContent() && UndoReplayDepth < 1)
                f->RegenerateContent();
            ++i;
        }
    }
    // Removed tails took their line records with them.
    lastLine = paragraphs[P + 1].firstLine;
    int paraEnd = lines[lastLine].start;
    HDC dc = GetMeasureDC(FALSE);
    int g = fromLine;
    wlayout::LineBreaking() = 1;
    wlayout::ForgetLineEndScan();
    struct LimitScope {
        INT saved = wlayout::AnchorLimit();
        ~LimitScope() { wlayout::AnchorLimit() = saved; }
    } limitScope;
    wlayout::AnchorLimit() = anchorLimit;
    // The whole paragraph is broken, however many lines it takes (lines left with their earlier
    // breaks held the rest of a long paragraph on one line, which printing cut off). The lines
    // after the one being broken start at the paragraph's end: once set they stay so from line
    // to line, and only a change of the text while a line is broken (a field split into the
    // paragraph) sets them again, so that a paragraph of many lines is not walked for each.
    bool settled = false;
    int emptyLines = 0;
    while (g < lastLine) {
        if (!settled)
            for (int k = g + 1; k < lastLine; ++k) {
                ++LayoutUnitsForTesting();
                lines[k].start = paraEnd;
            }
        const int textBefore = GetTextLength(), linesBefore = lines.GetCount();
        const int lineEnd = BreakLine(dc, g);
        emptyLines = lineEnd <= lines[g].start ? emptyLines + 1 : 0;
        settled = GetTextLength() == textBefore && lines.GetCount() == linesBefore;
        // A field split on the line put its tail into the paragraph.
        paraEnd = lines[lastLine].start;
        UpdateLineTops(g, FALSE, anchorLimit);
        ++g;
        const int t = g < lastLine ? paraEnd : lines[lastLine].start;
        if (lineEnd == t) {
            if (g != lastLine && lineEnd == paraEnd) {
                // The paragraph needs fewer lines than before: they go from the last, so that
                // each removal moves only the lines after the paragraph.
                for (int k = lastLine - 1; k >= g; --k)
                    RemoveLineRecord(k, TRUE);
                lastLine = g;
                break;
            }
        } else if (lineEnd < t) {
            if (g < lastLine) {
                lines[g].start = lineEnd;
            } else if (emptyLines > MaxEmptyLines) {
                // Lines that take nothing carry the text down past what leaves it no room beside
                // it (a table's line below a frame over its place); a line that never finds room
                // would add them without end, so the rest of the paragraph stays on the last.
                break;
            } else {
                LineRecord added = NewLine(lineEnd);
                added.top = lines[g].top;
                InsertLineRecord(g, added);
                // A first height until the line is broken in the next pass: a line's worth of
                // the text after it, not the whole rest of the paragraph.
                int asc = 0;
                wlayout::HeightsOnly() = 1;
                const SIZE s = MeasureSpan(lineEnd, std::min(paraEnd, lineEnd + 64), FALSE, &asc, dc, -1);
                wlayout::HeightsOnly() = 0;
                lines[g].height = s.cy;
                lines[g].baseline = asc;
                UpdateLineTops(g - 1, FALSE, anchorLimit);
                ++lastLine;
            }
        }
    }
    wlayout::LineBreaking() = 0;
    wlayout::ForgetLineEndScan();
    // A block that a break inside the paragraph starts begins with the line after the break,
    // wherever the lines before it now end.
    {
        // Blocks and lines both rise with their starts: one walk over the lines finds them all.
        const int from = lines[fromLine].start, to = lines[lastLine].start;
        const int last = columnBlocks.GetCount() - 1;
        int k = fromLine + 1;
        for (int b = FindColumnBlockAt(from) + 1; b < last && columnBlocks[b].start < to; ++b) {
            while (k < lastLine && lines[k].start < columnBlocks[b].start)
                ++k;
            if (k < lastLine && lines[k].start == columnBlocks[b].start)
                columnBlocks[b].firstLine[0] = k;
        }
    }
    if (retopToEnd)
        UpdateLineTops(g, TRUE, anchorLimit);
    AddRedrawLines(std::max(g, fromLine + 1), fromLine);
}

void CTextBody::UpdateLineTops(int line, BOOL toEnd, int anchorLimit)
{
    // The walk asks each page for its frames: outside a layout pass (an edit's removal moving
    // the lines below it) every page had asked every frame of the body.
    const wlayout::AnchoredFramePass pass;
    int k = 0;
    if (line > 0) {
        // The text moved down inside the line moves back with it; the walk moves it again.
        LineRecord& before = lines[line - 1];
        before.baseline -= std::clamp(before.extraBelow, 0, std::max(0, before.baseline));
        before.extraBelow = 0;
        k = line - 1;
    }
    const int count = lines.GetCount();
    if (count < 1)
        return;
    // Frames of the chain that hold lines: f is line j's, next its successor's first line.
    const int frames = std::min(frameStarts.GetCount(), GetChainFrameCount());
    auto frameFirstLine = [&](int n) {
        return n >= 0 && n < frames ? GetColumnFirstLine(frameStarts[n], 0) : count;
    };
    int f = std::max(0, FindFrameIndexAt(lines[std::clamp(k, 0, count - 1)].start));
    int nextFrameLine = f + 1 < frames ? frameFirstLine(f + 1) : count;

    // What the text of frame f flows below: the text frames first placed on it that the text
    // neither ignores nor wraps around, and the drawing objects that keep their sides clear
    // (anchored up to anchorLimit), each as its extent in line tops. Gathered again whenever f
    // changes.
    // (top, bottom, the position its anchor's paragraph starts at)
    std::vector<std::tuple<INT, INT, int>> below;
    std::vector<CFrame*> framesBelow;
    std::vector<int> near;
    int gathered = -1;
    auto gather = [&] {
        gathered = f;
        below.clear();
        framesBelow.clear();
        wlayout::AnchoredFramesNear(*this, f, near);
        for (const int i : near) {
            CFrame* frame = anchoredFrames[i];
            // A text frame's own first frame only: the later frames of its chain are pages.
            if (!frame || frame->wrapExcluded || !frame->contentBody || frame->contentBody == this ||
                frame->contentBody->kind != FrameBody || frame->contentBody->firstFrame != frame ||
                frame->rect.left == CFrame::NeverLaidOut || CFrame::FirstPage(frame->GetPageRange(TRUE)) != f)
                continue;
            // The text wraps round a frame only where there is room beside it; else it goes below.
            if (frame->wrapAround && !WrapLeavesNoRoom(frame, f))
                continue;
            framesBelow.push_back(frame);
        }
        if (drawingAnchors.GetCount() == 0 || !firstFrame)
            return;
        // Objects lie on the page; lines count from the top of the frame's first block.
        RECT page{};
        firstFrame->GetPageRect(f, page, FALSE);
        const int first = std::clamp(f < frames ? GetColumnFirstLine(frameStarts[f], 0) : 0, 0, count - 1);
        const INT dy = lines[first].top - INT(page.top);
        for (int i = 0; i < drawingAnchors.GetCount(); ++i) {
            CWPlaceHolder* holder = drawingAnchors[i];
            if (!holder || holder->mode != CWPlaceHolder::FloatingFree || !holder->anchor)
                continue;
            const int pos = holder->anchor->m_nPos;
            if (unsigned(pos) > unsigned(anchorLimit) || FindFrameIndexAt(pos) != f)
                continue;
            const qvo::TPtr<qvo::I_the_object> object = holder->GetTheObject();
            if (const auto properties = qvo::query<qvo::I_properties>(object);
                !object || (properties && properties->has_property(holder->GetContext(), qvo::prop_hidden)))
                continue;
            const RECT r = holder->GetBounds();
            const int para = FindParagraphAt(pos);
            const bool known = para >= 0 && para < paragraphs.GetCount();
            // A cell's object stands where its paragraph put it; the cell's frame may have moved
            // on the page since (the table laid out below the text before it) while the object
            // follows only once the cell is placed, so the page's difference was stale.
            if (const FileWrap* kept = holder->wrap.get(); kind == CellBody && kept && kept->placedFromTop && known) {
                const int line = std::clamp(paragraphs[para].firstLine, 0, count - 1);
                const INT T = lines[line].top + INT(r.top) - *kept->placedFromTop;
                below.emplace_back(T, T + INT(r.bottom - r.top), ParagraphStart(para));
                continue;
            }
            below.emplace_back(INT(r.top) + dy, INT(r.bottom) + dy, known ? ParagraphStart(para) : pos);
        }
    };

    // The first line that moved: the frames placed below it follow at the next reformat's end.
    struct Moved {
        CTextBody& body;
        int line = -1;
        ~Moved()
        {
            if (line < 0 || line >= body.lines.GetCount())
                return;
            const INT at = body.lines[line].start;
            body.frameTopsStaleFrom = body.frameTopsStaleFrom < 0 ? at : std::min(body.frameTopsStaleFrom, at);
        }
    } moved{*this};
    for (int j = k; j < count; ++j) {
        // The body's first line is its first frame's top: objects there are placed from it.
        const bool atFrameTop = j == nextFrameLine || j == 0;
        if (j == nextFrameLine) {
            while (f + 1 < frames && frameFirstLine(f + 1) == j)
                ++f;
            nextFrameLine = f + 1 < frames ? frameFirstLine(f + 1) : count;
        }
        const int old = lines[j].top;
        const INT oldBelow = lines[j].extraBelow;
        if (j > 0) {
            const int border = BorderSpaceAbove(j);
            // The exact tops add up, each rounded to the unit alone: a page of lines stands as
            // high as their exact heights, not their rounded ones.
            const LineRecord& above = lines[j - 1];
            const LONGLONG exact = 10LL * (LONGLONG(above.top) + above.height + above.extraBelow + border) +
                                   above.topFraction + above.heightFraction;
            const LONGLONG rounded = exact >= -5 ? (exact + 5) / 10 : -((-exact + 4) / 10);
            lines[j].top = INT(std::clamp<LONGLONG>(rounded, INT_MIN / 16, INT_MAX / 16));
            lines[j].topFraction = INT(exact - 10LL * lines[j].top);
        } else {
            lines[j].top = 0;
            lines[j].topFraction = 0;
            lines[j].start = 0;
        }
        if (lines[j].top != old)
            AddRedrawLines(j + 1, j);
        // A line running into something that begins inside it and reaches below it moves below
        // it; at a chain frame's top the line keeps its place and its text moves down inside it.
        if (j < count - 1) {
            if (gathered != f)
                gather();
            // Only what the line may run into asks its height: a table's is the sum of its rows
            // to its end, and a long table's parts, one a page, had each summed them all.
            const INT h = framesBelow.empty() && below.empty() ? 0 : GetLineOrTableHeight(j);
            INT shift = 0;
            // A line of the anchor's paragraph or after it that the object reaches down into
            // from above moves below it too (one placed above its paragraph, by a negative
            // offset, covered the paragraph's first lines); lines before it move only for an
            // object that begins inside them, as the object stands below them.
            auto flowBelow = [&](INT T, INT B, int anchorStart) {
                const INT top = lines[j].top;
                const bool fromAbove = anchorStart >= 0 && lines[j].start >= anchorStart && T < top && top < B;
                if (!fromAbove && !(T >= top && T < top + h && top + h < B))
                    return;
                if (atFrameTop) {
                    shift = std::max(shift, B - top + 1);
                } else {
                    lines[j].top = B + 1;
                    lines[j].topFraction = 0;
                    if (lines[j].top != old)
                        AddRedrawLines(j + 1, j);
                }
            };
            // A frame's place counts from this body's line tops and is read as the lines above it
            // move (one placed by its paragraph stands below the line before it).
            for (CFrame* frame : framesBelow) {
                const INT T = frame->GetTop();
                // Placed by its paragraph (vertical anchor 2, vRef its paragraph).
                const int para = frame->vAnchor == 2 ? int(frame->vRef) : -1;
                flowBelow(T, T + frame->GetHeight(),
                          para >= 0 && para < paragraphs.GetCount() ? ParagraphStart(para) : -1);
            }
            for (const auto& [T, B, anchorStart] : below)
                flowBelow(T, B, anchorStart);
            // The text moved down inside the line is worked out anew each time (the tops are
            // recomputed many times between two breaks, and the objects may have moved).
            if (shift != lines[j].extraBelow) {
                lines[j].baseline += shift - lines[j].extraBelow;
                lines[j].extraBelow = shift;
                AddRedrawLines(j + 1, j);
            }
        }
        if (moved.line < 0 && (lines[j].top != old || lines[j].extraBelow != oldBelow))
            moved.line = j;
        if (!toEnd && j >= k + 1)
            break;
    }
}
