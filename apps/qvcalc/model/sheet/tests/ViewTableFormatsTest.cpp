#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "apps/qvcalc/model/sheet/ViewTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using calctest::FormatTables;

namespace {

constexpr int kLastRow = 65535;

CSFormat Bold()
{
    CSFormat f;
    f.Record().SetBold(true);
    return f;
}

CSFormat Italic()
{
    CSFormat f;
    f.Record().SetItalic(true);
    return f;
}

bool ShowsBold(const CSViewTable& s, int col, int row)
{
    CSFormat f;
    s.GetDisplayFormatAt(f, col, row);
    return f.Record().IsBold();
}

// A sheet that records its warnings instead of showing them.
class WarningSheet : public CSTable {
public:
    void Warn(UINT id) override { warnings.push_back(id); }
    std::vector<UINT> warnings;
};

} // namespace

TEST(LineFormats, WholeColumnsGoIntoTheirRecordsAndCellsKeepNothing)
{
    FormatTables tables;
    CSViewTable s;
    CSCell* b3 = s.GetOrCreateCell(2, 1);
    b3->SetText(*s.ctx(), u"x");
    b3->ApplyFormat(*s.ctx(), Bold());
    s.ApplyFormatToRange({1, 0, 2, kLastRow}, Bold(), nullptr);
    ASSERT_NE(s.GetColumnRecord(1), nullptr);
    ASSERT_NE(s.GetColumnRecord(2), nullptr);
    EXPECT_TRUE(s.GetColumnRecord(2)->Record().IsBold());
    // The cell's own bold is what the column gives now: it is not stored twice.
    EXPECT_FALSE(tables.records.GetAt(b3->GetRecordIndex()).IsSet(CSCF_BOLD));
    // Positions without cells show it; new cells inherit it.
    EXPECT_TRUE(ShowsBold(s, 2, 40000));
    EXPECT_FALSE(ShowsBold(s, 3, 0));
    CSFormat shown;
    s.GetOrCreateCell(900, 1)->GetDisplayFormat(shown, false);
    EXPECT_TRUE(shown.Record().IsBold());

    // Whole rows go into row records; the column still wins where both set a value.
    CSFormat notBold;
    notBold.Record().SetBold(false);
    s.ApplyFormatToRange({0, 5, 255, 5}, notBold, nullptr);
    ASSERT_NE(s.GetRowRecord(5), nullptr);
    EXPECT_FALSE(ShowsBold(s, 0, 5));
    EXPECT_TRUE(ShowsBold(s, 1, 5));

    // A range that is not whole lines touches no record.
    s.ApplyFormatToRange({4, 0, 4, 9}, Bold(), nullptr);
    EXPECT_EQ(s.GetColumnRecord(4), nullptr);
}

TEST(LineFormats, WholeSheetBoldStripsLineBoldAndKeepsOtherAttributes)
{
    FormatTables tables;
    CSViewTable s;
    CSFormat boldItalic = Italic();
    boldItalic.Record().SetBold(false);
    s.ApplyFormatToRange({0, 3, 255, 3}, boldItalic, nullptr);
    s.ApplyFormatToRange({6, 0, 6, kLastRow}, Bold(), nullptr);
    s.ApplyFormatToRange({0, 0, 255, kLastRow}, Bold(), nullptr);
    EXPECT_TRUE(s.GetDefaultRecord().Record().IsBold());
    // The column's record held bold alone: it is gone.
    EXPECT_EQ(s.GetColumnRecord(6), nullptr);
    // The row stays italic but no longer overrides bold.
    ASSERT_NE(s.GetRowRecord(3), nullptr);
    EXPECT_TRUE(s.GetRowRecord(3)->Record().IsSet(CSCF_ITALIC));
    EXPECT_FALSE(s.GetRowRecord(3)->Record().IsSet(CSCF_BOLD));
    EXPECT_TRUE(ShowsBold(s, 0, 3));
    EXPECT_TRUE(ShowsBold(s, 200, 60000));
}

