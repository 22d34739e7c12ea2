// The view's text properties sheet (font, paragraph, tabs, borders and columns commands):
// only what the sheet changed is applied, as one undo step; in a table cell only the borders.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"

#include <cstdlib>
#include <string>

namespace {

// Runs each sheet command end to end on a started program whose text is three short paragraphs. A
// test sets a selection, queues a script that answers the dialog, sends the command and then reads
// formats, border and shading groups, columns and undo counts straight from the document. The
// script has to be queued first, because the command opens the sheet and returns only after it has
// been answered. Paragraphs outside the selection serve as controls, and cell tests first make the
// cell's text the view's active one.
constexpr UINT CmdFont = 38543, CmdParagraph = 38552, CmdBorder = 38536, CmdColumns = 38541;
constexpr UINT CmdUndo = 57643;
// The title by which a script entry finds its dialog. An entry also gives the button to press and
// the values to put into controls beforehand.
constexpr const char16_t* Sheet = u"Text Properties";
// The font page's size box (points), the paragraph page's left indent, the borders page's box and
// the columns page's count.
constexpr int FontSize = 55103, LeftIndent = 55310, BoxButton = 55282, ColumnCount = 55273;

class ViewTextProp : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestInputText(u"one\rtwo\rthree");
        TestPumpMessages();
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        // Drops unused script entries, so that they cannot answer a dialog of the next test.
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Typing and setup may already have recorded steps, so tests compare this with a count taken
    // just before the command.
    int Steps() const { return doc->undoStack->GetUndoCount(); }
    // An unset indent reads as 0, the same as an explicit zero.
    int LeftIndentOf(int para) const
    {
        const GParaStyle f = body->GetParaFormatAt(body->ParagraphStart(para));
        return f.m_nLeftIndent.defined ? f.m_nLeftIndent.value : 0;
    }
    // One row of two cells 40 mm wide after the text, holding "a" and "b".
    CTable* AddTable()
    {
        auto* table = new CTable;
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (int c = 0; c < 2; ++c) {
            auto* cell = new CTableItemCell(row, 400);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(body, cell, 400, 100);
            content->GetBody()->InsertText(0, std::u16string(1, char16_t(u'a' + c)), nullptr, FALSE);
            cell->SetContent(content);
        }
        GFieldTable::AppendTo(body, table);
        // The field in the text keeps the table alive from here on; the returned pointer is
        // borrowed and must not be released by the caller.
        table->Release();
        body->ReformatAll();
        view->AfterEdit(0);
        TestPumpMessages();
        return table;
    }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(ViewTextProp, ASizeChangeAppliesOnlyTheCharactersAsOneStep)
{
    // Two paragraphs of different indents: the sheet shows the indent as mixed.
    GParaStyle indent(1);
    // The pair is value and defined flag: 100 tenths of a millimetre, so 10 mm, and set.
    indent.m_nLeftIndent = {100, 1};
    body->SetParaFormat(body->ParagraphStart(1), body->ParagraphStart(1), indent);
    // Ends just short of the third paragraph, which must keep its old size.
    body->SetSelection(0, body->ParagraphStart(2) - 1);
    const int steps = Steps();
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{FontSize, u"20"}}}});
    Command(CmdFont);
    // 20 * 25.4 / 72 is 7.056 mm, which rounds to 71 tenths.
    EXPECT_EQ(body->GetFontStyleAt(1).m_nSize, 71); // 20 pt in 0.1 mm
    EXPECT_EQ(body->GetFontStyleAt(body->ParagraphStart(1) + 1).m_nSize, 71);
    EXPECT_NE(body->GetFontStyleAt(body->ParagraphStart(2) + 1).m_nSize, 71);
    // The indents differ, so writing the sheet's blank indent back along with the size would show
    // up here as two equal values.
    EXPECT_EQ(LeftIndentOf(0), 0);
    EXPECT_EQ(LeftIndentOf(1), 100);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_NE(body->GetFontStyleAt(1).m_nSize, 71);
}

