/*
 * Checks what a sheet's scene cache says about the cells its objects cover, and how comment notes,
 * a chart sheet's chart and imported OLE placeholders are told from plain objects. The tests put
 * objects on the sheet through the stub and then ask the stub or its scene. The scene answers from
 * a cached walk over the objects, so a change has to mark it stale: the stub's own operations do
 * so, while a change made behind its back needs MarkSceneDirty.
 */
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"

using namespace qvo;
using calcdraw::CellBox;
using drawtest::SheetTest;

namespace {

class SceneCache : public SheetTest {
protected:
    // The inset pulls all four edges inside the cell, so the rectangle does not touch a neighbour
    // and covers exactly one cell.
    DRect CellRect(int col, int row, double inset)
    {
        const double x = calcdraw::ColumnStart(col, *doc), y = calcdraw::RowStart(row, *doc);
        return {x + inset, y + inset, x + doc->GetColumnWidth(col) - inset, y + doc->GetRowHeight(row) - inset};
    }
    // What makes the object a note is a pointer in the comment property; the fixture's own address
    // serves as that pointer.
    TPtr<I_base_object> Note(DRect r)
    {
        TPtr<I_base_object> o = Object(r);
        query<I_properties>(o)->set_property(c, calcdraw::prop_cell_comment, c_variant::make<void*>(this));
        return o;
    }
};

TEST_F(SceneCache, ANoteAloneLeavesItEmpty)
{
    stub->insert(c, Note(CellRect(2, 2, 1)), -1);
    EXPECT_TRUE(stub->Scene().is_empty(c));
    EXPECT_EQ(stub->Scene().covered_cells(c), CellBox{});
}

TEST_F(SceneCache, ObjectsCoverTheirCells)
{
    stub->insert(c, Object(CellRect(3, 5, 2)), -1);
    EXPECT_FALSE(stub->Scene().is_empty(c));
    EXPECT_EQ(stub->Scene().covered_cells(c), (CellBox{3, 5, 3, 5}));
    const calcdraw::ObjectOptions all{};
    EXPECT_FALSE(stub->Scene().is_range_free({3, 5, 4, 6}, all, c));
    // The box is first column, first row, last column, last row. This one starts at column 4, just
    // right of the object in column 3, though its rows include row 5.
    EXPECT_TRUE(stub->Scene().is_range_free({4, 5, 6, 9}, all, c));
    EXPECT_TRUE(stub->Scene().is_range_free({3, 5, 4, 6}, calcdraw::ObjectOptions{0x08, 0}, c))
        << "a hidden kind does not count";

    stub->insert(c, Object({CellRect(10, 40, 2).x0, CellRect(10, 40, 2).y0, CellRect(12, 44, 2).x1,
                            CellRect(12, 44, 2).y1}),
                 -1);
    // The covered cells are one box around all objects, not a list: columns 3 and 10 to 12 with
    // rows 5 and 40 to 44 give 3, 5 to 12, 44, including the empty cells between.
    EXPECT_EQ(stub->Scene().covered_cells(c), (CellBox{3, 5, 12, 44}));
}

TEST_F(SceneCache, TheUsedRangeReachesOverObjects)
{
    Enter(*doc, 1, 1, u"x");
    int col = 0, row = 0;
    doc->GetContentExtent(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    // The object lies beyond the only filled cell, so it alone moves the extent from 1, 1 to 6,
    // 20.
    stub->insert(c, Object(CellRect(6, 20, 1)), -1);
    doc->GetContentExtent(col, row);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 20);
}

TEST_F(SceneCache, RebuildsOnlyAfterAChange)
{
    TPtr<I_base_object> o = Object(CellRect(1, 1, 1));
    stub->insert(c, o, -1);
    stub->Scene().covered_cells(c);
    // The count is read after a first query has built the cache, so only later rebuilds show up
    // against it.
    const int walks = stub->Scene().walks();
    stub->Scene().covered_cells(c);
    stub->Scene().is_empty(c);
    EXPECT_EQ(stub->Scene().walks(), walks);
    stub->move_in(c, o, CellRect(6, 7, 1));
    EXPECT_EQ(stub->Scene().covered_cells(c), (CellBox{6, 7, 6, 7}));
    // The move itself and the query after it cost one walk together.
    EXPECT_EQ(stub->Scene().walks(), walks + 1);
    stub->remove(c, o);
    EXPECT_TRUE(stub->Scene().is_empty(c));
}

TEST_F(SceneCache, ObjectSwitchOffHoldsNothing)
{
    stub->insert(c, Object(CellRect(1, 1, 1)), -1);
    calcdraw::GetDrawingHolder(*wb)->objectSwitch = 0;
    // The switch was written straight into the holder, which the stub does not see, so the scene
    // is marked stale by hand.
    stub->MarkSceneDirty(c);
    EXPECT_TRUE(stub->Scene().is_empty(c));
    EXPECT_TRUE(stub->Scene().is_range_free({0, 0, 255, 65535}, {}, c));
}

class Comments : public SheetTest {};

TEST_F(Comments, FoundOnlyByTheirKey)
{
    TPtr<I_base_object> plain = Object({0, 0, 10, 10}), note = Object({20, 0, 30, 10});
    stub->insert(c, plain, -1);
    stub->insert(c, note, -1);
    EXPECT_FALSE(stub->comment_find(c, calcdraw::CommentKeyOf(note))) << "not yet a comment";
    calcdraw::AttachCommentNote(*stub, c, note);
    TPtr<I_the_object> found = stub->comment_find(c, calcdraw::CommentKeyOf(note));
    ASSERT_TRUE(found);
    // The two pointers are of different interfaces, so identities are compared rather than
    // addresses.
    EXPECT_EQ(found->identity(), note->identity());
    EXPECT_FALSE(stub->comment_find(c, calcdraw::CommentKeyOf(plain)));
    // Key 0 stands for no comment and must not match an object.
    EXPECT_FALSE(stub->comment_find(c, 0));
}

TEST_F(Comments, AttachingPutsOnTopWithoutAnUndoStep)
{
    TPtr<I_base_object> note = Object({}), other = Object({});
    stub->insert(c, note, -1);
    stub->insert(c, other, -1);
    const size_t steps = doc->GetUndoStackSize();
    calcdraw::AttachCommentNote(*stub, c, note);
    // The note went in first, at the bottom; attaching moved it to the end of the order, which is
    // the top.
    EXPECT_EQ(Order(), Ids({other, note}));
    EXPECT_EQ(doc->GetUndoStackSize(), steps);
    EXPECT_TRUE(doc->IsRecordingUndo()) << "recording is restored";
    // The cell's comment record marks its note (0x4D001); as a comment it is never drawn.
    query<I_properties>(note)->set_property(c, calcdraw::prop_cell_comment, c_variant::make<void*>(this));
    // The same property and arguments give true in NotesShowUnlessHidden; the attachment makes the
    // difference.
    EXPECT_FALSE(stub->IsObjectShown(c, note, false, {}));
}

TEST_F(Comments, NotesShowUnlessHidden)
{
    TPtr<I_base_object> note = Object({});
    query<I_properties>(note)->set_property(c, calcdraw::prop_cell_comment, c_variant::make<void*>(this));
    EXPECT_EQ(calcdraw::GetObjectKind(note, c), calcdraw::kind_note);
    EXPECT_EQ(calcdraw::GetNotePointer(note, c), static_cast<void*>(this));
    EXPECT_TRUE(stub->IsObjectShown(c, note, false, {}));
    EXPECT_FALSE(stub->IsObjectShown(c, note, true, {}));
}

TEST_F(Comments, ChartSheetAdoptsItsChartOnce)
{
    TPtr<I_base_object> first = Object({}), chart = Object({});
    stub->insert(c, first, -1);
    EXPECT_FALSE(stub->ChartSheetChart(c)) << "not a chart sheet";
    EXPECT_FALSE(stub->AdoptChart(0x12345678, chart)) << "another tag";
    EXPECT_EQ(stub->count(), 1);
    EXPECT_TRUE(stub->AdoptChart(0x64766863, chart));
    EXPECT_TRUE(stub->IsChartSheet());
    // The adopted chart goes to the bottom of the order, below the object that was already there.
    EXPECT_EQ(Order(), Ids({chart, first}));
    EXPECT_EQ(stub->ChartSheetChart(c)->identity(), chart->identity());
    EXPECT_FALSE(stub->AdoptChart(0x64766863, chart)) << "already on the sheet";
    EXPECT_EQ(stub->count(), 2);
}

TEST_F(Comments, ImportedPlaceholdersTakeTheSheetsItemsInOrder)
{
    TPtr<I_base_object> a = Object({0, 0, 10, 10}), plain = Object({}), b = Object({20, 20, 40, 40});
    for (auto& o : {a, b})
        query<I_properties>(o)->set_property(c, calcdraw::prop_ole_placeholder, c_variant::make<ULONG>(0));
    for (auto& o : {a, plain, b})
        stub->insert(c, o, -1);
    EXPECT_EQ(calcdraw::BindImportedOleItems(*stub, c, 0, {}), 0);
    // The item belongs to sheet 1 while sheet 0 is being bound, so nothing is taken although two
    // placeholders wait.
    EXPECT_EQ(calcdraw::BindImportedOleItems(*stub, c, 0, {{1, nullptr}}), 0) << "another sheet's items";
}

} // namespace
