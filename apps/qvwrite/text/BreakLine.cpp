// Breaking one line: the free stretches between the indents and the obstacles, each filled by
// a bisection over measured widths and moved back to a break opportunity.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/LineBreak.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/core/Anchor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

struct STextSpace {
    INT width;
    INT segment;
};

void ReleaseAdvances(LineSegment& s)
{
    delete[] s.advances;
    s.advances = nullptr;
}

// The object at pos when it may split across lines now (never while undo replays a group).
GField* SplittableFieldAt(const CTextBody& b, int pos)
{
    if (pos < 0 || pos >= b.GetTextLength() || b.text[pos] != 1 || ::UndoReplayDepth >= 1)
        return nullptr;
    GField* f = b.GetFieldAt(pos);
    return f && f->CanSplit() ? f : nullptr;
}

// The last search for a line's own end: the first such character in [from, to) of the body's
// text (-1: none).
struct LineEndScan {
    const CTextBody* body = nullptr;
    int from = -1;
    int to = -1;
    int found = -1;
};

LineEndScan& LastLineEndScan()
{
    static LineEndScan scan;
    return scan;
}

// Whether the last preparation of a line's segments met a frame or drawing that text wraps
// around on the line's page (its band is the line's height as last laid out).
bool& MetWrappedDrawing()
{
    static bool met = false;
    return met;
}

bool EndsLineOnItsOwn(const CTextBody& b, int k)
{
    const char16_t c = b.text[k];
    return c == 10 || c == 12 || c == 8 || (c == 1 && b.GetTableFieldAt(k));
}

} // namespace

void wlayout::ForgetLineEndScan() { LastLineEndScan() = LineEndScan{}; }

bool CTextBody::WrapLeavesNoRoom(CFrame* f, int page) const
{
    CFrame* chain = GetChainFrame(page);
    if (!f || !f->wrapAround || f->wrapExcluded || !chain || f->rect.left == CFrame::NeverLaidOut)
        return false;
    RECT text{}, box{};
    chain->GetPageRect(-1, text, TRUE);
    f->GetPageRect(std::max(0, CFrame::FirstPage(f->GetPageRange(TRUE))), box, FALSE);
    // A quarter inch: narrower than a short word of body text.
    constexpr LONG kRoom = 64;
    return box.right > box.left && box.left - text.left < kRoom && text.right - box.right < kRoom;
}

