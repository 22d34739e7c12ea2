// Tables and lists in the view, driven headless: clicks into cells, the keys that move between
// cells, typing in a cell, the table properties sheet and table to text run from the view, the
// table commands, selections and sizes of cells, and Tab after a list label.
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
#include "platform/mfcui/MdiChildWnd.h"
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

using qvwtest::CmdCopy;
using qvwtest::CmdCut;
using qvwtest::CmdBold;
using qvwtest::CmdUndo;
using qvwtest::CmdRedo;
using qvwtest::CmdTableProperties;
using qvwtest::CmdTableToText;
using qvwtest::CmdDemote;
using qvwtest::ViewTable;

// The darkest red value in a rectangle of a PNG.
int Darkest(const std::string& png, RECT r)
{
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            darkest = std::min<int>(darkest, GetRValue(GetPixel(dc, x, y)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return darkest;
}

} // namespace

TEST_F(ViewTable, CellTextStandsWhereTheLayoutPutsTheCellFrames)
{
    AddTable(2);
    // The layout places each cell's frame below its table line; the caret and the hits use the
    // same place, with the cell's insets.
    for (auto [r, c] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        auto* content = static_cast<CWTableCellContent*>(Cell(r, c)->GetContent());
        const POINT frame = view->GetFrameOrigin(body, 0);
        const RECT in = content->GetInsets();
        int page = -1;
        const POINT origin = view->GetCellOrigin(CellBody(r, c), &page);
        EXPECT_EQ(page, 0);
        EXPECT_EQ(origin.x, frame.x + content->GetFrame()->x + in.left) << r << c;
        EXPECT_EQ(origin.y, frame.y + content->GetFrame()->y + in.top) << r << c;
    }
    // A click in the text before the table stays in the main text.
    EXPECT_EQ(view->GetCurrentCell(), nullptr);
    ClickCell(1, 0);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 0));
    EXPECT_EQ(view->GetCurrentCell(), Cell(1, 0));
    ASSERT_EQ(table->m_selection.size(), 1u);
    EXPECT_EQ(table->m_selection.back(), Cell(1, 0));
}

TEST_F(ViewTable, KeysMoveBetweenCellsAndTypeIntoThem)
{
    AddTable(2);
    ClickCell(0, 0);
    ASSERT_EQ(view->GetCaretBody(), CellBody(0, 0));
    const std::u16string main = TextOf(body);
    // Tab goes to the next cell and types no tab; Shift+Tab comes back.
    Press(VK_TAB);
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 1));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 0));
    // Right moves on only from the cell's end; Down from its last line to the cell below.
    view->MoveCaretTo(CellBody(0, 0), 0);
    Press(VK_RIGHT);
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 0));
    Press(VK_RIGHT);
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 1));
    Press(VK_DOWN);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 1));
    Press(VK_LEFT);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 0));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(TextOf(CellBody(r, c)), std::u16string(1, char16_t(u'a' + r * 2 + c)));
    EXPECT_EQ(TextOf(body), main);
    // Typing goes into the cell as one undo step.
    view->MoveCaretTo(CellBody(1, 0), 1);
    Type(u"xy");
    EXPECT_EQ(TextOf(CellBody(1, 0)), u"cxy");
    EXPECT_EQ(TextOf(body), main);
    Command(CmdUndo);
    EXPECT_EQ(TextOf(CellBody(1, 0)), u"c");
}

// Down from the last line of a cell in the table's last row leaves the table for the paragraph
// after it, where typing goes; Down from a row above still takes the cell below.
TEST_F(ViewTable, DownFromTheLastRowGoesToTheParagraphAfterTheTable)
{
    AddTable(2, true);
    view->MoveCaretTo(body, part->m_nPos + 1);
    Type(u"\rAfter");
    const std::u16string main = TextOf(body);
    ASSERT_NE(main.find(u"After"), std::u16string::npos);
    const int tableLine = body->FindLineAt(part->m_nPos);
    ClickCell(0, 1);
    Press(VK_DOWN);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 1));
    Press(VK_DOWN);
    ASSERT_EQ(view->GetCaretBody(), body);
    EXPECT_EQ(view->GetCurrentCell(), nullptr);
    EXPECT_TRUE(table->m_selection.empty());
    EXPECT_GT(body->caretPos, part->m_nPos);
    EXPECT_EQ(body->FindLineAt(body->caretPos), tableLine + 1);
    Type(u"x");
    EXPECT_EQ(TextOf(CellBody(1, 1)), u"d");
    EXPECT_NE(TextOf(body).find(u"x"), std::u16string::npos);
    EXPECT_EQ(TextOf(body).size(), main.size() + 1);
}

TEST_F(ViewTable, TabInTheLastCellAddsARowThatUndoRemoves)
{
    AddTable(1);
    ClickCell(0, 1);
    ASSERT_EQ(view->GetCaretBody(), CellBody(0, 1));
    Press(VK_TAB);
    ASSERT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 0));
    EXPECT_EQ(TextOf(CellBody(1, 0)), u"");
    EXPECT_TRUE(table->CheckGrid());
    // Undo takes the row away and puts the caret back into the cell it left.
    Command(CmdUndo);
    EXPECT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(view->GetCurrentCell(), Cell(0, 1));
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 1));
    // Shift+Tab in the first cell has nowhere to go: the caret stays and types no tab.
    ClickCell(0, 0);
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 0));
    EXPECT_EQ(TextOf(CellBody(0, 0)), u"a");
}

TEST_F(ViewTable, TablePropertiesOfTheCurrentCellAsOneUndoStep)
{
    CWOptions::Get().m_nUnits = 1;
    AddTable(2);
    // Outside a cell the command is off and opens nothing.
    EXPECT_EQ(Enabled(CmdTableProperties), FALSE);
    EXPECT_EQ(Enabled(CmdTableToText), FALSE);
    HeadlessLogTakeForTesting();
    Command(CmdTableProperties);
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());

    ClickCell(0, 1);
    EXPECT_EQ(Enabled(CmdTableProperties), TRUE);
    const int defaultLeft = Cell(0, 0)->GetContentOption().left;
    ASSERT_NE(defaultLeft, 30);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55444, u"25"}, {55519, u"30"}, {55527, u"17"}}}});
    Command(CmdTableProperties);
    CTableItemCell* cell = Cell(0, 1);
    EXPECT_EQ(cell->GetContentOption().left, 30);
    ASSERT_NE(*cell->GetBackgroundPtr(), nullptr);
    EXPECT_EQ((*cell->GetBackgroundPtr())->kind, 17);
    for (int side = 0; side < 4; ++side) {
        TableBorderLine line;
        cell->GetBorderLine(line, side);
        EXPECT_EQ(line.width, 25) << side;
    }
    // Only the current cell changed.
    EXPECT_EQ(Cell(0, 0)->GetContentOption().left, defaultLeft);
    EXPECT_TRUE(doc->IsModified());
    Command(CmdUndo);
    cell = Cell(0, 1);
    EXPECT_EQ(cell->GetContentOption().left, defaultLeft);
    EXPECT_EQ(*cell->GetBackgroundPtr(), nullptr);

    // The cells page's table-wide choice reaches every cell; Cancel changes nothing.
    ClickCell(1, 0);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55519, u"35"}, {55546, u"1"}}}});
    Command(CmdTableProperties);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(Cell(r, c)->GetContentOption().left, 35) << r << c;
    ASSERT_EQ(table->m_selection.size(), 1u);
    HeadlessScriptSetForTesting({{u"Table Properties", IDCANCEL, {{55519, u"40"}}}});
    Command(CmdTableProperties);
    EXPECT_EQ(Cell(0, 0)->GetContentOption().left, 35);
}

