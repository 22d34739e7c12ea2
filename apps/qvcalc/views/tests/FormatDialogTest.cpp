// Format Cells from the sheet view: the selection's common format, the page it opens on, and
// the result applied range by range.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/formatdlg/FormatAndStyleDialog.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/formatdlg/ColorCtrl.h"
#include "apps/qvcalc/formatdlg/CellPages.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/FormatDialogCommands.h"
#include "support/qvcells/CellValue.h"

#include <memory>

namespace {

using viewtest::ViewTest;

class FormatCells : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        CSFormatAndStyleDialog::ResetRememberedChoicesForTesting();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        CSFormatAndStyleDialog::ResetRememberedChoicesForTesting();
        ViewTest::TearDown();
    }
    CSFormat Display(int col, int row)
    {
        CSFormat f;
        grid().GetDisplayFormat(col, row, f);
        return f;
    }
    void Format(const RECT& r, void (*set)(CSCellFormat&))
    {
        CSFormat f;
        set(f.Record());
        sheet().ApplyFormatToRange(CSRange{r.left, r.top, r.right, r.bottom}, f, nullptr);
    }
};

TEST_F(FormatCells, TheCommonFormatMarksWhatDiffers)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(1, 0, u"b");
    Format({0, 0, 1, 0}, [](CSCellFormat& r) { r.SetItalic(true); });
    Format({0, 0, 0, 0}, [](CSCellFormat& r) { r.SetBold(true); });
    grid().SelectRangeWithActive(RECT{0, 0, 1, 0}, POINT{0, 0});
    CSFormat common;
    const DWORD mixed = CSFormatDialogCommands::CommonFormat(grid(), common);
    EXPECT_TRUE(mixed & CSCF_BOLD);
    EXPECT_FALSE(mixed & CSCF_ITALIC);
    EXPECT_FALSE(common.Record().IsSet(CSCF_BOLD)) << "differing attributes are left open";
    EXPECT_TRUE(common.Record().IsSet(CSCF_ITALIC));
}

// The fill page opens on no colour for cells without a fill of their own (they show the default
// format's white), on the colour of cells that share one, and on no colour where fills differ;
// only a click on the page changes the fills, and the no-colour box takes a fill away.
TEST_F(FormatCells, TheFillPageOpensOnTheCellsOwnFillAndOnlyAChoiceThereChangesIt)
{
    const BYTE yellow = BYTE(qvcalc::CSColorCtrl::NearestColorIndex(RGB(255, 255, 0)));
    auto own = [&](int col, int row) {
        return Display(col, row).Record().IsSet(CSCF_BACKGROUND) &&
               Display(col, row).Record().background != Display(9, 30).Record().background;
    };
    const struct {
        const char* what;
        RECT filled;    // given a yellow fill first; left > right: none
        RECT selection;
        DWORD opensOn;  // the page's colour
        int click;      // the grid entry clicked, -2 none
        bool b2Filled, c2Filled;
    } cases[] = {
        {"a new cell", {1, 0, 0, 0}, {1, 1, 1, 1}, CSCOLOR_NONE, -2, false, false},
        {"a filled cell", {1, 1, 1, 1}, {1, 1, 1, 1}, DWORD(PaletteIndexToRGB(yellow) & 0xFFFFFF), -2, true, false},
        {"fills that differ, OK alone", {1, 1, 1, 1}, {1, 1, 2, 1}, CSCOLOR_NONE, -2, true, false},
        {"the no-colour box on a filled cell", {1, 1, 2, 1}, {1, 1, 1, 1}, DWORD(PaletteIndexToRGB(yellow) & 0xFFFFFF), -1,
         false, true},
        {"the no-colour box on fills that differ", {1, 1, 1, 1}, {1, 1, 2, 1}, CSCOLOR_NONE, -1, false, false},
    };
    for (const auto& c : cases) {
        sheet().ClearRange(CSRange{0, 0, 10, 10}, 15);
        sheet().SetCellText(1, 1, u"b");
        sheet().SetCellText(2, 1, u"c");
        if (c.filled.left <= c.filled.right) {
            CSFormat f;
            f.Record().SetBackground(yellow);
            sheet().ApplyFormatToRange(CSRange{c.filled.left, c.filled.top, c.filled.right, c.filled.bottom}, f, nullptr);
        }
        grid().SelectRangeWithActive(c.selection, POINT{c.selection.left, c.selection.top});
        CSFormatAndStyleDialog d(sheet().ctx(), book);
        CSFormat common;
        const DWORD mixed = CSFormatDialogCommands::CommonFormat(grid(), common);
        d.Sheet().LoadFormat(mixed, common, CCCellValue());
        EXPECT_EQ(d.Sheet().FillPage().colour, c.opensOn) << c.what;
        ASSERT_TRUE(d.Create(CSIDD_FORMAT_AND_STYLE, nullptr)) << c.what;
        if (c.click > -2) {
            d.Sheet().FillPage().grid.selection = c.click;
            d.Sheet().FillPage().OnGridClick();
        }
        CSFormatDialogCommands::ApplyDialogResult(grid(), d);
        d.DestroyWindow();
        EXPECT_EQ(own(1, 1), c.b2Filled) << c.what;
        EXPECT_EQ(own(2, 1), c.c2Filled) << c.what;
        EXPECT_FALSE(own(1, 3)) << c.what;
    }
}

