// Small line measures shared by measuring, line breaking and drawing: widths, indents, the
// place of a line in its paragraph, break opportunities and the layout of tabs.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <algorithm>

// The column is looked up by the line's first character. A line number outside the table takes the
// first or last record.
int CTextBody::GetLineColumnWidth(int line) const
{
    const int pos = lines[std::clamp(line, 0, lines.GetCount() - 1)].start;
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(pos)];
    const int c = FindColumnAt(pos);
    return b.columns[c][0];
}

// Adds the width and following gap of the columns before the line's own: with columns 700 wide and
// gaps of 100, a line in the third column starts at 1600.
int CTextBody::GetLineColumnOffset(int line) const
{
    const int pos = lines[std::clamp(line, 0, lines.GetCount() - 1)].start;
    const ColumnBlock& b = columnBlocks[FindColumnBlockAt(pos)];
    const int c = FindColumnAt(pos);
    int x = 0;
    for (int k = 0; k < c; ++k)
        x += b.columns[k][0] + b.columns[k][1];
    return x;
}

// A negative para means the paragraph is not known and is looked up from the line.
int CTextBody::GetLineIndent(int para, int line) const
{
    if (para < 0)
        para = FindParagraphOfLine(line);
    const GParaStyle& f = GetParaStyle(para);
    return line == paragraphs[para].firstLine ? f.m_nFirstIndent.value : f.m_nLeftIndent.value;
}

// The room for text between the line's own indents. In a column of 1600 with right indent 100,
// first indent 150 and left indent 50, the first line has 1350 and the others 1450.
int CTextBody::GetLineWidth(int line, int para) const
{
    if (para < 0)
        para = FindParagraphOfLine(line);
    const GParaStyle& f = GetParaStyle(para);
    return GetLineColumnWidth(line) - f.m_nRightIndent.value - GetLineIndent(para, line);
}

// The range ends before line b, and a negative b means line a alone. With b equal to a no
// paragraph is visited, so out keeps left 1000000, right -1000000 and height 0.
void CTextBody::GetIndentExtent(int a, RECT& out, int b) const
{
    const int count = lines.GetCount();
    a = std::clamp(a, 0, count - 1);
    b = b < 0 ? a + 1 : std::clamp(b, a, count - 1);
    LONG smallest = 1000000, largest = -1000000;
    const int firstPara = FindParagraphOfLine(a);
    const int lastPara = b > a ? FindParagraphOfLine(b - 1) : firstPara - 1;
    // The right edge follows the page format of the section where the range begins.
    INT textRight = 0;
    if (document && document->GetSectionCount()) {
        const int s = std::clamp(FindSectionAt(ParagraphStart(firstPara)), 0, document->GetSectionCount() - 1);
        textRight = document->GetSection(s).Effective().PrintableWidth();
    }
    for (int p = firstPara; p <= lastPara; ++p) {
        const GParaStyle& f = GetParaStyle(p);
        smallest = std::min<LONG>({smallest, f.m_nLeftIndent.value, f.m_nFirstIndent.value});
        largest = std::max<LONG>(largest, textRight - f.m_nRightIndent.value);
    }
    out = RECT{smallest, 0, largest, lines[b].top - lines[a].top};
}

// The indents come from the caller's f, which may differ from the style the paragraph holds. Only
// the paragraph's first line is looked up.
int CTextBody::GetLineStartX(int line, const GParaStyle& f) const
{
    const int para = FindParagraphOfLine(line);
    return line == paragraphs[para].firstLine ? f.m_nFirstIndent.value : f.m_nLeftIndent.value;
}

int CTextBody::GetLinePlace(int line) const
{
    const int para = FindParagraphOfLine(line);
    const int f = paragraphs[para].firstLine;
    const int n = para + 1 < paragraphs.GetCount() ? paragraphs[para + 1].firstLine : lines.GetCount();
    // Tested first because a lone line is both first and last. MeasureRange leaves places 4 and 5
    // unjustified, so answering 1 here would stretch a one-line paragraph.
    if (n - f == 1)
        return 5;
    if (line == f)
        return 1;
    if (line == n - 1)
        return 4;
    return 2;
}

