/*
 * Turns a point of the view into a text position in stages: FindChar calls FindLine, which calls
 * FindBody, which calls FindPage, so after Init a caller may start at whichever depth it needs.
 * The stages share one record and shift x and y in place, from the document plane to the page and
 * then to the body's text area. A stage returns early once its result is stored, which keeps
 * repeated calls from shifting the point twice. GetPosition runs no stage; it turns what has been
 * found so far, together with nKind, into one position.
 */
#include "apps/qvwrite/view/HitTest.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include <algorithm>
#include <climits>

namespace {

// A point this far beside the text area still counts as in the text.
constexpr int NearText = 30;

int RangeWidth(CTextBody& body, int lineStart, int pos)
{
    return body.MeasureRange(lineStart, pos, TRUE, nullptr, nullptr).cx;
}

} // namespace

// The whole record is cleared first, because a stage skips its work when its field is already set.
void CWHitTest::Init(POINT point, CWView* view, BOOL convert)
{
    *this = CWHitTest{};
    pView = view;
    x = point.x;
    y = point.y;
    if (convert && view)
        view->DeviceToDoc(x, y);
}

void CWHitTest::FindPage()
{
    if (nPage >= 0 || !pView)
        return;
    CWDocument* doc = pView->GetWDocument();
    if (!doc || !doc->GetMainBody())
        return;
    if (y < 0) {
        nPage = 0;
        nKind = HitAbove;
    } else {
        // The inner max keeps the upper bound of the clamp at 0 or more when the view has no
        // pages.
        nPage = std::clamp(pView->PageFromOffset(y), 0, std::max(pView->GetPageCount() - 1, 0));
    }
    y -= pView->GetPageOffset(nPage);
    CTextBody* main = doc->GetMainBody();
    int first = 0, end = 0;
    // The page number doubles as the main body's frame number. A page without lines takes its
    // section from position 0.
    const int pos = main->GetFrameLines(nPage, first, end) ? main->lines[first].start : 0;
    nSection = std::max(0, doc->FindSectionAt(pos));
    PageFormat f = CWView::PageFormatOfPage(*doc, nPage);
    // By now y counts from the top of the page, so it can be compared with the page height
    // directly.
    if (y > f.Height())
        nKind = HitBelow;
}

namespace {

// Where the page's footer starts: one reaching over the bottom margin ends the text above it.
int FooterTop(CTextBody* footer, int page)
{
    // INT_MAX drops out of the caller's std::min, which leaves the bottom margin as the limit.
    if (!footer || !footer->firstFrame || !footer->firstFrame->GetHeight())
        return INT_MAX;
    RECT r{};
    footer->firstFrame->GetPageRect(page, r, FALSE);
    return r.top;
}

} // namespace

