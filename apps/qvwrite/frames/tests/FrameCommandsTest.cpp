// The main frame's commands for its bars' controls: the border colour from its selector, button
// and colour dialog, the text colour dialog, special characters, animation, themes, the
// full-screen bar and the controls that need a view.
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/frames/Shading.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/look/PaintManager.h"

namespace {

// Drives a running application through its main frame. Begin must come first in each test, as the
// application, frame and view are null until then. Commands and notifications go to the frame with
// SendMessage, so a handler has finished when the call returns and its effect on the view, the
// text body or the bars can be read on the next line.
class FrameCommands : public qvwtest::AppFixture {
protected:
    // Leaves the application started with an active view, with the ribbon or with tool bars. The
    // style goes into the registry first, so that it is already there when Start builds the frame.
    void Begin(bool ribbon)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, qvcore::kCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const DWORD value = ribbon ? qvcore::kRibbonStyleValue : 7;
        RegSetValueExW(key, u"tbStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        BOOL started = FALSE;
        m_app = Start({}, &started);
        ASSERT_TRUE(started);
        frame = GetWMainFrame();
        ASSERT_NE(frame, nullptr);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The flag is static and outlives the application, so a test that leaves it switched on
        // would change the starting point of the next one.
        CWView::s_bShowMarks = FALSE;
        // Null when Begin stopped before Start; there is nothing to finish then.
        if (m_app)
            Finish(*m_app);
        AppFixture::TearDown();
    }
    // An lParam of 0 marks a command from a menu or accelerator and not a control's notification.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    std::unique_ptr<CWApp> m_app;
    // Borrowed from the running application, like the view below; neither may be used after
    // Finish.
    CWMainFrame* frame = nullptr;
    CWView* view = nullptr;
};

} // namespace

TEST_F(FrameCommands, TheBorderColourComesFromItsSelectorAndItsDialog)
{
    Begin(false);
    CXTPControlColorSelector selector;
    selector.SetColor(RGB(200, 0, 0));
    // Built by hand in the form a command bar sends: the id stands both in idFrom and in wParam,
    // and the control travels as a pointer. The selector can live on the stack because SendMessage
    // returns only after the handler is done.
    NMXTPCONTROL notify{};
    notify.hdr.hwndFrom = frame->GetSafeHwnd();
    notify.hdr.idFrom = 39027;
    notify.hdr.code = CBN_XTP_EXECUTE;
    notify.pControl = &selector;
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, 39027, reinterpret_cast<LPARAM>(&notify)), 1);
    EXPECT_EQ(view->m_crBorder, RGB(200, 0, 0));

    // The borders bar's colour button shows it.
    CXTPToolBar* borders = frame->GetCommandBars()->GetToolBar(14008);
    ASSERT_NE(borders, nullptr);
    // The button takes its colour in the bar's update pass, which is run here directly because no
    // idle loop does it.
    borders->OnUpdateCmdUI(frame, TRUE);
    // The cast gives null for a missing control and for one of another type, so the one check
    // below covers both.
    auto* button = dynamic_cast<CXTPControlPopupColor*>(borders->GetControls()->FindControl(38627));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetColor(), RGB(200, 0, 0));

    // The more-colours dialog: OK takes its colour, Cancel keeps the present one.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"255"}}}});
    Command(CWMainFrame::MoreBorderColours);
    EXPECT_EQ(view->m_crBorder, RGB(255, 0, 0));
    // 65280 is 0x00FF00, green. It differs from the red now set, so a Cancel that took the
    // dialog's value would show.
    HeadlessScriptSetForTesting({{u"Color", IDCANCEL, {{1, u"65280"}}}});
    Command(CWMainFrame::MoreBorderColours);
    EXPECT_EQ(view->m_crBorder, RGB(255, 0, 0));
}

TEST_F(FrameCommands, TheTextColourDialogColoursTheSelection)
{
    Begin(true);
    CTextBody* body = view->GetCaretBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"colour", nullptr, FALSE);
    // All six letters of the word are selected, as the command colours the selection.
    body->SetSelection(0, 6);
    // 16711680 is 0xFF0000; blue is the highest of the three bytes, which gives RGB(0, 0, 255).
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"16711680"}}}});
    Command(CWMainFrame::MoreTextColours);
    EXPECT_EQ(view->GetSelectionTextColor(), RGB(0, 0, 255));
}

