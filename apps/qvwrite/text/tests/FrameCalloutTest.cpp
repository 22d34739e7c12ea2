// Callouts, attached-object trackers, chain widths and line rectangles of frames.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

class FrameCallouts : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        main = doc->GetMainBody();
        main->InsertText(0, u"First paragraph\rSecond paragraph", nullptr, FALSE);
        doc->LayoutAllBodies();
        // A fixed 600 x 500 text frame on page 0, 800 right and 1000 below the text area's
        // corner, anchored in the main text, with a 1 mm callout line.
        content = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(content);
        L = Format().LeftMargin();
        T = Format().TopMargin();
        frame = new CFrame(doc, main, content, L + 800, T + 1000, 600, 500, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        content->firstFrame = frame;
        main->anchoredFrames.Append(frame);
        frame->hasCallout = 1;
        frame->calloutParagraph = 0;
        frame->lineStyle = 3; // solid, 1 mm
        frame->lineColour = RGB(255, 0, 0);
        frame->UpdateRect(TRUE);
        frame->GetPageRect(-1, inner, TRUE);
        RECT text{};
        main->firstFrame->GetPageRect(0, text, TRUE);
        textTop = text.top;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    PageFormat& Format() { return doc->GetSection(0).Effective(); }
    // Puts the anchor at a page point.
    void AnchorAt(INT px, INT py)
    {
        frame->calloutDx = px - L;
        frame->calloutDy = py - textTop;
    }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
    CTextBody* content = nullptr;
    CFrame* frame = nullptr;
    INT L = 0, T = 0, textTop = 0;
    RECT inner{};
};

// A white A4 page at 96 dpi in page units (MM_LOMETRIC, origin at the paper's corner).
struct PageBitmap {
    PageBitmap()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), 794, 1123);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetMapMode(dc, MM_LOMETRIC);
    }
    ~PageBitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Pixels of a colour within a box of page units (0.1 mm).
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        SetMapMode(dc, MM_TEXT);
        auto px = [](int v) { return v * 96 / 254; };
        int n = 0;
        for (int y = px(top); y < px(bottom); ++y)
            for (int x = px(left); x < px(right); ++x)
                n += GetPixel(dc, x, y) == colour;
        SetMapMode(dc, MM_LOMETRIC);
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

} // namespace

TEST_F(FrameCallouts, AttachmentTakesTheNearerCornerOrAnEdgeMiddle)
{
    const INT w = inner.right - inner.left, h = inner.bottom - inner.top;
    const INT J = 5; // half of style 3's width
    struct Case {
        const char* name;
        INT ax, ay, elbow;
        INT x, y;
    } cases[] = {
        {"above left", inner.left - 300, inner.top - 400, 0, inner.left - J, inner.top - J},
        {"below right", inner.right + 300, inner.bottom + 400, 0, inner.right + J, inner.bottom + J},
        {"level, right", inner.right + 800, inner.top + 100, 0, inner.right + J, inner.top + J},
        // A tie between the edges goes to the right and the bottom.
        {"centre column", (inner.left + inner.right) / 2, inner.bottom + 300, 0, inner.right - J, inner.bottom + J},
        // Elbows: beside the frame the point takes the middle of the vertical edge ...
        {"elbow beside", inner.left - 800, inner.top + 50, 1, inner.left - J, inner.top + h / 2},
        // ... above it the middle of the horizontal edge.
        {"elbow above", inner.left + 100, inner.top - 800, 1, inner.left + w / 2 - J, inner.top - J},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnchorAt(c.ax, c.ay);
        frame->calloutElbow = c.elbow;
        frame->DrawCallout(nullptr, FALSE, nullptr);
        EXPECT_EQ(frame->calloutAnchor.x, c.ax);
        EXPECT_EQ(frame->calloutAnchor.y, c.ay);
        EXPECT_EQ(frame->calloutAttach.x, c.x);
        EXPECT_EQ(frame->calloutAttach.y, c.y);
    }
    // An offset read from a file at the end of the range stays in range.
    frame->calloutElbow = 1;
    frame->calloutDx = INT_MAX;
    frame->calloutDy = INT_MIN;
    frame->DrawCallout(nullptr, FALSE, nullptr);
    EXPECT_EQ(frame->calloutAnchor.x, INT_MAX / 2);
    EXPECT_EQ(frame->calloutAnchor.y, INT_MIN / 2);
    EXPECT_EQ(frame->calloutAttach.y, inner.top - J);
}

