// The format commands through the window: toggles follow the active cell, alignment marks,
// the size steps, typed sizes, single-side borders and no border, one undo step per range, and
// the editor taking the font while a cell is edited.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlComboBox.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "platform/gdi/Gdi.h"

#include <string>

namespace {

using viewtest::ViewTest;

BOOL StepStrings(HINSTANCE h, UINT id, std::u16string& out)
{
    if (id == 10164) {
        out = u"8\n9\n10\n11\n12\n14";
        return TRUE;
    }
    return viewtest::Strings(h, id, out);
}

class FormatCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        qvmfc::SetStringLoader(StepStrings);
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    CSFormat Shown(int col, int row)
    {
        CSFormat f;
        grid().GetDisplayFormat(col, row, f);
        return f;
    }
    void Select(const RECT& r, POINT active) { grid().SetCurrentRange(r, active); }
};

TEST_F(FormatCommand, TogglesFollowTheActiveCell)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(0, 1, u"b");
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_FONT_BOLD);
    EXPECT_TRUE(Shown(0, 0).Record().IsBold());
    EXPECT_TRUE(CSFormatCommands::IsChecked(grid(), ID_FONT_BOLD));
    // The active cell is bold: the whole selection becomes not bold.
    Select(RECT{0, 0, 0, 1}, POINT{0, 0});
    Command(ID_S_FONT_BOLD);
    EXPECT_FALSE(Shown(0, 0).Record().IsBold());
    EXPECT_FALSE(Shown(0, 1).Record().IsBold());
    Select(RECT{0, 1, 0, 0}, POINT{0, 1});
    Command(ID_FONT_BOLD);
    EXPECT_TRUE(Shown(0, 0).Record().IsBold());
    EXPECT_TRUE(Shown(0, 1).Record().IsBold());
}

TEST_F(FormatCommand, AlignmentMarks)
{
    sheet().SetCellText(1, 1, u"x");
    Select(RECT{1, 1, 1, 1}, POINT{1, 1});
    // Inherited: no horizontal mark; the vertical mark shows the code whether set or not.
    for (UINT id : {ID_S_HALIGN_LEFT, ID_S_HALIGN_CENTER, ID_S_HALIGN_RIGHT})
        EXPECT_FALSE(CSFormatCommands::IsChecked(grid(), id)) << id;
    CSFormat shown;
    grid().GetDisplayFormat(1, 1, shown);
    const UINT vertical[] = {ID_S_VALIGN_TOP, ID_S_VALIGN_CENTER, ID_S_VALIGN_BOTTOM};
    EXPECT_TRUE(CSFormatCommands::IsChecked(grid(), vertical[shown.Record().GetVAlign() % 3]));
    struct Case {
        UINT command;
        UINT checked;
    };
    for (Case c : {Case{ID_S_HALIGN_LEFT, ID_PARA_LEFT}, Case{ID_PARA_CENTER, ID_S_HALIGN_CENTER},
                   Case{ID_S_HALIGN_RIGHT, ID_PARA_RIGHT}, Case{ID_S_VALIGN_CENTER, ID_PREZ_VERTICAL_CENTER},
                   Case{ID_PREZ_VERTICAL_BOTTOM, ID_S_VALIGN_BOTTOM}}) {
        Command(c.command);
        EXPECT_TRUE(CSFormatCommands::IsChecked(grid(), c.checked)) << c.command;
    }
    Command(ID_S_WRAP);
    EXPECT_TRUE(CSFormatCommands::IsChecked(grid(), ID_S_WRAP));
    Command(ID_S_WRAP);
    EXPECT_FALSE(CSFormatCommands::IsChecked(grid(), ID_S_WRAP));
    Command(ID_S_FORMAT_HIDEZERO);
    EXPECT_TRUE(CSFormatCommands::IsChecked(grid(), ID_S_FORMAT_HIDEZERO));
}

