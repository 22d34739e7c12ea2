// Cells on a workbook's sheet: what editing them does to the workbook, its regions and undo steps.
#include "apps/qvcalc/model/cells/CalcContext.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/FindData.h"

#include <string>

namespace {

class CellsOnASheet : public booktest::SheetTest {};

} // namespace

TEST_F(CellsOnASheet, SwappingCellsMarksTheWorkbookModified)
{
    CSDoc& s = *m_sheet;
    Enter(s, 0, 0, u"1");
    Enter(s, 0, 1, u"2");
    m_wb->SetModifiedFlag(FALSE);
    s.SwapCells(CCRCRef(0, 0), CCRCRef(0, 1));
    EXPECT_TRUE(m_wb->IsModified());
    EXPECT_EQ(Text(s, 0, 0), u"2");
    EXPECT_EQ(Text(s, 0, 1), u"1");
}

TEST_F(CellsOnASheet, ACopiedMergedRegionKeepsTheBordersAroundIt)
{
    CSDoc& s = *m_sheet;
    Enter(s, 1, 1, u"boxed");
    // A region as a file gives it: each edge cell has its own side of the box, the anchor only
    // its left and top.
    const CSRange region{1, 1, 2, 2};
    for (int col = 1; col <= 2; ++col)
        for (int row = 1; row <= 2; ++row) {
            CSFormat sides;
            if (col == 1)
                sides.Record().SetLeftBorder(1);
            if (row == 1)
                sides.Record().SetTopBorder(1);
            if (col == 2)
                sides.Record().SetRightBorder(1);
            if (row == 2)
                sides.Record().SetBottomBorder(1);
            s.GetOrCreateCell(WORD(row), BYTE(col))->ApplyFormat(*s.ctx(), sides);
        }
    s.LoadMergedRegion(region);
    // Copied three columns right: the region is merged again there with its whole outline.
    s.MoveCells(region, 3, 0, 1, 0);
    ASSERT_TRUE(s.IsMergedRegion(CSRange{4, 1, 5, 2}));
    EXPECT_EQ(Text(s, 4, 1), u"boxed");
    const struct {
        int col, row, side;
    } edges[] = {{4, 1, 0}, {4, 1, 1}, {5, 1, 1}, {5, 1, 2}, {5, 2, 2}, {5, 2, 3}, {4, 2, 3}, {4, 2, 0}};
    for (const auto& e : edges) {
        CSCell* cell = s.FindCell(WORD(e.row), BYTE(e.col));
        ASSERT_NE(cell, nullptr) << e.col << "," << e.row;
        CSFormat shown;
        cell->GetDisplayFormat(shown, false);
        EXPECT_EQ(shown.Record().GetBorderStyle(e.side), 1) << e.col << "," << e.row << " side " << e.side;
    }
}

TEST_F(CellsOnASheet, AnAdvancedFilterCopyCanTakeTheListsFormats)
{
    CSDoc& s = *m_sheet;
    Enter(s, 0, 0, u"name");
    Enter(s, 1, 0, u"qty");
    Enter(s, 0, 1, u"pear");
    Enter(s, 1, 1, u"5");
    Enter(s, 0, 2, u"fig");
    Enter(s, 1, 2, u"1");
    Enter(s, 3, 0, u"qty");
    Enter(s, 3, 1, u">2");
    CSFormat bold, italic;
    bold.Record().SetBold(true);
    italic.Record().SetItalic(true);
    s.GetOrCreateCell(1, 0)->ApplyFormat(*s.ctx(), bold);
    // Column B's look comes from its column record, not from its cells.
    s.ApplyFormatToRange(CSRange{1, 0, 1, s.GetLastRow()}, italic, nullptr);
    auto own = [&](int col, int row) {
        CSFormat f;
        if (CSCell* cell = s.FindCell(WORD(row), BYTE(col)))
            cell->GetFormat(f);
        return f.Record();
    };

    const CSRange plain{5, 9, 6, 9};
    ASSERT_TRUE(s.AdvancedFilter(&plain, {0, 0, 1, 2}, {3, 0, 3, 1}));
    EXPECT_EQ(Text(s, 5, 9), u"pear");
    EXPECT_FALSE(own(5, 9).IsSet(CSCF_BOLD));

    const CSRange styled{5, 19, 6, 19};
    ASSERT_TRUE(s.AdvancedFilter(&styled, {0, 0, 1, 2}, {3, 0, 3, 1}, true));
    EXPECT_EQ(Text(s, 5, 19), u"pear");
    EXPECT_EQ(Text(s, 6, 19), u"5");
    EXPECT_EQ(Text(s, 5, 20), u"");
    EXPECT_TRUE(own(5, 19).IsSet(CSCF_BOLD) && own(5, 19).IsBold());
    EXPECT_TRUE(own(6, 19).IsSet(CSCF_ITALIC));
    EXPECT_FALSE(own(6, 19).IsSet(CSCF_BOLD));
}