// The sheet's borders reach the neighbours' facing sides as well: its undo step puts back the
// whole table, and the caret stays in its cell through the change, the undo and the redo.
TEST_F(ViewTable, TablePropertiesUndoRestoresTheNeighboursSides)
{
    AddTable(2);
    ClickCell(0, 1);
    const auto flags = [&] {
        std::vector<std::array<BYTE, 4>> all;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                all.push_back(Cell(r, c)->GetSideFlags());
        return all;
    };
    const auto before = flags();
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55444, u"25"}}}});
    Command(CmdTableProperties);
    const auto after = flags();
    ASSERT_NE(after, before);
    TableBorderLine line;
    Cell(0, 1)->GetBorderLine(line, 0);
    const int width = line.width;
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 1));
    Command(CmdUndo);
    EXPECT_EQ(flags(), before);
    Cell(0, 1)->GetBorderLine(line, 0);
    EXPECT_NE(line.width, width);
    Command(CmdRedo);
    EXPECT_EQ(flags(), after);
    Cell(0, 1)->GetBorderLine(line, 0);
    EXPECT_EQ(line.width, width);
    ClickCell(1, 0);
    Type(u"x");
    EXPECT_NE(TextOf(CellBody(1, 0)).find(u'x'), std::u16string::npos);
    EXPECT_TRUE(table->CheckGrid());
}

TEST_F(ViewTable, TableToTextWithTabsAndUndo)
{
    AddTable(2);
    // An empty cell still gets its separator unless the dialog says otherwise.
    CellBody(1, 0)->DeleteRange(0, 1, FALSE);
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"Convert Table to Text", IDOK, {{55474, u"1"}}}});
    Command(CmdTableToText);
    // The text takes the table's place on the line.
    EXPECT_EQ(TextOf(body), u"Beforea\tb\t\td");
    EXPECT_EQ(view->GetCaretBody(), body);
    EXPECT_EQ(view->GetCurrentCell(), nullptr);
    for (int i = 0; i < body->fields.GetCount(); ++i)
        EXPECT_NE(body->fields[i]->m_nKind, GField::Table);
    Command(CmdUndo);
    bool found = false;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        found = found || body->fields[i]->m_nKind == GField::Table;
    EXPECT_TRUE(found);
    EXPECT_EQ(TextOf(body).find(u'\t'), std::u16string::npos);
}

// The table that Undo brings back takes clicks again: a click into any of its cells puts the
// caret there, as before the conversion.
TEST_F(ViewTable, ClickEntersTheTableThatUndoRestored)
{
    UserTestClockEnableForTesting(TRUE);
    AddTable(2);
    // Where the cells show before the conversion: the restored table shows there again.
    std::vector<POINT> at;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            POINT p = view->GetCellOrigin(CellBody(r, c));
            p.x += 20;
            p.y += CellBody(r, c)->lines[0].height / 2;
            view->DocToDevice(p.x, p.y);
            at.push_back(p);
        }
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"Convert Table to Text", IDOK, {{55474, u"1"}}}});
    Command(CmdTableToText);
    ASSERT_EQ(view->GetCurrentCell(), nullptr);
    Command(CmdUndo);
    table = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            table = static_cast<GFieldTable*>(body->fields[i])->m_pTable;
    ASSERT_NE(table, nullptr);
    for (auto [r, c] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{1, 0}}) {
        UserTestClockAdvanceForTesting(2000);
        Mouse(WM_LBUTTONDOWN, at[size_t(r * 2 + c)]);
        Mouse(WM_LBUTTONUP, at[size_t(r * 2 + c)]);
        EXPECT_EQ(view->GetCaretBody(), CellBody(r, c)) << r << c;
        EXPECT_NE(view->GetCurrentCell(), nullptr) << r << c;
    }
    UserTestClockEnableForTesting(FALSE);
}

TEST_F(ViewTable, TabAfterAListLabelChangesTheLevel)
{
    Type(u"one\rtwo");
    body->InsertField(new GList(4, body, 6, FALSE, 1), FALSE);
    body->ReformatAll();
    auto* label = static_cast<GList*>(body->GetListFieldAt(4));
    ASSERT_NE(label, nullptr);
    const std::u16string text = TextOf(body);
    view->MoveCaretTo(body, 5);
    Press(VK_TAB);
    EXPECT_EQ(label->m_nLevel, 2);
    EXPECT_EQ(TextOf(body), text);
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(label->m_nLevel, 1);
    // Promoting level 1 changes nothing and records nothing.
    const int steps = doc->undoStack->GetUndoCount();
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(label->m_nLevel, 1);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    // The demote command over the paragraph; undo takes it back.
    Command(CmdDemote);
    EXPECT_EQ(label->m_nLevel, 2);
    Command(CmdUndo);
    EXPECT_EQ(label->m_nLevel, 1);
    // Elsewhere Tab types a tab.
    view->MoveCaretTo(body, 1);
    Press(VK_TAB);
    EXPECT_EQ(body->text[1], u'\t');
}

namespace {
// With the ribbon, whose definition the XML reader's COM class reads.
class ViewTableRibbon : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg()))
            GTEST_SKIP() << "the XML reader is not built";
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        frame = GetWMainFrame();
        ASSERT_NE(frame, nullptr);
        if (!frame->IsRibbonStyle())
            GTEST_SKIP() << "the classic bars are chosen";
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        body = view->GetWDocument()->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWMainFrame* frame = nullptr;
    CWView* view = nullptr;
    CTextBody* body = nullptr;
};
} // namespace

TEST_F(ViewTableRibbon, EnteringACellShowsAndSelectsTheTableTab)
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    frame->m_nContextualTabs = 0;
    frame->UpdateContextualTabs();
    ASSERT_FALSE(ribbon->FindTab(38921)->IsVisible());
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    view->SendMessage(WM_COMMAND, 38639, 0);
    TestPumpMessages();
    ASSERT_NE(view->GetCaretBody(), body);
    EXPECT_TRUE(frame->m_nContextualTabs & 1);
    EXPECT_TRUE(ribbon->FindTab(38921)->IsVisible());
    ASSERT_NE(ribbon->GetSelectedTab(), nullptr);
    EXPECT_EQ(ribbon->GetSelectedTab()->GetID(), 38921);
}

TEST_F(ViewTableRibbon, APressOffTheTableEndsTheTableTab)
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    view->SendMessage(WM_COMMAND, 38639, 0);
    TestPumpMessages();
    ASSERT_TRUE(ribbon->FindTab(38921)->IsVisible());
    // Far below the table, on the page: the text's own end.
    CRect client;
    view->GetClientRect(&client);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, client.Width() / 2, client.Height() - 40);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, client.Width() / 2, client.Height() - 40);
    TestPumpMessages();
    EXPECT_EQ(view->GetCaretBody(), body);
    EXPECT_FALSE(frame->m_nContextualTabs & 1);
    EXPECT_FALSE(ribbon->FindTab(38921)->IsVisible());
}

TEST_F(ViewTableRibbon, TheTableTabFollowsTheActiveDocument)
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    view->SendMessage(WM_COMMAND, 38639, 0);
    TestPumpMessages();
    ASSERT_TRUE(ribbon->FindTab(38921)->IsVisible());
    CMDIChildWnd* first = frame->MDIGetActive();
    ASSERT_NE(first, nullptr);
    // A new blank document holds no table: its tab goes at once, before the caret moves.
    app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    ASSERT_NE(frame->MDIGetActive(), first);
    ASSERT_NE(GetActiveWView(), view);
    EXPECT_FALSE(frame->m_nContextualTabs & 1);
    EXPECT_FALSE(ribbon->FindTab(38921)->IsVisible());
    ASSERT_NE(ribbon->GetSelectedTab(), nullptr);
    EXPECT_NE(ribbon->GetSelectedTab()->GetID(), 38921);
    // Back in the document whose caret is in a cell, the table tab comes back.
    frame->MDIActivate(first);
    EXPECT_EQ(GetActiveWView(), view);
    EXPECT_TRUE(frame->m_nContextualTabs & 1);
    EXPECT_TRUE(ribbon->FindTab(38921)->IsVisible());
}

