#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <string>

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