// Trailing blanks are left out, as MeasureSpan leaves them out without `trailing`, so
// justification spreads its extra only over blanks inside the text.
int CTextBody::CountInnerSpaces(int start, int end) const
{
    while (end > start && text[end - 1] == u' ')
        --end;
    int n = 0;
    for (int i = start; i < end; ++i)
        n += text[i] == u' ';
    return n;
}

int CTextBody::FindBreakBefore(int L, int t) const
{
    if (L <= t)
        return -1;
    L = std::min(L, GetTextLength() - 1);
    for (int x = L; x > t; --x) {
        const char16_t c = text[x];
        // The result is the blank, tab, field or line feed itself, but the character after a
        // hyphen or hyphenation point: in "ab-cd" with t 0 and L 4 it is 3. As x stays above t, x
        // - 1 is a valid index for any t from 0 up.
        if (c == u' ' || c == 9 || c == 1 || c == 10 || text[x - 1] == u'-' || (hyphenFlags[x - 1] & 2))
            return x;
    }
    return -1;
}

void CTextBody::LayoutTabs(HDC dc, int line, int from, int to, int para)
{
    // The first tab at or after `from` (the tabs rise with their positions); a span without tabs
    // has nothing to lay out (working out the stops for every line broken was a tenth of a long
    // document's print).
    int first = 0;
    for (int n = tabs.GetCount(); n > 0;) {
        const int half = n / 2;
        if (tabs[first + half].pos < from) {
            first += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    if (first >= tabs.GetCount() || tabs[first].pos >= to)
        return;
    const GParaStyle& f = GetParaStyle(para);
    // Adding the indent back cancels it, so R is the right edge measured from the column's left,
    // the same origin as the tabs' x.
    const int R = GetLineWidth(line, para) + GetLineIndent(para, line);
    const int lo = std::min(f.m_nLeftIndent.value, f.m_nFirstIndent.value);
    const int hi = std::max(f.m_nLeftIndent.value, f.m_nFirstIndent.value);
    // The line's stops are the paragraph's limited to this line's edges, worked out afresh for
    // each line: the style is shared by every line and layout, and keeps the stops it was given.
    const TabStops stops = f.m_tabs[0].pos != lo ? f.m_tabs.Limited(lo, hi, R) : f.m_tabs;
    bool beyond = false;
    for (int i = first; i < tabs.GetCount(); ++i) {
        const int p = tabs[i].pos;
        if (p < from)
            continue;
        if (p >= to)
            break;
        // The right-aligned layout goes on to the later tabs by itself, so one call from the first
        // tab covers the span.
        if (f.m_nAlign == 3) {
            LayoutTabsRightAligned(dc, p, to, line, para, stops);
            return;
        }
        if (beyond) {
            tabs[i].x = R;
            tabs[i].width = 100;
            continue;
        }
        // Tabs go from left to right because measuring up to one reads the records of those before
        // it. Once one starts past R, it and the rest are put at R with width 100, unmeasured.
        LayoutTab(dc, p, to, line, para, stops);
        if (tabs[i].x > R) {
            beyond = true;
            tabs[i].x = R;
            tabs[i].width = 100;
        }
    }
}

void CTextBody::LayoutTab(HDC dc, int p, int to, int line, int para, const TabStops& stops)
{
    const int t = FindTabIndexAt(p);
    if (t < 0)
        return;
    GParaStyle& f = const_cast<GParaStyle&>(GetParaStyle(para));
    if (f.m_nAlign == 2) {
        tabs[t].x = 0;
        tabs[t].width = 100;
        return;
    }
    // With x below 0 MeasureSpan adds the tab's old width instead of jumping to its place. Text
    // after the tab is measured as a difference of two spans from the piece's start, so that width
    // cancels out.
    tabs[t].x = -1;
    // Measured as far as `to` with left alignment.
    const int next = line + 1 < lines.GetCount() ? lines[line + 1].start : -1;
    if (next >= 0)
        lines[line + 1].start = to;
    const BYTE align = f.m_nAlign;
    // The style is shared, so the alignment must be put back, like the next line's start, before
    // any return.
    f.m_nAlign = 1;
    int w = MeasureSpan(lines[line].start, p, TRUE, nullptr, dc, -1).cx;
    if (align == 4) {
        f.m_nAlign = 4;
        w = (w + MeasureSpan(lines[line].start, p, TRUE, nullptr, dc, -1).cx) / 2;
    }
    f.m_nAlign = align;
    if (next >= 0)
        lines[line + 1].start = next;
    const int d = w + GetLineIndent(para, line);
    // The first stop strictly beyond d is taken, which relies on rising stops: at d 300 with stops
    // 250, 300 and 500, S is 500. With none, the tab is 100 wide.
    int S = d + 100, K = 0;
    BYTE leader = 0;
    for (int k = 0; k < TabStops::Count; ++k)
        if (stops[k].pos != TabStops::Free && stops[k].pos > d) {
            S = stops[k].pos;
            K = stops[k].kind;
            leader = stops[k].leader;
            break;
        }
    const int first = f.m_nFirstIndent.value, left = f.m_nLeftIndent.value;
    // An indent lying before the stop acts as a stop without kind or leader. With d 120, left
    // indent 200 and a stop at 500, the tab ends at 200 and is 80 wide.
    if (first > d && first < S) {
        tabs[t] = TabRecord{p, d, first - d};
        return;
    }
    if (left > d && left < S) {
        tabs[t] = TabRecord{p, d, left - d};
        return;
    }
    // Other kinds move the tab's end back by the text that follows, up to the next tab or
    // paragraph mark. For a stop at 800 and 200 of text, kind 1 ends the tab at 700 and kind 2 at
    // 600; the remaining kinds count the text before the first full stop, or all of it if there is
    // none.
    if (K != 0) {
        int e = to;
        for (int k = p + 1; k < to; ++k)
            if (text[k] == 9 || text[k] == 13) {
                e = k;
                break;
            }
        if (K == 1) {
            S -= MeasureSpan(p + 1, e, TRUE, nullptr, dc, -1).cx / 2;
        } else if (K == 2) {
            S -= MeasureSpan(p + 1, e, TRUE, nullptr, dc, -1).cx;
        } else {
            int dot = e;
            for (int k = p + 1; k < e; ++k)
                if (text[k] == u'.') {
                    dot = k;
                    break;
                }
            S -= MeasureSpan(p + 1, dot, TRUE, nullptr, dc, -1).cx;
        }
        // Text too wide for the room before the stop leaves a tab of width 0, not a negative one.
        S = std::max(S, d);
    }
    tabs[t] = TabRecord{p, d, S - d, leader};
}

void CTextBody::LayoutTabsRightAligned(HDC dc, int p, int to, int line, int para, const TabStops& stops)
{
    // The next tab is laid out first, and in turn those after it, because the text measured below
    // includes their widths.
    for (int k = p + 1; k < to; ++k)
        if (text[k] == 9) {
            LayoutTabsRightAligned(dc, k, to, line, para, stops);
            break;
        }
    const int t = FindTabIndexAt(p);
    if (t < 0)
        return;
    const GParaStyle& f = GetParaStyle(para);
    int E = -1;
    // The text ends at the left edge of the first segment reaching past `to`, or at the right
    // indent where there is none.
    if (const SegmentTable* segs = lines[line].segments)
        for (int k = 0; k < segs->GetCount(); ++k)
            if ((*segs)[k].end == -1 || (*segs)[k].end > to) {
                E = (*segs)[k].x;
                break;
            }
    if (E <= 0)
        E = GetLineColumnWidth(line) - f.m_nRightIndent.value;
    E -= MeasureSpan(p + 1, to, TRUE, nullptr, dc, -1).cx;
    int S = E - 100;
    BYTE leader = 0;
    // Searched from the last stop down for the nearest one left of E, where the tab begins. With
    // the edge at 1500, 300 of text after the tab and stops at 500 and 1000, E is 1200 and the tab
    // runs from 1000, 200 wide.
    for (int k = TabStops::Count - 1; k >= 0; --k)
        if (stops[k].pos != TabStops::Free && stops[k].pos < E) {
            S = stops[k].pos;
            leader = stops[k].leader;
            break;
        }
    S = std::max(S, GetLineIndent(para, line));
    tabs[t] = TabRecord{p, S, std::max(0, E - S), leader};
}
