// Drawing the laid-out lines of a body: shading, text placed by alignment with the advances
// measured on the reference context, tabs and border sides.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/LineBreak.h"
#include "apps/qvwrite/text/BorderSides.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/VisualOrder.h"
#include "apps/qvwrite/view/ServerItem.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace wlayout;

namespace {

// y grows downward in the flow; MM_LOMETRIC's grows upward.
int DevY(int y) { return -y; }

// A field in a line of exact height shows only the line's part of it (a picture taller than
// the line is cut at the line's top, as the line has no more height to give it): a field that
// draws itself draws clipped to the box, an object of the drawing layer keeps the box for its
// page's drawing. lineBox is in the DC's logical units; null for a line that holds it whole.
void DrawFieldInLine(HDC dc, GField& field, const RECT* lineBox, int page, CWView* view)
{
    auto* anchor = dynamic_cast<GFieldAnchor*>(&field);
    if (anchor)
        anchor->SetLineBox(lineBox);
    if (!lineBox || anchor) {
        field.Draw(dc, FALSE, page, view);
        return;
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, std::min(lineBox->left, lineBox->right), std::min(lineBox->top, lineBox->bottom),
                      std::max(lineBox->left, lineBox->right), std::max(lineBox->top, lineBox->bottom));
    field.Draw(dc, FALSE, page, view);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    RestoreDC(dc, saved);
    MoveToEx(dc, at.x, at.y, nullptr);
}

// The box of line a when its paragraph gives it an exact height, in the logical units of a DC
// whose origin is the line's top left: from the line's top, past any space before, as high as
// the paragraph says (the space after the paragraph stays below it); across it is unbounded.
// A line taller than that (a table's, as high as its rows) has no such box.
std::optional<RECT> ExactLineBox(const CTextBody& body, int a)
{
    const int para = body.FindParagraphOfLine(a);
    const GParaStyle& P = body.GetParaStyle(para);
    if (!P.IsExactHeight())
        return std::nullopt;
    const LineRecord& line = body.lines[a];
    const int next = para + 1 < body.paragraphs.GetCount() ? body.paragraphs[para + 1].firstLine : body.lines.GetCount() - 1;
    const bool lastOfParagraph = a + 1 >= next;
    const int after = lastOfParagraph && P.m_nSpaceAfter.defined ? std::max(0, int(P.m_nSpaceAfter.value)) : 0;
    const int before = a == body.paragraphs[para].firstLine && P.m_nSpaceBefore.defined ? std::max(0, int(P.m_nSpaceBefore.value)) : 0;
    const int exact = P.m_nLineHeight.value;
    if (line.height > exact + before + after)
        return std::nullopt;
    const int top = std::max(0, line.height - after - exact);
    constexpr int kWide = 1 << 20;
    return RECT{-kWide, DevY(top), kWide, DevY(top + exact)};
}

COLORREF Tint(COLORREF c, int percent)
{
    percent = std::clamp(percent, 0, 100);
    auto mix = [&](int v) { return BYTE((v * percent + 255 * (100 - percent)) / 100); };
    return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

void FillRectColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{left, DevY(top), right, DevY(bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A run's highlight over [x0, x1), from its font's ascent above the baseline to its descent
// below (the metrics come with the run's font; its descent as the font gives it, below zero).
void DrawHighlight(HDC dc, GFontStyle& f, COLORREF colour, int x0, int x1, int baseline)
{
    if (f.m_nAscent <= 0)
        f.GetDisplayFont();
    const int size = f.m_nSize > 0 ? f.m_nSize : 42;
    const int ascent = f.m_nAscent > 0 ? f.m_nAscent : size;
    const int descent = f.m_nDescent != 0 ? std::abs(f.m_nDescent) : size / 4;
    FillRectColour(dc, x0, baseline - ascent, x1, baseline + descent, colour);
}

// A tab's leader: the gap [x0, x1) filled as the stop the tab reached says (dots, hyphens or
// middle dots in the tab's font, a line or a heavy line), and underlined in the tab's format by
// its underline kind.
void DrawTabLeader(HDC dc, GFontStyle& f, COLORREF colour, int x0, int x1, int baseline, BYTE leader)
{
    const int size = f.m_nSize > 0 ? f.m_nSize : 42;
    if (HasContinuousUnderline(f) && f.m_nUnderlineKind != GFontStyle::UnderlineWords)
        DrawUnderline(dc, f.m_nUnderlineKind, size, colour, x0, x1, baseline);
    if (leader == 0 || leader > TabStops::MaxLeader || x1 <= x0)
        return;
    if (leader == 3 || leader == 4) {
        DrawUnderline(dc, leader == 4 ? 4 : 0, size, colour, x0, x1, baseline);
        return;
    }
    const char16_t mark = leader == 2 ? u'-' : leader == 5 ? u'\u00B7' : u'.';
    const int saved = SaveDC(dc);
    SelectRunFont(dc, f);
    SIZE s{};
    GetTextExtentPoint32W(dc, &mark, 1, &s);
    // Marks on a grid of their width, so that the leaders of lines one above the other line
    // up, clear of the text on both sides.
    if (s.cx > 0) {
        const int first = (x0 / s.cx + 1) * s.cx;
        const int n = (x1 - first) / s.cx;
        if (n > 0) {
            const std::u16string marks(size_t(n), mark);
            // Each mark on its grid place: the string's own advances differ from the one mark's
            // rounded width, so the last marks fell short of the text by two marks or more.
            const std::vector<INT> pitch(size_t(n), INT(s.cx));
            SetTextColor(dc, colour);
            SetBkMode(dc, TRANSPARENT);
            SetTextAlign(dc, TA_BASELINE | TA_LEFT);
            ExtTextOutW(dc, first, DevY(baseline), 0, nullptr, marks.c_str(), UINT(n), pitch.data());
        }
    }
    RestoreDC(dc, saved);
}

// A field at pos that shows nothing and takes no room (a form field's mark): the text on both
// sides is measured and drawn as one piece.
bool TakesNoRoom(const CTextBody& body, int pos)
{
    if (body.GetCharAt(pos) != 1)
        return false;
    GField* field = body.GetFieldAt(pos);
    if (!field || field->m_nKind == GField::Table || field->m_nKind == GField::Anchor ||
        field->m_nKind == GField::Image || field->m_nKind == GField::Ole)
        return false;
    SIZE size{};
    int ascent = 0;
    field->Measure(size, nullptr, ascent, 0);
    return size.cx == 0 && size.cy == 0;
}

} // namespace

void CTextBody::ComputeAdvances(int k, int a)
{
    SegmentTable* segs = lines[a].segments;
    if (!segs || k < 0 || k >= segs->GetCount())
        return;
    LineSegment& seg = (*segs)[k];
    delete[] seg.advances;
    seg.advances = nullptr;
    const int from = seg.end;
    const int to = k + 1 < segs->GetCount() ? (*segs)[k + 1].end : lines[a + 1].start;
    if (from < 0 || to < 0 || to <= from)
        return;
    HDC dc = GetMeasureDC(FALSE);
    auto* adv = new INT[size_t(to - from)]();
    const Justification& just = JustifyState();
    const int scale = GFontStyle::GetDrawingScale() == 10 ? 10 : 1;
    bool justified = false;
    // Each character's advance in tenths of the unit: from the exact extents where the font
    // has them, else the whole units', ten times.
    // A field that takes no room (a form field's mark) is left out of the shaped text, so that
    // the text around it shapes as it would without it: in the string, its character moved the
    // words after it.
    auto noRoom = [&](int i) { return TakesNoRoom(*this, i); };
    auto measure = [&](GFontStyle& f, int a, int b, bool justify) {
        std::u16string kept;
        std::vector<int> at;
        for (int i = a; i < b; ++i)
            if (text[i] != 1 || !noRoom(i)) {
                kept.push_back(text[i]);
                at.push_back(i);
            }
        for (int i = a; i < b; ++i)
            adv[i - from] = 0;
        const int n = int(kept.size());
        if (n == 0)
            return;
        std::vector<INT> ext(static_cast<size_t>(n));
        std::u16string capitals;
        const char16_t* shown = f.ShownText(kept.data(), n, capitals);
        if (FineExtents(dc, f, shown, n, ext.data(), justify ? 10 * scale * just.extra : 0, justify ? just.breaks : 0)) {
            for (int i = 0; i < n; ++i)
                adv[at[size_t(i)] - from] = ext[size_t(i)] - (i ? ext[size_t(i - 1)] : 0);
            return;
        }
        SelectRunFont(dc, f);
        SIZE s{};
        GetTextExtentExPointW(dc, shown, n, -1, nullptr, ext.data(), &s);
        for (int i = 0; i < n; ++i)
            adv[at[size_t(i)] - from] = (ext[size_t(i)] - (i ? ext[size_t(i - 1)] : 0)) * 10;
    };
    int p = from;
    while (p < to) {
        const int run = FindCharRunAt(p);
        int q = std::min(to, charRuns[run + 1].start);
        if (!justified && just.start >= 0 && just.start < q) {
            // Text before the justified part keeps its plain widths.
            if (just.start > p) {
                GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
                measure(f, p, just.start, false);
                p = just.start;
            }
            SetTextJustification(dc, scale * just.extra, just.breaks);
            justified = true;
            continue;
        }
        if (const int script = FindScriptRunAt(p); script >= 0 && script + 1 < scriptRuns.GetCount() &&
                                                   scriptRuns[script + 1].start > p && scriptRuns[script + 1].start < q)
            q = scriptRuns[script + 1].start;
        GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
        measure(f, p, q, justified);
        if (IsScriptBoundaryInWord(q, *this) && q > p)
            adv[q - 1 - from] += f.m_nSize * ScriptSpacingOption() / 200 * 10;
        p = q;
    }
    if (justified)
        SetTextJustification(dc, 0, 0);
    for (int i = from; i < to; ++i) {
        INT& w = adv[i - from];
        if (text[i] == 10 || text[i] == 13 || text[i] == 12 || text[i] == 8)
            w = 0;
        else if (text[i] == 9 || text[i] == 1)
            w = MeasureSpan(i, i + 1, TRUE, nullptr, dc, -1).cx * 10;
    }
    seg.advances = adv;
    advancesHeld = true;
}

void CTextBody::DropLineAdvances(int first, int last)
{
    if (!advancesHeld)
        return;
    first = std::max(first, 0);
    last = std::min(last, lines.GetCount() - 1);
    for (int a = first; a <= last; ++a)
        if (SegmentTable* segs = lines[a].segments)
            for (int k = 0; k < segs->GetCount(); ++k) {
                delete[] (*segs)[k].advances;
                (*segs)[k].advances = nullptr;
            }
    if (first == 0 && last == lines.GetCount() - 1)
        advancesHeld = false;
}

POINT CTextBody::GetLineOriginInFrame(int a, int frame) const
{
    const int block = FindColumnBlockAt(lines[a].start);
    const ColumnBlock& b = columnBlocks[block];
    const int c = FindColumnAt(lines[a].start);
    const int frameBlock = frame >= 0 && frame < frameStarts.GetCount() ? frameStarts[frame] : 0;
    int columnFirst = b.firstLine[c] >= 0 ? b.firstLine[c] : b.firstLine[0];
    columnFirst = std::clamp(columnFirst, 0, a);
    const int y0 = columnBlocks[block].top - columnBlocks[frameBlock].top + LineDistance(lines[columnFirst], lines[a]);
    return POINT{GetLineColumnOffset(a), y0};
}

void CTextBody::DrawVisualPieces(HDC dc, CWView* view, const CVisualOrder& order, const INT* adv, int from, int to,
                                 int left, int baseline, int page)
{
    // Pieces of one format that stand side by side and read one way, each at its visual place;
    // a right-to-left piece is drawn reading right to left.
    const UINT align = GetTextAlign(dc);
    for (int p = from; p < to;) {
        const int run = FindCharRunAt(p);
        int q = std::min(to, charRuns[run + 1].start);
        for (int i = p; i < q; ++i)
            if (text[i] == 9 || (text[i] == 1 && !TakesNoRoom(*this, i))) {
                q = i == p ? p + 1 : i;
                break;
            }
        GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
        for (const auto& [a, b] : order.Pieces(p - from, q - from)) {
            long long at = order.LeftOf(a);
            long long width = 0;
            for (int i = a; i < b; ++i) {
                at = std::min(at, order.LeftOf(i));
                width += adv[i];
            }
            const int px = left + int(at / 10);
            const int sp = from + a, sq = from + b;
            const char16_t ch = text[sp];
            if (ch == 9) {
                const int t = FindTabIndexAt(sp);
                DrawTabLeader(dc, f, InkOf(f), px, px + int(width / 10), baseline, t >= 0 ? tabs[t].leader : 0);
            } else if (ch == 1 && !TakesNoRoom(*this, sp)) {
                if (GField* field = GetFieldAt(sp)) {
                    MoveToEx(dc, px, DevY(baseline), nullptr);
                    const std::optional<RECT> box = ExactLineBox(*this, FindLineAt(sp));
                    DrawFieldInLine(dc, *field, box ? &*box : nullptr, page + 1, view);
                }
            } else {
                if (COLORREF colour = 0; f.HighlightColour(colour) && width > 0)
                    DrawHighlight(dc, f, colour, px, px + int(width / 10), baseline);
                DrawUnderlineSpans(dc, view, adv + a, sp, sq, POINT{px, baseline});
                SetTextAlign(dc, (align & ~UINT(TA_RTLREADING)) | (order.ReadsRightToLeft(a) ? TA_RTLREADING : 0));
                MoveToEx(dc, px, DevY(baseline), nullptr);
                CWView::DrawTextRun(sp, sq, view, dc, kind, this, f, page, adv + a);
                SetTextAlign(dc, align);
            }
        }
        p = q;
    }
}

bool CTextBody::RemeasureForPage(int a, int page, bool set)
{
    if (set) {
        // Only a line whose page numbers read otherwise on this page than on the last one.
        bool differs = false;
        for (int p = lines[a].start; p < lines[a + 1].start && !differs; ++p)
            if (text[p] == 1)
                if (GField* field = GetFieldAt(p); field && field->m_nKind == GField::PageNum) {
                    const char16_t* shown = field->GetText(page);
                    const std::u16string here = shown ? shown : u"";
                    const char16_t* last = field->GetText(0);
                    differs = here != (last ? last : u"");
                }
        if (!differs)
            return false;
    }
    measurePage = set ? page : 0;
    HDC dc = GetMeasureDC(FALSE);
    const int para = FindParagraphOfLine(a);
    if (SegmentTable* segs = lines[a].segments)
        for (int k = 0; k < segs->GetCount(); ++k) {
            LineSegment& seg = (*segs)[k];
            const int from = seg.end;
            const int to = k + 1 < segs->GetCount() && (*segs)[k + 1].end >= 0 ? (*segs)[k + 1].end : lines[a + 1].start;
            if (from >= 0 && to > from)
                LayoutTabs(dc, a, from, to, para);
            delete[] seg.advances;
            seg.advances = nullptr;
        }
    return true;
}

void CTextBody::DrawLines(int end, int first, HDC dc, CWView* view, int frame, int page)
{
    for (int a = first; a < end && a < lines.GetCount() - 1; ++a)
        DrawLine(dc, view, a, frame, page);
}

void CTextBody::DrawLine(HDC dc, CWView* view, int a, int frame, int page)
{
    GetMeasureDC(FALSE);
    SetTextJustification(dc, 0, 0);
    // The line draws from its own origin (its column's left, its top in the frame's text area),
    // set on the context for the line and given back afterwards.
    const POINT origin = GetLineOriginInFrame(a, frame);
    POINT frameOrigin{};
    GetWindowOrgEx(dc, &frameOrigin);
    SetWindowOrgEx(dc, frameOrigin.x - origin.x, frameOrigin.y + origin.y, nullptr);
    struct OriginBack {
        HDC dc;
        POINT at;
        ~OriginBack() { SetWindowOrgEx(dc, at.x, at.y, nullptr); }
    } back{dc, frameOrigin};
    const int x0 = 0, y0 = 0;
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(lines[a].start)];
    const int c = FindColumnAt(lines[a].start);
    const int colWidth = b.columns[c][0];
    const LineRecord& line = lines[a];

    if (const int sg = FindShadeGroupOfLine(a); sg >= 0 && shadeGroups[sg].density > 0)
        FillRectColour(dc, x0, y0, x0 + colWidth, y0 + line.height,
                       Tint(shadeGroups[sg].colour1, shadeGroups[sg].density));

    const int para = FindParagraphOfLine(a);
    const GParaStyle& P = GetParaStyle(para);
    const bool rtl = P.IsRightToLeft();
    const int place = GetLinePlace(a) & 0xFF;
    const int rightLimit = colWidth - P.m_nRightIndent.value;
    int drawnEnd = lines[a + 1].start;
    for (char16_t ch : {u'\b', u'\f'})
        if (drawnEnd > line.start && text[drawnEnd - 1] == ch)
            --drawnEnd;
    // The paragraph end runs with its line only where its mark shows.
    const bool pageEdge = (kind >= FirstHeader && kind <= EvenFooter) || kind == FootnoteBody;
    const bool markShown = CWView::s_bShowMarks && !pageEdge && GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER &&
                           !CWServerItem::IsDrawingForContainer();
    if (drawnEnd > line.start && text[drawnEnd - 1] == 13 && !markShown)
        --drawnEnd;
    // A header or footer is laid out once for every page: a line whose page number is wider or
    // narrower on this page takes its tabs and widths from this page's number while it draws.
    struct PageMeasure {
        CTextBody* body;
        int line, page;
        bool set;
        ~PageMeasure()
        {
            if (set)
                body->RemeasureForPage(line, page, false);
        }
    } pageMeasure{this, a, page + 1, (kind >= FirstHeader && kind <= EvenFooter) && RemeasureForPage(a, page + 1, true)};

    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetBkMode(dc, TRANSPARENT);
    const int baseline = y0 + line.baseline;
    const std::optional<RECT> exactBox = ExactLineBox(*this, a);
    SegmentTable* segs = line.segments;
    const int segCount = segs ? segs->GetCount() : 0;
    for (int k = 0; k < segCount; ++k) {
        const LineSegment& seg = (*segs)[k];
        const int from = seg.end;
        int to = k + 1 < segCount && (*segs)[k + 1].end >= 0 ? (*segs)[k + 1].end : lines[a + 1].start;
        to = std::min(to, drawnEnd);
        if (from < 0 || to <= from)
            continue;
        const int startX = k == 0 ? GetLineIndent(para, a) : seg.x + seg.width;
        // The alignment width leaves out a final mark or line feed and the spaces before it.
        int visible = to;
        if (visible > from + 1 && (text[visible - 1] == 13 || text[visible - 1] == 10))
            --visible;
        while (visible > from + 1 && text[visible - 1] == u' ')
            --visible;
        const int pieceRight = k + 1 < segCount ? std::min(rightLimit, (*segs)[k + 1].x) : rightLimit;
        int x = startX;
        ResetJustification();
        if (P.m_nAlign == 2 || P.m_nAlign == 3) {
            const int w = MeasureSpan(from, visible, FALSE, nullptr, nullptr, -1).cx;
            x = P.m_nAlign == 2 ? startX + (pieceRight - w - startX) / 2 : pieceRight - w;
        } else if (P.m_nAlign == 4 && place != 4 && place != 5) {
            const int T = LastTabBefore(visible, from);
            const int blanks = CountInnerSpaces(T, visible);
            if (blanks > 0) {
                const int before = T > from ? MeasureSpan(from, T, TRUE, nullptr, nullptr, -1).cx : 0;
                const int part = MeasureSpan(T, visible, FALSE, nullptr, nullptr, -1).cx;
                JustifyState() = Justification{T, blanks, std::max(0, pieceRight - before - part - startX)};
            }
        }
        if (!seg.advances)
            ComputeAdvances(k, a);
        ResetJustification();
        const INT* adv = (*segs)[k].advances;
        long long total = 0;
        for (int i = from; i < to && adv; ++i)
            total += adv[i - from];
        // Right-to-left text stands in the bidirectional order, and a right-to-left paragraph
        // is the mirror image of its logical layout in the column.
        const CVisualOrder order(dc, std::u16string_view(&text[from], size_t(to - from)), adv, rtl);
        if (adv && (rtl || !order.IsLogical())) {
            const int left = rtl ? colWidth - (x + int(total / 10)) : x;
            DrawVisualPieces(dc, view, order, adv, from, to, x0 + left, baseline, page);
            continue;
        }
        // Highlights behind everything of the text, each run's from its ascent to its descent.
        if (adv) {
            long long at = 0;
            for (int p = from; p < to;) {
                const int run = FindCharRunAt(p);
                const int q = std::min(to, charRuns[run + 1].start);
                long long width = 0;
                for (int i = p; i < q; ++i)
                    width += adv[i - from];
                GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
                COLORREF colour = 0;
                if (f.HighlightColour(colour) && width > 0 && text[p] != 13) {
                    const int left = x0 + x + int(at / 10);
                    DrawHighlight(dc, f, colour, left, left + int(width / 10), baseline);
                }
                at += width;
                p = q;
            }
        }
        // Underlines first, whole across format changes; the text then draws without its own.
        DrawUnderlineSpans(dc, view, adv, from, to, POINT{x0 + x, baseline});
        // Pieces at format changes, placed by the summed advances.
        long long sum = 0;
        int p = from;
        while (p < to) {
            const int run = FindCharRunAt(p);
            int q = std::min(to, charRuns[run + 1].start);
            // A mark that takes no room stays inside its text's piece: a piece of its own began
            // at a whole unit, and moved the words after the mark.
            auto inText = [&](int i) { return adv && TakesNoRoom(*this, i); };
            for (int i = p; i < q; ++i)
                if (text[i] == 9 || (text[i] == 1 && !inText(i))) {
                    q = i == p ? p + 1 : i;
                    break;
                }
            // Line positions are relative to the column; the origin is the frame's text area.
            const int px = x0 + x + int(sum / 10);
            GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
            const char16_t ch = text[p];
            if (ch == 9) {
                // Left and justified paragraphs end the gap where the tab's layout put it.
                const int t = FindTabIndexAt(p);
                const int gapEnd = P.m_nAlign != 2 && P.m_nAlign != 3 && t >= 0 ? x0 + tabs[t].x + tabs[t].width
                                                                                   : px + (adv ? adv[p - from] / 10 : 0);
                DrawTabLeader(dc, f, InkOf(f), px, gapEnd, baseline, t >= 0 ? tabs[t].leader : 0);
                MoveToEx(dc, px, DevY(baseline), nullptr);
                CWView::DrawTabMark(kind, view, dc, f, page, gapEnd);
            } else if (ch != 1 || inText(p)) {
                // Its underline came with the underline pass; the run draws without one.
                MoveToEx(dc, px, DevY(baseline), nullptr);
                CWView::DrawTextRun(p, q, view, dc, kind, this, f, page, adv ? adv + (p - from) : nullptr);
            }
            if (ch == 1 && !inText(p))
                if (GField* field = GetFieldAt(p)) {
                    // Fields take a 1-based page context.
                    MoveToEx(dc, px, DevY(baseline), nullptr);
                    DrawFieldInLine(dc, *field, exactBox ? &*exactBox : nullptr, page + 1, view);
                }
            for (int i = p; i < q; ++i)
                sum += adv ? adv[i - from] : 0;
            p = q;
        }
    }

    // Border sides of the line's group.
    BOOL firstOfGroup = FALSE;
    if (const int g = FindBorderGroupOfLine(a, firstOfGroup); g >= 0) {
        const BorderGroup& grp = borderGroups[g];
        BorderBox box;
        box.para = RECT{x0, y0, x0 + colWidth, y0 + line.height};
        box.first = firstOfGroup != FALSE;
        box.last = FindLineAt(std::max(grp.end - 1, grp.start)) == a;
        // The page's margins hold the sides of the page's own texts in their outer columns.
        box.capped = kind >= MainText && kind <= Footer && document;
        if (box.capped) {
            int pos = lines[a].start;
            if (kind != MainText) {
                CTextBody* main = document->GetMainBody();
                int first = 0, last = 0;
                pos = main && main->GetFrameLines(page, first, last) ? main->lines[first].start : 0;
            }
            const PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(pos))).Effective();
            const int columns = std::clamp(b.count & 0xFF, 1, 6);
            box.leftMargin = c == 0 ? f.w[4] : -1;
            box.rightMargin = c == columns - 1 ? f.w[2] - f.w[6] : -1;
        }
        for (const BorderStroke& stroke : BorderSideStrokes(grp, box)) {
            const RECT& r = stroke.rect;
            if (stroke.fill) {
                FillRectColour(dc, r.left, r.top, r.right, r.bottom, stroke.colour);
                continue;
            }
            HPEN pen = CreatePen(stroke.penStyle, 0, stroke.colour);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, r.left, DevY(r.top), nullptr);
            LineTo(dc, r.right, DevY(r.bottom));
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
}