void CWHitTest::FindBody()
{
    FindPage();
    if (pBody || nPage < 0)
        return;
    CWDocument* doc = pView->GetWDocument();
    CTextBody* main = doc->GetMainBody();
    PageFormat f = CWView::PageFormatOfPage(*doc, nPage);
    const int top = f.TopMargin(), bottom = f.BottomEdge(), left = f.LeftMargin(), right = f.RightEdge();
    const int pageTop = pView->GetPageOffset(nPage);
    // Text frames and notes lie over the page's text: the latest body first.
    if (nKind <= HitRightMargin)
        for (size_t i = doc->bodies.size(); i-- > 1;) {
            CTextBody* b = doc->bodies[i];
            if (!b || (b->kind != CTextBody::FrameBody && b->kind != CTextBody::FootnoteBody))
                continue;
            int index = 0;
            for (CFrame* fr = b->firstFrame; fr; fr = fr->next, ++index) {
                if (fr->rect.left == CFrame::NeverLaidOut || !fr->IsOnPage(nPage))
                    continue;
                RECT inner{};
                fr->GetPageRect(nPage, inner, TRUE);
                if (x < inner.left || x >= inner.right || y < inner.top || y >= inner.bottom)
                    continue;
                // A frame past the text of its chain stands below the text's last frame.
                const int filled = std::max(b->frameStarts.GetCount() - 1, 1);
                pBody = b;
                // With two filled frames, a hit in the chain's third frame (index 2) is stored as
                // frame 1 with HitBelow.
                nFrame = std::min(index, filled - 1);
                nKind = index < filled ? HitInText : HitBelow;
                // Frame lines are placed from the page's text area.
                x -= left;
                y -= top;
                return;
            }
        }
    CTextBody* body = main;
    int frame = nPage;
    // Above the page's text, which a tall header may have moved below the top margin.
    const int textTop = std::max(top, int(pView->GetFrameOrigin(main, nPage).y - pageTop));
    if (nKind == HitInText && y < textTop) {
        CTextBody* header = f.HeaderOn() ? doc->GetPageHeaderBody(nPage) : nullptr;
        // From the header's top down to the text the point belongs to the header. Higher up, or
        // without a header, the main body stays chosen and only the kind changes.
        if (header && y >= pView->GetFrameOrigin(header, nPage).y - pageTop) {
            body = header;
            frame = 0;
        } else {
            nKind = HitAbove;
        }
    } else if (CTextBody* footer = f.FooterOn() ? doc->GetPageFooterBody(nPage) : nullptr;
               nKind == HitInText && y > std::min(bottom, FooterTop(footer, nPage))) {
        if (footer) {
            body = footer;
            frame = 0;
        } else {
            nKind = HitBelow;
        }
    }
    pBody = body;
    // A header or footer is held within its chain, but the main body then takes the page number
    // unclamped. It may therefore name a frame without lines, which FindLine has to cope with.
    nFrame = std::min(frame, std::max(body->GetChainFrameCount() - 1, 0));
    if (body == main)
        nFrame = nPage;
    const POINT origin = pView->GetFrameOrigin(body, nPage);
    x -= origin.x;
    // The frame origin is in the document plane while y is relative to the page, so the page
    // offset is taken out of it.
    y -= origin.y - pageTop;
    if (nKind != HitInText)
        return;
    // With a text area 600 wide, x from -30 to 630 is still in the text, -31 is the left margin
    // and 631 the right one.
    if (x < -NearText)
        nKind = HitLeftMargin;
    else if (x > right - left + NearText)
        nKind = HitRightMargin;
}

void CWHitTest::FindLine()
{
    FindBody();
    if (!pBody || nLine >= 0)
        return;
    CTextBody& body = *pBody;
    int first = 0, end = 0;
    if (!body.GetFrameLines(nFrame, first, end) || end <= first) {
        // Above and below survive an empty frame; the other kinds become HitNothing. nLine stays
        // -1, so FindChar stops and GetPosition falls back to 0.
        nKind = nKind <= HitRightMargin ? BYTE(HitNothing) : nKind;
        return;
    }
    // Lines of the column under x (every line in a single column). The gap between two
    // columns belongs to the right-hand one, as its left margin.
    int chosen = -1, last = -1;
    bool inGap = false;
    for (int a = first; a < end && a < body.lines.GetCount() - 1; ++a) {
        const POINT o = body.GetLineOriginInFrame(a, nFrame);
        const int c = body.FindColumnAt(body.lines[a].start);
        const ColumnBlock& b = body.columnBlocks[body.FindColumnBlockAt(body.lines[a].start)];
        const bool lastColumn = c + 1 >= b.Columns();
        const int gapBefore = c > 0 ? b.columns[c - 1][1] : 0;
        // Take a first column 300 wide, a gap of 30 and second-column lines starting at 330: x =
        // 300 falls in the first column, 301 to 330 in the second as gap, and 331 in its text.
        if (b.Columns() > 1 && !((c == 0 || x > o.x - gapBefore) && (lastColumn || x <= o.x + b.columns[c][0])))
            continue;
        last = a;
        // The first line whose bottom lies below y wins, so space above a line counts as that
        // line. A line without height is treated as 1 high.
        if (chosen < 0 && y < o.y + std::max(body.lines[a].height, 1)) {
            chosen = a;
            inGap = b.Columns() > 1 && c > 0 && x <= o.x;
        }
    }
    if (last < 0)
        last = first;
    if (nKind == HitAbove) {
        // The frame's first line is taken whatever column x is in; nBlock and nColumn stay -1.
        nLine = first;
        return;
    }
    if (chosen < 0) {
        // Under the last line of the column, a point in the text becomes HitPastLine, while a
        // margin hit keeps its kind.
        nLine = last;
        if (nKind <= HitRightMargin)
            nKind = nKind == HitInText ? BYTE(HitPastLine) : nKind;
        return;
    }
    nLine = chosen;
    if (inGap && nKind == HitInText)
        nKind = HitLeftMargin;
    nBlock = body.FindColumnBlockAt(body.lines[chosen].start);
    nColumn = body.FindColumnAt(body.lines[chosen].start);
}