TEST_F(ViewTableRibbon, TheTableMenusInsertTableStaysAfterTheMenuWasOpenedInACell)
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    CXTPControl* tableMenu = ribbon->FindControl(38750);
    ASSERT_NE(tableMenu, nullptr);
    CXTPCommandBar* menu = tableMenu->GetCommandBar();
    ASSERT_NE(menu, nullptr);
    CXTPControl* insert = menu->GetControls()->FindControl(38639);
    ASSERT_NE(insert, nullptr);
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    view->SendMessage(WM_COMMAND, 38639, 0);
    TestPumpMessages();
    CTextBody* cell = view->GetCaretBody();
    ASSERT_NE(cell, body);
    struct Step {
        bool inCell;
        bool enabled;
    };
    for (const Step& step : {Step{true, false}, Step{false, true}, Step{true, false}, Step{false, true}}) {
        if (!step.inCell) {
            body->SetCaret(body->GetTextLength() - 3);
            view->SetActiveTextBody(body, TRUE);
        } else {
            view->SetActiveTextBody(cell, TRUE);
        }
        ASSERT_EQ(view->GetCaretBody() != body, step.inCell);
        // The menu is updated as it opens.
        menu->UpdateControls(view, TRUE);
        EXPECT_TRUE(insert->IsVisible()) << (step.inCell ? "in a cell" : "outside");
        EXPECT_EQ(insert->GetEnabled() != FALSE, step.enabled) << (step.inCell ? "in a cell" : "outside");
    }
}

TEST_F(ViewTable, InsertTableAtTheCaretAsOneStep)
{
    Type(u"x");
    const int size = body->GetFontStyleAt(0).m_nSize;
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"3"}, {55291, u"2"}}}});
    Command(38639);
    GFieldTable* inserted = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            inserted = static_cast<GFieldTable*>(body->fields[i]);
    ASSERT_NE(inserted, nullptr);
    CTable* t = inserted->m_pTable;
    ASSERT_EQ(t->GetRowCount(), 2);
    ASSERT_EQ(t->GetRow(0)->m_items.size(), 3u);
    // Rows of at least 1.5 character heights (more where the cell's text and margins need
    // it), spanning the paragraph's width.
    EXPECT_GE(t->GetRow(1)->m_nHeight, size * 3 / 2);
    EXPECT_EQ(t->GetRow(0)->m_nHeight, t->GetRow(1)->m_nHeight);
    EXPECT_EQ(t->GetRow(0)->GetWidth(), body->GetLineWidth(0, -1));
    EXPECT_TRUE(t->CheckGrid());
    // The caret is in the first cell, where no second table can go.
    EXPECT_EQ(view->GetCaretBody(), t->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody());
    EXPECT_EQ(Enabled(38639), FALSE);
    // The dialog had the focus.
    view->SetFocus();
    Type(u"in");
    EXPECT_EQ(TextOf(view->GetCaretBody()), u"in");
    Command(CmdUndo);
    Command(CmdUndo);
    EXPECT_EQ(TextOf(body), u"x");
    EXPECT_EQ(view->GetCaretBody(), body);
    // Cancel inserts nothing.
    HeadlessScriptSetForTesting({{u"Insert Table", IDCANCEL, {}}});
    Command(38639);
    EXPECT_EQ(TextOf(body), u"x");
}

TEST_F(ViewTable, PaintedCellTextStandsWhereTheCaretAndClicksPutIt)
{
    AddTable(2);
    ClickCell(1, 1);
    const std::string png = m_config.file("table.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    for (auto [r, c] : {std::pair{0, 0}, std::pair{1, 1}}) {
        CTextBody* cell = CellBody(r, c);
        const POINT origin = view->GetCellOrigin(cell);
        int x = origin.x, y = origin.y;
        view->DocToDevice(x, y);
        const int w = view->ToDevice(40, TRUE), h = view->ToDevice(cell->lines[0].height, FALSE);
        // The one letter's ink right at the text's origin, none after it on the line.
        EXPECT_LT(Darkest(png, RECT{x, y, x + w, y + h}), 100) << r << c;
        EXPECT_GT(Darkest(png, RECT{x + w, y + 2, x + 3 * w, y + h - 2}), 200) << r << c;
    }
}

namespace {

// How many dark pixels a column of the picture crosses between two rows.
int DarkPixelsDown(const std::string& png, int x, int top, int bottom)
{
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int n = 0;
    for (int y = top; y < bottom; ++y)
        n += GetRValue(GetPixel(dc, x, y)) < 128 ? 1 : 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return n;
}

} // namespace

// A border of 0.3 mm (7/8 pt, as Word writes w:sz="7") is as wide on the screen as the zoom makes
// it, at least a pixel: the print's conversion to its 600 dpi pixels drew it 8 screen pixels wide.
TEST_F(ViewTable, ABorderIsAsWideOnTheScreenAsTheZoomMakesIt)
{
    AddTable(2, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            for (TableBorderLine& line : Cell(r, c)->m_lines) {
                line.colour = RGB(0, 0, 0);
                line.width = 3;
            }
    struct Case {
        int percent, pixels;
    };
    for (const Case& c : {Case{100, 1}, Case{200, 2}}) {
        view->SetZoom(4, c.percent);
        TestPumpMessages();
        const std::string png = m_config.file("border" + std::to_string(c.percent) + ".png");
        view->Invalidate(FALSE);
        ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
        // Down through the top side, 30 mm into the first cell, where no letter stands.
        const POINT at = TablePoint(300, 0);
        EXPECT_EQ(DarkPixelsDown(png, at.x, at.y - 12, at.y + 12), c.pixels) << c.percent << "%";
    }
}

namespace {

constexpr UINT CmdMerge = 38641, CmdSplitCell = 38642, CmdSplitTable = 38643, CmdJoin = 38644;
constexpr UINT CmdRowsBelow = 38857, CmdColumnsRight = 38859, CmdInsertCustom = 38989;
constexpr UINT CmdDistributeRows = 38853;

std::vector<GFieldTable*> TableFields(CTextBody* body)
{
    std::vector<GFieldTable*> out;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            out.push_back(static_cast<GFieldTable*>(body->fields[i]));
    return out;
}

// The plain text of every table object of the body, as a printout would show the cells.
std::u16string TablesText(CTextBody* body)
{
    std::u16string all;
    for (GFieldTable* f : TableFields(body)) {
        if (!all.empty())
            all += u" / ";
        all += f->GetText(0);
    }
    return all;
}

} // namespace

TEST_F(ViewTable, MergeAndSplitCellsAreOneUndoStepEach)
{
    AddTable(2);
    for (UINT id : {CmdMerge, CmdSplitCell, CmdRowsBelow, CmdColumnsRight, CmdDistributeRows, CmdInsertCustom})
        EXPECT_EQ(Enabled(id), FALSE) << id;
    ClickCell(0, 0);
    // One cell is no block to merge, but a cell to split.
    EXPECT_EQ(Enabled(CmdMerge), FALSE);
    EXPECT_EQ(Enabled(CmdSplitCell), TRUE);
    table->SelectCell(table->GetRow(0)->m_items[1], TRUE);
    EXPECT_EQ(Enabled(CmdMerge), TRUE);
    EXPECT_EQ(Enabled(CmdSplitCell), FALSE);
    // The painted line between the two cells of the first row goes with the merge.
    auto lineBetween = [&] {
        auto* content = static_cast<CWTableCellContent*>(Cell(0, 0)->GetContent());
        const POINT o = view->GetCellOrigin(CellBody(0, 0));
        int x = o.x - content->GetInsets().left + 400, y = o.y;
        view->DocToDevice(x, y);
        const std::string png = m_config.file("merge.png");
        view->Invalidate();
        TestPumpMessages();
        EXPECT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
        return Darkest(png, RECT{x - 2, y + 2, x + 3, y + view->ToDevice(60, FALSE)});
    };
    EXPECT_LT(lineBetween(), 100);
    const int steps = doc->undoStack->GetUndoCount();
    Command(CmdMerge);
    EXPECT_GT(lineBetween(), 200);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    ASSERT_EQ(table->GetRow(0)->m_items.size(), 1u);
    EXPECT_EQ(table->GetRow(0)->GetWidth(), 800);
    EXPECT_TRUE(table->CheckGrid());
    EXPECT_EQ(TextOf(CellBody(0, 0)), u"a\rb");
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 0));
    EXPECT_EQ(TablesText(body), u"a\rb\rc\td");
    Command(CmdUndo);
    ASSERT_EQ(table->GetRow(0)->m_items.size(), 2u);
    EXPECT_TRUE(table->CheckGrid());
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");

    // Split the first cell into 2 x 2: the text stays in the top-left cell.
    ClickCell(1, 1);
    // The dialog answers by its template's name.
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    Command(CmdSplitCell);
    ASSERT_EQ(table->GetRowCount(), 3);
    EXPECT_TRUE(table->CheckGrid());
    EXPECT_EQ(table->GetRow(1)->m_items.size(), 3u);
    // The row below holds a reference to the first column's cell, which covers both rows.
    EXPECT_EQ(table->GetRow(2)->m_items.size(), 3u);
    EXPECT_EQ(table->GetRow(2)->m_items[0]->m_nKind, CTableItem::Reference);
    EXPECT_EQ(table->GetRow(1)->m_items[1]->GetWidth(), 200);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td\t\r\t");
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 1));
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");
    EXPECT_TRUE(table->CheckGrid());
    Command(CmdRedo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td\t\r\t");
    // Cancel splits nothing.
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"Insert Table", IDCANCEL, {}}});
    const int before = doc->undoStack->GetUndoCount();
    Command(CmdSplitCell);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), before);
}