TEST_F(FrameCommands, SpecialCharactersAnimationAndThemesToggleAndRemember)
{
    Begin(true);
    // The starting value is read, not assumed: the test needs only that one command flips it and a
    // second brings it back.
    const BOOL marks = CWView::s_bShowMarks;
    Command(38656);
    EXPECT_NE(CWView::s_bShowMarks, marks);
    Command(38656);
    EXPECT_EQ(CWView::s_bShowMarks, marks);

    // May be null, so the ribbon's own state is checked only when there is one; the frame's flag
    // is checked in either case.
    auto* ribbon = static_cast<CXTPToolBar*>(frame->GetRibbonBar());
    EXPECT_EQ(frame->m_bAnimation, 1);
    Command(38878);
    EXPECT_EQ(frame->m_bAnimation, 0);
    if (ribbon) {
        EXPECT_FALSE(ribbon->IsAnimationEnabled());
    }
    // The same command again puts the animation back on.
    Command(38878);
    EXPECT_EQ(frame->m_bAnimation, 1);

    struct Case {
        UINT id;
        int theme;
        const char16_t* ini;
    };
    // Each command has to change two things together: the theme number in the options and the
    // image file name, which the theme class holds statically. The order leaves theme 1 with the
    // blue file set at the end.
    for (const Case& c : {Case{38875, 2, u"OFFICE2007BLACK.INI"}, Case{38876, 3, u"OFFICE2007AQUA.INI"},
                          Case{38874, 1, u"OFFICE2007BLUE.INI"}}) {
        Command(c.id);
        EXPECT_EQ(CWOptions::Get().m_nTheme, c.theme);
        EXPECT_EQ(CXTPOffice2007Theme::GetImageIniName(), CString(c.ini));
    }
}

TEST_F(FrameCommands, TheFullScreenBarShowsExactlyInFullScreen)
{
    Begin(false);
    // The bar exists from the start and is merely hidden, so one pointer serves before, during and
    // after full screen.
    CXTPToolBar* bar = frame->GetCommandBars()->GetToolBar(14013);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsVisible());
    Command(38616);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(bar->IsVisible());
    // The command is a toggle; sent a second time it leaves full screen and must take the bar with
    // it.
    Command(38616);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(FrameCommands, TheChosenAutotextEntryGoesInAtTheCaretWithItsFormats)
{
    Begin(true);
    CTextBody* body = view->GetCaretBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"ab", nullptr, FALSE);
    // Between the two letters, so that text on both sides shows where the entry went in.
    body->SetCaret(1);
    CQVAutoCorrectItem entry(u"sig", u"Yours truly");
    CHARFORMATW bold{};
    bold.cbSize = sizeof bold;
    // The mask names the attributes that count; without CFM_BOLD the effect bit would say nothing.
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // The run reaches past the text: it is cut at the text's end.
    entry.AddFormat(CHARRANGE{6, 40}, bold);
    // The entry is passed by address and lives on the stack, so the message has to be sent, not
    // posted.
    frame->SendMessage(CQVATComboBox::GetFireUserChoiceMessage(), reinterpret_cast<WPARAM>(&entry), 0);
    EXPECT_EQ(body->GetTextRange(0, 13), u"aYours trulyb");
    // The caret moves from 1 by the 11 inserted characters and stands before the old second
    // letter.
    EXPECT_EQ(body->caretPos, 12);
    EXPECT_EQ(body->GetFontStyleAt(8).GetEffect(CFE_BOLD), 1);
    EXPECT_EQ(body->GetFontStyleAt(11).GetEffect(CFE_BOLD), 1);
    // Position 2 lies in the entry before its bold run, and 12 is the old second letter, which the
    // overlong run must not reach.
    EXPECT_NE(body->GetFontStyleAt(2).GetEffect(CFE_BOLD), 1);
    EXPECT_NE(body->GetFontStyleAt(12).GetEffect(CFE_BOLD), 1);
}