TEST(LineFormats, ColumnBackgroundsAndNoFill)
{
    FormatTables tables;
    CSViewTable s;
    CSFormat fill;
    fill.Record().SetBackground(5);
    s.ApplyFormatToRange({2, 0, 2, kLastRow}, fill, nullptr);
    ASSERT_NE(s.GetColumnRecord(2), nullptr);
    EXPECT_TRUE(s.GetColumnRecord(2)->Record().IsSet(CSCF_BACKGROUND));
    // A format that removes fills takes the column's away, and the empty record goes.
    CSFormat noFill;
    noFill.Record().flags |= CSCF_NOFILL;
    s.ApplyFormatToRange({2, 0, 2, kLastRow}, noFill, nullptr);
    EXPECT_EQ(s.GetColumnRecord(2), nullptr);
}

TEST(LineFormats, OuterBordersOfWholeLinesGoIntoTheEdgeRecords)
{
    FormatTables tables;
    CSViewTable s;
    s.GetOrCreateCell(7, 3)->SetText(*s.ctx(), u"edge");
    CSFormat outline;
    outline.Record().SetLeftBorder(1);
    outline.Record().SetTopBorder(2);
    outline.Record().SetRightBorder(1);
    outline.Record().SetBottomBorder(1);
    // Columns B:D: left and right sides into the records of B and D, top and bottom per cell.
    s.ApplyOuterBorders({1, 0, 3, kLastRow}, outline, 0);
    ASSERT_NE(s.GetColumnRecord(1), nullptr);
    ASSERT_NE(s.GetColumnRecord(3), nullptr);
    EXPECT_EQ(s.GetColumnRecord(1)->Record().GetBorderStyle(0), 1);
    EXPECT_EQ(s.GetColumnRecord(3)->Record().GetBorderStyle(2), 1);
    EXPECT_EQ(s.GetColumnRecord(2), nullptr);
    CSFormat f;
    s.GetDisplayFormatAt(f, 3, 30000);
    EXPECT_EQ(f.Record().GetBorderStyle(2), 1);
    s.GetDisplayFormatAt(f, 2, 0);
    EXPECT_EQ(f.Record().GetBorderStyle(1), 2);
    EXPECT_NE(s.FindCell(0, 2), nullptr);
    // The existing cell of the edge column shows the side too.
    s.GetDisplayFormatAt(f, 3, 7);
    EXPECT_EQ(f.Record().GetBorderStyle(2), 1);
    EXPECT_EQ(s.GetRowRecord(0), nullptr);
}

TEST(LineFormats, MergeKeepsTheBordersEveryEdgeShares)
{
    FormatTables tables;
    CSViewTable s;
    CSFormat top;
    top.Record().SetTopBorder(1);
    s.ApplyFormatToRange({1, 1, 3, 1}, top, nullptr);
    CSFormat left;
    left.Record().SetLeftBorder(2);
    s.ApplyFormatToRange({1, 1, 1, 2}, left, nullptr);
    // Only part of the right edge has a border: it is not kept.
    CSFormat right;
    right.Record().SetRightBorder(1);
    s.ApplyFormatToRange({3, 1, 3, 1}, right, nullptr);
    s.MergeAndCenterKeepingBorders({1, 1, 3, 2});
    ASSERT_TRUE(s.IsMergedRegion({1, 1, 3, 2}));
    CSFormat f;
    s.GetDisplayFormatAt(f, 1, 1);
    EXPECT_EQ(f.Record().GetBorderStyle(1), 1);
    EXPECT_EQ(f.Record().GetBorderStyle(0), 2);
    EXPECT_EQ(f.Record().GetHAlign(), 1);
    EXPECT_EQ(f.Record().GetVAlign(), 1);
}