TEST_F(FormatCommand, SizeStepsAndTypedSizes)
{
    struct Case {
        int size, up, down;
    };
    for (Case c : {Case{11, 12, 10}, Case{13, 14, 12}, Case{8, 9, 0}, Case{14, 0, 12}, Case{20, 0, 0}}) {
        EXPECT_EQ(CSFormatCommands::NextFontSize(c.size, true), c.up) << c.size;
        EXPECT_EQ(CSFormatCommands::NextFontSize(c.size, false), c.down) << c.size;
    }
    // Formats go to the cells that exist.
    sheet().SetCellText(0, 0, u"1");
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_FORMAT_FONT_SIZE_INCREASE); // 10 -> 11
    EXPECT_EQ(Shown(0, 0).Record().size, 11);
    EXPECT_EQ(frame.m_fontSize, 11);
    struct Typed {
        const char16_t* text;
        int size; // afterwards
    };
    for (Typed t : {Typed{u"0", 11}, Typed{u"10.5", 10}, Typed{u"300", 10}, Typed{u"256", 10}, Typed{u"255", 255}}) {
        CSFormatCommands::ApplyTypedFontSize(grid(), t.text);
        EXPECT_EQ(Shown(0, 0).Record().size, t.size);
    }
    // The steps are always enabled and their check mark is cleared.
    for (UINT id : {UINT(ID_S_FORMAT_FONT_SIZE_INCREASE), UINT(ID_FONT_SIZE_PLUS), UINT(ID_S_FORMAT_FONT_SIZE_DECREASE),
                    UINT(ID_FONT_SIZE_MINUS)}) {
        const auto state = grid().GetCommandState(id);
        ASSERT_TRUE(state.has_value()) << id;
        EXPECT_TRUE(state->enabled) << id;
        EXPECT_EQ(state->check, 0) << id;
    }
}

TEST_F(FormatCommand, BottomBorderGoesOnTheLastRowAndNoBorderClearsInnerLines)
{
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c)
            sheet().SetCellText(c, r, u"v");
    Select(RECT{0, 0, 1, 2}, POINT{0, 0});
    Command(ID_S_FORMAT_BORDER_BOTTOM);
    EXPECT_EQ(Shown(0, 2).Record().GetBorderStyle(3), 2);
    EXPECT_EQ(Shown(1, 2).Record().GetBorderStyle(3), 2);
    EXPECT_EQ(Shown(0, 1).Record().GetBorderStyle(3), 0);
    // A style-1 bottom on the active cell is taken away.
    CSFormat thin;
    thin.Record().SetBottomBorder(1);
    sheet().ApplyFormatToRange(CSRange{0, 0, 0, 0}, thin, nullptr);
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_FORMAT_BORDER_BOTTOM);
    EXPECT_EQ(Shown(0, 0).Record().GetBorderStyle(3), 0);

    CSFormat inner;
    inner.Record().SetRightBorder(3);
    sheet().ApplyFormatToRange(CSRange{0, 1, 0, 1}, inner, nullptr);
    Select(RECT{0, 0, 1, 2}, POINT{0, 0});
    Command(ID_S_FORMAT_BORDER_NOBORDER);
    for (int r = 0; r <= 2; ++r)
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(Shown(0, r).Record().GetBorderStyle(side), 0) << r << " " << side;
}

TEST_F(FormatCommand, TwoRangesAreTwoStepsAndEditingTakesTheFont)
{
    sheet().SetCellText(0, 0, u"v");
    sheet().SetCellText(4, 4, u"v");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    grid().AddRange(RECT{3, 3, 4, 4}, POINT{3, 3});
    const size_t steps = sheet().GetUndoStackSize();
    Command(ID_S_FONT_ITALIC);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 2);
    EXPECT_TRUE(Shown(4, 4).Record().IsSet(CSCF_ITALIC));

    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    frame.BeginEdit(u"abc", CSEDIT_ENTER);
    ASSERT_NE(frame.GetCellEdit()->m_hWnd, nullptr);
    EXPECT_FALSE(CSFormatCommands::IsEnabled(grid(), ID_S_HALIGN_CENTER));
    EXPECT_TRUE(CSFormatCommands::IsEnabled(grid(), ID_S_FONT_BOLD));
    Command(ID_S_FONT_BOLD);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(frame.GetCellEdit()->GetCellFont(), sizeof lf, &lf));
    EXPECT_EQ(lf.lfWeight, 700);
    frame.CancelEdit();
}

} // namespace

namespace {

class BorderPreset : public FormatCommand {
protected:
    void Cells(int right, int bottom)
    {
        for (int r = 0; r <= bottom; ++r)
            for (int c = 0; c <= right; ++c)
                sheet().SetCellText(c, r, u"v");
    }
    int Side(int col, int row, int side) { return Shown(col, row).Record().GetBorderStyle(side); }
};

TEST_F(BorderPreset, BottomLineGridAndNoBorder)
{
    Cells(3, 4);
    // Preset 0: a style-2 line under the third row only.
    Select(RECT{0, 0, 0, 2}, POINT{0, 0});
    frame.SetBorderPreset(0);
    EXPECT_EQ(frame.m_borderPreset, 0);
    EXPECT_EQ(Side(0, 2, 3), 2);
    EXPECT_EQ(Side(0, 1, 3), 0);
    // Preset 8: every side of every cell, inner lines included.
    Select(RECT{2, 0, 3, 1}, POINT{2, 0});
    CSFormatCommands::ApplyBorderPreset(grid(), 8);
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(Side(2, 0, side), 1) << side;
        EXPECT_EQ(Side(3, 1, side), 1) << side;
    }
    // Preset 11 removes them all.
    CSFormatCommands::ApplyBorderPreset(grid(), 11);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(Side(2, 0, side), 0) << side;
    // Preset 9 on two ranges: a box each; 12 does nothing.
    grid().SelectRangeWithActive(RECT{0, 3, 0, 3}, POINT{0, 3});
    grid().AddRange(RECT{2, 3, 3, 4}, POINT{2, 3});
    CSFormatCommands::ApplyBorderPreset(grid(), 9);
    EXPECT_EQ(Side(0, 3, 0), 2);
    EXPECT_EQ(Side(0, 3, 2), 2);
    EXPECT_EQ(Side(2, 3, 0), 2);
    EXPECT_EQ(Side(3, 4, 2), 2);
    EXPECT_EQ(Side(2, 3, 2), 0);
    const size_t steps = sheet().GetUndoStackSize();
    CSFormatCommands::ApplyBorderPreset(grid(), 12);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
}

} // namespace

