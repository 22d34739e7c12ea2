// The format properties pane in the program's main frame: it is the pane of string 10678 that
// hiding another pane activates, it follows the active cell while it is the active pane, and its
// changes reach the active sheet's selection.
#include "apps/qvcalc/formatdlg/PropertiesPane.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/views/FormatCommands.h"

namespace {

using PropertiesPaneInFrame = frametest::ProgramTest;

} // namespace

TEST_F(PropertiesPaneInFrame, ItFollowsTheActiveCellAndFormatsTheSelection)
{
    auto* pane = FramePane<CSPropertiesPane>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(frame->ShowTaskPane(CString(u"Pivot Table Fields"), FALSE)) << "hiding activates the format pane";
    EXPECT_EQ(panes->getActivePane(), pane);

    CSFormat red;
    red.Record().SetBackground(NearestAppPaletteIndex(RGB(255, 0, 0)));
    sheet->SetCellText(1, 1, u"x");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    CSFormatCommands::ApplyFormatToSelection(grid(), red, nullptr);
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    frame->NotifySelectionFormat();
    CXTPPropertyGridItem* background = pane->GetGrid().FindItem(CSPropertiesPane::IdBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetValue(), CString(u"255; 0; 0"));

    // Right alignment over the selected block; the pane shows the cell's new format.
    CXTPPropertyGridItem* align = pane->GetGrid().FindItem(CSPropertiesPane::IdHAlign);
    ASSERT_NE(align, nullptr);
    align->OnValueChanged(align->GetConstraints()->GetAt(2));
    for (const POINT p : {POINT{1, 1}, POINT{2, 2}}) {
        CSFormat shown;
        grid().GetDisplayFormat(p.x, p.y, shown);
        EXPECT_EQ(shown.Record().GetHAlign(), 2) << p.x << "," << p.y;
    }
    CSFormat kept;
    grid().GetDisplayFormat(1, 1, kept);
    EXPECT_TRUE(kept.Record().IsSet(CSCF_BACKGROUND)) << "only the changed attribute is applied";

    // Another cell while the pane is active: its format is shown.
    grid().SelectRangeWithActive(RECT{5, 5, 5, 5}, POINT{5, 5});
    frame->NotifySelectionFormat();
    EXPECT_EQ(align->GetValue(), CString(u"Left"));
}

TEST_F(PropertiesPaneInFrame, TheSheetViewsOwnSelectionChangeShowsTheFormat)
{
    auto* pane = FramePane<CSPropertiesPane>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(frame->ShowTaskPane(CString(u"Pivot Table Fields"), FALSE));
    CSFormat red;
    red.Record().SetBackground(NearestAppPaletteIndex(RGB(255, 0, 0)));
    sheet->SetCellText(3, 3, u"x");
    grid().SelectRangeWithActive(RECT{3, 3, 3, 3}, POINT{3, 3});
    CSFormatCommands::ApplyFormatToSelection(grid(), red, nullptr);
    grid().SelectRangeWithActive(RECT{6, 6, 6, 6}, POINT{6, 6});
    // No idle step: the view's selection change alone tells the active pane.
    grid().SelectRangeWithActive(RECT{3, 3, 3, 3}, POINT{3, 3});
    const CSCellFormat& shown = pane->GetCurrentFormat().Record();
    ASSERT_TRUE(shown.IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(PaletteIndexToRGB(shown.background), RGB(255, 0, 0));
}