TEST_F(ViewTable, CommandsOfControlsWithTheirOwnNotificationsAreAcceptedAndDoNothing)
{
    Type(u"Text");
    doc->SetModifiedFlag(FALSE);
    const std::u16string before = TextOf(body);
    const int steps = doc->undoStack->GetUndoCount();
    for (UINT id : {9948u, 38627u, 38630u, 38634u, 38635u, 38696u, 38698u, 38699u, 38723u, 38731u}) {
        AFX_CMDHANDLERINFO info{};
        EXPECT_TRUE(view->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
        Command(id);
    }
    EXPECT_EQ(TextOf(body), before);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    EXPECT_FALSE(doc->IsModified());
}

// A drag from one cell's text into another's selects the block of cells between the press and
// the pointer; back in the press's cell the block shrinks to that cell.
TEST_F(ViewTable, ADragAcrossCellsSelectsTheBlockBetweenThem)
{
    AddTable(3);
    const POINT press = TablePoint(200, RowMiddle(0));
    Mouse(WM_LBUTTONDOWN, press);
    ASSERT_EQ(doc->GetActiveBody(), CellBody(0, 0));
    Mouse(WM_MOUSEMOVE, TablePoint(600, RowMiddle(1)));
    EXPECT_EQ(Selected(), Items({{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    Mouse(WM_MOUSEMOVE, TablePoint(200, RowMiddle(2)));
    EXPECT_EQ(Selected(), Items({{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(doc->GetActiveBody(), CellBody(0, 0));
    Mouse(WM_MOUSEMOVE, TablePoint(210, RowMiddle(0)));
    EXPECT_EQ(Selected(), Items({{0, 0}}));
    Mouse(WM_MOUSEMOVE, TablePoint(600, RowMiddle(0)));
    Mouse(WM_LBUTTONUP, TablePoint(600, RowMiddle(0)));
    EXPECT_EQ(Selected(), Items({{0, 0}, {0, 1}}));
    // Several whole cells are a block that copies.
    EXPECT_EQ(Enabled(CmdCopy), TRUE);
}

TEST_F(ViewTable, CopyOfSeveralCellsIsEnabledOnlyForARectangularBlock)
{
    AddTable(2);
    ClickCell(0, 0);
    // One cell with an empty text selection has nothing to copy.
    EXPECT_EQ(Enabled(CmdCopy), FALSE);
    table->SelectCell(table->GetRow(1)->m_items[1], TRUE);
    // A diagonal pair is no block.
    EXPECT_EQ(Enabled(CmdCopy), FALSE);
    EXPECT_EQ(Enabled(CmdCut), FALSE);
    table->SelectCell(table->GetRow(0)->m_items[1], TRUE);
    EXPECT_EQ(Enabled(CmdCopy), FALSE);
    table->SelectCell(table->GetRow(1)->m_items[0], TRUE);
    // All four make the whole table.
    EXPECT_EQ(Enabled(CmdCopy), TRUE);
    EXPECT_EQ(Enabled(CmdCut), TRUE);
}

TEST_F(ViewTable, SplitTableAndJoinAgainWithUndo)
{
    AddTable(3);
    ClickCell(0, 1);
    EXPECT_EQ(Enabled(CmdSplitTable), FALSE);
    Command(CmdSplitTable);
    EXPECT_EQ(TableFields(body).size(), 1u);
    ClickCell(2, 0);
    EXPECT_EQ(Enabled(CmdSplitTable), TRUE);
    EXPECT_EQ(Enabled(CmdJoin), FALSE);
    Command(CmdSplitTable);
    auto fields = TableFields(body);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1]->m_nPos, fields[0]->m_nPos + 1);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td / e\tf");
    // The caret stays in its cell, now the new table's.
    EXPECT_EQ(view->GetTableTracker().m_pCurTable, fields[1]->m_pTable);
    EXPECT_EQ(TextOf(view->GetCaretBody()), u"e");
    Command(CmdUndo);
    ASSERT_EQ(TableFields(body).size(), 1u);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td\re\tf");
    EXPECT_TRUE(TableFields(body)[0]->m_pTable->CheckGrid());
    Command(CmdRedo);
    ASSERT_EQ(TableFields(body).size(), 2u);

    // Join from the upper table; undo splits them again where they were.
    CTable* upper = TableFields(body)[0]->m_pTable;
    ASSERT_TRUE(view->SelectTableCellAt(body, TableFields(body)[0]->m_nPos, 0, 0));
    EXPECT_EQ(Enabled(CmdJoin), TRUE);
    Command(CmdJoin);
    ASSERT_EQ(TableFields(body).size(), 1u);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td\re\tf");
    EXPECT_TRUE(upper->CheckGrid());
    // Nothing follows now.
    EXPECT_EQ(Enabled(CmdJoin), FALSE);
    Command(CmdUndo);
    ASSERT_EQ(TableFields(body).size(), 2u);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td / e\tf");
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td\re\tf");
}

TEST_F(ViewTable, UndoingAJoinGivesTheInsertStepOfTheJoinedTableItsNewObject)
{
    AddTable(3);
    ClickCell(2, 0);
    Command(CmdSplitTable);
    ASSERT_EQ(TableFields(body).size(), 2u);
    // The lower table's insert step, taken back and done again once: it keeps a copy of the
    // table as it was then.
    GFieldTable* lower = TableFields(body)[1];
    auto* insert = new CWOpInsertField(lower, body, lower->m_nPos);
    ASSERT_TRUE(doc->undoStack->Push(insert));
    Command(CmdUndo);
    ASSERT_EQ(TableFields(body).size(), 1u);
    Command(CmdRedo);
    ASSERT_EQ(TableFields(body).size(), 2u);
    lower = TableFields(body)[1];
    EXPECT_EQ(insert->liveObject, lower);
    // Later text in that table, which the kept copy lacks.
    {
        const INT record = doc->recordUndo;
        doc->recordUndo = 0;
        CTextBody* first = lower->m_pTable->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
        first->InsertText(0, u"E", nullptr, FALSE);
        doc->recordUndo = record;
    }
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td / Ee\tf");

    ASSERT_TRUE(view->SelectTableCellAt(body, TableFields(body)[0]->m_nPos, 0, 0));
    Command(CmdJoin);
    ASSERT_EQ(TableFields(body).size(), 1u);
    Command(CmdUndo);
    ASSERT_EQ(TableFields(body).size(), 2u);
    EXPECT_EQ(insert->liveObject, TableFields(body)[1]);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td / Ee\tf");
    // Its insert step takes out the table as it stands now and puts a table back.
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");
    Command(CmdRedo);
    ASSERT_EQ(TableFields(body).size(), 2u);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td / Ee\tf");
    // Join again by redo and undo once more: the step follows the newest object too.
    Command(CmdRedo);
    ASSERT_EQ(TableFields(body).size(), 1u);
    Command(CmdUndo);
    ASSERT_EQ(TableFields(body).size(), 2u);
    EXPECT_EQ(insert->liveObject, TableFields(body)[1]);
}

TEST_F(ViewTable, InsertRowsColumnsAndDistributeAsOneStepEach)
{
    AddTable(2);
    ClickCell(0, 1);
    const int size = CellBody(0, 1)->GetFontStyleAt(0).m_nSize;
    Command(CmdRowsBelow);
    ASSERT_EQ(table->GetRowCount(), 3);
    EXPECT_GE(table->GetRow(1)->m_nHeight, size * 3 / 2);
    EXPECT_EQ(TablesText(body), u"a\tb\r\t\rc\td");
    EXPECT_EQ(view->GetCaretBody(), CellBody(0, 1));
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");

    ClickCell(1, 0);
    Command(CmdColumnsRight);
    ASSERT_EQ(table->GetRow(0)->m_items.size(), 3u);
    EXPECT_TRUE(table->CheckGrid());
    EXPECT_EQ(TablesText(body), u"a\t\tb\rc\t\td");
    // The table keeps its width: three columns of 800 / 3.
    EXPECT_LE(std::abs(table->GetRow(0)->GetWidth() - 800), 2);
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");
    EXPECT_EQ(table->GetRow(0)->GetWidth(), 800);

    // Two rows above through the dialog.
    ClickCell(1, 0);
    HeadlessScriptSetForTesting({{u"Insert", IDOK, {{55502, u"2"}}}});
    Command(CmdInsertCustom);
    EXPECT_EQ(TablesText(body), u"a\tb\r\t\r\t\rc\td");
    Command(CmdUndo);
    EXPECT_EQ(TablesText(body), u"a\tb\rc\td");

    // Rows of different heights all take the tallest, at least.
    ClickCell(1, 1);
    table->GetRow(0)->m_nRule = TableRow::Exact;
    table->GetRow(0)->m_nHeight = 300;
    const int low = table->GetRow(1)->m_nHeight;
    ASSERT_LT(low, 300);
    Command(CmdDistributeRows);
    EXPECT_GE(table->GetRow(1)->m_nHeight, 300);
    EXPECT_EQ(table->GetRow(1)->m_nRule, TableRow::AtLeast);
    Command(CmdUndo);
    EXPECT_EQ(table->GetRow(1)->m_nHeight, low);
}

TEST_F(ViewTable, CellHeightRuleBoxShowsAndSetsTheRule)
{
    AddTable(2);
    CXTPControlComboBox combo;
    for (const char16_t* rule : {u"Auto", u"Exact", u"At least"})
        combo.AddString(rule);
    qvtool::ControlCmdUI ui;
    ui.m_nID = 38970;
    ui.m_pControl = &combo;
    // Outside a cell the box is left as it is.
    combo.SetCurSel(-1);
    view->OnCmdMsg(38970, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(combo.GetCurSel(), -1);
    ClickCell(1, 0);
    table->SelectCell(table->GetRow(1)->m_items[1], TRUE);
    view->OnCmdMsg(38970, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(combo.GetCurSel(), table->GetRow(1)->m_nRule);
    // Choosing "Exact" gives the selected cells' row the rule, without an undo step.
    const int steps = doc->undoStack->GetUndoCount();
    combo.SetCurSel(1);
    NMXTPCONTROL nm{};
    nm.hdr.hwndFrom = view->m_hWnd;
    nm.hdr.idFrom = 38970;
    nm.hdr.code = CBN_XTP_EXECUTE;
    nm.pControl = &combo;
    view->SendMessage(WM_NOTIFY, 38970, reinterpret_cast<LPARAM>(&nm));
    TestPumpMessages();
    EXPECT_EQ(table->GetRow(1)->m_nRule, TableRow::Exact);
    EXPECT_NE(table->GetRow(0)->m_nRule, TableRow::Exact);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 1));
}

TEST_F(ViewTable, BoldOverThreeSelectedCellsIsOneStepDecidedCellByCell)
{
    AddTable(2);
    ClickCell(0, 0);
    // The first cell's text is bold already; its caret stays where it was.
    CellBody(0, 0)->SetSelection(0, 1);
    Command(CmdBold);
    CellBody(0, 0)->SetSelection(1, 1);
    table->SelectCell(table->GetRow(0)->m_items[1], TRUE);
    table->SelectCell(table->GetRow(1)->m_items[0], TRUE);
    const int steps = doc->undoStack->GetUndoCount();
    Command(CmdBold);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    auto bold = [&](int r, int c) { return (CellBody(r, c)->GetFontStyleAt(0).m_wEffects & GFontStyle::Bold) != 0; };
    EXPECT_FALSE(bold(0, 0));
    EXPECT_TRUE(bold(0, 1));
    EXPECT_TRUE(bold(1, 0));
    EXPECT_FALSE(bold(1, 1));
    EXPECT_EQ(CellBody(0, 0)->selStart, 1);
    EXPECT_EQ(CellBody(0, 0)->selEnd, 1);
    Command(CmdUndo);
    EXPECT_TRUE(bold(0, 0));
    EXPECT_FALSE(bold(0, 1));
    EXPECT_FALSE(bold(1, 0));
}

TEST_F(ViewTable, ASelectionThroughATableFormatsItsCellsWhole)
{
    AddTable(2);
    // From "Before" over the table object.
    body->SetSelection(0, body->GetTextLength() - 3);
    view->SendMessage(WM_COMMAND, 38712 + 1, 0); // line spacing 1.5
    TestPumpMessages();
    for (CTextBody* b : {body, CellBody(0, 0), CellBody(1, 1)}) {
        EXPECT_TRUE(b->GetParaFormatAt(0).m_bLineSpacingDefined);
        EXPECT_EQ(b->GetParaFormatAt(0).m_fLineSpacing, 1.5f);
    }
    // A second 1.5 finds it already set and records nothing.
    const int steps = doc->undoStack->GetUndoCount();
    Command(38713);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    Command(CmdUndo);
    EXPECT_NE(CellBody(1, 1)->GetParaFormatAt(0).m_fLineSpacing, 1.5f);
    EXPECT_NE(body->GetParaFormatAt(0).m_fLineSpacing, 1.5f);
}

TEST_F(ViewTable, CellSizeBoxesSetTheSelectedCellsAsOneStep)
{
    AddTable(2);
    ClickCell(0, 0);
    table->SelectCell(table->GetRow(0)->m_items[1], TRUE);
    CXTPControlEdit edit;
    qvtool::ControlCmdUI ui;
    ui.m_pControl = &edit;
    auto update = [&](UINT id) {
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return std::u16string(edit.GetEditText().View());
    };
    auto type = [&](UINT id, const char16_t* text) {
        edit.SetEditText(CString(text));
        NMXTPCONTROL nm{};
        nm.hdr.hwndFrom = view->m_hWnd;
        nm.hdr.idFrom = id;
        nm.hdr.code = CBN_XTP_EXECUTE;
        nm.pControl = &edit;
        view->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        TestPumpMessages();
    };
    CWOptions& options = CWOptions::Get();
    const INT units = options.m_nUnits;
    options.m_nUnits = 1; // mm
    EXPECT_EQ(update(38851), u"40.0 mm");
    const int steps = doc->undoStack->GetUndoCount();
    type(38851, u"5 cm");
    EXPECT_EQ(Cell(0, 0)->GetWidth(), 500);
    EXPECT_EQ(Cell(0, 1)->GetWidth(), 500);
    EXPECT_EQ(Cell(1, 0)->GetWidth(), 400);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    // 0 changes no cell.
    type(38851, u"0");
    EXPECT_EQ(Cell(0, 0)->GetWidth(), 500);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    Command(57643);
    EXPECT_EQ(Cell(0, 0)->GetWidth(), 400);
    EXPECT_EQ(Cell(0, 1)->GetWidth(), 400);
    options.m_nUnits = units;
}

TEST_F(ViewTable, TableMenuCommandsDeleteSelectAndInsertAsOneStepEach)
{
    auto tables = [&] {
        int n = 0;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            n += body->fields[i]->m_nKind == GField::Table;
        return n;
    };
    AddTable(2);
    const int steps = doc->undoStack->GetUndoCount();
    // Outside a cell the commands are disabled.
    view->SetActiveTextBody(body);
    EXPECT_EQ(Enabled(38649), 0);
    EXPECT_EQ(Enabled(38647), 0);

    // One row deleted, then undone.
    ClickCell(1, 0);
    EXPECT_EQ(Enabled(38647), 1);
    Command(38647);
    EXPECT_EQ(table->m_rows.size(), 1u);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    Command(57643);
    EXPECT_EQ(table->m_rows.size(), 2u);

    // Rows inserted through the dialog.
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"#14137", IDOK, {{55501, u"2"}}}});
    Command(38645);
    EXPECT_EQ(table->m_rows.size(), 4u);
    Command(57643);
    EXPECT_EQ(table->m_rows.size(), 2u);

    // Every row selected and deleted: the table goes, in one step.
    ClickCell(0, 0);
    Command(38650);
    EXPECT_EQ(table->m_selection.size(), 4u);
    const int before = doc->undoStack->GetUndoCount();
    Command(38647);
    EXPECT_EQ(tables(), 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), before + 1);
    EXPECT_EQ(view->GetCaretBody(), body);
    Command(57643);
    EXPECT_EQ(tables(), 1);

    // The table deleted as a whole.
    ClickCell(0, 1);
    Command(38649);
    EXPECT_EQ(tables(), 0);
    EXPECT_EQ(TextOf(body).find(u'\x1'), std::u16string::npos);
    Command(57643);
    EXPECT_EQ(tables(), 1);
}

TEST_F(ViewTable, TheCellSizeDialogSetsTheSelectedCellsAsOneStep)
{
    AddTable(2);
    ClickCell(0, 0);
    table->SelectCell(table->GetRow(1)->m_items[0], TRUE);
    for (int r = 0; r < 2; ++r)
        table->GetRow(r)->m_nRule = TableRow::AtLeast;
    const int rule = Cell(0, 0)->GetHeightRule();
    ASSERT_NE(rule, 0);
    const int steps = doc->undoStack->GetUndoCount();
    HeadlessScriptSetForTesting({{u"#14138", IDCANCEL, {}}});
    Command(38654);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
    // The automatic choice takes the selected cells' rows to rule 0; the widths stay.
    HeadlessScriptSetForTesting({{u"#14138", IDOK, {{55419, u"1"}}}});
    Command(38654);
    EXPECT_EQ(Cell(0, 0)->GetHeightRule(), 0);
    EXPECT_EQ(Cell(1, 0)->GetHeightRule(), 0);
    EXPECT_EQ(Cell(0, 0)->GetWidth(), 400);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    Command(57643);
    EXPECT_EQ(Cell(0, 0)->GetHeightRule(), rule);
}

TEST_F(ViewTable, TheCellSizeDialogShowsAndKeepsTheMinimumHeight)
{
    AddTable(2);
    ClickCell(0, 0);
    TableRow* row = table->GetRow(0);
    row->m_nRule = TableRow::AtLeast;
    row->m_nMinHeight = 1;
    ASSERT_GT(row->m_nHeight, 1) << "the row's text makes it taller than its minimum";
    // OK without a change: the minimum stays what it was, not the height the text gives.
    HeadlessScriptSetForTesting({{u"#14138", IDOK, {}}});
    Command(38654);
    EXPECT_EQ(table->GetRow(0)->m_nMinHeight, 1);
    EXPECT_EQ(Cell(0, 0)->GetHeightRule(), TableRow::AtLeast);
}

TEST_F(ViewTable, ReplaceAllFromACellRunsOverTheMainText)
{
    AddTable(1);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CWReplacePane* pane = nullptr;
    for (COrvantaPaneBase* p : frame->m_taskPanes)
        if (auto* found = dynamic_cast<CWReplacePane*>(p))
            pane = found;
    ASSERT_NE(pane, nullptr);
    ClickCell(0, 0);
    ASSERT_EQ(view->GetCaretBody(), CellBody(0, 0));
    pane->m_findField.SetWindowText(u"e");
    pane->m_replaceField.SetWindowText(u"E");
    const int steps = doc->undoStack->GetUndoCount();
    pane->ReplaceAll();
    EXPECT_EQ(view->GetCaretBody(), body);
    EXPECT_EQ(body->GetTextRange(0, 6), u"BEforE");
    EXPECT_EQ(TextOf(CellBody(0, 0)), u"a");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
}

TEST_F(ViewTable, TheFindPaneSearchesIntoTheCellsAndOnFromThem)
{
    AddTable(2);
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CWFindPane* pane = nullptr;
    for (COrvantaPaneBase* p : frame->m_taskPanes)
        if (auto* found = dynamic_cast<CWFindPane*>(p))
            pane = found;
    ASSERT_NE(pane, nullptr);
    pane->Button(CWFindReplaceBasePane::IdDirectionDown).SetCheck(BST_CHECKED);
    body->SetSelection(0, 0);
    body->SetCaret(0);
    pane->m_findField.SetWindowText(u"c");
    // Down from the start: the match in the second row's first cell, which becomes the
    // caret's body.
    ASSERT_TRUE(pane->FindNext());
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 0));
    EXPECT_EQ(CellBody(1, 0)->selStart, 0);
    EXPECT_EQ(CellBody(1, 0)->selEnd, 1);
    // Nothing further: the search went on through the cells and past the table.
    EXPECT_FALSE(pane->FindNext());
    pane->Button(CWFindReplaceBasePane::IdDirectionDown).SetCheck(BST_UNCHECKED);
}

TEST_F(ViewTable, PressesOnTheRowMarginColumnBandAndCellsSelectThroughTheTracker)
{
    AddTable(3, true);
    // Left of the table: the row under the press, and the caret goes into it.
    Mouse(WM_LBUTTONDOWN, TablePoint(-30, RowMiddle(1)));
    Mouse(WM_LBUTTONUP, TablePoint(-30, RowMiddle(1)));
    EXPECT_EQ(Selected(), Items({{1, 0}, {1, 1}}));
    EXPECT_EQ(view->GetCurrentCell()->m_pRow, table->GetRow(1));
    // A drag down the margin takes the rows passed over.
    Mouse(WM_LBUTTONDOWN, TablePoint(-30, RowMiddle(0)));
    Mouse(WM_MOUSEMOVE, TablePoint(-30, RowMiddle(2)));
    Mouse(WM_LBUTTONUP, TablePoint(-30, RowMiddle(2)));
    EXPECT_EQ(Selected(), Items({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    EXPECT_FALSE(view->GetTableTracker().m_bDragging);
    // The band along the top edge: the column under the press.
    Mouse(WM_LBUTTONDOWN, TablePoint(600, 5));
    Mouse(WM_LBUTTONUP, TablePoint(600, 5));
    EXPECT_EQ(Selected(), Items({{0, 1}, {1, 1}, {2, 1}}));
    // A click selects its cell alone; Ctrl adds another.
    ClickCell(0, 0);
    EXPECT_EQ(Selected(), Items({{0, 0}}));
    TestInputKey(VK_CONTROL, TRUE);
    ClickCell(2, 1);
    TestInputKey(VK_CONTROL, FALSE);
    EXPECT_EQ(Selected(), Items({{0, 0}, {2, 1}}));
    EXPECT_EQ(view->GetCaretBody(), CellBody(2, 1));
    // A right press on an unselected cell selects it and takes the caret there; on a selected
    // one the selection stays for the menu.
    const POINT inCell = TablePoint(200, RowMiddle(1));
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONDOWN, inCell.x, inCell.y);
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Selected(), Items({{1, 0}}));
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 0));
}