TEST_F(ViewTextProp, AChangedFontBecomesTheTypingFormatAndItsCharsetTheInputCharset)
{
    // A paragraph change leaves the typing format and the input charset alone.
    app->m_nInputCharset = 77;
    body->SetSelection(0, 3);
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{LeftIndent, u"20 mm"}}}});
    Command(CmdParagraph);
    EXPECT_EQ(app->m_nInputCharset, 77);
    EXPECT_NE(body->pendingFormat.m_nSize, 71);

    body->SetSelection(0, 3);
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{FontSize, u"20"}}}});
    Command(CmdFont);
    EXPECT_EQ(body->pendingFormat.m_nSize, 71); // 20 pt in 0.1 mm
    EXPECT_EQ(app->m_nInputCharset, int(body->GetFontStyleAt(1).m_nCharSet));
    EXPECT_NE(app->m_nInputCharset, 77);
}

TEST_F(ViewTextProp, ALinkFieldInTheSelectionTakesTheNewFont)
{
    // Lands inside "one", between "on" and "e", so the selection has ordinary characters on both
    // sides of the field.
    GCell* cell = hyperlinkcell::Insert(*body, 2, u"http://example.org/", u"site");
    ASSERT_NE(cell, nullptr);
    auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem());
    ASSERT_NE(item, nullptr);
    body->ReformatAll();
    LOGFONTW before{};
    item->GetLogFont(&before, TRUE);
    body->SetSelection(0, body->ParagraphStart(1) - 1);
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{FontSize, u"30"}}}});
    Command(CmdFont);
    EXPECT_EQ(body->GetFontStyleAt(1).m_nSize, 106); // 30 pt in 0.1 mm
    // A field takes up a single character of value 1 in the text; applying the font must not
    // replace it.
    EXPECT_EQ(body->text[2], 1) << "the field stays in the text";
    LOGFONTW after{};
    item->GetLogFont(&after, TRUE);
    // Compares magnitudes, since lfHeight is negative when it gives a character height and
    // positive for a cell height.
    EXPECT_GT(std::abs(after.lfHeight), std::abs(before.lfHeight));
}

TEST_F(ViewTextProp, AParagraphChangeGoesToEveryParagraphOfTheSelection)
{
    // Leaves out the three closing characters that the length counts, and the first paragraph,
    // which is the control.
    body->SetSelection(body->ParagraphStart(1), body->GetTextLength() - 3);
    const int steps = Steps();
    const int size = body->GetFontStyleAt(1).m_nSize;
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{LeftIndent, u"20 mm"}}}});
    Command(CmdParagraph);
    // The typed value, read in the options' unit, goes to both paragraphs alike.
    EXPECT_EQ(LeftIndentOf(0), 0);
    EXPECT_GT(LeftIndentOf(1), 0);
    EXPECT_EQ(LeftIndentOf(2), LeftIndentOf(1));
    // The font page belongs to the same sheet, so an untouched size must come through a paragraph
    // change as it was.
    EXPECT_EQ(body->GetFontStyleAt(body->ParagraphStart(1) + 1).m_nSize, size);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(LeftIndentOf(1), 0);
    EXPECT_EQ(LeftIndentOf(2), 0);
}

TEST_F(ViewTextProp, CancelOrOKWithoutChangesRecordsNothing)
{
    body->SetSelection(0, 3);
    const int steps = Steps();
    const std::u16string before = body->GetTextRange(0, body->GetTextLength());
    // The counts are taken once before the loop, so neither button may add a step. OK is the
    // harder case: the sheet has to notice that nothing differs from what it showed.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        HeadlessScriptSetForTesting({{Sheet, button, {}}});
        Command(CmdFont);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(body->GetTextRange(0, body->GetTextLength()), before);
        EXPECT_EQ(body->borderGroups.GetCount(), 0);
    }
}

