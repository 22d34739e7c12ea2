#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <map>

using calctest::FormatTables;

namespace {

// A sheet with per-row and per-column formats that records its change notifications.
class RecordingSheet : public CSCellContainer {
public:
    std::map<int, CSFormat> rows, columns;
    std::vector<std::string> hints;
    BOOL showFormulas = FALSE;

    void MergeInheritedFormat(CSFormat& f, int col, int row) const override
    {
        if (auto it = rows.find(row); it != rows.end())
            f.Merge(it->second);
        if (auto it = columns.find(col); it != columns.end())
            f.Merge(it->second);
    }
    BOOL IsShowingFormulas() const override { return showFormulas; }
    void NotifyCellChanged(const CSCell& cell, const CCCellValue& before, const CSFormat&, const CCCellValue& after,
                           const CSFormat&) override
    {
        auto text = [](const CCCellValue& v) {
            return v.IsEmpty() ? std::string("empty") : v.IsNumber() ? std::to_string(int(v.GetDouble())) : "other";
        };
        hints.push_back(std::to_string(cell.GetCol()) + "," + std::to_string(cell.GetRow()) + ":" + text(before) +
                        "->" + text(after));
    }
};

CSFormat Bold()
{
    CSFormat f;
    f.Record().SetBold(true);
    return f;
}

CSFormat Background(BYTE index)
{
    CSFormat f;
    f.Record().SetBackground(index);
    return f;
}

const CSCellFormat& RecordOf(const CSCell* cell)
{
    return CSCellFormatTable::Current()->GetAt(cell->GetRecordIndex());
}

} // namespace

TEST(SpreadsheetCell, ApplyingStoresOnlyWhatIsNotInherited)
{
    FormatTables tables;
    RecordingSheet s;
    s.columns[1] = Bold();
    s.rows[4] = Background(16 + 16); // red
    CSCell* b1 = s.GetOrCreateCell(0, 1);
    b1->ApplyFormat(*s.ctx(), Bold());
    EXPECT_FALSE(RecordOf(b1).HasAttributes());

    // The base format's alignment counts as not inherited and is stored.
    CSFormat left;
    left.Record().SetHAlign(0);
    CSCell* a1 = s.GetOrCreateCell(0, 0);
    a1->ApplyFormat(*s.ctx(), left);
    EXPECT_TRUE(RecordOf(a1).IsSet(CSCF_HALIGN));

    // A background equal to the row's is stored all the same; the no-fill request removes it.
    CSCell* a5 = s.GetOrCreateCell(4, 0);
    a5->ApplyFormat(*s.ctx(), Background(32));
    EXPECT_TRUE(RecordOf(a5).IsSet(CSCF_BACKGROUND));
    CSFormat noFill;
    noFill.Record().flags |= CSCF_NOFILL;
    a5->ApplyFormat(*s.ctx(), noFill);
    EXPECT_FALSE(RecordOf(a5).IsSet(CSCF_BACKGROUND));

    // The display format: the column's bold under the cell's own alignment.
    CSFormat shown;
    DWORD mask = b1->GetDisplayFormat(shown, false);
    EXPECT_TRUE(shown.Record().IsBold());
    EXPECT_EQ(mask & CSCF_BOLD, DWORD(CSCF_BOLD));
}

// A background is stored as the current palette's entry nearest its colour, in the colour
// palette and after a switch to the grey one alike.
TEST(SpreadsheetCell, BackgroundsTakeTheCurrentPalettesNearestEntry)
{
    FormatTables tables;
    RecordingSheet s;
    int differ = 0;
    for (int index = 0; index < 56; ++index) {
        SCOPED_TRACE(index);
        BYTE stored[2] = {};
        for (int grey = 0; grey < 2; ++grey) {
            SelectAppPalette(grey == 0);
            const BYTE nearest = NearestAppPaletteIndex(PaletteIndexToRGB(index));
            CSCell* cell = s.GetOrCreateCell(WORD(index), BYTE(grey));
            cell->ApplyFormat(*s.ctx(), Background(BYTE(index)));
            stored[grey] = RecordOf(cell).background;
            EXPECT_EQ(stored[grey], nearest);
            // Applied again, the same answer.
            cell->ApplyFormat(*s.ctx(), Background(BYTE(index)));
            EXPECT_EQ(RecordOf(cell).background, nearest);
        }
        differ += stored[0] != stored[1];
    }
    SelectAppPalette(true);
    EXPECT_GT(differ, 0);
}

TEST(SpreadsheetCell, HiddenZerosAndNotifications)
{
    FormatTables tables;
    RecordingSheet s;
    CSCell* c = s.GetOrCreateCell(2, 2);
    CSFormat hideZero;
    hideZero.Engine().SetHideZero(TRUE);
    c->SetValue(*s.ctx(), CCCellValue(0.0));
    c->ApplyFormat(*s.ctx(), hideZero);
    s.hints.clear();
    c->SetValue(*s.ctx(), CCCellValue(0.0));
    EXPECT_TRUE(s.hints.empty());
    c->SetValue(*s.ctx(), CCCellValue(5.0));
    EXPECT_EQ(s.hints, std::vector<std::string>{"2,2:empty->5"});
    // While formulas are shown every change is reported.
    s.showFormulas = TRUE;
    c->SetValue(*s.ctx(), CCCellValue(5.0));
    EXPECT_EQ(s.hints.size(), 2u);
    // Clearing formats reports the format change even though the value stays.
    s.showFormulas = FALSE;
    c->Clear(*s.ctx(), CSCLEAR_FORMATS);
    EXPECT_EQ(s.hints.back(), "2,2:5->5");
}