TEST_F(FrameCallouts, ATopBorderPushesTheLineOutside)
{
    content->SetUniformBorder(0, 15, RGB(0, 0, 255), 0, 3, 1); // 1 mm on every side
    ASSERT_EQ(content->borderGroups.GetCount(), 1);
    const INT out = 5 + content->borderGroups[0].distance;
    frame->UpdateRect(TRUE);
    frame->GetPageRect(-1, inner, TRUE);
    AnchorAt(inner.left - 300, inner.top - 400);
    frame->DrawCallout(nullptr, FALSE, nullptr);
    // Out by the border's half width and spacing on both axes; the callout's own half width is
    // covered by the border's.
    EXPECT_EQ(frame->calloutAttach.x, inner.left - out);
    EXPECT_EQ(frame->calloutAttach.y, inner.top - out);
    // A group without a top side: the point leaves the frame upward by the line's half width.
    content->borderGroups[0].sides = 1;
    frame->UpdateRect(TRUE);
    frame->GetPageRect(-1, inner, TRUE);
    AnchorAt(inner.left - 300, inner.top - 400);
    frame->DrawCallout(nullptr, FALSE, nullptr);
    EXPECT_EQ(frame->calloutAttach.x, inner.left);
    EXPECT_EQ(frame->calloutAttach.y, inner.top - 5);
}

TEST_F(FrameCallouts, LineIsDrawnOnThePageUnlessTheAnchorIsInside)
{
    // Anchor 20 mm left of and 20 mm above the frame: the line runs diagonally up-left.
    AnchorAt(inner.left - 200, inner.top - 200);
    PageBitmap page;
    frame->DrawCallout(nullptr, TRUE, page.dc);
    const POINT a = frame->calloutAnchor, p = frame->calloutAttach;
    const POINT mid{(a.x + p.x) / 2, (a.y + p.y) / 2};
    // Red around the line's middle; none across the frame or off the line.
    EXPECT_GT(page.Count(RGB(255, 0, 0), mid.x - 20, mid.y - 20, mid.x + 20, mid.y + 20), 4);
    EXPECT_EQ(page.Count(RGB(255, 0, 0), inner.left + 20, inner.top + 20, inner.right, inner.bottom), 0);
    EXPECT_EQ(page.Count(RGB(255, 0, 0), a.x + 40, a.y - 100, a.x + 140, a.y - 20), 0);
    if (const char* out = std::getenv("QVW_CALLOUT_PNG")) {
        SetMapMode(page.dc, MM_TEXT);
        GdiSaveDCPng(page.dc, out);
    }

    PageBitmap inside;
    AnchorAt(inner.left + 200, inner.top + 200);
    frame->DrawCallout(nullptr, TRUE, inside.dc);
    EXPECT_EQ(inside.Count(RGB(255, 0, 0), 0, 0, 2100, 2970), 0);
    // No tracker without an attached object.
    EXPECT_EQ(frame->trackerShown, 0);
    EXPECT_FALSE(frame->calloutTracker);
}

TEST_F(FrameCallouts, MovingTheFrameMarksOldAndNewLines)
{
    AnchorAt(inner.left - 300, inner.top - 400);
    frame->UpdateCalloutRegion();
    content->redrawRect = RECT{};
    frame->UpdateCalloutRegion(); // nothing moved
    EXPECT_EQ(content->redrawRect.right, 0);

    const POINT oldAttach = frame->calloutAttach, a = frame->calloutAnchor;
    frame->x += 500;
    frame->UpdateRect(FALSE); // refreshes the callout through the region
    const POINT newAttach = frame->calloutAttach;
    EXPECT_EQ(newAttach.x, oldAttach.x + 500);
    const RECT& r = content->redrawRect;
    EXPECT_EQ(r.left, a.x - 13);
    EXPECT_EQ(r.top, a.y - 13);
    EXPECT_EQ(r.right, newAttach.x + 13);
    EXPECT_EQ(r.bottom, newAttach.y + 13);

    // A frame without a callout leaves the region alone.
    frame->hasCallout = 0;
    content->redrawRect = RECT{};
    frame->x += 500;
    frame->UpdateRect(FALSE);
    EXPECT_EQ(content->redrawRect.right, 0);
}