TEST(LineFormats, InheritedProtectionAndHiddenReferences)
{
    FormatTables tables;
    const CSAppSettings saved = CSAppSettings::Get();
    CSAppSettings::Get().lock = 1;
    CSAppSettings::Get().hide = 0;
    CSViewTable s;
    CSAppSettings::Get() = saved;
    // A cell without its own Hide part, in a hidden row, in a column without one.
    s.GetOrCreateRowRecord(4)->Engine().SetHide(TRUE);
    s.GetOrCreateColumnRecord(2)->Record().SetBold(true);
    s.GetOrCreateCell(4, 2)->SetText(*s.ctx(), u"=1");
    EXPECT_TRUE(s.IsCellHidden(4, 2));
    EXPECT_TRUE(s.GetInheritedHide(4, 9));
    EXPECT_FALSE(s.GetInheritedHide(5, 2));
    const CCRCRef hiddenCell(2, 4), plainCell(2, 5);
    EXPECT_TRUE(s.IsReferenceHidden(&hiddenCell));
    EXPECT_FALSE(s.IsReferenceHidden(&plainCell));
    const CCRegionRef region(0, 0, 3, 9), above(0, 0, 3, 3);
    EXPECT_TRUE(s.IsReferenceHidden(&region));
    EXPECT_FALSE(s.IsReferenceHidden(&above));
    EXPECT_TRUE(s.RangeHasHiddenCells({0, 0, 255, 4}));

    // The application default locks every cell: every range has locked cells.
    EXPECT_TRUE(s.RangeHasLockedCells({9, 9, 9, 9}));
    s.GetDefaultRecord().Engine().SetLock(FALSE);
    EXPECT_FALSE(s.GetInheritedLock(9, 9));
    EXPECT_TRUE(s.RangeHasLockedCells({9, 9, 9, 9}));
}

TEST(LineFormats, PrecisionOnAColumnGivesFormulasTheFixedType)
{
    FormatTables tables;
    CSViewTable s;
    s.GetOrCreateColumnRecord(3)->Engine().SetNFPrecision(2);
    CCNumberFormat n;
    n.setType(0);
    s.ApplyInheritedNumberFormat(0, n, 3);
    EXPECT_EQ(n.getType(), 1);
    EXPECT_EQ(n.getPrecision(), 2);
    // Another column leaves a General format alone; types above 1 are never touched.
    CCNumberFormat general;
    s.ApplyInheritedNumberFormat(0, general, 4);
    EXPECT_EQ(general.getType(), 0);
    CCNumberFormat percent;
    percent.setType(4);
    s.ApplyInheritedNumberFormat(0, percent, 3);
    EXPECT_EQ(percent.getType(), 4);
    EXPECT_FALSE(percent.isPrecision());
    // The row's type, then the column's precision.
    s.GetOrCreateRowRecord(1)->Engine().SetNFType(2);
    CCNumberFormat both;
    s.ApplyInheritedNumberFormat(1, both, 3);
    EXPECT_EQ(both.getType(), 2);
    EXPECT_EQ(both.getPrecision(), 2);
}

TEST(LineFormats, HiddenReferencesOfAProtectedSheetRegisterNothing)
{
    FormatTables tables;
    WarningSheet s;
    s.GetOrCreateColumnRecord(1)->Engine().SetHide(TRUE);
    const CCRCRef hidden(1, 0), open(2, 0), dependent(5, 5);
    EXPECT_EQ(s.RegisterDependentChecked(hidden, dependent), 1);
    s.Protect(u"");
    EXPECT_EQ(s.RegisterDependentChecked(hidden, dependent), 0);
    EXPECT_EQ(s.warnings, std::vector<UINT>{CSMSG_HIDDEN});
    EXPECT_EQ(s.RegisterDependentChecked(open, dependent), 1);
    EXPECT_EQ(s.warnings.size(), 1u);
}

TEST(LineFormats, PlainRangesHaveNoBordersAndPrintedColoursOnlyWhenAsked)
{
    FormatTables tables;
    CSViewTable s;
    SSPrintViewOptions noColours{0, 0}, colours{0x80, 0x800};
    EXPECT_FALSE(s.IsRangePlain({0, 0, 5, 5}, &noColours)); // no used area
    s.GetOrCreateCell(3, 3)->SetText(*s.ctx(), u"x");
    EXPECT_TRUE(s.IsRangePlain({0, 0, 5, 5}, &noColours));
    EXPECT_FALSE(s.IsRangePlain({4, 4, 9, 9}, &noColours)); // beyond the used area
    // A background counts only when the printer prints cell colours.
    CSFormat fill;
    fill.Record().SetBackground(5);
    s.ApplyFormatToRange({1, 1, 1, 1}, fill, nullptr);
    EXPECT_TRUE(s.IsRangePlain({0, 0, 3, 3}, &noColours));
    EXPECT_FALSE(s.IsRangePlain({0, 0, 3, 3}, &colours));
    EXPECT_TRUE(s.IsRangePlain({2, 2, 3, 3}, &colours));
    // A border anywhere, an inherited one too (a whole column's), is not plain.
    CSFormat line;
    line.Record().SetBottomBorder(1);
    s.ApplyFormatToRange({2, 0, 2, kLastRow}, line, nullptr);
    EXPECT_FALSE(s.IsRangePlain({2, 2, 3, 3}, &noColours));
    EXPECT_TRUE(s.IsRangePlain({3, 2, 3, 3}, &noColours));
}

