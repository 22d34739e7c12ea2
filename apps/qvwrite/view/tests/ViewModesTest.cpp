// The view's modes and page frame, driven headless: header and footer editing, the borders page,
// zoom presets with the page counter and the thumb, border sides and the page and column colours.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/view/WView.h"
#include "apps/qvwrite/view/tests/TableViewTestSupport.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/BorderDlg.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "apps/qvwrite/view/ClipboardDocument.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/view/PageCounter.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/win/Module.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using qvwtest::ViewTable;

class ViewModes : public ViewTable {
protected:
    int Checked(UINT id)
    {
        class CheckUI : public CCmdUI {
        public:
            explicit CheckUI(UINT i) { m_nID = i; }
            void SetCheck(int c) override { checked = c; }
            int checked = -1;
        } ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.checked;
    }
};
} // namespace

TEST_F(ViewModes, HeaderAndFooterCommandsEnterToggleAndLeave)
{
    Type(u"main");
    PageFormat& f = doc->GetSection(0).Effective();
    f.Switches() &= ~7; // a section without headers and footers
    // The footer command switches the section's footers on and edits an empty footer.
    Command(38615);
    CTextBody* footer = view->GetCaretBody();
    ASSERT_NE(footer, body);
    EXPECT_TRUE(footer->kind >= 4 && footer->kind <= 6);
    EXPECT_EQ(footer->caretPos, 0);
    EXPECT_TRUE(f.Switches() & 4);
    EXPECT_EQ(Checked(38615), TRUE);
    EXPECT_EQ(Enabled(38753), FALSE);
    EXPECT_EQ(Enabled(38614), TRUE);
    Type(u"foot");
    EXPECT_EQ(TextOf(footer), u"foot");
    EXPECT_EQ(TextOf(body), u"main");
    // The header command goes from the footer to the header; twice, back to the main text.
    Command(38617);
    CTextBody* header = view->GetCaretBody();
    EXPECT_TRUE(header->kind >= 1 && header->kind <= 3);
    EXPECT_TRUE(f.Switches() & 2);
    EXPECT_EQ(Enabled(38560), FALSE);
    Command(38617);
    EXPECT_EQ(view->GetCaretBody(), body);
    EXPECT_EQ(Enabled(38614), FALSE);
    EXPECT_EQ(Checked(38617), FALSE);
    // Close leaves from a footer too.
    Command(38534);
    EXPECT_EQ(view->GetCaretBody(), footer);
    Command(38614);
    EXPECT_EQ(view->GetCaretBody(), body);
}

TEST_F(ViewModes, AHeaderOrFooterWhoseSwitchIsOffIsNotEnteredAndAnOldSingleSwitchOpensBoth)
{
    Type(u"main");
    PageFormat& f = doc->GetSection(0).Effective();
    Command(38617);
    CTextBody* header = view->GetCaretBody();
    ASSERT_TRUE(header->kind >= 1 && header->kind <= 3);
    Command(38614);
    ASSERT_EQ(view->GetCaretBody(), body);
    CTextBody* footer = doc->GetPageFooterBody(0);
    f.Switches() &= ~7;
    EXPECT_EQ(view->SetActiveTextBody(header, TRUE), 0);
    EXPECT_EQ(view->GetCaretBody(), body);
    if (footer) {
        EXPECT_EQ(view->SetActiveTextBody(footer, TRUE), 0);
        EXPECT_EQ(view->GetCaretBody(), body);
    }
    // An older format's single switch stands for both.
    f.Switches() |= 1;
    view->SetActiveTextBody(header, TRUE);
    EXPECT_EQ(view->GetCaretBody(), header);
    EXPECT_EQ(f.Switches() & 7, 6);
}