TEST_F(ViewTextProp, TheBordersPageBoxesTheParagraphs)
{
    body->SetSelection(0, body->ParagraphStart(2) - 1);
    // Set before the command, because the sheet takes the colour of a new border from the view.
    view->m_crBorder = RGB(0, 0, 255);
    const int steps = Steps();
    // Two entries for one sheet: the first presses the box button and leaves the sheet open, the
    // second closes it with OK.
    HeadlessScriptSetForTesting({{Sheet, BoxButton, {}}, {Sheet, IDOK, {}}});
    Command(CmdBorder);
    ASSERT_EQ(body->borderGroups.GetCount(), 1);
    // One bit for each side: 1 + 2 + 4 + 8 = 15 is a full box. A single group covers both selected
    // paragraphs.
    EXPECT_EQ(body->borderGroups[0].sides, 15);
    EXPECT_EQ(body->borderGroups[0].start, 0);
    EXPECT_EQ(COLORREF(body->borderGroups[0].left[0]), RGB(0, 0, 255));
    EXPECT_EQ(body->borderGroups[0].distance, 5) << "a new border stands half a millimetre off the text";
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ViewTextProp, InACellOnlyTheBordersApplyToTheCell)
{
    CTable* table = AddTable();
    CTableItemCell* cell = table->GetRow(0)->m_items[0]->GetCell();
    CTextBody* cellBody = cell->GetContent()->GetBody();
    // No side of the cell shown: the box gives it all four.
    TableBorderLine hidden(0, 0);
    hidden.visible = 0;
    cell->SetBorder(15, hidden, TRUE);
    // The command works on the active text, so the cell's body has to be made active before it is
    // sent.
    view->SetActiveTextBody(cellBody);
    cellBody->SetSelection(0, 1);
    const int size = cellBody->GetFontStyleAt(0).m_nSize;
    // The same OK also carries a new font size, which must be ignored in a cell; the size check
    // below depends on it.
    HeadlessScriptSetForTesting({{Sheet, BoxButton, {}}, {Sheet, IDOK, {{FontSize, u"30"}}}});
    Command(CmdBorder);
    // Sides are read by index 0 to 3 here, while SetBorder above takes them as a bit mask.
    for (int side = 0; side < 4; ++side) {
        TableBorderLine line;
        cell->GetBorderLine(line, side);
        EXPECT_EQ(line.visible, 1) << side;
    }
    EXPECT_EQ(cellBody->GetFontStyleAt(0).m_nSize, size);
    // The box belongs to the cell itself, so its paragraphs must not get a border group as well.
    EXPECT_EQ(cellBody->borderGroups.GetCount(), 0);
}

TEST_F(ViewTextProp, ColumnsAtABareCaretTakeTheParagraphRun)
{
    // The last paragraph in a style of its own: two columns at its caret leave the rest.
    GParaStyle indent(1);
    // A 5 mm indent sets the last paragraph apart from the two before it, which share their
    // format. Without it the run around the caret would reach back over the whole text.
    indent.m_nLeftIndent = {50, 1};
    const int last = body->ParagraphStart(2);
    body->SetParaFormat(last, last, indent);
    body->SetCaret(last + 1);
    // An empty selection at the caret: no range tells the command where the columns go.
    body->SetSelection(last + 1, last + 1);
    const int steps = Steps();
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{ColumnCount, u"2"}}}});
    Command(CmdColumns);
    EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(1)].Columns(), 1);
    EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(last + 1)].Columns(), 2);
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ViewTextProp, TheShadingPageShadesTheParagraphsAsOneStep)
{
    constexpr UINT CmdShading = 38555;
    constexpr int ShadingButton = 55274;
    body->SetSelection(body->ParagraphStart(1), body->ParagraphStart(2) - 1);
    const int steps = Steps();
    // A full shading (preset row 1: 100 %, percentage kind).
    TestPopupMenuChoose(38948);
    HeadlessScriptSetForTesting({{Sheet, ShadingButton, {}}, {Sheet, IDOK, {}}});
    Command(CmdShading);
    ASSERT_EQ(body->shadeGroups.GetCount(), 1);
    EXPECT_EQ(body->shadeGroups[0].start, body->ParagraphStart(1));
    EXPECT_EQ(body->shadeGroups[0].density, 100);
    EXPECT_EQ(body->shadeGroups[0].pattern, 1);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(body->shadeGroups.GetCount(), 0);

    // OK without a change applies nothing.
    HeadlessScriptSetForTesting({{Sheet, IDOK, {}}});
    Command(CmdShading);
    EXPECT_EQ(body->shadeGroups.GetCount(), 0);
}