void CWHitTest::FindChar(BOOL bNearest)
{
    FindLine();
    // Kinds from HitNothing upwards get no character; GetPosition works their position out from
    // the line.
    if (!pBody || nLine < 0 || nKind >= HitNothing || nPos >= 0)
        return;
    CTextBody& body = *pBody;
    const int start = body.lines[nLine].start;
    int end = body.lines[nLine + 1].start;
    // At most one of each mark is removed, in this order, so a line ending in \r\f\b loses all
    // three.
    for (char16_t c : {u'\b', u'\f', u'\r'})
        if (end > start && body.text[end - 1] == c)
            --end;
    end = std::min(end, body.GetTextLength() - 3);
    const int rx = x - body.GetLineOriginInFrame(nLine, nFrame).x;
    if (rx < RangeWidth(body, start, start) || end <= start) {
        nPos = start;
        bTrailing = 0;
        return;
    }
    int before = RangeWidth(body, start, start);
    for (int d = start + 1; d <= end; ++d) {
        const int w = RangeWidth(body, start, d);
        if (w >= rx) {
            // Character code 1 gives the position before it, whichever half was hit and whatever
            // bNearest says.
            if (body.text[d - 1] == 1) {
                nPos = d - 1;
            } else if (bNearest) {
                // If the character spans 40 to 50, rx = 46 is nearer its right edge (6 > 4) and
                // gives d with bTrailing 1; 44 gives d - 1, and so does the exact middle, 45.
                bTrailing = rx - before > w - rx ? 1 : 0;
                nPos = bTrailing ? d : d - 1;
            } else {
                nPos = d;
            }
            return;
        }
        before = w;
    }
    bTrailing = 0;
    // Right of the text: the paragraph end, else the line's last character (a soft wrap).
    const bool paragraphEnd = end < body.lines[nLine + 1].start && body.text[end] == 13;
    // After a soft wrap, end is already the start of the next line, so one less keeps the position
    // on this line.
    nPos = paragraphEnd ? end : std::max(start, end - 1);
}

int CWHitTest::GetPosition() const
{
    if (!pBody || nLine < 0)
        return std::max(nPos, 0);
    const CTextBody& body = *pBody;
    const int last = body.GetTextLength() - 3;
    auto lineEnd = [&](int line) {
        // For a line starting at 10 with the next at 20 this gives 19, or 18 when a form feed
        // stands at 19.
        int e = body.lines[line + 1].start - 1;
        if (e > body.lines[line].start && body.text[e] == 12)
            --e;
        return std::clamp(e, 0, last);
    };
    switch (nKind) {
    case HitInText:
        // When FindChar has not run, the start of the line stands in for the character.
        return nPos >= 0 ? nPos : body.lines[nLine].start;
    case HitAbove:
    case HitBelow:
        // Above or below a flowing text the caret keeps its place in the line; a header or
        // footer gives its start or end.
        if (body.kind >= 1 && body.kind <= 6)
            return nKind == HitAbove ? body.lines[nLine].start : lineEnd(nLine);
        // The caret's offset from its own line start is carried over: caret 105 in a line from
        // 100, with a target line from 200, gives 205, or the target line's end if that comes
        // first.
        if (const int caretLine = pBody->FindLineAt(std::clamp(body.caretPos, 0, last)); caretLine >= 0)
            return std::min(body.lines[nLine].start + body.caretPos - body.lines[caretLine].start, lineEnd(nLine));
        return nKind == HitAbove ? body.lines[nLine].start : lineEnd(nLine);
    case HitLeftMargin:
        return body.lines[nLine].start;
    case HitRightMargin:
    case HitPastLine:
    case HitPastBlock: {
        int e = body.lines[nLine + 1].start - 1;
        if (e > body.lines[nLine].start && body.text[e] == 12)
            --e;
        return std::clamp(e, 0, last);
    }
    default:
        return std::max(nPos, 0);
    }
}