TEST_F(ViewModes, LeavingAHeaderThatGrewMovesTheMainTextsPageBreaks)
{
    std::u16string lines;
    for (int i = 0; i < 80; ++i)
        lines += u"line\r";
    body->InsertText(0, lines, nullptr, FALSE);
    doc->LayoutAllBodies();
    view->SendMessage(WM_COMMAND, 38617, 0);
    CTextBody* header = view->GetCaretBody();
    ASSERT_TRUE(header->kind >= 1 && header->kind <= 3);
    int first = 0, end = 0;
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    const int before = end - first;
    // Ten lines more in the header, laid out in the header alone.
    header->InsertText(0, u"h\rh\rh\rh\rh\rh\rh\rh\rh\rh\r", nullptr, FALSE);
    header->ReformatAll();
    view->SetActiveTextBody(body, TRUE);
    ASSERT_EQ(view->GetCaretBody(), body);
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    EXPECT_LT(end - first, before - 5);
}

TEST_F(ViewModes, TheBordersPageStartsFromAndKeepsTheViewsBorderLine)
{
    view->m_crBorder = RGB(200, 0, 0);
    view->m_nBorderStyle = 3;
    BorderGroup borders{};
    CWBorderDlg page(&borders);
    CPropertySheet host(u"Borders");
    host.AddPage(&page);
    ASSERT_TRUE(host.Create(view->GetParentFrame()));
    EXPECT_EQ(page.m_colour, RGB(200, 0, 0));
    EXPECT_EQ(page.m_nStyle, 3);
    page.SetColour(RGB(0, 0, 255));
    page.SetLineStyle(5);
    EXPECT_EQ(view->m_crBorder, RGB(0, 0, 255));
    EXPECT_EQ(view->m_nBorderStyle, 5);
    host.DestroyWindow();
}

TEST_F(ViewModes, ZoomPresetsPageRectanglesAndThePageCounter)
{
    Type(u"one");
    Press(VK_RETURN, {VK_CONTROL});
    Press(VK_RETURN, {VK_CONTROL});
    ASSERT_EQ(view->GetPageCount(), 3);
    // At 100 % on a 96-dpi screen the first page starts at the page's left offset (centred in
    // this wide window), as wide as its paper.
    const RECT page = view->GetPageDeviceRect(0);
    const PageFormat f = doc->GetSection(0).Effective();
    EXPECT_EQ(page.left, view->ToDevice(view->GetPageLeft(), TRUE));
    EXPECT_NEAR(page.right - page.left, view->ToDevice(f.w[2], TRUE), 1);
    EXPECT_NEAR(page.top, view->ToDevice(view->GetPageOffset(0) - view->GetScrollY(), FALSE), 1);
    EXPECT_EQ(view->GetPageRect(1).bottom, f.w[3]);
    // Whole page, twice: the same zoom, checked.
    Command(38836);
    const int percent = view->GetZoomPercent();
    EXPECT_EQ(view->GetZoomMode(), 1);
    Command(38836);
    EXPECT_EQ(view->GetZoomPercent(), percent);
    EXPECT_EQ(Checked(38836), TRUE);
    EXPECT_EQ(Checked(38834), FALSE);
    Command(38834);
    EXPECT_EQ(view->GetZoomMode(), 0);
    EXPECT_GT(view->GetZoomPercent(), percent);
    // Dragging the thumb to the second page names it; the end of the scroll hides the counter.
    const int y = view->ToDevice(view->GetPageOffset(1) + 10, FALSE);
    ASSERT_LT(y, 65536);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, y), 0);
    CScrollViewPageCounter* counter = view->GetPageCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->IsWindowVisible());
    EXPECT_EQ(std::u16string(counter->GetText().GetString()), u"Page 2");
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_FALSE(counter->IsWindowVisible());
}

TEST_F(ViewModes, TheThumbNamesThePageNearestToTheWindowsMiddle)
{
    Type(u"one");
    Press(VK_RETURN, {VK_CONTROL});
    Press(VK_RETURN, {VK_CONTROL});
    ASSERT_EQ(view->GetPageCount(), 3);
    CRect client;
    view->GetClientRect(&client);
    const int half = view->FromDevice(client.Height(), FALSE) / 2;
    const int height = doc->GetSection(0).Effective().Height();
    ASSERT_LT(half, height / 2);
    ASSERT_GT(half, 400);
    // The top of the window on the first page, its middle past half the second.
    struct Case {
        int top; // document y of the window's top
        const char16_t* shown;
    } cases[] = {
        {view->GetPageOffset(0), u"Page 1"},
        {view->GetPageOffset(1) - 200, u"Page 2"},
        {view->GetPageOffset(1) - half - 100, u"Page 1"},
        {view->GetPageOffset(2) - half + 10, u"Page 3"},
    };
    for (const Case& c : cases) {
        // The thumb stands where the bar is scrolled to.
        const int y = view->ToDevice(c.top, FALSE);
        view->ScrollToDevicePosition(CPoint(0, y));
        ASSERT_NEAR(view->GetScrollY(), c.top, 3) << c.top;
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, y), 0);
        ASSERT_NE(view->GetPageCounter(), nullptr);
        EXPECT_EQ(std::u16string(view->GetPageCounter()->GetText().GetString()), c.shown)
            << c.top;
    }
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