TEST(SpreadsheetCell, PasteOperations)
{
    FormatTables tables;
    RecordingSheet s;
    CSCell* source = s.GetOrCreateCell(0, 0);
    source->SetValue(*s.ctx(), CCCellValue(2.0));
    source->ApplyFormat(*s.ctx(), Bold());
    CSCell* target = s.GetOrCreateCell(0, 1);
    target->SetValue(*s.ctx(), CCCellValue(21.0));
    CSPasteOptions multiply;
    multiply.kind = 3;
    multiply.parts = 1;
    target->PasteFrom(*s.ctx(), source, multiply);
    EXPECT_EQ(target->GetValue().GetDouble(), 42);

    CSCell* formula = s.GetOrCreateCell(1, 1);
    ASSERT_TRUE(formula->SetText(*s.ctx(), u"=B1+1"));
    formula->PasteFrom(*s.ctx(), source, multiply);
    EXPECT_EQ(formula->GetFormulaString(*s.ctx()), u"=(B1+1)*2");

    // Plain paste of values and formats; the format arrives.
    CSPasteOptions all;
    CSCell* copy = s.GetOrCreateCell(5, 5);
    copy->PasteFrom(*s.ctx(), source, all);
    EXPECT_EQ(copy->GetValue().GetDouble(), 2);
    EXPECT_TRUE(RecordOf(copy).IsBold());

    // A link to the source cell.
    CSPasteOptions link;
    link.kind = 5;
    CSCell* linked = s.GetOrCreateCell(6, 6);
    linked->PasteFrom(*s.ctx(), source, link);
    EXPECT_EQ(linked->GetFormulaString(*s.ctx()), u"=A1");
}

TEST(SpreadsheetCell, MovingKeepsWhatTheCellShowed)
{
    FormatTables tables;
    RecordingSheet s;
    const BYTE blue = NearestAppPaletteIndex(RGB(0, 0, 255));
    s.rows[0] = Background(blue);
    CSCell* cell = s.GetOrCreateCell(0, 0);
    cell->SetValue(*s.ctx(), CCCellValue(1.0));
    s.MoveCell(0, 0, 0, 9, FALSE);
    CSCell* moved = s.FindCell(9, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(PaletteIndexToRGB(RecordOf(moved).background), RGB(0, 0, 255));
    EXPECT_TRUE(RecordOf(moved).IsSet(CSCF_BACKGROUND));
}

TEST(SpreadsheetCell, AMergeSpanLivesWithTheCellsOtherRarePartsAndAPlainCellHasNone)
{
    // The span of a merge's anchor is kept beside its comment and conditional format: a plain
    // cell, or one whose span went, carries nothing of them, and a comment's coming and going
    // leaves the span as set.
    FormatTables tables;
    CSCellContainer s;
    CSCell* plain = s.GetOrCreateCell(0, 0);
    plain->SetMergeSpan(0, 0);
    EXPECT_FALSE(plain->HasExtras());
    EXPECT_FALSE(plain->IsMerged());
    const struct {
        int columns, rows;
    } spans[] = {{3, 2}, {0, 7}, {255, 65535}, {1, 0}};
    for (const auto& span : spans) {
        CSCell* anchor = s.GetOrCreateCell(5, 2);
        anchor->SetMergeSpan(span.columns, span.rows);
        EXPECT_TRUE(anchor->IsMerged());
        anchor->SetComment(std::make_unique<CSCommentData>(anchor));
        anchor->SetComment(nullptr);
        EXPECT_EQ(anchor->GetMergeColumns(), span.columns);
        EXPECT_EQ(anchor->GetMergeRows(), span.rows);
        anchor->SetMergeSpan(0, 0);
        EXPECT_FALSE(anchor->IsMerged());
        EXPECT_EQ(anchor->GetMergeColumns(), 0);
        EXPECT_EQ(anchor->GetMergeRows(), 0);
    }
    EXPECT_FALSE(plain->HasExtras());
}

TEST(SpreadsheetCell, ContentKindOnAProtectedSheet)
{
    FormatTables tables;
    RecordingSheet s;
    CSCell* c = s.GetOrCreateCell(0, 0);
    c->SetValue(*s.ctx(), CCCellValue(3.0));
    EXPECT_EQ(c->GetContentKind(), 3);
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    c->ApplyFormat(*s.ctx(), locked);
    EXPECT_EQ(c->GetContentKind(), 3);
    s.Protect(u"");
    EXPECT_EQ(c->GetContentKind(), 13);
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    c->ApplyFormat(*s.ctx(), hidden);
    EXPECT_EQ(c->GetContentKind(), 14);
}