TEST_F(ViewTable, DraggingACellEdgeMovesTheColumnBoundaryAndARowBottomItsHeight)
{
    AddTable(2, true);
    doc->SetModifiedFlag(FALSE);
    const TableHitScale scale{view->ZoomScale(), view->DeviceScale(TRUE), view->DeviceScale(FALSE)};
    // The tracker's modal loop takes the queued move and release.
    // The messages are taken in the order posted: the press first.
    auto dragFrom = [&](POINT from, int dx, int dy) {
        PostMessageW(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        POINT screen = from;
        ClientToScreen(view->m_hWnd, &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + dx, from.y + dy));
        PostMessageW(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(from.x + dx, from.y + dy));
        TestPumpMessages();
    };
    UINT id = 0;
    const int bottom = table->GetRow(0)->m_nHeight, height = bottom;
    ASSERT_TRUE(view->GetTableCursor(CPoint(TablePoint(400, RowMiddle(0))), id));
    EXPECT_EQ(id, 14272u);
    ASSERT_TRUE(view->GetTableCursor(CPoint(TablePoint(200, bottom)), id));
    EXPECT_EQ(id, 14273u);
    ASSERT_TRUE(view->GetTableCursor(CPoint(TablePoint(-30, RowMiddle(0))), id));
    EXPECT_EQ(id, 14274u);
    EXPECT_FALSE(view->GetTableCursor(CPoint(TablePoint(200, RowMiddle(0))), id));
    // The boundary between the columns, 20 pixels right: both rows' pairs move together.
    dragFrom(TablePoint(400, RowMiddle(0)), 20, 0);
    const int moved = scale.Length(20, TRUE);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Cell(r, 0)->GetWidth(), 400 + moved) << r;
        EXPECT_EQ(Cell(r, 1)->GetWidth(), 400 - moved) << r;
    }
    EXPECT_TRUE(doc->IsModified());
    // The first row's bottom, 10 pixels down: at least that height now.
    dragFrom(TablePoint(200, bottom), 0, 10);
    EXPECT_EQ(table->GetRow(0)->m_nRule, TableRow::AtLeast);
    EXPECT_EQ(table->GetRow(0)->m_nHeight, height + scale.Length(10, FALSE));
    // The cell frames follow: the second row's text starts below the taller first row.
    auto* content = static_cast<CWTableCellContent*>(Cell(1, 0)->GetContent());
    EXPECT_EQ(content->GetFrame()->y - static_cast<CWTableCellContent*>(Cell(0, 0)->GetContent())->GetFrame()->y,
              table->GetRow(0)->m_nHeight);
}