TEST_F(ViewTextProp, InACellTheShadingPageShadesTheCell)
{
    CTable* table = AddTable();
    CTableItemCell* cell = table->GetRow(0)->m_items[1]->GetCell();
    CTextBody* cellBody = cell->GetContent()->GetBody();
    view->SetActiveTextBody(cellBody);
    cellBody->SetSelection(0, 1);
    // Clears the flag that earlier edits may have set, so the last check can only pass through the
    // shading.
    doc->SetModifiedFlag(FALSE);
    TestPopupMenuChoose(38955); // 50 %
    HeadlessScriptSetForTesting({{Sheet, 55274, {}}, {Sheet, IDOK, {}}});
    Command(38555);
    // Stops the test here if the cell got no background, since the lines below dereference it.
    ASSERT_NE(*cell->GetBackgroundPtr(), nullptr);
    int cls = -1;
    const auto* values = static_cast<const CWTableCellBackgroundShadeStyle::Values*>((*cell->GetBackgroundPtr())->GetData(cls));
    EXPECT_EQ(values->percent, 50);
    // In a cell the shading becomes the cell's background, not a shading group of its paragraphs.
    EXPECT_EQ(cellBody->shadeGroups.GetCount(), 0);
    EXPECT_TRUE(doc->IsModified());
}

// Spacing a paragraph leaves unset is none: the page shows it as 0 (and gives 0 back with OK),
// while spacings that differ over the selection show blank and each paragraph keeps its own.
TEST_F(ViewTextProp, UnsetSpacingShowsAsNoneAndMixedSpacingStaysEachParagraphs)
{
    // Gives the spacing before and after, with -1 for unset, so that an unset value can be told
    // from an explicit 0.
    const auto spacing = [&](int para) {
        const GParaStyle f = body->GetParaFormatAt(body->ParagraphStart(para));
        return std::pair{f.m_nSpaceBefore.defined ? int(f.m_nSpaceBefore.value) : -1,
                         f.m_nSpaceAfter.defined ? int(f.m_nSpaceAfter.value) : -1};
    };
    ASSERT_EQ(spacing(0), std::pair(-1, -1)) << "a new document's paragraphs leave their spacing unset";
    body->SetSelection(0, 0);
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{LeftIndent, u"20 mm"}}}});
    Command(CmdParagraph);
    // Only the indent was typed, yet both values go from -1 to 0, because OK writes back the zeros
    // the page showed.
    EXPECT_EQ(spacing(0), std::pair(0, 0));

    GParaStyle spaced(1);
    // Only the spacing before is set: the second paragraph has 42 there and the third none, so
    // that box is mixed, while the spacing after is alike in both.
    spaced.m_nSpaceBefore = {42, 1};
    body->SetParaFormat(body->ParagraphStart(1), body->ParagraphStart(1), spaced);
    body->SetSelection(body->ParagraphStart(1), body->GetTextLength() - 3);
    HeadlessScriptSetForTesting({{Sheet, IDOK, {{LeftIndent, u"10 mm"}}}});
    Command(CmdParagraph);
    EXPECT_EQ(spacing(1).first, 42);
    // Had the mixed box been applied, both paragraphs would now share one value.
    EXPECT_NE(spacing(2).first, 42);
    EXPECT_EQ(spacing(1).second, spacing(2).second) << "the same after-spacing shows and stays";
}