void CTextBody::PrepareLineSegments(int a, int left, int right)
{
    SegmentTable*& segs = lines[a].segments;
    if (!segs) {
        segs = new SegmentTable(1);
        segs->Append(LineSegment{0, 0, -1, nullptr});
    }
    while (segs->GetCount() > 1) {
        ReleaseAdvances((*segs)[segs->GetCount() - 1]);
        segs->RemoveAt(segs->GetCount() - 1);
    }
    if (segs->GetCount() == 0)
        segs->Append(LineSegment{0, 0, -1, nullptr});
    LineSegment& s0 = (*segs)[0];
    s0.x = left;
    s0.width = 0;
    // Text inside anchored frames does not wrap.
    if (!firstFrame || firstFrame->anchorBody || !document)
        return;
    const int page = std::max(0, FindFrameIndexAt(lines[a].start));
    const int o = GetLineColumnOffset(a);
    bool placed = false;
    // A note's frame reaches the foot of its page only as the pages are laid out: where it stands
    // while its text is broken is not where it prints, so a header's or footer's frame cut gaps
    // in notes beside nothing, gaps that depended on the order the pages were laid out in.
    const int owners = kind == FootnoteBody ? 0 : std::min(document->GetBodyCount(), 7);
    CTextBody* main = document->GetMainBody();
    std::vector<int> near;
    for (int i = 0; i < owners; ++i) {
        CTextBody* owner = document->GetBody(i);
        if (!owner || (i == 0 && owner != this))
            continue;
        // The main text's own frames stand on the pages of their anchors; others' follow theirs.
        if (owner == main) {
            wlayout::AnchoredFramesNear(*owner, page, near);
        } else {
            near.resize(size_t(owner->anchoredFrames.GetCount()));
            for (size_t k = 0; k < near.size(); ++k)
                near[k] = int(k);
        }
        for (const int k : near) {
            CFrame* f = owner->anchoredFrames[k];
            if (!f || f->wrapExcluded || !f->wrapAround || f->contentBody == this || f->rect.left == CFrame::NeverLaidOut ||
                !f->IsOnPage(page))
                continue;
            // One that leaves no room beside it has the text below it (the tops' walk puts it there).
            if (owner == this && WrapLeavesNoRoom(f, page))
                continue;
            if (f->rect.left > right + o || f->rect.right < left + o)
                continue;
            MetWrappedDrawing() = true;
            if (!placed) {
                // The line's top follows the line before it before the obstacles are placed.
                UpdateLineTops(a, FALSE, -1);
                placed = true;
            }
            f->AddWrapObstacle(a, this, lines[a].height);
        }
    }
    // Drawing objects that text flows around, anchored on this page of this body.
    const INT limit = wlayout::AnchorLimit();
    for (int i = 0; i < drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = drawingAnchors[i];
        if (!holder || holder->mode != CWPlaceHolder::FloatingWrapped || !holder->anchor || !holder->anchor->impl ||
            holder->anchor->impl->state != GFieldAnchor::InText || (limit >= 0 && holder->anchor->m_nPos >= limit) ||
            FindFrameIndexAt(holder->anchor->m_nPos) != page)
            continue;
        const qvo::TPtr<qvo::I_the_object> object = holder->GetTheObject();
        if (const auto properties = qvo::query<qvo::I_properties>(object);
            !object || (properties && properties->has_property(holder->GetContext(), qvo::prop_hidden)))
            continue;
        const RECT bounds = holder->GetBounds();
        if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
            continue;
        MetWrappedDrawing() = true;
        if (!placed) {
            UpdateLineTops(a, FALSE, -1);
            placed = true;
        }
        // The text to the right of a drawing keeps half a line's height away from it, unless its
        // file gave the distances the text keeps on each side (EMU).
        RECT around = bounds;
        int gapRight = lines[a].height / 2;
        if (const FileWrap* w = holder->wrap.get()) {
            auto tenths = [&](size_t k) -> LONG {
                const std::optional<DWORD>& d = w->distance[k] ? w->distance[k] : w->wrapDistance[k];
                const LONGLONG emu = d ? *d : k >= 2 ? w->sideDefault : 0;
                return LONG((emu + 1800) / 3600);
            };
            around.top -= tenths(0);
            around.bottom += tenths(1);
            around.left -= tenths(2);
            around.right += tenths(3);
            gapRight = 0;
        }
        AddLineObstacle(a, around, lines[a].height, gapRight, holder->wrap && holder->wrap->side ? *holder->wrap->side : 0);
    }
}

int CTextBody::BreakLine(HDC dc, int a)
{
    // A line's band meets the frames and drawings that text wraps around at the height the line
    // had when last laid out. A line first laid out (or grown) beside one is broken again at its
    // own height, as the next layout would break it: a line that reached into a box just below
    // stood beside the box, and the text after the box went a line too high. (Laying out a
    // drawing's own text breaks lines of other bodies meanwhile: the flag is this line's own.)
    const bool outer = std::exchange(MetWrappedDrawing(), false);
    const int band = lines[a].height;
    int next = BreakLineInBand(dc, a);
    if (MetWrappedDrawing() && lines[a].height > band)
        next = BreakLineInBand(dc, a);
    MetWrappedDrawing() = outer;
    return next;
}