TEST(LineFormats, NewApplicationDefaultsLeaveTheRecordsWhatTheyRepeat)
{
    FormatTables tables;
    CSAppSettings::Get() = CSAppSettings();
    CSViewTable s;
    CSFormat big;
    big.Record().size = 14;
    big.Record().flags |= CSCF_SIZE;
    s.ApplyFormatToRange({0, 4, s.GetLastColumn(), 4}, big, nullptr); // row 5 at 14 points
    CSFormat bigBold = big;
    bigBold.Record().SetBold(true);
    s.ApplyFormatToRange({2, 0, 2, kLastRow}, bigBold, nullptr); // column C bold at 14
    CSCell* cell = s.GetOrCreateCell(7, 7);
    cell->SetText(*s.ctx(), u"x");
    cell->ApplyFormat(*s.ctx(), big);
    ASSERT_TRUE(tables.records.GetAt(cell->GetRecordIndex()).IsSet(CSCF_SIZE));

    const CSAppSettings before = CSAppSettings::Get();
    EXPECT_FALSE(s.ApplyApplicationDefaults(before)); // nothing changed
    CSAppSettings::Get().fontSize = 14;
    CSAppSettings::Get().columnSize = 80;
    CSAppSettings::Get().maxRow = 999;
    EXPECT_TRUE(s.ApplyApplicationDefaults(before));
    EXPECT_EQ(s.GetRowRecord(4), nullptr); // it only repeated the default
    ASSERT_NE(s.GetColumnRecord(2), nullptr);
    EXPECT_TRUE(s.GetColumnRecord(2)->Record().IsBold());
    EXPECT_FALSE(s.GetColumnRecord(2)->Record().IsSet(CSCF_SIZE));
    EXPECT_FALSE(tables.records.GetAt(cell->GetRecordIndex()).IsSet(CSCF_SIZE));
    EXPECT_EQ(s.GetDefaultColumnWidth(), 80);
    EXPECT_EQ(s.GetLastRow(), 999);
    // Spelling options alone count as a change too.
    CSAppSettings spelling = CSAppSettings::Get();
    spelling.autoRecognize = 1;
    EXPECT_TRUE(s.ApplyApplicationDefaults(spelling));
    CSAppSettings::Get() = CSAppSettings();
}

namespace {

// A sheet whose next cell change fails as memory running out would.
class FailingSheet : public WarningSheet {
public:
    bool failNext = false;
    void NotifyCellChanged(const CSCell& cell, const CCCellValue& oldShown, const CSFormat& oldFormat,
                           const CCCellValue& newShown, const CSFormat& newFormat) override
    {
        if (failNext) {
            failNext = false;
            AfxThrowMemoryException();
        }
        WarningSheet::NotifyCellChanged(cell, oldShown, oldFormat, newShown, newFormat);
    }
};

} // namespace

TEST(SheetClipboard, ACutThatFailsWhileClearingLeavesNoSessionOpen)
{
    FormatTables tables;
    FailingSheet s;
    s.GetOrCreateCell(0, 0)->SetText(*s.ctx(), u"5");
    s.failNext = true;
    s.CutRange({0, 0, 0, 0});
    EXPECT_EQ(s.warnings, std::vector<UINT>{CSMSG_NO_MEMORY});
    // The clearing's own session too: none is left holding back recalculation.
    EXPECT_EQ(s.GetSessionCount(), 0);
}

