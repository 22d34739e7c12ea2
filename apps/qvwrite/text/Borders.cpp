/*
 * Keeps a text body's border groups and column blocks, and measures the room that borders take. A
 * border group covers whole paragraphs from start up to, but not including, end; sides is the mask
 * of its chosen sides, and a mask of 0 marks it for removal. SetParaBorder cuts, updates and
 * merges groups, sorts them by start, then lets FitColumnsToBorders widen the column gaps before
 * the layout is redone. FormatColumns reshapes the blocks over a range. The measuring methods rely
 * on the sorted order, and the block list needs a closing entry whose start ends the block before
 * it.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The group's words of a side: 1 left, 2 right, 4 top, 8 bottom.
INT* Side(BorderGroup& g, int bit)
{
    switch (bit) {
    case 1: return g.left;
    case 2: return g.right;
    case 4: return g.top;
    default: return g.bottom;
    }
}

// A borderLines array holds twelve words, three for each side in the order left, right, top,
// bottom: colour, pattern, line style.
const INT* SideLines(const INT* borderLines, int bit)
{
    switch (bit) {
    case 1: return borderLines;
    case 2: return borderLines + 3;
    case 4: return borderLines + 6;
    default: return borderLines + 9;
    }
}

// Style 9 draws nothing and the mask starts at 0, so when UpdateBorderGroup toggles sides in a
// blank group it switches them on.
BorderGroup Blank(int start, int end, int distance)
{
    BorderGroup g{};
    g.start = start;
    g.end = end;
    g.distance = distance;
    for (INT* s : {g.top, g.bottom, g.left, g.right})
        s[2] = 9;
    return g;
}

} // namespace

wlayout::FrameLineStyle wlayout::StandardFrameLine(int style)
{
    static constexpr FrameLineStyle table[] = {{PS_SOLID, 2},   {PS_SOLID, 5}, {PS_SOLID, 7},   {PS_SOLID, 10},
                                               {PS_SOLID, 12},  {PS_SOLID, 15}, {PS_DASH, 2},   {PS_DOT, 2},
                                               {PS_DASHDOT, 2}, {PS_NULL, 0}};
    // A style outside 0 to 9 falls back to the last entry, a null pen of width 0.
    return style >= 0 && style < 10 ? table[style] : table[9];
}

// Space a side needs beside the text: style 1 (width 5) at distance 10 gives 5 + 10 + 2 = 17. A
// side outside the mask gives -4, so callers must expect a negative result; BorderSideExtent gives
// 0 there.
int CTextBody::BorderSideWidth(const BorderGroup& g, int side)
{
    if (!(g.sides & side))
        return -4;
    BorderGroup copy = g;
    const int style = std::clamp(Side(copy, side)[2], 0, 9);
    return wlayout::StandardFrameLine(style).width + g.distance + 2;
}

// The value is a command as well as a mask: 0 clears all sides, 32 or more sets the mask to value
// - 32, 15 sets all four, and other values toggle. With sides 5 (left and top), value 4 leaves 1,
// while 36 leaves 4. The line words are copied for each side bit in value, even when the toggle
// switches that side off.
void CTextBody::UpdateBorderGroup(BorderGroup& g, const INT* borderLines, int value, int distance)
{
    g.distance = distance;
    for (int bit : {1, 2, 4, 8})
        if ((value & bit) && borderLines)
            std::copy_n(SideLines(borderLines, bit), 3, Side(g, bit));
    if (value == 0)
        g.sides = 0;
    else if (value >= 32)
        g.sides = value - 32;
    else if (value == 15)
        g.sides = 15;
    else
        g.sides ^= value;
}

// Compares the line words of all four sides, including those outside the mask. Neither the mask
// nor the distance is compared, so a caller that cares must check them itself. borderLines must
// not be null here.
BOOL CTextBody::BorderGroupEquals(const BorderGroup& g, const INT* borderLines)
{
    BorderGroup copy = g;
    for (int bit : {1, 2, 4, 8})
        if (!std::equal(Side(copy, bit), Side(copy, bit) + 3, SideLines(borderLines, bit)))
            return FALSE;
    return TRUE;
}

// Groups with the same start keep their relative order. BorderSpaceAbove and GetFrameBorderExtents
// stop early on the strength of this order, and GetBorderExtents takes the first and last entries
// as the outermost groups.
void CTextBody::SortBorderGroups()
{
    std::stable_sort(borderGroups.GetData(), borderGroups.GetData() + borderGroups.GetCount(),
                     [](const BorderGroup& a, const BorderGroup& b) { return a.start < b.start; });
}

// Gives the four sides the same line and takes the distance from the options; value still decides
// which sides are affected.
void CTextBody::SetUniformBorder(int start, int value, COLORREF colour, int pattern, int style, int end)
{
    INT borderLines[12];
    for (int i = 0; i < 4; ++i) {
        borderLines[i * 3] = INT(colour);
        borderLines[i * 3 + 1] = pattern;
        borderLines[i * 3 + 2] = style;
    }
    SetParaBorder(start, value, borderLines, CWOptions::Get().m_nBorderDistance, end, FALSE);
}

// Applies a border command to whole paragraphs. A negative start or end keeps the bound found from
// the selected object, the selection or the caret. With a range, existing groups are split at its
// edges and uncovered paragraphs get a new group; without one, the group around the caret is
// updated, or one is made for the paragraph. Equal neighbours are merged only for join or an empty
// range.
void CTextBody::SetParaBorder(int start, int value, const INT* borderLines, int distance, int end, BOOL join)
{
    INT unset[12] = {0, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0, 9};
    if (!borderLines)
        borderLines = unset;
    // The range: a selected object of this body, else the selection or the caret.
    int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    if (s == e)
        s = e = caretPos;
    if (document)
        for (GField* f : document->currentObjects)
            if (f && f->m_pBody == this) {
                s = f->m_nPos;
                e = s + 1;
                break;
            }
    if (start >= 0)
        s = start;
    if (end >= 0)
        e = end;
    const int last = GetTextLength() - 3;
    // The upper bound must not be below 0, so the text needs a length of at least 3. Clamping e
    // from s upward keeps the range from turning round.
    s = std::clamp(s, 0, last);
    e = std::clamp(e, s, last);
    if (Recording()) {
        auto* op = new CWOpSetBorder(this, s, e, value >= 32 ? value - 32 : value, borderLines, distance);
        // The operation belongs to the stack only when Push returns true; otherwise it has to be
        // deleted here.
        if (!document->undoStack->Push(op))
            delete op;
    }
    bool changed = false;
    if (s < e) {
        // A range ending after a paragraph mark reaches that paragraph alone, an empty one too:
        // the next paragraph took the group over, and the text read after it was bordered.
        if (text[e - 1] == 13)
            --e;
        // From here the range is t up to o, in whole paragraphs. With paragraphs starting at 0, 10
        // and 20, a selection from 3 to 10 has e moved back to 9 before the mark, which gives t =
        // 0 and o = 10.
        int G = FindParagraphAt(s);
        int held = FindParagraphAt(e);
        int H = std::min(held + 1, paragraphs.GetCount() - 1);
        int t = ParagraphStart(G), o = ParagraphStart(H);
        bool settled = false;
        // The count is taken before the loop because pieces appended on the way are already
        // updated; visiting them would apply a toggle twice.
        const int present = borderGroups.GetCount();
        for (int i = 0; i < present && !settled && t < o; ++i) {
            BorderGroup& g = borderGroups[i];
            const int J = FindParagraphAt(g.start), K = FindParagraphAt(g.end);
            // Earlier groups may have moved t or o inward, so the range's paragraphs are looked up
            // again before each comparison.
            G = FindParagraphAt(t);
            H = FindParagraphAt(o);
            // K is the paragraph after the group, since end is exclusive. A group that merely
            // touches the range is therefore left alone.
            if (K <= G || J >= H)
                continue;
            changed = true;
            if (J == G && K == H) {
                BorderGroup want = g;
                UpdateBorderGroup(want, borderLines, value, distance);
                // The same borders again: nothing changes and nothing is refreshed.
                if (std::memcmp(&want, &g, sizeof g) == 0)
                    return;
                g = want;
                settled = true;
            } else if (J > G && K < H) {
                UpdateBorderGroup(g, borderLines, value, distance);
                // A group strictly inside the range is marked for removal, and t and o stay as
                // they are, so one later group can cover the whole stretch.
                g.sides = 0;
            } else if (J < G && K < H) {
                // The group overlaps the head of the range. For a group 0 to 20 and a range 10 to
                // 40, the group keeps 0 to 10, an updated copy takes 10 to 20, and t moves to 20
                // for what remains.
                const int oldEnd = g.end;
                g.end = t;
                BorderGroup added = g;
                added.start = t;
                added.end = oldEnd;
                UpdateBorderGroup(added, borderLines, value, distance);
                borderGroups.Append(added);
                t = oldEnd;
            } else if (J > G && K > H) {
                // The mirror case at the tail: for a group 30 to 60 and a range 10 to 40, the
                // group keeps 40 to 60, the updated copy takes 30 to 40, and o moves back to 30.
                const int oldStart = g.start;
                g.start = o;
                BorderGroup added = borderGroups[i];
                added.start = oldStart;
                added.end = o;
                UpdateBorderGroup(added, borderLines, value, distance);
                borderGroups.Append(added);
                o = oldStart;
            } else if (J == G && K > H) {
                // The group shares the start but runs on past the range. It gives up its head, and
                // the fresh group after the loop covers t to o, starting from blank lines rather
                // than from this group's.
                g.start = o;
                break;
            } else if (J == G && K < H) {
                UpdateBorderGroup(g, borderLines, value, distance);
                t = g.end;
            } else if (K == H && J < G) {
                g.end = t;
                break;
            } else if (K == H && J > G) {
                UpdateBorderGroup(g, borderLines, value, distance);
                o = g.start;
            } else { // J < G && K > H: split into three
                // The old values are saved before end is changed, because the middle and the rear
                // piece both start from them and the rear one needs the old end.
                const BorderGroup old = g;
                g.end = t;
                BorderGroup middle = old;
                middle.start = t;
                middle.end = o;
                UpdateBorderGroup(middle, borderLines, value, distance);
                BorderGroup after = old;
                after.start = o;
                borderGroups.Append(middle);
                borderGroups.Append(after);
                settled = true;
            }
        }
        // Whatever part of the range no existing group has settled gets a group of its own, built
        // from blank sides.
        if (!settled && t < o) {
            BorderGroup added = Blank(t, o, distance);
            UpdateBorderGroup(added, borderLines, value, distance);
            borderGroups.Append(added);
            changed = true;
        }
    } else {
        int i = 0;
        for (; i < borderGroups.GetCount(); ++i)
            if (borderGroups[i].start <= caretPos && caretPos < borderGroups[i].end)
                break;
        if (i < borderGroups.GetCount()) {
            UpdateBorderGroup(borderGroups[i], borderLines, value, distance);
        } else {
            // The caret stands in no group, so its whole paragraph becomes one, up to the start of
            // the next paragraph.
            const int p = FindParagraphAt(s);
            BorderGroup added = Blank(ParagraphStart(p), ParagraphStart(p + 1), distance);
            UpdateBorderGroup(added, borderLines, value, distance);
            borderGroups.Append(added);
        }
        changed = true;
    }
    SortBorderGroups();
    if (s == e || join) {
        for (int i = 0; i < borderGroups.GetCount(); ++i)
            for (int l = i + 1; l < borderGroups.GetCount(); ++l) {
                BorderGroup& a = borderGroups[i];
                BorderGroup& b = borderGroups[l];
                if (!a.sides || !b.sides || a.sides != b.sides)
                    continue;
                BorderGroup copy = b;
                // The words are laid out in borderLines order, left, right, top, bottom, because
                // BorderGroupEquals reads them that way.
                INT sides[12];
                std::copy_n(copy.left, 3, sides);
                std::copy_n(copy.right, 3, sides + 3);
                std::copy_n(copy.top, 3, sides + 6);
                std::copy_n(copy.bottom, 3, sides + 9);
                if (!BorderGroupEquals(a, sides))
                    continue;
                // Extending a in place lets one pass swallow a chain: 0 to 10, 10 to 20 and 20 to
                // 30 become 0 to 30, as the list is sorted. The absorbed groups only get mask 0
                // here and stay in the list, so the indices of both loops hold. The distance of a
                // wins.
                if (b.start == a.end) {
                    a.end = b.end;
                    b.sides = 0;
                } else if (b.end == a.end) {
                    b.sides = 0;
                }
            }
    }
    // Running backwards keeps the indices still to be visited valid after a removal. This also
    // deletes a group whose last side has just been toggled off.
    for (int i = borderGroups.GetCount() - 1; i >= 0; --i)
        if (borderGroups[i].sides == 0)
            borderGroups.RemoveAt(i);
    // Gaps between columns make room for side borders.
    for (int bi = 0; bi + 1 < columnBlocks.GetCount(); ++bi)
        FitColumnsToBorders(columnBlocks[bi], columnBlocks[bi].start, columnBlocks[bi + 1].start);
    if (changed || s == e) {
        MarkAllForLayout();
        UpdateLayout(TRUE);
        if (document)
            document->SetModifiedFlag(TRUE);
    }
}

// Makes every gap of a block with 2 to 6 columns at least twice the widest side border of the
// groups touching from..to, since borders from both neighbouring columns may stand in it. The
// width comes out of the columns; when they cannot give enough, the groups' distance is reduced
// instead.
void CTextBody::FitColumnsToBorders(ColumnBlock& block, int from, int to)
{
    const int count = block.Columns();
    if (count < 2 || count > 6)
        return;
    std::vector<int> touching;
    int u = INT_MIN;
    for (int gi = 0; gi < borderGroups.GetCount(); ++gi) {
        const BorderGroup& g = borderGroups[gi];
        const bool inside = g.start >= from && g.end <= to;
        if (inside || (g.start <= from && from < g.end) || (g.start <= to && to < g.end)) {
            touching.push_back(gi);
            u = std::max({u, BorderSideWidth(g, 1), BorderSideWidth(g, 2)});
        }
    }
    if (touching.empty())
        return;
    int L = std::max(u, 0);
    auto fit = [&](int width) {
        for (int gi : touching) {
            BorderGroup& g = borderGroups[gi];
            // Only the distance absorbs the change, the line keeps its width. Style 1 at distance
            // 10 needs 17; fitting it to 12 changes the distance to 5, and 5 + 5 + 2 = 12.
            g.distance += width - std::max(BorderSideWidth(g, 1), BorderSideWidth(g, 2));
        }
    };
    if (!block.equalWidths) {
        int M = INT_MAX;
        for (int c = 0; c + 1 < count; ++c)
            M = std::min(M, block.columns[c][1]);
        if (M < 2 * L) {
            int O = 2 * block.columns[0][0] - 100;
            for (int c = 0; c < count; ++c)
                O = std::min(O, block.columns[c][0]);
            if (M + O < 2 * L) {
                // The tightest gap plus the narrowest allowance cannot hold two borders, so the
                // borders shrink to what is there before any column is cut.
                L = (M + O) / 2;
                fit(L);
            }
            if (block.columns[0][1] < 2 * L) {
                // The first gap takes its growth half from the first and half from the last
                // column: going from 20 to 34 costs each of them 7.
                const int grow = 2 * L - block.columns[0][1];
                block.columns[0][1] = 2 * L;
                block.columns[0][0] -= grow / 2;
                block.columns[count - 1][0] -= grow / 2;
            }
            for (int c = 1; c + 1 < count; ++c)
                if (block.columns[c][1] < 2 * L) {
                    // A later gap is paid for by the column on its left alone, which leaves the
                    // sum of the two unchanged.
                    block.columns[c][0] -= 2 * L - block.columns[c][1];
                    block.columns[c][1] = 2 * L;
                }
        }
    } else if (u > 0) {
        int v = 0;
        for (int c = 0; c < count; ++c)
            v += block.columns[c][0] + (c + 1 < count ? block.columns[c][1] : 0);
        // Each column should keep 100. Three columns with v = 340 and L = 17 would need 300 + 68 =
        // 368, so L drops to 40 / 4 = 10; with a first gap of at most 20, the gaps become 20 and
        // the columns 100.
        if (v < 100 * count + 2 * L * (count - 1)) {
            L = (v - 100 * count) / (2 * (count - 1));
            fit(L);
        }
        const int gap = std::max(block.columns[0][1], 2 * L);
        for (int c = 0; c < count; ++c) {
            block.columns[c][1] = c + 1 < count ? gap : 0;
            block.columns[c][0] = (v - (count - 1) * gap) / count;
        }
    }
}

// Extra space above a line: the top border of a group starting there, and the bottom border of a
// group that ended just before it. Both add up where two groups meet. A side outside the mask
// still contributes -4 + 10 = 6.
int CTextBody::BorderSpaceAbove(int line) const
{
    int space = 0;
    for (int i = 0; i < borderGroups.GetCount(); ++i) {
        const BorderGroup& g = borderGroups[i];
        const int first = FindLineAt(g.start);
        if (first > line)
            break;
        if (line == first)
            space += BorderSideWidth(g, 4) + 10;
        else if (line == FindLineAt(g.end))
            space += BorderSideWidth(g, 8) + 10;
    }
    return space;
}

// Returns the first group that lies within the selected lines, starts on the first of them, or
// starts above and reaches at least the last. A group that overlaps the selection in another way
// is not found, and -1 means none.
int CTextBody::FindBorderGroupAtSelection() const
{
    const int c = FindLineAt(std::min(selStart, selEnd));
    const int d = FindLineAt(std::max(selStart, selEnd));
    for (int i = 0; i < borderGroups.GetCount(); ++i) {
        const int e = FindLineAt(borderGroups[i].start);
        const int f = FindLineAt(borderGroups[i].end) - 1;
        if ((e >= c && f <= d) || e == c || (e < c && f >= d))
            return i;
    }
    return -1;
}

int CTextBody::FindShadeGroupAtSelection() const
{
    const int c = FindLineAt(std::min(selStart, selEnd));
    const int d = FindLineAt(std::max(selStart, selEnd));
    for (int i = 0; i < shadeGroups.GetCount(); ++i) {
        const int e = FindLineAt(shadeGroups[i].start);
        // Unlike in the border search, f is the line at the group's end and not the one before it,
        // hence the strict f > d for a group that covers the selection.
        const int f = FindLineAt(shadeGroups[i].end);
        if ((e >= c && f <= d) || e == c || (e < c && f > d))
            return i;
    }
    return -1;
}

// Gives the paragraphs from start to end a column layout. pairs holds twelve values, a width and
// the gap after it for six columns. Each pass makes block boundaries at both edges of the range,
// then writes the shape into the block that starts at a.
void CTextBody::FormatColumns(int count, int start, int end, const INT* pairs, BOOL equal, BOOL separator)
{
    count = std::clamp(count, 1, 6);
    INT layout[6][2] = {};
    if (pairs)
        std::copy_n(pairs, 12, &layout[0][0]);
    layout[count - 1][1] = 0;
    const int length = GetTextLength();
    end = std::max(std::min(end, length - 1), 1);
    start = std::max(std::min(start, length - 3), 0);
    const bool sectioned = kind == MainText && document && document->GetMainBody() == this;
    while (true) {
        // One pass per section the range crosses.
        int passEnd = end;
        if (sectioned) {
            // A pass ends at the next section's start only if that lies after start and before
            // end, so each further pass begins later than the last and the loop ends.
            const int s = FindSectionAt(start);
            if (s + 1 < document->GetSectionCount() && document->GetSection(s + 1).start < end &&
                document->GetSection(s + 1).start > start)
                passEnd = document->GetSection(s + 1).start;
        }
        const int a = ParagraphStart(FindParagraphAt(start));
        const int b = ParagraphStart(FindParagraphAt(std::max(passEnd - 1, a)) + 1);
        ColumnBlock shape{};
        shape.count = count;
        std::copy_n(&layout[0][0], 12, &shape.columns[0][0]);
        shape.separator = separator;
        shape.equalWidths = equal;
        if (count > 1) {
            if (equal) {
                int width = 0;
                if (document && document->GetSectionCount())
                    width = document->GetSection(sectioned ? FindSectionAt(a) : 0).Effective().PrintableWidth();
                const int gap = shape.columns[0][1];
                for (int c = 0; c < count; ++c) {
                    // A printable width of 1700 with three columns and a gap of 100 gives (1700 -
                    // 200) / 3 = 500 for each column.
                    shape.columns[c][0] = (width - (count - 1) * gap) / count;
                    shape.columns[c][1] = c + 1 < count ? gap : 0;
                }
            } else {
                FitColumnsToBorders(shape, a, b);
            }
        }
        // The range's end becomes a block boundary.
        const int first = FindColumnBlockAt(a);
        const int last = FindColumnBlockAt(std::max(b - 1, a));
        if (first == last) {
            if (columnBlocks[first + 1].start != b) {
                // The range ends inside a single block, so the text from b on is split off as a
                // copy that keeps the old layout. Its line numbers belong to the old start: only
                // the first column's is known now, the others are reset to -1.
                ColumnBlock tail = columnBlocks[first];
                tail.start = b;
                tail.count &= ~kColumnBlockKeptStart;
                tail.firstLine[0] = FindLineAt(b);
                for (int c = 1; c < 6; ++c)
                    tail.firstLine[c] = -1;
                tail.top = columnBlocks[first + 1].top;
                InsertColumnBlock(tail, first + 1);
            }
        } else {
            // Blocks wholly inside the range go, from the back so that the indices hold. With
            // starts 0, 100, 200 and a closing 300, a range 50 to 250 removes the block at 100 and
            // moves the one at 200 to 250.
            for (int k = last; k > first; --k)
                if (columnBlocks[k].start >= a && columnBlocks[k + 1].start <= b)
                    RemoveColumnBlock(k);
            ColumnBlock& after = columnBlocks[first + 1];
            if (after.start < b) {
                after.start = b;
                after.firstLine[0] = FindLineAt(b);
            }
        }
        // ... and so does its start.
        int k = FindColumnBlockAt(a);
        if (columnBlocks[k].start != a) {
            ColumnBlock head = shape;
            head.start = a;
            head.top = columnBlocks[k].top;
            for (INT& l : head.firstLine)
                l = -1;
            head.firstLine[0] = FindLineAt(a);
            // k must move on to the inserted block, as the shape is written through it below.
            InsertColumnBlock(head, ++k);
        }
        ColumnBlock& block = columnBlocks[k];
        block.count = count;
        std::copy_n(&shape.columns[0][0], 12, &block.columns[0][0]);
        block.separator = separator;
        block.equalWidths = equal;
        AddRedrawLines(FindLineAt(b), FindLineAt(a));
        if (passEnd >= end)
            break;
        start = passEnd;
    }
    selStart = selEnd;
    MarkAllForLayout();
    UpdateLayout(TRUE);
    if (document)
        document->SetModifiedFlag(TRUE);
}

// The distance plus the line width, without the 2 units that BorderSideWidth adds: style 1 at
// distance 10 gives 15.
int CTextBody::BorderSideExtent(const BorderGroup& g, int side)
{
    if (!(g.sides & side))
        return 0;
    BorderGroup copy = g;
    return g.distance + wlayout::StandardFrameLine(std::clamp(Side(copy, side)[2], 0, 9)).width;
}

// Grows rect outward by the borders that stick out of the text. Left and right take the widest
// side of all groups, while top and bottom count only groups at the text's edges. Without groups
// rect stays as it is.
void CTextBody::GetBorderExtents(RECT& rect) const
{
    const int n = borderGroups.GetCount();
    if (!n)
        return;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < n; ++i) {
        left = std::max(left, BorderSideExtent(borderGroups[i], 1));
        right = std::max(right, BorderSideExtent(borderGroups[i], 2));
    }
    if (FindLineAt(borderGroups[0].start) == 0)
        top = BorderSideExtent(borderGroups[0], 4);
    // Groups at the head of the first block's other columns reach above the text as well.
    const ColumnBlock& block = columnBlocks[0];
    for (int i = 0; i < n; ++i) {
        const int line = FindLineAt(borderGroups[i].start);
        for (int c = 1; c < std::clamp(block.Columns(), 1, 6); ++c)
            if (block.firstLine[c] > 0 && block.firstLine[c] == line)
                top += BorderSideExtent(borderGroups[i], 4);
    }
    const BorderGroup& last = borderGroups[n - 1];
    if (FindLineAt(last.end - 1) >= lines.GetCount() - 2)
        bottom = BorderSideExtent(last, 8);
    rect.left -= left;
    rect.top -= top;
    rect.right += right;
    rect.bottom += bottom;
}

void CTextBody::GetFrameBorderExtents(int frame, RECT& rect) const
{
    const int n = borderGroups.GetCount();
    if (!n || frame < 0 || frame >= frameStarts.GetCount() - 1)
        return;
    const int firstBlock = frameStarts[frame];
    if (firstBlock < 0 || firstBlock >= columnBlocks.GetCount() - 1)
        return;
    const ColumnBlock& block = columnBlocks[firstBlock];
    const int F = block.firstLine[0];
    const int nextBlock = frameStarts[frame + 1];
    // The last entry of columnBlocks only closes the list, so a frame followed by it ends at the
    // last entry of lines instead.
    const int D = nextBlock >= columnBlocks.GetCount() - 1 ? lines.GetCount() - 1 : columnBlocks[nextBlock].firstLine[0];
    auto firstLine = [&](const BorderGroup& g) { return FindLineAt(g.start); };
    auto lastLine = [&](const BorderGroup& g) { return FindLineAt(g.end) - 1; };
    if (firstLine(borderGroups[0]) > D || lastLine(borderGroups[n - 1]) < F)
        return;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < n; ++i) {
        const BorderGroup& g = borderGroups[i];
        const int first = firstLine(g);
        if (first < F)
            continue;
        if (lastLine(g) + 1 > D)
            break;
        left = std::max(left, BorderSideExtent(g, 1));
        right = std::max(right, BorderSideExtent(g, 2));
        // A group at the head of any of the block's columns reaches above the frame; the tallest
        // one counts, not the sum.
        for (int c = 0; c < std::clamp(block.Columns(), 1, 6); ++c)
            if (block.firstLine[c] == first)
                top = std::max(top, BorderSideExtent(g, 4));
        if (lastLine(g) + 1 == D)
            bottom = std::max(bottom, BorderSideExtent(g, 8));
    }
    rect.left -= left;
    rect.top -= top;
    rect.right += right;
    rect.bottom += bottom;
}
