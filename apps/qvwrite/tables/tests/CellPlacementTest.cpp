// A cell's frame on the page: where its layout puts it, and the drawing objects anchored in its
// text, placed with the cell and painted once with the page.
#include "apps/qvwrite/tables/CellContent.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/gdi/Gdi.h"

#include <memory>

namespace {

using namespace qvo;

// Counts the group paints and draws them.
class CountingStub : public STUB_frame {
public:
    using STUB_frame::STUB_frame;
    ~CountingStub() override = default;
    void DrawObjects(HDC dc, const RECT& rect, const DRect& drawingRect) override
    {
        // Forwards to the real stub after counting, so the page is still drawn in full and the
        // later checks on page groups and bounds look at a true paint.
        ++drawn;
        STUB_frame::DrawObjects(dc, rect, drawingRect);
    }
    int drawn = 0;
};

class CellPlacement : public qvwtest::DrawingTest {
protected:
    // Builds a table of one row and two cells, each 800 wide and 400 high, in the main text. The
    // stubs go in after the layout, on the frames the layout leaves. When the environment skips
    // the test, doc and dc stay null, and TearDown relies on that.
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        ASSERT_EQ(sty::setup(doc->context), ok);
        body->InsertText(0, u"before the table", nullptr, FALSE);
        table = new CTable;
        auto* row = new TableRow(table, 400);
        row->m_nRule = TableRow::Exact;
        row->m_nMinHeight = 400;
        table->m_rows.push_back(row);
        for (int c = 0; c < 2; ++c) {
            auto* cell = new CTableItemCell(row, 800);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(body, cell, 800, 400);
            content->GetBody()->InsertText(0, c ? u"right" : u"left", nullptr, FALSE);
            cell->SetContent(content);
        }
        ASSERT_NE(GFieldTable::AppendTo(body, table), nullptr);
        table->Release(); // the field holds the table from here
        doc->LayoutAllBodies();
        // Both counters are needed: the page's stub must draw exactly once, and the cell's must
        // hold no objects of its own.
        pageStub = Count(body->firstFrame);
        cellStub = Count(Content(1)->GetFrame());