TEST_F(ViewTable, BorderCommandsInACellKeepTheSharedEdgesInStep)
{
    CWView::ResetBorderCommandForTesting();
    AddTable(2);
    ClickCell(0, 0);
    view->m_crBorder = RGB(0, 0, 255);
    // All four sides: the cell's lines, and its neighbours leave the shared edges to it.
    Command(38500);
    for (int side = 0; side < 4; ++side) {
        TableBorderLine line;
        Cell(0, 0)->GetBorderLine(line, side);
        EXPECT_EQ(line.visible, 1) << side;
        EXPECT_EQ(line.colour, RGB(0, 0, 255)) << side;
    }
    EXPECT_EQ(Cell(0, 1)->GetSideFlags()[0], 0); // its left edge
    EXPECT_EQ(Cell(1, 0)->GetSideFlags()[1], 0); // its top edge
    EXPECT_EQ(Cell(1, 1)->GetSideFlags(), (std::array<BYTE, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewTable, WhileAHeaderIsEditedTheMainTextsTablesTakeNoPresses)
{
    AddTable(2, true);
    // The header command edits the page's header.
    Command(38617);
    CTextBody* header = view->GetCaretBody();
    ASSERT_NE(header, body);
    UINT id = 0;
    EXPECT_FALSE(view->GetTableCursor(CPoint(TablePoint(-30, RowMiddle(0))), id));
    Mouse(WM_LBUTTONDOWN, TablePoint(-30, RowMiddle(1)));
    Mouse(WM_LBUTTONUP, TablePoint(-30, RowMiddle(1)));
    EXPECT_TRUE(table->m_selection.empty());
    EXPECT_EQ(view->GetCaretBody(), header);
}

TEST_F(ViewTable, ATableThatLeavesItsBodyTakesTheViewsTableSelectionWithIt)
{
    AddTable(2);
    ClickCell(0, 1);
    GFieldTable* part = TableFields(body)[0];
    ASSERT_EQ(view->GetTableTracker().m_pCurTable, part->m_pTable);
    // Another table's removal leaves the selection.
    view->ForgetTableSelection(nullptr);
    EXPECT_EQ(view->GetTableTracker().m_pCurTable, part->m_pTable);
    // The caret's table deleted from the main text: no view keeps the freed table.
    doc->activeBody = body;
    body->DeleteRange(part->m_nPos, part->m_nPos + 1, FALSE);
    EXPECT_TRUE(TableFields(body).empty());
    EXPECT_EQ(view->GetTableTracker().m_pCurTable, nullptr);
    EXPECT_EQ(view->GetTableTracker().m_pField, nullptr);
    EXPECT_EQ(view->GetTableTracker().m_pWnd, view);
}

TEST_F(ViewTable, TheTableCursorsComeFromTheLanguageLibrary)
{
    AddTable(2, true);
    const int bottom = table->GetRow(0)->m_nHeight;
    struct Case {
        POINT at;
        UINT id;
    };
    const Case cases[] = {
        {TablePoint(400, RowMiddle(0)), 14272},
        {TablePoint(200, bottom), 14273},
        {TablePoint(-30, RowMiddle(0)), 14274},
    };
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(c.id), RT_GROUP_CURSOR);
        const HCURSOR own = ::LoadCursorW(module, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(own, nullptr) << "the language library holds the cursor";
        POINT screen = c.at;
        ::ClientToScreen(view->m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SetCursor(arrow);
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), own);
    }
}