TEST_F(CellsOnASheet, EndingAReplaceRunStartsTheNextReplacementsOwnStep)
{
    CSDoc& s = *m_sheet;
    for (int row = 0; row < 3; ++row)
        Enter(s, 0, row, u"cat");
    CCFindData f;
    f.m_find = u"cat";
    f.m_replace = u"dog";
    auto replaceAt = [&](int row) {
        f.m_curCol = 0;
        f.m_curRow = row;
        return s.ReplaceCurrentCell(f);
    };
    ASSERT_TRUE(replaceAt(0));
    ASSERT_TRUE(replaceAt(1));
    EXPECT_EQ(s.GetCurrentAction(), int(CSACT_REPLACE));
    CString none;
    none.LoadString(CSACT_NONE);
    EXPECT_NE(s.GetUndoText(), none);
    // A spelling correction ends the run: the replacements so far are one step, the next is new.
    s.EndReplaceRun();
    EXPECT_EQ(s.GetCurrentAction(), int(CSACT_NONE));
    EXPECT_EQ(s.GetUndoText(), none) << "the menu no longer offers the ended run";
    ASSERT_TRUE(replaceAt(2));
    s.Undo();
    EXPECT_EQ(Text(s, 0, 2), u"cat");
    EXPECT_EQ(Text(s, 0, 1), u"dog");
    s.Undo();
    EXPECT_EQ(Text(s, 0, 0), u"cat");
    EXPECT_EQ(Text(s, 0, 1), u"cat");
}

TEST_F(CellsOnASheet, APasteLeavesEachFormulaReadingWhatItNames)
{
    CSDoc& s = *m_sheet;
    Enter(s, 0, 0, u"3");      // A1
    Enter(s, 0, 4, u"=A1");    // A5, the source
    Enter(s, 1, 0, u"=A5*2");  // B1 reads the source
    Enter(s, 2, 8, u"=B5+1");  // C9 reads the target
    Enter(s, 4, 0, u"=D1*10"); // E1 reads D1 of the block copied below
    Enter(s, 3, 0, u"2");      // D1
    // A5 pasted at B5 reads B1, which reads A5: no cycle, whatever the readers of A5.
    s.CopyRange({0, 4, 0, 4});
    CSCellTransfer t;
    s.PasteFromClipboard({1, 4, 1, 4}, t);
    ASSERT_EQ(s.FindCell(4, 1)->GetFormulaString(*s.ctx()), u"=B1");
    // D1:E1 pasted at F1: the copy of E1 reads F1, not D1.
    s.CopyRange({3, 0, 4, 0});
    s.PasteFromClipboard({5, 0, 5, 0}, t);

    Enter(s, 0, 0, u"7");
    Enter(s, 5, 0, u"4");
    const struct {
        int col, row;
        const char16_t* shown;
    } cells[] = {{0, 4, u"7"}, {1, 0, u"14"}, {1, 4, u"14"}, {2, 8, u"15"}, {4, 0, u"20"}, {6, 0, u"40"}};
    for (const auto& c : cells) {
        EXPECT_EQ(Text(s, c.col, c.row), c.shown) << c.col << "," << c.row;
        EXPECT_FALSE(s.FindCell(WORD(c.row), BYTE(c.col))->IsFormulaCirc()) << c.col << "," << c.row;
    }
}

TEST_F(CellsOnASheet, EachSheetWorksInItsOwnContextAndLocale)
{
    CSDoc& s = *m_sheet;
    auto* calc = dynamic_cast<spread::CTX*>(s.ctx());
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetSheet(), &s);
    EXPECT_EQ(calc->GetCellManager(), &s);
    EXPECT_NE(m_wb->GetSheet(1)->ctx(), s.ctx());
    // The sheet's own copy of the user's locale, not the shared one.
    const cells::LCTX* own = calc->GetOwnLocale();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &cells::user_LCTX());
    EXPECT_TRUE(*own == cells::user_LCTX());
    EXPECT_EQ(&calc->GetLCTX(), own);
    {
        // A switch hands the own locale back when it ends.
        cells::CLCTXSwitch invariant(*calc, cells::invariant_LCTX);
        EXPECT_EQ(&s.ctx()->GetLCTX(), &cells::invariant_LCTX);
        Enter(s, 0, 0, u"=SUM(1,2)");
    }
    EXPECT_EQ(&calc->GetLCTX(), own);
    EXPECT_EQ(Text(s, 0, 0), u"3");
}