TEST_F(FrameCallouts, ObjectTrackerFollowsTheFrameWithinThePage)
{
    frame->UpdateAttachedObjectRect(0, nullptr); // no tracker yet: nothing
    frame->CreateObjectTracker(SIZE{40, 30});
    ASSERT_TRUE(frame->attachedObject);
    // A callout frame's tracker draws the pointer to its anchor.
    EXPECT_NE(dynamic_cast<CWCalloutTracker*>(frame->attachedObject.get()), nullptr);
    EXPECT_EQ(frame->attachedObject->m_sizeMin, CSize(40, 30));
    frame->UpdateAttachedObjectRect(-1, nullptr);
    RECT outer{};
    frame->GetPageRect(-1, outer, FALSE);
    EXPECT_EQ(frame->attachedObject->m_rect, CRect(outer));
    EXPECT_EQ(frame->attachedObject->m_nMaxX, Format().Width());
    EXPECT_EQ(frame->attachedObject->m_nMaxY, Format().Height());

    frame->hasCallout = 0;
    frame->CreateObjectTracker(SIZE{-5, 10});
    EXPECT_EQ(dynamic_cast<CWCalloutTracker*>(frame->attachedObject.get()), nullptr);
    EXPECT_EQ(frame->attachedObject->m_sizeMin, CSize(0, 10));

    // Pages, headers and footers carry no object.
    CFrame* header = doc->GetBody(2)->firstFrame;
    header->CreateObjectTracker(SIZE{1, 1});
    header->attachedObject->m_rect = CRect(1, 2, 3, 4);
    header->UpdateAttachedObjectRect(0, nullptr);
    EXPECT_EQ(header->attachedObject->m_rect, CRect(1, 2, 3, 4));
}

TEST_F(FrameCallouts, ChainFramesSetTheWidthsOfTheirBlocks)
{
    // Blocks 0 and 1 in frame 0, block 2 in frame 1.
    CTextBody* b = content;
    ColumnBlock two = b->columnBlocks[0];
    two.count = 2;
    two.columns[0][0] = 2000;
    two.columns[0][1] = 500;
    two.columns[1][0] = 1000;
    b->columnBlocks.InsertAt(1, two);
    b->columnBlocks.InsertAt(2, b->columnBlocks[0]);
    b->frameStarts[1] = 2;
    b->frameStarts.Append(3);
    const INT sentinel = b->columnBlocks.Last().columns[0][0];

    b->SetChainFrameWidth(0, 7000);
    EXPECT_EQ(b->columnBlocks[0].columns[0][0], 7000);
    EXPECT_EQ(b->columnBlocks[1].columns[0][0], 4000);
    EXPECT_EQ(b->columnBlocks[1].columns[0][1], 1000);
    EXPECT_EQ(b->columnBlocks[1].columns[1][0], 2000);
    EXPECT_NE(b->columnBlocks[2].columns[0][0], 7000);

    b->SetChainFrameWidth(1, 5000);
    EXPECT_EQ(b->columnBlocks[2].columns[0][0], 5000);
    EXPECT_EQ(b->columnBlocks[1].columns[1][0], 2000);
    EXPECT_EQ(b->columnBlocks.Last().columns[0][0], sentinel);

    for (int bad : {-1, 7}) // no such frame: nothing changes
        b->SetChainFrameWidth(bad, 1);
    EXPECT_EQ(b->columnBlocks[0].columns[0][0], 7000);
}

