// Bands of drawing objects that take their column's whole width: merging, hits on lines, and
// the objects anchored in a line.
#include "apps/qvwrite/tables/ObjectBands.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"

#include <string>

namespace {

using namespace qvo;

class ObjectBandsTest : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        ASSERT_EQ(sty::setup(doc->context), ok);
        body->InsertText(0, u"first line\rsecond line\rthird line", nullptr, FALSE);
        doc->LayoutAllBodies();
        body->firstFrame->GetPageRect(-1, area, FALSE);
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    // An object from top to bottom (page units) anchored at pos.
    CWPlaceHolder* AddObject(int pos, INT mode, int top, int bottom)
    {
        const DRect r{double(area.left), double(top), double(area.left + 500), double(bottom)};
        TPtr<I_the_object> shape = zoo::create_autoshape(doc->context, r, 1, {});
        GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, pos, query<I_entity>(shape), mode);
        EXPECT_NE(anchor, nullptr);
        return anchor ? anchor->impl->holder : nullptr;
    }
    // What the bands' offset adds to page positions for the body's first block.
    INT Offset() const { return body->lines[0].top - area.top; }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    RECT area{};
};

} // namespace

TEST(ObjectBandsMerge, ATopInsideABandWidensIt)
{
    struct Case {
        RECT second;
        int index;
        ObjectBands::Band merged;
    };
    // The first band runs 100..200.
    for (const Case& c : {Case{{0, 150, 10, 300}, 0, {100, 300}}, Case{{0, 200, 10, 250}, 0, {100, 250}},
                          Case{{0, 120, 10, 180}, 0, {100, 200}}, Case{{0, 100, 10, 300}, 1, {100, 200}},
                          Case{{0, 50, 10, 150}, 1, {100, 200}}, Case{{0, 201, 10, 300}, 1, {100, 200}}}) {
        ObjectBands bands(nullptr);
        EXPECT_EQ(bands.AddBand(RECT{0, 100, 10, 200}), 0);
        EXPECT_EQ(bands.AddBand(c.second), c.index) << c.second.top;
        EXPECT_EQ(bands.Bands()[0].top, c.merged.top);
        EXPECT_EQ(bands.Bands()[0].bottom, c.merged.bottom) << c.second.top;
        EXPECT_EQ(bands.Bands().size(), size_t(c.index + 1));
    }
    ObjectBands none(nullptr);
    none.CollectForLine(0);
    EXPECT_TRUE(none.Bands().empty());
    EXPECT_FALSE(none.HitsLine(0));
}

TEST_F(ObjectBandsTest, ALineIsHitByABandFromItsTopToItsBottom)
{
    ASSERT_GE(body->lines.GetCount() - 1, 3);
    const LineRecord& line = body->lines[1];
    struct Case {
        INT top, bottom;
        bool hit;
    };
    for (const Case& c : {Case{line.top, line.top + line.height, true}, Case{line.top, line.top + 10000, true},
                          Case{line.top + 1, line.top + line.height, true},
                          Case{line.top - 1, line.top + line.height, false},
                          Case{line.top, line.top + line.height - 1, false},
                          Case{line.top + line.height, line.top + 10000, false}}) {
        ObjectBands bands(body);
        bands.AddBand(RECT{0, c.top, 10, c.bottom});
        EXPECT_EQ(bands.HitsLine(1), c.hit) << c.top - line.top << " " << c.bottom - line.top;
    }
    ObjectBands bands(body);
    EXPECT_FALSE(bands.HitsLine(1));
    EXPECT_FALSE(bands.HitsLine(-1));
    EXPECT_FALSE(bands.HitsLine(body->lines.GetCount() - 1)); // the sentinel
}

TEST_F(ObjectBandsTest, FullWidthObjectsOfTheLineBecomeBands)
{
    ObjectBands empty(body);
    empty.CollectForLine(0);
    EXPECT_TRUE(empty.Bands().empty());

    const int second = body->lines[1].start;
    ASSERT_NE(AddObject(second, CWPlaceHolder::FloatingFree, area.top + 1000, area.top + 1500), nullptr);
    ASSERT_NE(AddObject(second + 1, CWPlaceHolder::FloatingFree, area.top + 1200, area.top + 1800), nullptr);
    // Wrapped and in-line objects leave the width to the text.
    ASSERT_NE(AddObject(second + 2, CWPlaceHolder::FloatingWrapped, area.top + 3000, area.top + 3500), nullptr);
    ASSERT_NE(AddObject(second + 3, CWPlaceHolder::InLine, area.top + 4000, area.top + 4500), nullptr);

    ObjectBands bands(body);
    bands.CollectForLine(1);
    ASSERT_EQ(bands.Bands().size(), 1u);
    EXPECT_EQ(bands.Bands()[0].top, area.top + 1000 + Offset());
    EXPECT_EQ(bands.Bands()[0].bottom, area.top + 1800 + Offset());

    // Objects of other lines give this line nothing.
    ObjectBands other(body);
    other.CollectForLine(0);
    other.CollectForLine(2);
    EXPECT_TRUE(other.Bands().empty());
}

TEST_F(ObjectBandsTest, AFullWidthObjectPushesItsLineToTheNextPageOnceBesideWrappedText)
{
    // Enough text for two pages: the first page's end is where the bands are looked at.
    std::u16string more;
    for (int k = 0; k < 80; ++k)
        more += u"\rfiller line " + std::u16string(1, char16_t(u'a' + k % 26));
    body->InsertText(body->GetTextLength() - 3, more, nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_GE(body->GetChainFrameCount(), 2);
    const int second = body->lines[1].start;
    const LineRecord line = body->lines[1];
    const INT top = area.top + line.top - body->lines[0].top;
    // An object beside the text (wrapped) leaves the lines on their page.
    ASSERT_NE(AddObject(second + 1, CWPlaceHolder::FloatingWrapped, top + 1, top + 2000), nullptr);
    doc->LayoutAllBodies();
    EXPECT_EQ(body->FindFrameIndexAt(second), 0) << "a wrapped object keeps the line on its page";

    // One over the whole width, anchored in the second line and covering it down to the foot of
    // the page (no room for the line below it), starts the next page with that line.
    ASSERT_NE(AddObject(second, CWPlaceHolder::FloatingFree, top + 1, area.bottom - 10), nullptr);
    auto pushed = [&](const char* when) {
        EXPECT_EQ(body->FindFrameIndexAt(body->lines[0].start), 0) << when;
        EXPECT_EQ(body->FindFrameIndexAt(second), 1) << when;
        int from = 0, end = 0;
        ASSERT_TRUE(body->GetFrameLines(1, from, end)) << when;
        EXPECT_EQ(from, body->FindLineAt(second)) << when << ": the pushed line heads the next page";
    };
    doc->LayoutAllBodies();
    pushed("first layout");
    // The object goes with its line to the next page; the line stays there pass after pass.
    wdraw::AttachAnchorsToPages(*doc);
    for (const char* when : {"second pass", "third pass"}) {
        body->ReformatAll();
        doc->LayoutAllBodies();
        wdraw::AttachAnchorsToPages(*doc);
        pushed(when);
    }
}
