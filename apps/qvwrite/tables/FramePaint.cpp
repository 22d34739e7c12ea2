// A frame's part of a page: its lines that meet the area to repaint, the frames anchored in a
// text frame and its drawing objects.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

namespace {

bool IsHeaderOrFooter(INT kind)
{
    return kind == CTextBody::Header || kind == CTextBody::EvenHeader || kind == CTextBody::Footer ||
           kind == CTextBody::EvenFooter;
}

// The stub's objects over the frame's rectangle (the whole page for a page of the main text,
// a header or a footer, whose objects are placed on the page): drawing units are 0.1 mm from
// that rectangle's corner, the DC maps y upward.
bool StubRect(CFrame& frame, int page, RECT& r)
{
    if (!frame.stub)
        return false;
    const INT kind = frame.contentBody ? frame.contentBody->kind : -1;
    if (kind >= CTextBody::MainText && kind <= CTextBody::EvenFooter) {
        PageFormat* f = frame.GetPageFormat();
        if (!f)
            return false;
        r = RECT{0, 0, f->Width(), f->Height()};
    } else {
        frame.GetPageRect(page, r, FALSE);
    }
    return true;
}

void DrawStubObjects(CFrame& frame, HDC dc, int page)
{
    RECT r{};
    if (!StubRect(frame, page, r))
        return;
    const double w = double(r.right - r.left), h = double(r.bottom - r.top);
    frame.stub->DrawObjects(dc, RECT{r.left, -r.top, r.right, -r.bottom}, qvo::DRect{0, 0, w, h});
}

// The rectangles DrawStubObjects paints with, known before the lines draw: an object in a line
// takes its place in the frame's drawing units through them as its line draws (a print draws
// each page once, so the rectangles of a paint before cannot serve: a picture in a text box
// stayed at the place it was made at, outside the box, and printed nowhere).
void PrepareStubRects(CFrame& frame, HDC dc, int page)
{
    RECT r{};
    if (!StubRect(frame, page, r))
        return;
    frame.stub->SetPaintRects(dc, RECT{r.left, -r.top, r.right, -r.bottom});
    frame.stub->drawing_rect = qvo::DRect{0, 0, double(r.right - r.left), double(r.bottom - r.top)};
}

// Where the page puts the text of its main text, header or footer: the page draws their
// paragraph borders in its margins, so their text starts at the margins themselves (the view
// places the caret and reads clicks there too, through GetTextOrigin). False for other bodies.
// outerTop: the frame's top on its page.
bool PageTextOrigin(CFrame& frame, INT outerTop, POINT& out)
{
    const INT kind = frame.contentBody ? frame.contentBody->kind : -1;
    if (kind < CTextBody::MainText || kind > CTextBody::EvenFooter)
        return false;
    PageFormat* f = frame.GetPageFormat();
    if (!f)
        return false;
    out.x = f->LeftMargin();
    // A header's or footer's text stands where its frame does (the file's distance from the
    // page edge, a footer growing upwards): it stood 12.7 mm from the text area whatever the
    // distance, so a footer's text ran below its frame's bottom.
    // The main text stands at the top margin, or lower where the page's own header reaches
    // below it (a Word file's page after a first page without that header).
    if (kind == CTextBody::MainText)
        out.y = std::max<INT>(f->TopMargin(), outerTop);
    return true;
}

} // namespace

POINT CFrame::GetTextOrigin(int page)
{
    RECT inner{}, outer{};
    GetPageRect(page, inner, TRUE);
    GetPageRect(page, outer, FALSE);
    POINT origin{inner.left, inner.top};
    if (PageTextOrigin(*this, outer.top, origin) || textAnchor == 0 || !contentBody)
        return origin;
    // A shape's text in the middle or at the foot of its box, where it is shorter than the box.
    const int index = std::clamp(GetChainIndex(), 0, std::max(contentBody->frameStarts.GetCount() - 2, 0));
    int first = 0, end = 0;
    if (!contentBody->GetFrameLines(index, first, end))
        return origin;
    INT text = 0;
    for (int i = first; i < end; ++i)
        text += contentBody->lines[i].height;
    const INT room = (inner.bottom - inner.top) - text;
    if (room > 0)
        origin.y += textAnchor == 1 ? room / 2 : room;
    return origin;
}

