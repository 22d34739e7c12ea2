#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <set>
#include <string>

// Rectangles compare field by field.
static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

class Pagination : public qvwtest::LayoutTest {
protected:
    // n one-line paragraphs of 100 each; pages hold `room` (the page format's text height).
    void Paragraphs(int n, int room)
    {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += i ? u"\rx" : u"x";
        Put(s);
        PageFormat& f = doc->GetSection(0).Effective();
        f.BottomEdge() = f.TopMargin() + room;
        body->firstFrame->maxHeight = room;
        body->ReformatAll();
    }
    int Pages() const { return body->frameStarts.GetCount() - 1; }
    int FirstLineOfPage(int page) const
    {
        int first = 0, end = 0;
        return body->GetFrameLines(page, first, end) ? first : -1;
    }
};

} // namespace

TEST_F(Pagination, PagesFollowTheTextAndFramesFollowThePages)
{
    Paragraphs(25, 1000);
    ASSERT_EQ(Pages(), 3);
    EXPECT_EQ(body->GetChainFrameCount(), 3);
    EXPECT_EQ(FirstLineOfPage(1), 10);
    EXPECT_EQ(FirstLineOfPage(2), 20);
    EXPECT_EQ(doc->GetPageCount(), 3);
    EXPECT_EQ(body->contentHeight, 2500);
    // Removing text removes the surplus pages and their frames.
    body->DeleteRange(4, body->GetTextLength() - 3, FALSE);
    body->ReformatAll();
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(body->GetChainFrameCount(), 1);
}

TEST_F(Pagination, ALineWithinOneMillimetreOfTheRoomStays)
{
    for (auto [room, perPage] : {std::pair{1000, 10}, {995, 10}, {990, 10}, {989, 9}}) {
        SCOPED_TRACE(room);
        body->Reset();
        Paragraphs(12, room);
        EXPECT_EQ(FirstLineOfPage(1), perPage);
    }
}

TEST_F(Pagination, PageBreakStartsANewPage)
{
    Put(u"a\fb");
    body->ReformatAll();
    ASSERT_EQ(Pages(), 2);
    EXPECT_EQ(body->lines[FirstLineOfPage(1)].start, 3);
    // Without the break the blocks merge again.
    body->DeleteRange(1, 3, FALSE);
    body->ReformatAll();
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(body->columnBlocks.GetCount(), 2);
}

// A page or column break inside a paragraph ends its line there: the text after it starts the
// next page, also when the text before it wraps onto more lines, and goes back when it goes.
TEST_F(Pagination, ABreakInsideAParagraphEndsItsLineAndStartsTheNextPage)
{
    for (char16_t mark : {u'\b', u'\f'}) {
        SCOPED_TRACE(int(mark));
        body->Reset();
        Put(u"abcd");
        body->InsertChar(2, mark, TRUE);
        body->ReformatAll();
        ASSERT_EQ(body->GetTextRange(0, 5), std::u16string(u"ab") + mark + u"cd");
        ASSERT_EQ(Pages(), 2);
        EXPECT_EQ(body->lines[0].start, 0);
        EXPECT_EQ(body->lines[1].start, 3);
        EXPECT_EQ(FirstLineOfPage(1), 1);
        // Words before the break wrap onto three lines; the page still turns after the break.
        body->InsertText(0, u"wrap wrap wrap wrap wrap wrap wrap wrap wrap ", nullptr, FALSE);
        body->ReformatAll();
        const int after = int(body->GetText().find(mark)) + 1;
        ASSERT_EQ(Pages(), 2);
        ASSERT_GT(FirstLineOfPage(1), 1);
        EXPECT_EQ(body->lines[FirstLineOfPage(1)].start, after);
        EXPECT_EQ(body->lines[FirstLineOfPage(1) - 1].start + 1 < after, true);
        body->DeleteRange(after - 1, after, FALSE);
        body->ReformatAll();
        EXPECT_EQ(Pages(), 1);
        EXPECT_EQ(body->GetTextRange(after - 3, after + 1), u"abcd");
    }
}

TEST_F(Pagination, ALongTextMakesItsPagesInAFewPasses)
{
    // Pages past the frames made so far were taken as unlimited, so each pass found one more.
    const int before = CTextBody::PaginationPassesForTesting();
    Paragraphs(3000, 1000);
    EXPECT_LE(CTextBody::PaginationPassesForTesting() - before, 4);
    ASSERT_EQ(Pages(), 300);
    EXPECT_EQ(body->GetChainFrameCount(), 300);
    for (int page = 0; page < 300; ++page)
        ASSERT_EQ(FirstLineOfPage(page), 10 * page) << page;
}