TEST_F(FormatCells, TheResultGoesOverEachRangeAsAStepOfItsOwn)
{
    // B2 has a left edge the dialog's border page knows nothing of.
    sheet().SetCellText(1, 1, u"v");
    sheet().SetCellText(5, 5, u"w");
    sheet().SetCellText(3, 3, u"out");
    Format({1, 1, 1, 1}, [](CSCellFormat& r) {
        r.SetLeftBorder(2);
        r.flags |= CSCF_LEFTSTYLE;
    });
    ASSERT_EQ(Display(1, 1).Record().GetBorderStyle(0), 2);
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    grid().AddRange(RECT{5, 5, 5, 5}, POINT{5, 5});
    CSFormatAndStyleDialog d(sheet().ctx(), book);
    CSFormat start;
    d.Sheet().LoadFormat(0, start, CCCellValue());
    ASSERT_TRUE(d.Create(CSIDD_FORMAT_AND_STYLE, nullptr));
    d.Sheet().FillPage().grid.selection = 6;
    d.Sheet().FillPage().OnGridClick();
    const size_t steps = sheet().GetUndoStackSize();
    CSFormatDialogCommands::ApplyDialogResult(grid(), d);
    d.DestroyWindow();
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 2);
    const CSFormat b2 = Display(1, 1);
    EXPECT_TRUE(b2.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(b2.Record().background, Display(5, 5).Record().background);
    EXPECT_EQ(b2.Record().GetBorderStyle(0), 2) << "no lines from the border page: the edge stays";
    EXPECT_NE(Display(3, 3).Record().background, b2.Record().background) << "outside the selection";
}

TEST_F(FormatCells, TheFontLauncherOpensOnTheFontPageAndCancelChangesNothing)
{
    sheet().SetCellText(0, 0, u"x");
    const struct {
        UINT id;
        int page;
    } cases[] = {{ID_S_GROUP_FONT_OPTION, 2}, {ID_S_FORMAT_CELLS_MENU, 0}, {ID_S_FORMAT_CELLS, 0},
                 {ID_S_NF_GALLERY_MORE, 0}};
    for (const auto& c : cases) {
        // The page the last dialog closed on does not choose where the next one opens.
        CSFormatAndStyleDialog::ResetRememberedChoicesForTesting();
        CSCellFormatDialog::LastPageIndex() = 3;
        const size_t steps = sheet().GetUndoStackSize();
        HeadlessScriptSetForTesting({{u"#11331", IDCANCEL, {}}});
        ::SendMessageW(hwnd(), WM_COMMAND, c.id, 0);
        EXPECT_EQ(sheet().GetUndoStackSize(), steps) << c.id;
        EXPECT_EQ(CSCellFormatDialog::LastPageIndex(), 3) << "Cancel keeps it, " << c.id;
        // OK stores the page it was on: the one it opened on.
        HeadlessScriptSetForTesting({{u"#11331", IDOK, {}}});
        ::SendMessageW(hwnd(), WM_COMMAND, c.id, 0);
        EXPECT_EQ(CSCellFormatDialog::LastPageIndex(), c.page) << c.id;
    }
    HeadlessScriptSetForTesting({});
}

} // namespace