namespace {

// Writes the progress a sheet reports as text: "id/span" to begin, "+n" a stage, "." the end.
class ProgressSheet : public WarningSheet {
public:
    std::string log;
    void BeginProgressWithId(UINT id, int span) override
    {
        log += (log.empty() ? "" : " ") + std::to_string(id) + "/" + std::to_string(span);
        WarningSheet::BeginProgressWithId(id, span);
    }
    void NextProgressStage(int span) override
    {
        log += " +" + std::to_string(span);
        WarningSheet::NextProgressStage(span);
    }
    void EndProgress() override { log += " ."; }
};

} // namespace

TEST(SheetClipboard, BlockTransfersReportTheirProgressStages)
{
    FormatTables tables;
    ProgressSheet s;
    s.GetOrCreateCell(0, 0)->SetText(*s.ctx(), u"1");
    s.GetOrCreateCell(1, 0)->SetText(*s.ctx(), u"2");
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* log;
    } cases[] = {
        {"copy", [&] { s.CopyRange({0, 0, 0, 0}); }, "10101/100 ."},
        {"paste", [&] { CSCellTransfer t; s.PasteFromClipboard({4, 4, 4, 4}, t); }, "10099/0 +25 +75 ."},
        {"cut", [&] { s.CutRange({4, 4, 4, 4}); }, "10100/0 +25 +75 ."},
        {"move", [&] { s.MoveCells({0, 0, 0, 0}, 0, 2, 0, 0); }, "10126/100 ."},
        {"move inserting", [&] { s.MoveCells({0, 2, 0, 2}, 2, 0, 0, 1); }, "10096/0 +20 +80 . 10126/100 ."},
        {"block copy", [&] { s.CopyBlock({1, 0, 1, 0}, {1, 1, 1, 1}, 15, 0); }, "10105/0 +1 +99 ."},
        {"fill from an edge", [&] { s.FillFromEdge({1, 0, 1, 3}, 8); }, "10105/0 +1 +99 ."},
        {"fill by dragging", [&] { s.FillByDrag({1, 0, 1, 0}, {1, 1, 1, 5}, CSFILL_DOWN, false); }, "10105/0 +1 +99 ."},
        {"clear", [&] { s.ClearRange({1, 1, 1, 5}, 15); }, "10094/100 ."},
        {"undo", [&] { s.Undo(); }, "10124/0 ."},
        {"redo", [&] { s.Redo(); }, "10125/0 ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.log.clear();
        c.edit();
        EXPECT_EQ(s.log, c.log);
    }
    EXPECT_TRUE(s.warnings.empty());
}

namespace {

// Counts the progress a sizing loop reports: its begin and end, its steps and the last percent.
class StepSheet : public WarningSheet {
public:
    int begun = 0, ended = 0, steps = 0, percent = -1;
    void BeginProgress(int span) override
    {
        ++begun;
        WarningSheet::BeginProgress(span);
    }
    void StepProgress(int step) override
    {
        ++steps;
        percent = ProgressPercent(step);
    }
    void EndProgress() override { ++ended; }
};

} // namespace

TEST(LineSizes, SizingAndBestFitReportProgressPerLineOrCell)
{
    FormatTables tables;
    StepSheet s;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            s.GetOrCreateCell(WORD(row), BYTE(col))->SetText(*s.ctx(), u"wide text here");
    const struct {
        const char* what;
        std::function<void()> size;
        int steps;
    } cases[] = {
        {"row heights", [&] { s.CSViewTable::SetRowHeights({0, 2, 0, 11}, 40); }, 10},
        {"column widths", [&] { s.CSViewTable::SetColumnWidths({1, 0, 4, 0}, 90); }, 4},
        {"rows back to the default", [&] { s.CSViewTable::SetRowHeights({0, 0, 0, 20}, s.GetDefaultRowHeight()); }, 10},
        {"best-fit rows", [&] { s.CSViewTable::FitRowHeights({0, 0, 0, 3}); }, 12},
        {"best-fit columns", [&] { s.CSViewTable::FitColumnWidths({0, 0, 1, -1}); }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.begun = s.ended = s.steps = 0;
        s.percent = -1;
        c.size();
        EXPECT_EQ(s.begun, 1);
        EXPECT_EQ(s.ended, 1);
        EXPECT_EQ(s.steps, c.steps);
        EXPECT_EQ(s.percent, 100) << "the last step is the whole";
    }
}