TEST_F(FrameCommands, ShadingPresetsAndColoursShadeTheParagraph)
{
    Begin(true);
    CTextBody* body = view->GetCaretBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"shaded", nullptr, FALSE);
    body->SetCaret(2);
    // Looks the group up afresh for each check, since a pointer into the array holds only while
    // the array stays as it is. A negative index, no group at the selection, becomes null.
    auto groupAtCaret = [&]() -> const ShadeGroup* {
        const int g = body->FindShadeGroupAtSelection();
        return g >= 0 ? &body->shadeGroups[g] : nullptr;
    };
    // The gallery's item commands are the presets: 38952 is 25 %.
    Command(38952);
    const ShadeGroup* group = groupAtCaret();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->density, 25);
    EXPECT_EQ(group->pattern, 1);
    // The frame keeps the last shading chosen, and the colour commands below change that record.
    EXPECT_EQ(frame->m_shading.percent, 25);

    // A foreground colour from its selector: the presets follow it and the shading takes it.
    CXTPControlColorSelector selector;
    selector.SetColor(RGB(255, 0, 0));
    NMXTPCONTROL notify{};
    notify.hdr.hwndFrom = frame->GetSafeHwnd();
    notify.hdr.idFrom = 39028;
    notify.hdr.code = CBN_XTP_EXECUTE;
    // Same route as the border colour: the handler reads the colour from the control behind this
    // pointer.
    notify.pControl = &selector;
    frame->SendMessage(WM_NOTIFY, 39028, reinterpret_cast<LPARAM>(&notify));
    EXPECT_EQ(frame->m_shading.foreground, RGB(255, 0, 0));
    // Preset 5 is the one applied above: the commands count up from 38947 for preset 0, and 38952
    // - 38947 = 5.
    EXPECT_EQ(ShadingPresets()[5].foreground, RGB(255, 0, 0));
    group = groupAtCaret();
    ASSERT_NE(group, nullptr);
    // Either slot will do; the test does not fix which of the group's two colours holds the
    // foreground.
    EXPECT_TRUE(group->colour1 == RGB(255, 0, 0) || group->colour2 == RGB(255, 0, 0));

    // The background through its colour dialog.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"65280"}}}});
    // The script's 65280 is 0x00FF00, so the background becomes pure green.
    Command(CWMainFrame::MoreShadingBackground);
    EXPECT_EQ(frame->m_shading.background, RGB(0, 255, 0));
    // Put the shared presets back for the tests that follow.
    for (int i = 0; i < kShadingPresetCount; ++i) {
        ShadingPresets()[i].foreground = RGB(192, 192, 192);
        ShadingPresets()[i].background = RGB(255, 255, 255);
    }
    // Preset 0 takes the shading off.
    Command(38947);
    group = groupAtCaret();
    // Both outcomes count as unshaded: the group may be gone, or it may remain with density 0.
    EXPECT_TRUE(group == nullptr || group->density == 0);
}

