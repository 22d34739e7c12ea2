// A frame's paint: which frames the clip rectangle leaves out, which draw their drawing
// objects, and the text that reaches the DC.
#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>
#include <memory>

namespace {

// Counts the stub's object paints instead of drawing.
class RecordingStub : public STUB_frame {
public:
    using STUB_frame::STUB_frame;
    ~RecordingStub() override = default;
    // Does not call the base, so no shape reaches the bitmap and the dark pixels the tests count
    // come from text.
    void DrawObjects(HDC, const RECT&, const qvo::DRect&) override { ++drawn; }
    int drawn = 0;
};

class FramePaint : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        if (IsSkipped())
            return;
        screen = ::CreateCompatibleDC(nullptr);
        HDC display = ::GetDC(nullptr);
        bitmap = ::CreateCompatibleBitmap(display, kWidth, kHeight);
        ::ReleaseDC(nullptr, display);
        old = ::SelectObject(screen, bitmap);
        // The fill comes before the change to MM_LOMETRIC. There y grows upward, and a rectangle
        // from 0 to 400 would lie above the bitmap. The white ground is what the pixel counts
        // compare with.
        RECT all{0, 0, kWidth, kHeight};
        ::FillRect(screen, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetMapMode(screen, MM_LOMETRIC);
        dc.Attach(screen);
    }
    void TearDown() override
    {
        if (screen) {
            // Detached first, so that the CDC does not keep a handle that is deleted just below.
            dc.Detach();
            ::SelectObject(screen, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(screen);
        }
        LayoutTest::TearDown();
    }
    RecordingStub* Record(CFrame* frame)
    {
        auto stub = std::make_unique<RecordingStub>(frame);
        RecordingStub* raw = stub.get();
        frame->stub = std::move(stub);
        return raw;
    }
    // Adds a text frame with an empty body of its own and enters both in the document's lists. A
    // test that wants text in it inserts the text and calls ReformatAll itself.
    CFrame* TextFrame(INT x, INT y, INT width, INT height)
    {
        auto* b = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(b);
        auto* frame = new CFrame(doc, nullptr, b, x, y, width, height, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        b->firstFrame = frame;
        doc->frames.push_back(frame);
        frame->UpdateRect(TRUE);
        return frame;
    }
    // Pixels that are not white, read in device units.
    int DarkPixels()
    {
        // GetPixel takes logical coordinates, so the mapping is set to plain pixels for the count
        // and restored afterwards, leaving the DC in MM_LOMETRIC for the next paint.
        const int saved = ::SaveDC(screen);
        ::SetMapMode(screen, MM_TEXT);
        ::SetWindowOrgEx(screen, 0, 0, nullptr);
        ::SetViewportOrgEx(screen, 0, 0, nullptr);
        // The mask drops the top byte. GetPixel gives 0xFFFFFFFF for a point outside the clip
        // region, which becomes 0xFFFFFF and counts as white.
        int n = 0;
        for (int y = 0; y < kHeight; y += 1)
            for (int x = 0; x < kWidth; x += 1)
                if ((::GetPixel(screen, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    ++n;
        ::RestoreDC(screen, saved);
        return n;
    }

    // In pixels, while frames are placed in tenths of a millimetre. At 96 dpi 400 pixels reach
    // about 1058 units down, so a frame at y 1500 is off the bitmap and is judged by its counter
    // alone.
    static constexpr int kWidth = 800, kHeight = 400;
    HDC screen = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    CDC dc;
};

TEST_F(FramePaint, TheClipLeavesOutFramesItMissesButNeverAHeader)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"Hello");
    doc->LayoutAllBodies();
    CFrame* page = body->firstFrame;
    ASSERT_NE(page, nullptr);
    RecordingStub* pageStub = Record(page);
    // Paint returns 1 for a frame it did not leave out and 0 for one the clip misses. A null clip
    // leaves nothing out.
    EXPECT_EQ(page->Paint(&dc, nullptr, nullptr, 0), 1);
    EXPECT_EQ(pageStub->drawn, 1) << "the page's objects lie over its text";
    EXPECT_GT(DarkPixels(), 0) << "the text reached the DC";

    CFrame* text = TextFrame(200, 1500, 400, 300);
    RecordingStub* textStub = Record(text);
    RECT text_rect{};
    text->GetPageRect(0, text_rect, FALSE);
    // Clip rectangles are in page units with y growing downward, unlike the DC's own axis. This
    // one ends 10 units above the frame.
    const RECT above{0, 0, 2000, text_rect.top - 10};
    EXPECT_EQ(text->Paint(&dc, nullptr, &above, 0), 0) << "wholly below the clip";
    EXPECT_EQ(textStub->drawn, 0);
    const RECT over{0, text_rect.top, 2000, text_rect.top + 10};
    EXPECT_EQ(text->Paint(&dc, nullptr, &over, 0), 1);
    EXPECT_EQ(textStub->drawn, 1);

    CTextBody* header = doc->GetBody(CTextBody::Header);
    ASSERT_EQ(header->kind, CTextBody::Header);
    ASSERT_NE(header->firstFrame, nullptr);
    RecordingStub* headerStub = Record(header->firstFrame);
    // A miss like this gave 0 for the text frame above. A header is exempt from the test, so it
    // still returns 1 and draws its objects.
    const RECT far{0, 100000, 10, 100010};
    EXPECT_EQ(header->firstFrame->Paint(&dc, nullptr, &far, 0), 1);
    EXPECT_EQ(headerStub->drawn, 1);
}

TEST_F(FramePaint, ACellDrawsItsOwnGroupOnceAndNoBodyDrawsNothing)
{
    if (IsSkipped())
        GTEST_SKIP();
    auto* table = new CTable;
    auto* row = new TableRow(table, 100);
    table->m_rows.push_back(row);
    auto* cell = new CTableItemCell(row, 1000);
    row->AddItem(cell);
    auto* content = new CWTableCellContent(body, cell, 1000, 100);
    cell->SetContent(content);
    CTextBody* cellBody = content->GetBody();
    cellBody->InsertText(0, u"in a cell", nullptr, FALSE);
    // The table is in no field of the document, so a layout of the document's bodies would not
    // reach this cell. Its text is formatted directly.
    cellBody->ReformatAll();
    ASSERT_EQ(cellBody->kind, CTextBody::CellBody);
    CFrame* frame = cellBody->firstFrame;
    ASSERT_NE(frame, nullptr);
    RecordingStub* stub = Record(frame);
    EXPECT_EQ(frame->Paint(&dc, nullptr, nullptr, 0), 1);
    EXPECT_EQ(stub->drawn, 1) << "the frame's own group (the objects of its text go to the page's)";
    // No field took over this table, so the test gives up its own reference. The cell's frame and
    // stub must not be used after this.
    table->Release();

    // A frame without a body has nothing to draw, yet the result is 1: it says that the clip did
    // not leave the frame out, not that something was painted.
    CFrame empty;
    EXPECT_EQ(empty.Paint(&dc, nullptr, nullptr, 0), 1);
}

TEST_F(FramePaint, APageIsPaintedFrameByFrameWithEachFramesObjectsOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"Hello");
    doc->LayoutAllBodies();
    ASSERT_NE(body->firstFrame, nullptr);
    RecordingStub* pageStub = Record(body->firstFrame);
    // At 96 dpi x 1000 is about pixel 378 and y 100 about pixel 38, so this frame falls on the
    // bitmap and its text can be looked for there.
    CFrame* text = TextFrame(1000, 100, 400, 300);
    text->contentBody->InsertText(0, u"framed", nullptr, FALSE);
    text->contentBody->ReformatAll();
    ASSERT_TRUE(text->IsOnPage(0));
    RecordingStub* textStub = Record(text);
    doc->DrawPage(screen, 0);
    EXPECT_EQ(pageStub->drawn, 1) << "the page's objects, once";
    EXPECT_EQ(textStub->drawn, 1) << "the text frame's own objects";
    // The frame's text lands inside the frame's rectangle on the page.
    RECT r{};
    // The page rectangle has y growing downward and MM_LOMETRIC upward, so y is negated before the
    // conversion: a top of 100 becomes -100.
    text->GetPageRect(0, r, FALSE);
    POINT corners[2]{{r.left, -r.top}, {r.right, -r.bottom}};
    ::LPtoDP(screen, corners, 2);
    // Only after the corners are converted, because LPtoDP needs the metric mapping that this
    // block switches off.
    const int saved = ::SaveDC(screen);
    ::SetMapMode(screen, MM_TEXT);
    int inside = 0;
    for (int y = std::min(corners[0].y, corners[1].y); y < std::max(corners[0].y, corners[1].y) && y < kHeight; ++y)
        for (int x = corners[0].x; x < corners[1].x && x < kWidth; ++x)
            if ((::GetPixel(screen, x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++inside;
    ::RestoreDC(screen, saved);
    EXPECT_GT(inside, 0);
}

} // namespace

TEST_F(FramePaint, TheHeaderMainTextAndFooterPaintThroughTheirFramesEachWithItsObjectsOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"Hello");
    doc->GetSection(0).Effective().Switches() |= 6;
    CTextBody* header = doc->GetBody(CTextBody::Header);
    CTextBody* footer = doc->GetBody(CTextBody::Footer);
    ASSERT_EQ(header->kind, CTextBody::Header);
    ASSERT_EQ(footer->kind, CTextBody::Footer);
    header->InsertText(0, u"Head", nullptr, FALSE);
    footer->InsertText(0, u"Foot", nullptr, FALSE);
    // The texts go in before the layout and the stubs after it, so each counter sits on a frame
    // that already holds its text.
    doc->LayoutAllBodies();
    ASSERT_NE(header->firstFrame, nullptr);
    ASSERT_NE(footer->firstFrame, nullptr);
    RecordingStub* pageStub = Record(body->firstFrame);
    RecordingStub* headerStub = Record(header->firstFrame);
    RecordingStub* footerStub = Record(footer->firstFrame);
    doc->DrawPage(screen, 0);
    EXPECT_EQ(pageStub->drawn, 1);
    EXPECT_EQ(headerStub->drawn, 1);
    EXPECT_EQ(footerStub->drawn, 1);
    // A page past the main text's last frame paints no frame's objects twice.
    pageStub->drawn = 0;
    // The short text ends on page 0, so its frame must not be painted again for page 5.
    doc->DrawPage(screen, 5);
    EXPECT_EQ(pageStub->drawn, 0);
}

namespace {

// Counts the layers a page hands to the view's hooks.
class CountingHooks : public CPagePaintHooks {
public:
    // Called once for each frame painted, so a frame the clip leaves out shows as one call fewer.
    void AfterPageFrame(HDC, int) override { ++afterFrames; }
    void ClearUnderFrame(HDC, int, CFrame&) override {}
    int afterFrames = 0;
};

} // namespace

TEST_F(FramePaint, AClippedPageLeavesOutTheFramesOutsideTheClipAndTheColumnLinesAfterThem)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"Hello");
    doc->LayoutAllBodies();
    CFrame* text = TextFrame(1000, 1500, 400, 300);
    text->contentBody->InsertText(0, u"framed", nullptr, FALSE);
    text->contentBody->ReformatAll();
    ASSERT_TRUE(text->IsOnPage(0));
    RecordingStub* textStub = Record(text);
    RECT r{};
    text->GetPageRect(0, r, FALSE);
    CountingHooks whole;
    // The unclipped paint gives the number of hook calls that each clipped paint is measured
    // against.
    doc->DrawPage(screen, 0, &whole);
    ASSERT_EQ(textStub->drawn, 1);
    // Each clip meets the page's main text; only some meet the frame.
    struct Case {
        // The clips are built from the frame's own rectangle. "left of it" covers the frame's full
        // height and misses it only sideways, so a test of top and bottom alone would fail that
        // case.
        const char* name;
        RECT clip;
        bool painted;
    } const cases[] = {
        {"above it", {0, 0, 2000, r.top - 10}, false},
        {"left of it", {0, r.top, r.left - 10, r.bottom}, false},
        {"over its top edge", {0, r.top - 10, 2000, r.top + 10}, true},
        {"inside it", {r.left + 10, r.top + 10, r.left + 20, r.top + 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textStub->drawn = 0;
        CountingHooks hooks;
        doc->DrawPage(screen, 0, &hooks, nullptr, &c.clip);
        EXPECT_EQ(textStub->drawn, c.painted ? 1 : 0);
        EXPECT_EQ(hooks.afterFrames, whole.afterFrames - (c.painted ? 0 : 1));
    }
}

TEST_F(FramePaint, AClippedFrameDrawsOnlyTheLinesNearTheClip)
{
    if (IsSkipped())
        GTEST_SKIP();
    std::u16string text;
    for (int i = 0; i < 14; ++i)
        text += u"MMMM\r";
    Put(text);
    body->SetFontSize(0, body->GetTextLength() - 1, 40);
    doc->LayoutAllBodies();
    CFrame* page = body->firstFrame;
    ASSERT_NE(page, nullptr);
    int first = 0, end = 0;
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    ASSERT_GE(end - first, 14);
    const PageFormat& f = doc->GetSection(0).Effective();
    const int top = PageFormat(f).TopMargin();
    // The rows of a line on the page in device pixels.
    auto rows = [&](int line) {
        // A line's origin is relative to the frame, so the top margin is added to get its place on
        // the page.
        const int y0 = top + body->GetLineOriginInFrame(line, 0).y;
        POINT p[2]{{0, -y0}, {0, -(y0 + body->lines[line].height)}};
        ::LPtoDP(screen, p, 2);
        return std::pair{std::min(p[0].y, p[1].y), std::max(p[0].y, p[1].y)};
    };
    // The last line must fit on the bitmap. Pixels below it read as white, and a line there would
    // seem blank whatever was painted.
    ASSERT_LT(rows(13).second, kHeight);
    auto inked = [&](int line) {
        // The rows are worked out before the mapping changes, since they are converted through the
        // metric one.
        const auto [from, to] = rows(line);
        const int saved = ::SaveDC(screen);
        ::SetMapMode(screen, MM_TEXT);
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((::GetPixel(screen, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    ++n;
        ::RestoreDC(screen, saved);
        return n;
    };
    // A clip through the middle of line 6 only.
    const int y6 = top + body->GetLineOriginInFrame(6, 0).y + body->lines[6].height / 2;
    const RECT clip{0, y6 - 2, 2000, y6 + 2};
    EXPECT_EQ(page->Paint(&dc, nullptr, &clip, 0), 1);
    EXPECT_GT(inked(6), 0);
    for (const int line : {0, 1, 2, 3, 9, 10, 11, 12, 13})
        EXPECT_EQ(inked(line), 0) << line;
    // Without a clip every line draws.
    page->Paint(&dc, nullptr, nullptr, 0);
    // Both lines were blank after the clipped paint, so ink here can only come from the second
    // one.
    for (const int line : {0, 13})
        EXPECT_GT(inked(line), 0) << line;
}