TEST_F(FrameCallouts, ContentWidthFollowsTheFrameByBodyKind)
{
    // A text frame's text area: its width less the padding on each side.
    frame->hPadding = 30;
    frame->UpdateRect(TRUE);
    frame->SyncContentWidth();
    EXPECT_EQ(content->columnBlocks[0].columns[0][0], 540);
    // Padding wider than the frame leaves no room, never a negative width.
    frame->hPadding = 400;
    frame->SyncContentWidth();
    EXPECT_EQ(content->columnBlocks[0].columns[0][0], 0);

    // A cell's blocks all take the frame's width; a header takes the page's text width.
    auto* cell = new CTextBody(doc, CTextBody::CellBody);
    doc->bodies.push_back(cell);
    auto* cellFrame = new CFrame(doc, main, cell, L, T, 1234, 300, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    cell->firstFrame = cellFrame;
    main->anchoredFrames.Append(cellFrame);
    cellFrame->UpdateRect(TRUE);
    cellFrame->SyncContentWidth();
    for (int k = 0; k < cell->columnBlocks.GetCount(); ++k)
        EXPECT_EQ(cell->columnBlocks[k].columns[0][0], 1234);

    CTextBody* header = doc->GetBody(2);
    header->columnBlocks[0].columns[0][0] = 10;
    header->firstFrame->SyncContentWidth();
    EXPECT_EQ(header->columnBlocks[0].columns[0][0], Format().PrintableWidth());
}

namespace {

class FrameLines : public qvwtest::LayoutTest {
protected:
    // n one-line paragraphs of 100 each, 10 to a page.
    void Pages(int n)
    {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += i ? u"\rx" : u"x";
        Put(s);
        PageFormat& f = doc->GetSection(0).Effective();
        f.BottomEdge() = f.TopMargin() + 1000;
        body->firstFrame->maxHeight = 1000;
        body->ReformatAll();
    }
};

} // namespace

TEST_F(FrameLines, LinesAreFoundInTheirChainFrames)
{
    Pages(25);
    ASSERT_EQ(body->GetChainFrameCount(), 3);
    struct Case {
        int line, frame, firstLine;
    } cases[] = {{0, 0, 0}, {9, 0, 0}, {10, 1, 10}, {19, 1, 10}, {24, 2, 20}, {1000, 2, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        INT top = -1;
        EXPECT_EQ(body->firstFrame->FindChainFrameOfLine(c.line, top), body->GetChainFrame(c.frame));
        EXPECT_EQ(top, body->lines[c.firstLine].top);
    }
    // The cache carries on from the frame found before, and starts over for an earlier line.
    ChainLineCache cache;
    INT top = 0;
    EXPECT_EQ(body->firstFrame->FindChainFrameOfLine(15, top, &cache), body->GetChainFrame(1));
    EXPECT_EQ(cache.index, 1);
    EXPECT_EQ(cache.line, 15);
    EXPECT_EQ(body->firstFrame->FindChainFrameOfLine(22, top, &cache), body->GetChainFrame(2));
    EXPECT_EQ(body->firstFrame->FindChainFrameOfLine(3, top, &cache), body->GetChainFrame(0));
    EXPECT_EQ(cache.top, body->lines[0].top);
}

TEST_F(FrameLines, LineRectanglesSitInTheirPageAndColumn)
{
    Pages(25);
    for (int line : {3, 14, 24}) {
        SCOPED_TRACE(line);
        RECT r{};
        body->GetLineRect(line, r);
        RECT page{};
        body->GetChainFrame(line / 10)->GetPageRect(-1, page, TRUE);
        EXPECT_EQ(r.left, page.left);
        EXPECT_EQ(r.right - r.left, 1000);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, 100);
    }
    // A second column starts one column width and gap to the right.
    ColumnBlock& block = body->columnBlocks[0];
    block.count = 2;
    block.columns[0][0] = 400;
    block.columns[0][1] = 100;
    block.columns[1][0] = 500;
    block.firstLine[1] = 5;
    RECT first{}, second{};
    body->GetLineRect(2, first);
    body->GetLineRect(6, second);
    EXPECT_EQ(second.left - first.left, 500);
    EXPECT_EQ(second.right - second.left, 500);
    EXPECT_EQ(first.right - first.left, 400);

    // A body without frames answers an empty rectangle.
    CFrame* saved = body->firstFrame;
    body->firstFrame = nullptr;
    RECT none{1, 1, 1, 1};
    body->GetLineRect(0, none);
    EXPECT_EQ(none.right, 0);
    body->firstFrame = saved;
}

TEST_F(FrameCallouts, LineEndsPutAHeadAtTheAnchor)
{
    // Style 3 (1 mm): a filled head 4 mm long reaching 3 mm to each side at the anchor.
    AnchorAt(inner.left - 400, inner.top - 400);
    auto redNearAnchor = [&](INT ends) {
        frame->lineEnds1 = ends;
        PageBitmap page;
        frame->DrawCallout(nullptr, TRUE, page.dc);
        const POINT a = frame->calloutAnchor;
        return page.Count(RGB(255, 0, 0), a.x, a.y, a.x + 40, a.y + 40);
    };
    const int plain = redNearAnchor(0);
    const int filled = redNearAnchor(2);
    EXPECT_GT(filled, plain * 2);
    // A head at the start lands at the frame, not at the anchor.
    EXPECT_EQ(redNearAnchor(4), plain);
}