TEST_F(ViewTable, TheCellsContextMenuOpensTheInsertAndDeletePopups)
{
    AddTable(2);
    auto contextMenuAt = [&](CTextBody* at, UINT choice) {
        POINT p = view->GetCellOrigin(at);
        p.x += 20;
        p.y += at->lines[0].height / 2;
        view->DocToDevice(p.x, p.y);
        ::ClientToScreen(view->m_hWnd, &p);
        TestPopupMenuChoose(choice);
        view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
        TestPumpMessages();
    };
    // The insert popup's "rows below", then the delete popup's "columns", from a cell's menu.
    ClickCell(0, 1);
    contextMenuAt(CellBody(0, 1), 38857);
    ASSERT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(TablesText(body), u"a\tb\r\t\rc\td");
    ClickCell(0, 1);
    contextMenuAt(CellBody(0, 1), 38648);
    ASSERT_EQ(table->GetRow(0)->m_items.size(), 1u);
    EXPECT_EQ(TablesText(body), u"a\r\rc");

    // On a bar of its own: in a cell each entry becomes a popup of the menu's entries; outside
    // the table it leaves the bar.
    auto entries = [&](int id) {
        CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
        bar->GetControls()->Add(xtpControlButton, id);
        bar->UpdateControls(view, TRUE);
        CXTPControl* control = bar->GetControl(0);
        std::u16string shown;
        if (!control->IsVisible())
            shown = u"hidden";
        else if (!control->GetEnabled())
            shown = u"greyed"; // the entry could not be opened
        else if (CXTPCommandBar* popup = control->GetType() == xtpControlPopup ? control->GetCommandBar() : nullptr)
            for (int i = 0; i < popup->GetControlCount(); ++i)
                shown += std::u16string(u"|") + char16_t(u'0' + popup->GetControl(i)->GetID() % 10);
        bar->InternalRelease();
        return shown;
    };
    ClickCell(0, 0);
    EXPECT_EQ(entries(38686), u"|6|7|8|9");
    EXPECT_EQ(entries(38687), u"|7|8|9");
    body->SetCaret(0);
    view->SetActiveTextBody(body, TRUE);
    EXPECT_EQ(entries(38686), u"hidden");
    EXPECT_EQ(entries(38687), u"hidden");
}

TEST_F(ViewTable, DisabledTableCommandsLeaveTheContextMenu)
{
    AddTable(2);
    // Each entry on a bar of its own; the visible ones, by their last digit.
    auto shown = [&](std::initializer_list<int> ids) {
        CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
        for (int id : ids)
            bar->GetControls()->Add(xtpControlButton, id);
        bar->UpdateControls(view, TRUE);
        std::u16string out;
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (bar->GetControl(i)->IsVisible())
                out += std::u16string(u"|") + char16_t(u'0' + bar->GetControl(i)->GetID() % 10);
        bar->InternalRelease();
        return out;
    };
    // In the first row's cell: no table in a table, nothing to merge, no split above the first
    // row, no table to join; splitting the one cell stays.
    ClickCell(0, 0);
    EXPECT_EQ(shown({38639, 38641, 38642, 38643, 38644}), u"|2");
    // From the second row the table splits.
    ClickCell(1, 0);
    EXPECT_EQ(shown({38639, 38643}), u"|3");
    // In the main text a table may be inserted.
    body->SetCaret(0);
    view->SetActiveTextBody(body, TRUE);
    EXPECT_EQ(shown({38639}), u"|9");
}