namespace {

TEST_F(FormatCommand, TheFramesValuesGoOnTheSelection)
{
    sheet().SetCellText(0, 0, u"v");
    sheet().SetCellText(1, 0, u"w");
    grid().SelectRangeWithActive(RECT{0, 0, 1, 0}, POINT{0, 0});
    frame.m_fontSize = 14;
    frame.ApplyFontSize();
    EXPECT_EQ(Shown(1, 0).Record().size, 14);
    frame.m_fontColorIndex = 5;
    frame.ApplyFontColor();
    EXPECT_EQ(Shown(0, 0).Record().GetTextColor(), 5);
    frame.m_fillColorIndex = 6;
    frame.ApplyFillColor();
    EXPECT_TRUE(Shown(1, 0).Record().IsSet(CSCF_BACKGROUND));
    // Automatic fill takes the cells' own background away.
    frame.m_fillColorIndex = 255;
    frame.ApplyFillColor();
    CSFormat own;
    grid().GetDisplayFormat(1, 0, own);
    EXPECT_EQ(own.Record().background, sheet().GetDefaultRecord().Record().background);
    frame.RefreshFormatControls();
    EXPECT_EQ(frame.m_fontSize, 14);
}

} // namespace

namespace {

TEST_F(FormatCommand, CommandsRoutedByTheFrameReachTheView)
{
    sheet().SetCellText(0, 0, u"v");
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    frame.SetActiveView(view, FALSE);
    EXPECT_TRUE(frame.OnCmdMsg(ID_S_FONT_ITALIC, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(Shown(0, 0).Record().IsSet(CSCF_ITALIC));
}

} // namespace

namespace {

TEST_F(FormatCommand, TheBarsFontBoxesApplyWhatTheyHoldWhenTheyExecute)
{
    sheet().SetCellText(0, 0, u"v");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    auto execute = [&](UINT id, CXTPControl* control) {
        NMXTPCONTROL header{};
        header.hdr.hwndFrom = nullptr;
        header.hdr.idFrom = id;
        header.hdr.code = CBN_XTP_EXECUTE;
        header.pControl = control;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &header.hdr};
        EXPECT_TRUE(view->OnCmdMsg(id, int(MAKELONG(CBN_XTP_EXECUTE, WM_NOTIFY)), &notify, nullptr));
        return result;
    };
    CXTPControlComboBox box;
    struct Size {
        const char16_t* text;
        int size;       // afterwards
        LRESULT result; // 1: applied
    };
    for (Size c : {Size{u"12", 12, 1}, Size{u"0", 12, 0}, Size{u"10.5", 10, 1}, Size{u"", 10, 0}}) {
        box.SetEditText(c.text);
        EXPECT_EQ(execute(ID_FONTSIZE_COMBO, &box), c.result);
        EXPECT_EQ(Shown(0, 0).Record().size, c.size);
    }
    // A face of the font list goes on the cells; another one changes nothing.
    const std::u16string face = u"Liberation Serif";
    const short index = FindOrAddFontIndex(face);
    ASSERT_GE(index, 0);
    ASSERT_NE(Shown(0, 0).Record().fontIndex, index);
    box.SetEditText(face.c_str());
    EXPECT_EQ(execute(ID_FONTNAME_COMBO, &box), 0);
    EXPECT_EQ(GetFontNameByIndex(Shown(0, 0).Record().fontIndex), face);
    box.SetEditText(u"No Such Face");
    execute(ID_FONTNAME_COMBO, &box);
    EXPECT_EQ(GetFontNameByIndex(Shown(0, 0).Record().fontIndex), face);
    // Only a combo box's execution counts.
    CXTPControlButton button;
    execute(ID_FONTSIZE_COMBO, &button);
    EXPECT_EQ(Shown(0, 0).Record().size, 10);
}

} // namespace