TEST_F(Pagination, ManyBreaksMakeTheirPagesInAFewPasses)
{
    // A page (or, in one column, a column) break per page: each pass over the text used to add
    // one page, so the text was laid out again for every page.
    for (char16_t mark : {u'\f', u'\b'}) {
        SCOPED_TRACE(int(mark));
        body->Reset();
        std::u16string s;
        for (int i = 0; i < 300; ++i)
            s += std::u16string(u"a") + mark;
        Put(s + u"z");
        const int before = CTextBody::PaginationPassesForTesting();
        body->ReformatAll();
        ASSERT_EQ(Pages(), 301);
        EXPECT_EQ(body->GetChainFrameCount(), 301);
        // Each page opens with the letter after a break.
        const std::u16string text = body->GetText();
        for (int page = 1; page < 301; ++page) {
            const int start = body->lines[FirstLineOfPage(page)].start;
            ASSERT_EQ(text[size_t(start - 1)], mark) << page;
            ASSERT_EQ(text[size_t(start)], page == 300 ? u'z' : u'a') << page;
        }
        EXPECT_LE(CTextBody::PaginationPassesForTesting() - before, 4);
        // Every page's frame has a name of its own.
        std::set<std::u16string> names;
        for (CFrame* f = body->firstFrame; f; f = f->next)
            names.insert(std::u16string(f->name.GetString()));
        EXPECT_EQ(names.size(), 301u);
    }
}

TEST_F(Pagination, TwoColumnsBalance)
{
    Paragraphs(10, 5000);
    ColumnBlock& b = body->columnBlocks[0];
    b.count = 2;
    b.columns[0][0] = 450;
    b.columns[0][1] = 100;
    b.columns[1][0] = 450;
    body->columnBlocks[1].count = ColumnBlock::SentinelCount;
    body->ReformatAll();
    EXPECT_EQ(body->columnBlocks[0].firstLine[1], 5);
    EXPECT_EQ(body->contentHeight, 500);
}

TEST_F(Pagination, ColumnsOfUnequalWidthBreakTheirLinesForTheColumnTheyLandIn)
{
    // One paragraph of twelve words of 100 (spaces 25): two words to a line of the narrow first
    // column, three to the wide second one; the page holds three lines.
    std::u16string words;
    for (int i = 0; i < 12; ++i)
        words += i ? u" xx" : u"xx";
    Put(words);
    PageFormat& f = doc->GetSection(0).Effective();
    f.BottomEdge() = f.TopMargin() + 300;
    body->firstFrame->maxHeight = 300;
    ColumnBlock& b = body->columnBlocks[0];
    b.count = 2;
    b.columns[0][0] = 225;
    b.columns[0][1] = 100;
    b.columns[1][0] = 450;
    b.columns[1][1] = 0;
    body->columnBlocks[1].count = ColumnBlock::SentinelCount;
    body->ReformatAll();
    ASSERT_EQ(Pages(), 1);
    // The first column is full at three lines; the six words left take two wide lines.
    EXPECT_EQ(body->columnBlocks[0].firstLine[1], 3);
    EXPECT_EQ(body->lines.GetCount() - 1, 5) << Lines();
    EXPECT_EQ(body->lines[3].start, 18);
    EXPECT_EQ(body->lines[4].start, 27);
    const int e = body->columnBlocks[1].firstLine[0];
    EXPECT_EQ(body->lines[3].top - body->lines[0].top, 300);
    EXPECT_EQ(body->lines[e].top - body->lines[3].top, 200);
    EXPECT_EQ(body->contentHeight, 300);
}

TEST_F(Pagination, FirstColumnsHeightsAddUpOverBlocks)
{
    Paragraphs(25, 1000); // blocks of 10, 10 and 5 lines
    ASSERT_EQ(body->columnBlocks.GetCount(), 4);
    struct Case {
        int a, b, height;
    } cases[] = {{0, -1, 1000}, {1, -1, 1000}, {2, -1, 500}, {0, 3, 2500}, {1, 3, 1500}, {2, 1, 0}, {3, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(body->GetFirstColumnsHeight(c.a, c.b), c.height) << c.a << ", " << c.b;
}

TEST_F(Pagination, MovingABlockTopMovesEveryLaterBlock)
{
    Paragraphs(25, 1000);
    ASSERT_EQ(body->columnBlocks.GetCount(), 4);
    body->MoveBlockTop(1200, 1);
    EXPECT_EQ(body->columnBlocks[0].top, 0);
    EXPECT_EQ(body->columnBlocks[1].top, 1200);
    EXPECT_EQ(body->columnBlocks[2].top, 2200);
    EXPECT_EQ(body->columnBlocks[3].top, 2700);
    for (int bad : {-1, 4, 99})
        body->MoveBlockTop(0, bad);
    EXPECT_EQ(body->columnBlocks[1].top, 1200);
}

TEST_F(Pagination, FrameRectanglesOnThePageAndInTheTextArea)
{
    Paragraphs(15, 1000);
    ASSERT_EQ(body->GetChainFrameCount(), 2);
    const PageFormat& f = doc->GetSection(0).Effective();
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        RECT expected{}, onPage{}, inner{}, area{};
        body->GetChainFrame(n)->GetPageRect(n, expected, FALSE);
        body->GetFramePageRect(onPage, n, FALSE, n);
        EXPECT_EQ(onPage, expected);
        body->GetFramePageRect(inner, n, TRUE, n);
        body->GetFrameTextAreaRect(n, n, area);
        EXPECT_EQ(area.left, inner.left - f.w[4]);
        EXPECT_EQ(area.top, inner.top - f.w[5]);
        EXPECT_EQ(area.right - area.left, inner.right - inner.left);
        EXPECT_EQ(area.bottom - area.top, inner.bottom - inner.top);
    }
    RECT beyond{1, 2, 3, 4};
    body->GetFramePageRect(beyond, 0, FALSE, 5);
    EXPECT_EQ(beyond, RECT{});
}