TEST_F(ViewTable, SelectingTheActiveBodyAgainChangesNothing)
{
    AddTable(2);
    ClickCell(1, 0);
    ASSERT_EQ(view->GetCaretBody(), CellBody(1, 0));
    CWHRulerBar* ruler = view->GetHRuler();
    ASSERT_NE(ruler, nullptr);
    for (bool inCell : {true, false}) {
        CTextBody* active = inCell ? CellBody(1, 0) : body;
        if (!inCell) {
            view->SetActiveTextBody(body, TRUE);
            view->MoveCaretTo(body, 0);
        } else {
            // Two selected cells, the caret's last.
            table->m_selection = {Cell(0, 1), Cell(1, 0)};
        }
        ASSERT_EQ(view->GetCaretBody(), active);
        // The caret goes out of sight; nothing waits to be painted.
        view->ScrollToDevicePosition(CPoint(0, 600));
        TestPumpMessages();
        const CPoint scrolled = view->GetDeviceScrollPosition();
        ASSERT_GT(scrolled.y, 0);
        ::ValidateRect(ruler->m_hWnd, nullptr);
        ::ValidateRect(view->m_hWnd, nullptr);
        EXPECT_EQ(view->SetActiveTextBody(active, TRUE), 0) << inCell;
        EXPECT_EQ(view->GetDeviceScrollPosition(), scrolled) << inCell;
        EXPECT_FALSE(::GetUpdateRect(ruler->m_hWnd, nullptr, FALSE)) << inCell;
        EXPECT_FALSE(::GetUpdateRect(view->m_hWnd, nullptr, FALSE)) << inCell;
        EXPECT_EQ(view->GetCaretBody(), active);
        if (inCell) {
            EXPECT_EQ(Selected(), Items({{0, 1}, {1, 0}}));
            EXPECT_EQ(view->GetTableTracker().m_pCurTable, table);
        } else {
            EXPECT_EQ(view->GetTableTracker().m_pCurTable, nullptr);
        }
    }
}

TEST_F(ViewTable, ACellMoveWithinTheSameBodyMakesTheNewCellCurrent)
{
    AddTable(2);
    ClickCell(0, 0);
    // Tab and Down move to cells of the same table.
    Press(VK_TAB);
    EXPECT_EQ(view->GetCurrentCell(), Cell(0, 1));
    EXPECT_EQ(view->GetTableTracker().m_nCurCol, 1);
    EXPECT_EQ(view->GetTableTracker().m_nCurRow, 0);
    EXPECT_EQ(Selected(), Items({{0, 1}}));
    Press(VK_DOWN);
    EXPECT_EQ(view->GetCurrentCell(), Cell(1, 1));
    EXPECT_EQ(view->GetTableTracker().m_nCurRow, 1);
    EXPECT_EQ(Selected(), Items({{1, 1}}));
    // The cell that holds the caret, chosen again over a selection of several, becomes the only
    // selected one and stays current.
    table->m_selection = {Cell(0, 0), Cell(1, 1)};
    ASSERT_TRUE(view->SelectTableCellAt(body, part->m_nPos, 1, 1));
    EXPECT_EQ(view->GetCaretBody(), CellBody(1, 1));
    EXPECT_EQ(Selected(), Items({{1, 1}}));
    EXPECT_EQ(view->GetTableTracker().m_pCurTable, table);
    EXPECT_EQ(view->GetTableTracker().m_nCurRow, 1);
    EXPECT_EQ(view->GetTableTracker().m_nCurCol, 1);
}

// The text a table becomes shows each cell at a stop of its line, not the first cell alone with
// the others at the right edge.
TEST_F(ViewTable, TableToTextSetsTheCellsSideBySide)
{
    AddTable(2, true);
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"Convert Table to Text", IDOK, {{55474, u"1"}}}});
    Command(CmdTableToText);
    ASSERT_EQ(TextOf(body), u"Before\ra\tb\tc\td");
    EXPECT_EQ(body->lines.GetCount() - 1, 2) << "the cells take one line";
    const int width = doc->GetSection(0).Effective().PrintableWidth();
    int right = 0;
    for (int i : {8, 10, 12}) {
        const int t = body->FindTabIndexAt(i);
        ASSERT_GE(t, 0) << i;
        EXPECT_GE(body->tabs[t].x, right);
        right = body->tabs[t].x + body->tabs[t].width;
        EXPECT_LT(right, width / 2) << i;
    }
}

// Typing after a table that runs over pages: each keystroke lays the pages out again, and the
// table's parts on the later pages go and come back; the caret stays after what was typed, so the
// text comes in order where it was typed (it came reversed, before the text's last paragraph).
TEST_F(ViewTable, TypingAfterATableOverPagesGoesOnInOrder)
{
    AddTable(60);
    int parts = 0;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        parts += body->fields[i]->m_nKind == GField::Table ? 1 : 0;
    ASSERT_GE(parts, 2) << "the table takes more than one page";
    Press(VK_RETURN);
    Press(VK_END, {VK_CONTROL});
    const int from = body->caretPos;
    const std::u16string typed = u" abc def";
    for (size_t i = 0; i < typed.size(); ++i) {
        Type(typed.substr(i, 1));
        EXPECT_EQ(body->caretPos, from + int(i) + 1) << "after " << i + 1 << " characters";
    }
    EXPECT_EQ(body->GetTextRange(from, from + int(typed.size())), typed);
    EXPECT_EQ(body->caretPos, body->GetTextLength() - 3) << "the caret is at the end";
}

// A symbol inserted after a table over pages: the pages laid out again after it keep the typing
// format, so what is typed next is in the text's own face, not the symbol's.
TEST_F(ViewTable, TypingAfterASymbolBelowATableOverPagesIsInTheTextsFace)
{
    AddTable(60);
    Press(VK_RETURN);
    Type(u"Text ");
    const std::u16string face(body->GetFontStyleAt(body->caretPos - 1).GetFaceName());
    ASSERT_NE(face, u"Wingdings");
    HeadlessScriptSetForTesting({{u"#32270", IDOK, {{32271, u"Wingdings"}, {32272, u"J"}}}});
    Command(38581);
    const int symbol = body->caretPos - 1;
    ASSERT_EQ(body->GetCharAt(symbol), u'J');
    EXPECT_EQ(std::u16string(body->GetFontStyleAt(symbol).GetFaceName()), u"Wingdings");
    view->SetFocus();
    Type(u"xy");
    EXPECT_EQ(body->GetTextRange(symbol, symbol + 3), u"Jxy");
    for (int at : {symbol + 1, symbol + 2})
        EXPECT_EQ(std::u16string(body->GetFontStyleAt(at).GetFaceName()), face) << at - symbol;
}

// A table made text with paragraph marks between its cells: every cell a paragraph of its own,
// laid out on a line of its own below the one before (the new paragraphs kept the table's rows'
// lines, and only some of them showed).
TEST_F(ViewTable, TableToTextWithParagraphMarksLaysEveryCellOutOnItsLine)
{
    AddTable(2, true);
    ClickCell(0, 0);
    HeadlessScriptSetForTesting({{u"Convert Table to Text", IDOK, {{55474, u"0"}}}});
    Command(CmdTableToText);
    ASSERT_EQ(TextOf(body), u"Before\ra\rb\rc\rd");
    ASSERT_EQ(body->lines.GetCount() - 1, 5) << "a line a paragraph";
    for (int p = 1; p <= 4; ++p) {
        const int line = body->FindLineAt(body->ParagraphStart(p));
        EXPECT_EQ(body->lines[line].start, body->ParagraphStart(p)) << p;
        EXPECT_GT(body->lines[line].top, body->lines[line - 1].top) << p;
        EXPECT_EQ(body->lines[line].height, body->lines[0].height) << "a line of the text's own height: " << p;
    }
}