        dc = CreateCompatibleDC(nullptr);
        HDC display = GetDC(nullptr);
        // Made from the display's DC because a new memory DC holds a monochrome bitmap, and a
        // bitmap compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(display, 900, 1200);
        ReleaseDC(nullptr, display);
        old = SelectObject(dc, bitmap);
        SetMapMode(dc, MM_LOMETRIC);
    }
    void TearDown() override
    {
        // Null when the test was skipped, and also when an ASSERT left SetUp before the DC was
        // made. The old bitmap goes back first, since a bitmap still selected into a DC cannot be
        // deleted.
        if (dc) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    // Swaps in a counting stub and hands it to the frame, which owns it. The returned pointer is
    // good only while the frame lives and keeps this stub.
    CountingStub* Count(CFrame* frame)
    {
        auto stub = std::make_unique<CountingStub>(frame);
        CountingStub* raw = stub.get();
        frame->stub = std::move(stub);
        return raw;
    }
    // The casts are unchecked. They hold because SetUp puts nothing but text cells in row 0;
    // column may be 0 or 1.
    CWTableCellContent* Content(int column) const
    {
        return static_cast<CWTableCellContent*>(
            static_cast<CTableItemCell*>(table->GetRow(0)->m_items[size_t(column)])->GetContent());
    }
    // The cell's corner on the page, from the main text's area on page 0 and the frame's place.
    POINT CellCorner(int column) const
    {
        RECT area{};
        body->firstFrame->GetPageRect(0, area, TRUE);
        const CFrame* f = Content(column)->GetFrame();
        return POINT{area.left + f->x, area.top + f->y};
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CTable* table = nullptr;
    CountingStub* pageStub = nullptr;
    CountingStub* cellStub = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

} // namespace

TEST_F(CellPlacement, LayoutPutsTheFrameInsideTheCellsInsetsOnThePage)
{
    if (IsSkipped())
        GTEST_SKIP();
    CWTableCellContent* content = Content(0);
    const RECT in = content->GetInsets();
    RECT area{};
    body->firstFrame->GetPageRect(0, area, TRUE);
    content->Layout(0, 0, 100, 200);
    RECT r{};
    content->GetFrame()->GetPageRect(0, r, FALSE);
    // The insets shrink the frame but do not shift its corner: it starts at area.left + 100, while
    // its width is 800 less the left and right insets.
    EXPECT_EQ(r.left, area.left + 100);
    EXPECT_EQ(r.top, area.top + 200);
    EXPECT_EQ(r.right - r.left, 800 - in.left - in.right);
    EXPECT_EQ(r.bottom - r.top, 400 - in.top - in.bottom);
    EXPECT_EQ(content->GetLaidOutPage(), 0);
}

TEST_F(CellPlacement, AnObjectInACellGoesWithTheCellAndIsPaintedOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    CTextBody* cellBody = Content(1)->GetBody();
    // The shape is created at the origin, but the checks below want it at the cell, so it is the
    // placement that must bring it there.
    const DRect start{0, 0, 100, 80};
    TPtr<I_the_object> shape = zoo::create_autoshape(doc->context, start, 1, {});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*cellBody, 0, query<I_entity>(shape), CWPlaceHolder::InLine);
    ASSERT_NE(anchor, nullptr);
    // Copied before any paint, to show that painting does not move the frame. Only x is compared
    // later, because the text inserted above the table changes y.
    const POINT cellPlace = Content(1)->GetFrame() ? POINT{Content(1)->GetFrame()->x, Content(1)->GetFrame()->y} : POINT{};

    // Resets the counters so that each paint is judged alone. An ASSERT in here leaves only the
    // lambda, and the test goes on.
    auto paintAndCheck = [&](const char* when) {
        pageStub->drawn = cellStub->drawn = 0;
        doc->DrawPage(dc, 0);
        EXPECT_EQ(pageStub->drawn, 1) << when;
        // The cell's stub may have no group or an empty one. The shape must be in the group kept
        // under the serial of the main text's first frame.
        TPtr<IMP_page_group> cellGroup = cellStub->get_page_group();
        EXPECT_TRUE(!cellGroup || cellGroup->count() == 0) << when << ": the page draws the cell's objects, once";
        auto it = doc->pageGroups.find(body->firstFrame->serial);
        ASSERT_NE(it, doc->pageGroups.end()) << when;
        EXPECT_GE(it->second->index_of(doc->context, query<I_base_object>(shape)), 0) << when;
        // The in-line object stands at the start of the cell's text.
        const POINT corner = CellCorner(1);
        const RECT in = Content(1)->GetInsets();
        TPtr<I_anchor> placed = query<I_anchor>(anchor->impl->object());
        ASSERT_TRUE(placed) << when;
        const DRect b = placed->get_bounds(doc->context);
        EXPECT_NEAR(b.x0, corner.x + in.left, 15) << when;
        // The bottom edge is only bounded: below the cell's top and within the row's 400 units,
        // wherever the line puts the object.
        EXPECT_GT(b.y1, corner.y) << when;
        EXPECT_LT(b.y1, corner.y + 400) << when;
        // The paint leaves the frame where the table's layout keeps it.
        EXPECT_EQ(Content(1)->GetFrame()->x, cellPlace.x) << when;
    };
    paintAndCheck("first paint");
    const POINT before = CellCorner(1);
    // Text above the table moves it, and the object with it.
    body->InsertText(0, u"one more line\r", nullptr, FALSE);
    doc->LayoutAllBodies();
    // Without a real move the second paint would prove nothing, so this stops the test.
    ASSERT_GT(CellCorner(1).y, before.y);
    paintAndCheck("after the table moved");
}