int CTextBody::BreakLineInBand(HDC dc, int a)
{
    const int s = lines[a].start;
    int E = a + 1 < lines.GetCount() ? lines[a + 1].start : GetTextLength() - 1;
    const int limit = E;
    // The next line of the same paragraph goes on from where the last search stopped.
    LineEndScan& scan = LastLineEndScan();
    int k = -1;
    if (scan.body == this && scan.to == E && scan.from <= s && (scan.found < 0 || scan.found >= s)) {
        k = scan.found;
    } else {
        for (int p = s; p < E && k < 0; ++p) {
            ++LayoutUnitsForTesting();
            if (EndsLineOnItsOwn(*this, p))
                k = p;
        }
        scan = LineEndScan{this, s, E, k};
    }
    if (k >= 0) {
        if (text[k] != 1) {
            // A line feed ends the line, and so does a page or column break inside a paragraph.
            E = k + 1;
        } else if (k > s) {
            // A table object stands on a line of its own, with the marks that end its paragraph.
            E = k;
        } else {
            E = k + 1;
            if (E < limit && text[E] == 13)
                ++E;
            if (E < limit && text[E] == 12 && E + 2 == GetTextLength())
                ++E;
        }
    }
    const int para = FindParagraphOfLine(a);
    const GParaStyle& F = GetParaStyle(para);
    const int left = GetLineStartX(a, F);
    const int right = left + GetLineWidth(a, para);
    int M = E;
    for (char16_t c : {u'\b', u'\f', u'\r'})
        if (M > s && text[M - 1] == c)
            --M;
    PrepareLineSegments(a, left, right);
    SegmentTable& segs = *lines[a].segments;

    std::vector<STextSpace> spaces;
    int c = left;
    for (int j = 0; j <= segs.GetCount(); ++j) {
        const bool after = j == segs.GetCount();
        const int sx = after ? right : segs[j].x;
        const int t = std::min(sx, right);
        if (t - c > 0) {
            if (j == 0)
                c = segs[0].x + segs[0].width;
            else
                spaces.push_back(STextSpace{t - c, j - 1});
        }
        if (after)
            break;
        c = std::max(c, segs[j].x + segs[j].width);
        if (segs[j].x > right)
            break;
    }
    if (right - c > 0 && (spaces.empty() || spaces.back().segment != segs.GetCount() - 1))
        spaces.push_back(STextSpace{right - c, segs.GetCount() - 1});
    if (spaces.empty())
        spaces.push_back(STextSpace{1, 0});
    const bool unobstructed = segs.GetCount() == 1 && segs[0].width == 0;
    // Every alignment lays its tabs out here: a left-aligned line's tabs have no other place
    // where their gaps are set, and an unset gap would measure backwards.
    const bool alignsTabs = true;

    // A table's line is as high as its rows: its paragraph mark's font adds nothing below them,
    // nor does the paragraph's line spacing (Word's tables stand in no paragraph).
    const bool tableLine = k == s && text[s] == 1;
    // The empty paragraph that closes a cell after a table (Word's cells end in one) takes no
    // room: Word lays the cell out as high as the table.
    const bool closesCellAfterTable = kind == CellBody && s == GetTextLength() - 3 && s >= 2 && text[s - 1] == 13 &&
                                      text[s - 2] == 1 && GetTableFieldAt(s - 2);
    int tallest = 0, ascent = 0, textTallest = 0;
    if (!tableLine) {
        int asc = 0;
        const SIZE empty = MeasureSpan(s, s, FALSE, &asc, dc, -1);
        tallest = textTallest = empty.cy;
        ascent = asc;
    }
    // A line of nothing that takes width (an empty paragraph, or one holding only anchors)
    // fits in any room, and stood beside an obstacle that leaves none: it needs a character's
    // room, as text does, else it goes below the obstacle the way text that fits nowhere goes.
    bool noRoom = false;
    if (!unobstructed && !tableLine && !closesCellAfterTable && tallest > 0) {
        int widest = 0;
        for (const STextSpace& space : spaces)
            widest = std::max(widest, space.width);
        noRoom = widest < tallest && MeasureSpan(s, M, FALSE, nullptr, dc, -1).cx == 0;
        if (noRoom)
            spaces.clear();
    }
    int finished = 0;
    int t = s;
    for (const STextSpace& space : spaces) {
        const int W = space.width;
        for (; finished <= space.segment && finished < segs.GetCount(); ++finished) {
            segs[finished].end = t;
            ReleaseAdvances(segs[finished]);
        }
        // Only as much text as fills the space is measured: prefixes of growing length until
        // one is too wide or the paragraph's text ends (a long paragraph is not measured to its
        // end for each of its lines).
        // Each prefix's tabs are laid out before it is measured: a tab's place is where its
        // stop puts it, and one past the last stop makes the prefix too wide (measured with the
        // tabs of an earlier layout, a line of many tabs took the whole paragraph, every tab
        // after the last stop piled at the right edge).
        int asc = 0, textHeight = 0;
        int probe = std::min(M, t + 64);
        if (alignsTabs)
            LayoutTabs(dc, a, t, probe, para);
        SIZE m = MeasureSpan(t, probe, FALSE, &asc, dc, -1, &textHeight);
        while (m.cx <= W && probe < M) {
            probe = int(std::min<long long>(M, t + 2LL * (probe - t)));
            if (alignsTabs)
                LayoutTabs(dc, a, t, probe, para);
            m = MeasureSpan(t, probe, FALSE, &asc, dc, -1, &textHeight);
        }
        int C = M;
        bool forced = false;
        if (m.cx > W) {
            int lo = t, hi = probe, wlo = 0, whi = m.cx;
            while (true) {
                double f = whi == wlo ? 0.5 : double(W - wlo) / double(whi - wlo);
                f = std::clamp(f, 0.05, 0.95);
                int L = lo + int((hi - lo) * f);
                if (L == lo)
                    L = lo + 1;
                if (L == hi)
                    L = hi - 1;
                if (alignsTabs)
                    LayoutTabs(dc, a, t, L, para);
                const int w = MeasureSpan(t, L, FALSE, nullptr, dc, -1).cx;
                if (w > W) {
                    hi = L;
                    whi = w;
                } else {
                    lo = L;
                    wlo = w;
                }
                // The interval is spent when its ends meet (a probe that became hi ends nothing).
                if (lo + 1 >= hi)
                    break;
            }
            int L = lo;
            // Back to a break opportunity.
            while (true) {
                const int N = FindBreakBefore(L, t);
                const int O = std::min(L, N);
                C = AdjustLineBreak(*this, t, O, L);
                const int run = FindScriptRunAt(std::max(L - 1, 0));
                const bool eastAsian = run >= 0 && scriptRuns[run].eastAsian;
                if (N == -1 && !eastAsian)
                    C = t;
                if (unobstructed && C <= t) {
                    // A field that can split breaks inside its text rather than moving whole.
                    if (SplittableFieldAt(*this, L)) {
                        forced = true;
                        C = L;
                        if (alignsTabs)
                            LayoutTabs(dc, a, t, C, para);
                        m = MeasureSpan(t, C, FALSE, &asc, dc, -1, &textHeight);
                        break;
                    }
                    if (t == L) {
                        C = L + 1;
                        break;
                    }
                    C = L;
                } else if (!unobstructed && C <= t) {
                    C = t;
                }
                if (alignsTabs)
                    LayoutTabs(dc, a, t, C, para);
                m = MeasureSpan(t, C, FALSE, &asc, dc, -1, &textHeight);
                if (m.cx <= W || C <= t + 1)
                    break;
                L = C - 1;
            }
        } else if (alignsTabs) {
            LayoutTabs(dc, a, t, M, para);
        }
        int next = C;
        while (next < M && text[next] == u' ')
            ++next;
        if (C < M && next < M) {
            if (GField* f = SplittableFieldAt(*this, next)) {
                if (f->Split(W - m.cx, forced)) {
                    // The tail took the place after the field: the line's text grew by one.
                    ++M;
                    ++E;
                    ++next;
                } else if (forced) {
                    ++next;
                }
            }
        }
        if (m.cy > tallest)
            tallest = m.cy;
        textTallest = std::max(textTallest, textHeight);
        ascent = std::max(ascent, asc);
        t = next;
        if (t >= M)
            break;
    }
    int result = noRoom ? s : t < M ? t : E;
    if (result < GetTextLength() - 1 && text[result] == u' ' && result > 0 && text[result - 1] != 8 &&
        text[result - 1] != 10 && text[result - 1] != 12 && text[result - 1] != 13)
        ++result;
    for (; finished < segs.GetCount(); ++finished) {
        segs[finished].end = result;
        ReleaseAdvances(segs[finished]);
    }
    // Height from the tallest run, the spacing factor and the minimum height. The factor's extra
    // comes of the text's fonts: a line holding a tall picture gains what its text would, not a
    // share of the picture.
    int h = tableLine                  ? tallest
            : textTallest >= tallest ? int(std::lround(F.m_fLineSpacing * float(tallest)))
                                     : tallest + int(std::lround((F.m_fLineSpacing - 1.0f) * float(textTallest)));
    if (closesCellAfterTable) {
        lines[a].height = 0;
        lines[a].baseline = 0;
        lines[a].extraBelow = 0;
        lines[a].heightFraction = 0;
        return result;
    }
    // The same height in tenths of the unit, from the fonts' exact metrics: the line keeps the
    // whole units above, and the line tops add the exact heights.
    int fine = h * 10;
    if (!tableLine && GFontStyle::GetDrawingScale() == 1) {
        int fineTallest = tallest * 10, fineText = textTallest * 10;
        // Only the heights: the line's width is known.
        wlayout::FineMeasuring() = 1;
        wlayout::HeightsOnly() = 1;
        MeasureSpan(s, s, FALSE, nullptr, dc, -1);
        const wlayout::FineExtent mark = wlayout::LastFineExtent();
        // The line's text without the marks that close it (the mark counts as the empty span).
        MeasureSpan(s, std::clamp(result, s, M), FALSE, nullptr, dc, -1);
        const wlayout::FineExtent span = wlayout::LastFineExtent();
        wlayout::FineMeasuring() = 0;
        wlayout::HeightsOnly() = 0;
        // Only where the exact figures round to the whole ones do they stand for them (the
        // pieces beside obstacles are measured apart, and may differ from the whole line).
        const auto near = [](int tenths, int whole) { return std::abs(tenths - whole * 10) <= 10; };
        if (const int seen = std::max(mark.height, span.height); near(seen, tallest))
            fineTallest = seen;
        if (const int seen = std::max(mark.text, span.text); near(seen, textTallest))
            fineText = seen;
        // In double: a single-precision product of tenths lands on halves it should miss.
        const double factor = F.m_fLineSpacing;
        fine = textTallest >= tallest ? int(std::lround(factor * fineTallest))
                                      : fineTallest + int(std::lround((factor - 1.0) * fineText));
    }
    if (!tableLine && F.IsExactHeight()) {
        // An exact height holds the text's ascent in proportion, taller text overlapping the
        // lines around.
        if (h > 0)
            ascent = int(std::lround(double(ascent) * F.m_nLineHeight.value / h));
        h = F.m_nLineHeight.value;
        fine = wlayout::FineLength(h);
    } else if (!tableLine && h < F.m_nLineHeight.value) {
        ascent += F.m_nLineHeight.value - h;
        h = F.m_nLineHeight.value;
        fine = wlayout::FineLength(h);
    }
    if (h < 0)
        h = fine = 0;
    ascent = std::max(ascent, 0);
    if (a == paragraphs[para].firstLine && F.m_nSpaceBefore.defined) {
        int p = 0;
        // A page or column break closing the previous paragraph leaves its space after at the
        // foot of the page (or column) before: this paragraph opens the next one with its
        // whole space before.
        const int s = lines[a].start;
        const auto isBreak = [&](int i) { return i >= 0 && (text[i] == 12 || text[i] == 8); };
        const bool afterBreak = isBreak(s - 1) || (s >= 2 && text[s - 1] == 13 && isBreak(s - 2));
        if (para > 0 && !afterBreak) {
            const GParaStyle& prev = GetParaStyle(para - 1);
            if (prev.m_nSpaceAfter.defined)
                p = prev.m_nSpaceAfter.value;
        }
        const int extra = std::max(0, F.m_nSpaceBefore.value - p);
        h += extra;
        if (extra > 0)
            fine += std::max(0, wlayout::FineLength(F.m_nSpaceBefore.value) - (p > 0 ? wlayout::FineLength(p) : 0));
        ascent += extra;
    }
    const int nextPara = para + 1 < paragraphs.GetCount() ? paragraphs[para + 1].firstLine : lines.GetCount() - 1;
    const int nextParaStart = lines[std::min(nextPara, lines.GetCount() - 1)].start;
    if (result >= nextParaStart && F.m_nSpaceAfter.defined) {
        h += F.m_nSpaceAfter.value;
        fine += wlayout::FineLength(F.m_nSpaceAfter.value);
    }
    lines[a].height = h;
    // Less than a unit either way per line of single spacing; more spacing widens it in step.
    const int spread = 10 * std::max(1, int(std::ceil(F.m_fLineSpacing)));
    lines[a].heightFraction = std::clamp(fine - h * 10, -spread, spread);
    // A fresh baseline holds no room below an object yet (the line tops give it again).
    lines[a].baseline = ascent;
    lines[a].extraBelow = 0;
    return result;
}
