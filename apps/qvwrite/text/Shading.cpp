/*
 * Sets paragraph shading, kept per body as a list of groups, each a half-open text range with two
 * colours, a density and a pattern. A change settles its range, is recorded for undo, optionally
 * restyles embedded cells, and is then fitted into the existing groups by cutting, rewriting or
 * adding to them. Density 0 marks a group for removal, which is also how shading is cleared.
 * Afterwards the list is sorted, equal neighbours are joined, marked groups are dropped and the
 * whole body is redrawn.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <algorithm>

namespace {

// The four words are colour1, colour2, density and pattern, in that order, and SetWords and
// SetParaShading depend on the same order.
bool SameWords(const ShadeGroup& g, const INT* w)
{
    return INT(g.colour1) == w[0] && INT(g.colour2) == w[1] && g.density == w[2] && g.pattern == w[3];
}

void SetWords(ShadeGroup& g, const INT* w)
{
    g.colour1 = COLORREF(w[0]);
    g.colour2 = COLORREF(w[1]);
    g.density = w[2];
    g.pattern = w[3];
}

ShadeGroup Group(int start, int end, const INT* w)
{
    ShadeGroup g{};
    g.start = start;
    g.end = end;
    SetWords(g, w);
    return g;
}

} // namespace

// Maps a density and pattern to a cell's style number, or -1 when there is no counterpart, in
// which case the caller leaves the cells alone. Kinds 2 to 7 match at density 100 only: kind 3
// reads solid[1] and gives 7.
int CTextBody::CellPatternStyle(int density, int kind)
{
    if (kind == 1) {
        if (density == 0)
            return 0;
        for (int d : {100, 5, 10, 20, 25, 30, 40, 50, 60, 70, 80, 90})
            if (density == d)
                return 1;
        return -1;
    }
    constexpr int solid[] = {2, 7, 4, 3, 5, 6}; // kinds 2..7
    return density == 100 && kind >= 2 && kind <= 7 ? solid[kind - 2] : -1;
}

void CTextBody::SortShadeGroups()
{
    for (int i = 0; i + 1 < shadeGroups.GetCount(); ++i) {
        int least = i;
        for (int j = i + 1; j < shadeGroups.GetCount(); ++j)
            if (shadeGroups[j].start < shadeGroups[least].start)
                least = j;
        if (least != i)
            std::swap(shadeGroups[i], shadeGroups[least]);
    }
}

// A negative start or end falls back to the selection, or to the caret if nothing is selected.
void CTextBody::SetParaShading(int start, int end, const INT* w, BOOL cells)
{
    int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    if (s == e)
        s = e = caretPos;
    if (start >= 0)
        s = start;
    if (end >= 0)
        e = end;
    const int last = GetTextLength() - 3;
    s = std::clamp(s, 0, last);
    e = std::clamp(e, s, last);
    // A closing paragraph mark is left out, because the position behind it belongs to the next
    // paragraph, which would otherwise be shaded too.
    if (s < e && text[e - 1] == 13)
        --e;
    if (Recording()) {
        auto* op = new CWOpSetShade(this, s, e, w);
        // An operation the stack does not accept still belongs to this method.
        if (!document->undoStack->Push(op))
            delete op;
    }
    if (cells) {
        const int style = CellPatternStyle(w[2], w[3]);
        for (int i = 0; i < fields.GetCount() && style >= 0; ++i) {
            GField* f = fields[i];
            if (f->m_nKind == GField::Cell && f->m_nPos >= s && f->m_nPos < e)
                if (auto* cell = dynamic_cast<GOle*>(f))
                    if (auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem()))
                        item->SetPatternStyle(style);
        }
    }
    // Set once the new words are fully placed; otherwise what is left of S to E gets a group of
    // its own after the loop.
    bool settled = false;
    int S = 0, E = 0;
    if (s == e && !(kind == FrameBody && shadeGroups.GetCount() == 0)) {
        const int p = FindParagraphAt(s);
        S = ParagraphStart(p);
        E = ParagraphStart(p + 1);
        // A group around the caret is rewritten whole, however many paragraphs it covers.
        for (int i = 0; i < shadeGroups.GetCount(); ++i)
            if (shadeGroups[i].start <= caretPos && caretPos < shadeGroups[i].end) {
                SetWords(shadeGroups[i], w);
                settled = true;
                break;
            }
    } else if (s == e) {
        // A frame without any shading is filled from its start instead of by paragraph.
        S = 0;
        E = GetTextLength() - 1;
    } else {
        S = ParagraphStart(FindParagraphAt(s));
        E = ParagraphStart(std::min(FindParagraphAt(e) + 1, paragraphs.GetCount() - 1));
        // The count is fixed here so that groups appended in the loop are not visited. Extents are
        // compared as paragraph indices, and S to E shrinks as existing groups take over parts of
        // it.
        const int present = shadeGroups.GetCount();
        for (int i = 0; i < present && !settled && S < E; ++i) {
            ShadeGroup& g = shadeGroups[i];
            const int p0 = FindParagraphAt(S), p1 = FindParagraphAt(E);
            const int g0 = FindParagraphAt(g.start), g1 = FindParagraphAt(g.end);
            if (g1 <= p0 || g0 >= p1)
                continue;
            if (g0 == p0 && g1 == p1) {
                if (SameWords(g, w))
                    return;
                SetWords(g, w);
                settled = true;
            } else if (g0 < p0 && p1 < g1) {
                if (SameWords(g, w))
                    return;
                // The old extent and words are saved before the cut, as the piece behind E needs
                // them. A group over paragraphs 0 to 6 with a range of 2 to 4 becomes 0 to 2, 2 to
                // 4 and 4 to 6.
                const ShadeGroup old = g;
                g.end = S;
                ShadeGroup after = old;
                after.start = E;
                shadeGroups.Append(Group(S, E, w));
                shadeGroups.Append(after);
                settled = true;
            } else if (g0 == p0 && p1 < g1) {
                g.start = E;
                break;
            } else if (g0 == p0 && p1 > g1) {
                SetWords(g, w);
                S = g.end;
            } else if (g1 == p1 && g0 < p0) {
                // Only the overlap is cut off; the new group is appended after the loop.
                g.end = S;
                break;
            } else if (g1 == p1 && p0 < g0) {
                SetWords(g, w);
                E = g.start;
            } else if (g0 > p0 && g1 < p1) {
                g.density = 0;
            } else if (g0 < p0 && p0 < g1) {
                // A partial overlap is split off with the new words, and the search goes on with
                // the rest.
                const int oldEnd = g.end;
                g.end = S;
                shadeGroups.Append(Group(S, oldEnd, w));
                S = oldEnd;
            } else if (g0 < p1 && p1 < g1) {
                const int oldStart = g.start;
                g.start = E;
                shadeGroups.Append(Group(oldStart, E, w));
                E = oldStart;
            }
        }
    }
    if (!settled && S < E)
        shadeGroups.Append(Group(S, E, w));
    SortShadeGroups();
    // Touching groups with equal words become one: 0 to 10 and 10 to 20 give 0 to 20. The absorbed
    // group is only marked, so the indices hold during the pass.
    for (int k = 0; k < shadeGroups.GetCount(); ++k)
        for (int m = k + 1; m < shadeGroups.GetCount(); ++m) {
            ShadeGroup& a = shadeGroups[k];
            ShadeGroup& b = shadeGroups[m];
            if (a.density && b.density && a.colour1 == b.colour1 && a.colour2 == b.colour2 && a.density == b.density &&
                a.pattern == b.pattern && (a.end == b.start || b.end == a.start)) {
                a.start = std::min(a.start, b.start);
                a.end = std::max(a.end, b.end);
                b.density = 0;
            }
        }
    // Going backwards keeps RemoveAt from shifting groups not yet looked at.
    for (int i = shadeGroups.GetCount() - 1; i >= 0; --i)
        if (shadeGroups[i].density == 0)
            shadeGroups.RemoveAt(i);
    // Marking comes first, since UpdateLayout skips the repaint when no redraw range or selection
    // change is pending.
    MarkAllForLayout();
    UpdateLayout(TRUE);
    if (document)
        document->SetModifiedFlag(TRUE);
}