TEST_F(ViewModes, BorderSidesLinesAndNoneOnParagraphsAndCells)
{
    CWView::ResetBorderCommandForTesting();
    Type(u"framed");
    body->SetSelection(0, 6);
    // A line style with no side chosen yet borders all four sides.
    Command(38933);
    ASSERT_EQ(body->borderGroups.GetCount(), 1);
    EXPECT_EQ(body->borderGroups[0].sides, 15);
    EXPECT_EQ(body->borderGroups[0].left[2], 2);
    // The bottom command toggles the bottom side off; it stays the last command of every view.
    Command(38501);
    EXPECT_EQ(body->borderGroups[0].sides, 7);
    EXPECT_EQ(CWView::LastBorderCommandForTesting(), 38501u);
    Command(38940);
    EXPECT_TRUE(body->borderGroups.GetCount() == 0 || body->borderGroups[0].sides == 0);
    EXPECT_EQ(view->m_nBorderPenStyle, 5);
    // In a cell: no side hides the selected cell's lines; left gives it the current line.
    AddTable(1);
    ClickCell(0, 0);
    view->m_crBorder = RGB(0, 128, 0);
    Command(38503);
    for (int side = 0; side < 4; ++side) {
        TableBorderLine line;
        Cell(0, 0)->GetBorderLine(line, side);
        EXPECT_EQ(line.visible, 0) << side;
    }
    Command(38502);
    TableBorderLine left, right;
    Cell(0, 0)->GetBorderLine(left, 0);
    Cell(0, 0)->GetBorderLine(right, 1);
    EXPECT_EQ(left.visible, 1);
    EXPECT_EQ(left.colour, RGB(0, 128, 0));
    EXPECT_EQ(right.visible, 0);
    // The other cell is not touched.
    Cell(0, 1)->GetBorderLine(left, 0);
    EXPECT_NE(left.colour, RGB(0, 128, 0));
}

TEST_F(ViewModes, PageWorkspaceAndColumnLineColours)
{
    auto& colours = CWOptions::Get().m_colours;
    const auto saved = colours;
    // The colour dialog gives the page a colour the screen shows; printing stays white.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"0x00E0FFFF"}}}});
    Command(38984);
    EXPECT_EQ(colours[0], 0xE0FFFFu);
    EXPECT_EQ(view->m_aViewColors[0], 0xE0FFFFu);
    EXPECT_EQ(Checked(38972), FALSE);
    const std::string png = m_config.file("page-colour.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    const RECT page = view->GetPageDeviceRect(0);
    {
        HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(GetPixel(dc, page.right - 5, std::min<int>(page.top + 300, 650)), COLORREF(0xE0FFFF));
        EXPECT_EQ(GetPixel(dc, page.left - 5, page.top + 5), COLORREF(0xAE9990));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The defaults come back and show checked; Cancel changes nothing.
    Command(38972);
    EXPECT_EQ(colours[0], 0xFFFFFFu);
    EXPECT_EQ(Checked(38972), TRUE);
    HeadlessScriptSetForTesting({{u"Color", IDCANCEL, {}}});
    Command(38983);
    EXPECT_EQ(colours[1], 0xAE9990u);
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"0x000000FF"}}}});
    Command(38982);
    EXPECT_EQ(colours[8], 0xFFu);
    Command(38976);
    EXPECT_EQ(colours[8], 0xC0C0C0u);
    colours = saved;
}