// In a table cell the shading goes to the selected cells, not to the cell's paragraphs, and
// undo takes it off all of them at once.
TEST_F(FrameCommands, ShadingInATableCellShadesTheSelectedCellsAsOneStep)
{
    Begin(true);
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = doc->GetMainBody();
    auto* table = new CTable;
    for (int r = 0; r < 2; ++r) {
        auto* row = new TableRow(table, 100);
        // The table is put together by hand, two rows of two cells. Each cell gets a content with
        // a text body of its own, into which the caret can later be set.
        table->m_rows.push_back(row);
        for (int c = 0; c < 2; ++c) {
            auto* cell = new CTableItemCell(row, 400);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(body, cell, 400, 100);
            content->GetBody()->InsertText(0, u"x", nullptr, FALSE);
            cell->SetContent(content);
        }
    }
    GFieldTable::AppendTo(body, table);
    // Gives up the reference that came with new. The pointer is used to the end of the test, so
    // from here on it relies on the field in the body to keep the table alive.
    table->Release();
    // The table went in without an editing command, so the layout and the view are brought up to
    // date by hand before the caret moves.
    body->ReformatAll();
    view->AfterEdit(0);
    auto cellAt = [&](int r, int c) { return table->GetRow(r)->m_items[size_t(c)]->GetCell(); };
    // Null both for a cell with no background and for one with another kind of background. Checks
    // that a cell has none at all therefore read the background pointer itself.
    auto shadeOf = [&](int r, int c) -> const CWTableCellBackgroundShadeStyle* {
        return dynamic_cast<const CWTableCellBackgroundShadeStyle*>(*cellAt(r, c)->GetBackgroundPtr());
    };
    CTextBody* cellBody = cellAt(0, 0)->GetContent()->GetBody();
    view->SetActiveTextBody(cellBody, TRUE);
    ASSERT_EQ(view->GetCaretBody(), cellBody);
    // Set after the caret has moved, so that changing the active body cannot disturb it.
    table->m_selection = {cellAt(0, 0), cellAt(0, 1)};
    // Counted once the table stands, so the difference below is the command's own.
    const int steps = doc->undoStack->GetUndoCount();

    Command(38952); // 25 %
    for (int c = 0; c < 2; ++c) {
        ASSERT_NE(shadeOf(0, c), nullptr) << c;
        EXPECT_EQ(shadeOf(0, c)->values.percent, 25);
        EXPECT_EQ(shadeOf(0, c)->values.shading, 1);
    }
    // Compares addresses: the selected cells share one style object and do not hold equal copies.
    EXPECT_EQ(shadeOf(0, 0), shadeOf(0, 1));
    // The row below was not selected and stays without a background.
    EXPECT_EQ(*cellAt(1, 0)->GetBackgroundPtr(), nullptr);
    // Shading that went to the paragraphs would have left a group in the cell's body.
    EXPECT_EQ(cellBody->shadeGroups.GetCount(), 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);

    // Nothing selected: the caret's cell alone.
    table->m_selection.clear();
    view->SetActiveTextBody(cellAt(1, 1)->GetContent()->GetBody(), TRUE);
    // Cleared again after the caret has moved, in case activating the cell left a selection
    // behind.
    table->m_selection.clear();
    // Preset 9, counted from 38947. Its density does not matter here, only which cell receives it.
    Command(38956);
    ASSERT_NE(shadeOf(1, 1), nullptr);
    EXPECT_EQ(*cellAt(1, 0)->GetBackgroundPtr(), nullptr);
    // Undo runs backwards, so the first step takes off the single cell's shade and the second the
    // pair's.
    doc->UndoSteps(1);
    EXPECT_EQ(*cellAt(1, 1)->GetBackgroundPtr(), nullptr);

    doc->UndoSteps(1);
    EXPECT_EQ(*cellAt(0, 0)->GetBackgroundPtr(), nullptr);
    EXPECT_EQ(*cellAt(0, 1)->GetBackgroundPtr(), nullptr);
    doc->RedoSteps(1);
    ASSERT_NE(shadeOf(0, 1), nullptr);
    EXPECT_EQ(shadeOf(0, 1)->values.percent, 25);
    // Redo brings back the sharing too, one style object for both cells.
    EXPECT_EQ(shadeOf(0, 0), shadeOf(0, 1));
}

TEST_F(FrameCommands, TheChosenBorderLineBordersTheParagraph)
{
    Begin(true);
    CTextBody* body = view->GetCaretBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"framed", nullptr, FALSE);
    body->SetCaret(2);
    // The border command keeps state in the class, not in one view, so what earlier tests chose is
    // cleared first.
    CWView::ResetBorderCommandForTesting();
    // The selector's row 2: a solid line of style 2.
    view->m_nBorderStyle = 2;
    view->m_nBorderPenStyle = 0;
    Command(39031);
    const int g = body->FindBorderGroupAtSelection();
    ASSERT_GE(g, 0);
    // Element 2 of a side holds the line style, here the 2 set in the view. Top and left are
    // checked as samples of the frame.
    EXPECT_EQ(body->borderGroups[g].top[2], 2);
    EXPECT_EQ(body->borderGroups[g].left[2], 2);
}

TEST_F(FrameCommands, TheMiniBarShowsAtAPointAndRunsTheChosenCommand)
{
    Begin(true);
    CTextBody* body = view->GetCaretBody();
    ASSERT_NE(body, nullptr);
    body->InsertText(0, u"word", nullptr, FALSE);
    body->SetSelection(0, 4);
    // The choice has to be laid down beforehand, as ShowMiniBar returns only when its popup is
    // over. It serves one popup.
    TestPopupMenuChoose(38535);
    EXPECT_EQ(frame->ShowMiniBar(CPoint(100, 100)), 38535u);
    // The call returns the chosen id; the messages are pumped before the text is checked, so that
    // a command still in the queue has run.
    TestPumpMessages();
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(CFE_BOLD), 1);
    // Dismissed: nothing chosen.
    EXPECT_EQ(frame->ShowMiniBar(CPoint(100, 100)), 0u);
}