int CFrame::Paint(CDC* dc, CWView* view, const RECT* clip, int page)
{
    CTextBody* body = contentBody;
    if (!body)
        return 1;
    if (!dc || !dc->GetSafeHdc())
        return 1;
    const HDC hdc = dc->GetSafeHdc();
    const INT kind = body->kind;

    // The drawing layer keeps no objects behind the text: every object of the frame is drawn
    // after the text (step below), as the page's own drawing does.

    RECT frameRect{};
    GetPageRect(page, frameRect, FALSE);
    if (!IsHeaderOrFooter(kind) && clip &&
        (frameRect.right < clip->left || frameRect.left > clip->right || frameRect.bottom < clip->top ||
         frameRect.top > clip->bottom))
        return 0;

    // The frame's lines: the page's for the main text, else the frame's place in its chain.
    int frameIndex = page;
    if (kind != CTextBody::MainText)
        frameIndex = std::clamp(GetChainIndex(), 0, std::max(body->frameStarts.GetCount() - 2, 0));
    int first = 0, end = 0;
    const BOOL hasLines = body->GetFrameLines(frameIndex, first, end);
    const POINT origin = GetTextOrigin(page);
    // Only the lines that meet the area to repaint. A line's letters may reach into the boxes of
    // its neighbours (exact line spacing, tall italics), so one line either side is kept.
    if (hasLines && clip) {
        const int clipTop = clip->top - origin.y, clipBottom = clip->bottom - origin.y;
        int from = first, to = end;
        while (to > from && body->GetLineOriginInFrame(to - 1, frameIndex).y > clipBottom)
            --to;
        while (from < to && body->GetLineOriginInFrame(from, frameIndex).y + body->lines[from].height < clipTop)
            ++from;
        first = std::max(first, from - 1);
        end = std::min(end, to + 1);
    }

    // The view paints the selection and the frame trackers over the whole page itself
    // (CWView::PaintSelection, PaintObjectTrackers), so a frame draws only its text.
    if (kind != CTextBody::MainText)
        PrepareStubRects(*this, hdc, page);
    // A text box's fill goes under its text, its outline around it (the DC maps y upward).
    if (boxFill != COLORREF(-1)) {
        const RECT box{frameRect.left, -frameRect.top, frameRect.right, -frameRect.bottom};
        if (HBRUSH brush = CreateSolidBrush(boxFill)) {
            FillRect(hdc, &box, brush);
            DeleteObject(brush);
        }
    }
    if (boxLine != COLORREF(-1))
        if (HPEN pen = CreatePen(PS_SOLID, std::max<INT>(1, boxLineWidth), boxLine)) {
            const HGDIOBJ oldPen = SelectObject(hdc, pen);
            const HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
            Rectangle(hdc, frameRect.left, -frameRect.top, frameRect.right, -frameRect.bottom);
            SelectObject(hdc, oldBrush);
            SelectObject(hdc, oldPen);
            DeleteObject(pen);
        }
    const int saved = SaveDC(hdc);
    SetWindowOrgEx(hdc, -origin.x, origin.y, nullptr);
    if (hasLines && end > first)
        body->DrawLines(end, first, hdc, view, frameIndex, page);
    RestoreDC(hdc, saved);

    // A cell's frame draws only its own group: the objects anchored in its text join the group
    // of the page its table stands on and are drawn with that page, once.
    DrawStubObjects(*this, hdc, page);

    // The frames anchored in a header's, footer's or text frame's body stand over its drawings,
    // as those anchored in the main text do (a page number in a footer's oval lay under it).
    if (!anchorBody && document && body != document->GetMainBody())
        for (int i = 0; i < body->anchoredFrames.GetCount(); ++i)
            if (CFrame* inside = body->anchoredFrames[i]; inside && inside != this && inside->IsOnPage(page))
                inside->Paint(dc, view, clip, page);
    return 1;
}
