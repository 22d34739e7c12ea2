// Pasting another body's selection: smart spaces around the pasted words, a list at the range's
// start, objects that are not copied, tables that have no place in a cell, the selected cells of
// a table as a table of their own, and captions that follow their objects.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <array>
#include <string>

namespace {

// Two separate documents, so that copied objects, list styles and undo steps can be told from the
// originals. A test fills both bodies, selects in the source body, places the caret in the
// receiving one and calls PasteFromBody on the receiver. Undo is checked on the target document,
// since that is where the paste is recorded.
class PasteFromBody : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        source = new CWDocument;
        target = new CWDocument;
        from = source->GetMainBody();
        into = target->GetMainBody();
    }
    void TearDown() override
    {
        source->OnCloseDocument();
        target->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The text with each object shown as '#'.
    static std::u16string Shown(const CTextBody* body)
    {
        // A body's length counts three positions beyond its content, so they are left off here;
        // length minus 3 is also where the tests append text. An object takes one position,
        // holding character 1, so offsets in the returned string equal offsets in the body.
        std::u16string s = body->GetTextRange(0, body->GetTextLength() - 3);
        for (char16_t& c : s)
            if (c == 1)
                c = u'#';
        return s;
    }
    static void Fill(CTextBody* body, std::u16string_view text)
    {
        // Emptying first lets the loops refill the same bodies. Pointers to tables or fields from
        // an earlier fill must not be used after this.
        body->Reset();
        body->InsertText(0, text, nullptr, FALSE);
    }
    // A table of rows x 2 cells holding "a", "b", ... at the end of body.
    static CTable* AddTable(CTextBody* body, int rows)
    {
        auto* table = new CTable;
        for (int r = 0; r < rows; ++r) {
            auto* row = new TableRow(table, 100);
            table->m_rows.push_back(row);
            for (int c = 0; c < 2; ++c) {
                auto* cell = new CTableItemCell(row, 400);
                row->AddItem(cell);
                auto* content = new CWTableCellContent(body, cell, 400, 100);
                // Letters run on across the rows: row 1, second cell gives 'a' + 1 * 2 + 1 = 'd'.
                content->GetBody()->InsertText(0, std::u16string(1, char16_t(u'a' + r * 2 + c)), nullptr, FALSE);
                cell->SetContent(content);
            }
        }
        GFieldTable::AppendTo(body, table);
        // Gives up the creator's reference once the table object in the body holds the table. The
        // returned pointer is therefore borrowed and lasts only as long as that object does.
        table->Release();
        return table;
    }
    static CTextBody* CellText(CTable* table, int r, int c)
    {
        // Does no checking: r and c must name an existing item that has a real cell with content.
        return table->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
    }
    static GFieldTable* TableObjectAt(CTextBody* body, int pos)
    {
        // Yields null for an empty position as well as for another kind of object; the kind has to
        // be tested before the cast.
        GField* f = body->GetFieldAt(pos);
        return f && f->m_nKind == GField::Table ? static_cast<GFieldTable*>(f) : nullptr;
    }

    CWDocument* source = nullptr;
    CWDocument* target = nullptr;
    CTextBody* from = nullptr;
    CTextBody* into = nullptr;
};

} // namespace

TEST_F(PasteFromBody, SmartPastingTrimsTheRangeAndSpacesTheWords)
{
    struct Case {
        INT smart;
        std::u16string_view source, target;
        int caret;
        std::u16string_view expected;
        int spaces;
    };
    // In the first case the two spaces on either side of "beta" are trimmed, then one is added on
    // each side because the caret splits a word: "alpha" + " " + "beta" + " " + "gamma", two added
    // spaces. With the option at 0 the range goes in exactly as selected.
    const Case cases[] = {
        {1, u"  beta  ", u"alphagamma", 5, u"alpha beta gamma", 2},
        {1, u"beta", u"alpha.", 5, u"alpha beta.", 1},     // none before punctuation
        {1, u"beta", u"x ", 2, u"x beta", 0},             // a space before, the text's end after
        {1, u"beta", u"", 0, u"beta", 0},
        {1, u", beta", u"alpha", 5, u"alpha, beta", 0},    // the first pasted character is no word's
        {0, u" beta ", u"alphagamma", 5, u"alpha beta gamma", 0},
        {0, u"beta", u"alphagamma", 5, u"alphabetagamma", 0},
    };
    for (const Case& c : cases) {
        CWOptions::Get().m_nSmartCutPaste = c.smart;
        Fill(from, c.source);
        Fill(into, c.target);
        from->SetSelection(0, int(c.source.size()));
        // An empty selection at the caret, so the paste inserts and replaces nothing.
        into->SetSelection(c.caret, c.caret);
        into->SetCaret(c.caret);
        into->PasteFromBody(*from, FALSE);
        const std::string label(CStringA(CString(c.source.data(), int(c.source.size()))));
        EXPECT_EQ(Shown(into), c.expected) << label;
        // Counts only the spaces that the paste added itself. The source's own spaces in the case
        // with the option off leave it at 0.
        EXPECT_EQ(into->pasteSpaceCount, c.spaces) << label;
    }
}

TEST_F(PasteFromBody, AListAtTheRangesStartListsTheTargetParagraph)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    Fill(from, u"item");
    from->SetCaret(0);
    std::array<INT, 9> values;
    values.fill(-1);
    ASSERT_EQ(from->ApplyListStyle(6, 2, values, FALSE, FALSE), 1);
    ASSERT_EQ(Shown(from), u"#item");
    // Kept by name because a list style index belongs to one document; the target may hold the
    // same style under another index.
    const std::u16string styleName(source->listStyles[6].Name());

    struct Case {
        std::u16string_view target;
        int caret;
        std::u16string_view expected;
        int caretAfter;
    };
    // The label goes to the start of the caret's paragraph and only the text goes in at the caret.
    // In the last case "one" and its mark take 4 positions, the label 1, "two" 3 and "item" 4,
    // which puts the caret at 12.
    const Case cases[] = {
        {u"", 0, u"#item", 5},          // the text after the new label
        {u"text", 4, u"#textitem", 9},  // the caret's paragraph is listed from its start
        {u"one\rtwo", 7, u"one\r#twoitem", 12},
    };
    for (const Case& c : cases) {
        Fill(into, c.target);
        // Five positions: the label object and the four letters. The range has to include the
        // label for the target paragraph to be listed.
        from->SetSelection(0, 5);
        into->SetSelection(c.caret, c.caret);
        into->SetCaret(c.caret);
        into->PasteFromBody(*from, FALSE);
        EXPECT_EQ(Shown(into), c.expected);
        EXPECT_EQ(into->caretPos, c.caretAfter);
        // One position before the caret is the last pasted letter, which lies in the listed
        // paragraph even when the caret stands at the end of the text.
        const int paraStart = into->ParagraphStart(into->FindParagraphAt(c.caretAfter - 1));
        auto* label = static_cast<GList*>(into->GetListFieldAt(paraStart));
        ASSERT_NE(label, nullptr) << int(c.caret);
        EXPECT_EQ(label->m_nLevel, 2);
        ASSERT_GE(label->m_nListStyle, 0);
        EXPECT_EQ(std::u16string(target->listStyles[size_t(label->m_nListStyle)].Name()), styleName);
    }
    // One undo step takes the list and the text back.
    target->UndoSteps(1);
    // This undoes the last case only, so the text is the one that case started with.
    EXPECT_EQ(Shown(into), u"one\rtwo");
    EXPECT_EQ(into->GetListFieldAt(into->ParagraphStart(1)), nullptr);
}

TEST_F(PasteFromBody, ObjectsWithoutACopyAndTablesInACellLeaveASpace)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    // An object of a kind that is not copied.
    Fill(from, u"ab");
    auto* plain = new GField(from, 1);
    plain->m_nKind = 4;
    from->InsertField(plain, FALSE);
    ASSERT_EQ(Shown(from), u"a#b");
    Fill(into, u"");
    from->SetSelection(0, 3);
    into->PasteFromBody(*from, FALSE);
    // The object's single position becomes a single space, so the letters around it do not run
    // together.
    EXPECT_EQ(Shown(into), u"a b");

    // A table goes in as a table into a main text, and as a space into a cell.
    Fill(from, u"x");
    AddTable(from, 1);
    // Appended after the table object, so that the range has text on both sides of the table.
    from->InsertText(from->GetTextLength() - 3, u"y", nullptr, FALSE);
    ASSERT_EQ(Shown(from), u"x#y");
    from->SetSelection(0, 3);
    Fill(into, u"");
    into->PasteFromBody(*from, FALSE);
    EXPECT_EQ(Shown(into), u"x#y");
    ASSERT_NE(TableObjectAt(into, 1), nullptr);
    // The paste must make a table of its own; sharing one would let edits in one document show up
    // in the other.
    EXPECT_NE(TableObjectAt(into, 1)->m_pTable, TableObjectAt(from, 1)->m_pTable);

    Fill(into, u"");
    CTable* host = AddTable(into, 1);
    CTextBody* cell = CellText(host, 0, 0);
    cell->SetSelection(1, 1);
    cell->SetCaret(1);
    cell->PasteFromBody(*from, FALSE);
    // The cell already holds "a" with the caret behind it, so "x", a space for the table and "y"
    // follow.
    EXPECT_EQ(Shown(cell), u"ax y");
    for (int i = 0; i < cell->fields.GetCount(); ++i)
        EXPECT_NE(cell->fields[i]->m_nKind, GField::Table);
}

TEST_F(PasteFromBody, SelectedCellsOfACellsTablePasteAsATable)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    Fill(from, u"");
    CTable* table = AddTable(from, 2);
    CTextBody* cell = CellText(table, 0, 0);
    // The selected cells are recorded on the table, not in any body. The cell's body below carries
    // only its own text selection, and the paste reaches the table through that cell.
    table->m_selection = {table->GetRow(0)->m_items[0], table->GetRow(0)->m_items[1]};
    cell->SetSelection(0, 1);
    Fill(into, u"[]");
    into->SetSelection(1, 1);
    into->SetCaret(1);
    // Counted after the fill, so the difference below measures the paste alone.
    const int steps = target->undoStack->GetUndoCount();
    into->PasteFromBody(*cell, TRUE);
    ASSERT_EQ(Shown(into), u"[#]");
    GFieldTable* pasted = TableObjectAt(into, 1);
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->m_pTable, table);
    ASSERT_EQ(pasted->m_pTable->GetRowCount(), 1);
    ASSERT_EQ(pasted->m_pTable->GetRow(0)->m_items.size(), 2u);
    EXPECT_EQ(Shown(CellText(pasted->m_pTable, 0, 0)), u"a");
    EXPECT_EQ(Shown(CellText(pasted->m_pTable, 0, 1)), u"b");
    EXPECT_TRUE(pasted->m_pTable->CheckGrid());
    // The new table object is left selected: it occupies position 1, between the brackets.
    EXPECT_EQ(into->selStart, 1);
    EXPECT_EQ(into->selEnd, 2);
    EXPECT_EQ(target->undoStack->GetUndoCount(), steps + 1);
    target->UndoSteps(1);
    EXPECT_EQ(Shown(into), u"[]");

    // Without the table flag, or with one cell selected, the cell's selected text goes in.
    for (bool flag : {false, true}) {
        table->m_selection = {table->GetRow(0)->m_items[0]};
        // Pairs each condition with the other one missing: two cells selected without the flag,
        // then the flag with one cell.
        if (!flag)
            table->m_selection.push_back(table->GetRow(0)->m_items[1]);
        cell->SetSelection(0, 1);
        Fill(into, u"[]");
        into->SetSelection(1, 1);
        into->SetCaret(1);
        into->PasteFromBody(*cell, flag ? TRUE : FALSE);
        EXPECT_EQ(Shown(into), u"[a]") << flag;
    }
}

TEST_F(PasteFromBody, APastedCaptionNamesTheCopyOfItsObject)
{
    Fill(from, u"x");
    auto* date = new GDateTime(0, from);
    from->InsertField(date, FALSE);
    auto* caption = new GCaption(1, date, from);
    from->InsertField(caption, FALSE);
    ASSERT_EQ(Shown(from), u"##x");
    // Finds the first field of a kind, or null. That is enough here because each body holds at
    // most one of each kind.
    auto ofKind = [&](CTextBody* body, BYTE kind) -> GField* {
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == kind)
                return body->fields[i];
        return nullptr;
    };
    auto captionIn = [&](CTextBody* body) { return static_cast<GCaption*>(ofKind(body, GField::Caption)); };

    Fill(into, u"");
    from->SetSelection(0, 3);
    into->PasteFromBody(*from, FALSE);
    ASSERT_EQ(Shown(into), u"##x");
    GCaption* pasted = captionIn(into);
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(ofKind(into, GField::DateTime), nullptr);
    // The copied caption has to be pointed at the copied date; keeping the old pointer would tie
    // the target to an object of the source document.
    EXPECT_EQ(pasted->m_pObject, ofKind(into, GField::DateTime));

    // Its object left behind in the other document: the caption names none.
    Fill(into, u"");
    // Takes the position from the caption itself, because "##x" does not tell which of the two
    // objects comes first.
    from->SetSelection(caption->m_nPos, caption->m_nPos + 1);
    into->PasteFromBody(*from, FALSE);
    ASSERT_EQ(Shown(into), u"#");
    ASSERT_NE(captionIn(into), nullptr);
    EXPECT_EQ(captionIn(into)->m_pObject, nullptr);
    // The source caption still names its date, so the link is dropped on the copy alone.
    EXPECT_EQ(caption->m_pObject, date);
}

TEST_F(PasteFromBody, ACopiedSectionBreakBringsTheHeaderAndFooterDistances)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    Fill(from, u"one");
    // Character 8 is the section break: inserting it behind "one" gives the source its second
    // section.
    from->InsertChar(3, 8, FALSE);
    from->InsertText(from->GetTextLength() - 3, u"two", nullptr, FALSE);
    ASSERT_EQ(source->GetSectionCount(), 2);
    // Shifted from the current values so that the new distances cannot equal the ones the section
    // already had.
    const INT header = source->GetHeaderOffset(1) + 40, footer = source->GetFooterOffset(1) - 30;
    source->SetHeaderFooterMargins(header, footer, 1, FALSE, FALSE);
    ASSERT_EQ(source->GetHeaderOffset(1), header);
    ASSERT_EQ(source->GetFooterOffset(1), footer);
    // Guards the checks at the end: if the target used this distance already, they would pass
    // without anything having been copied.
    ASSERT_NE(target->GetHeaderOffset(0), header);

    Fill(into, u"");
    from->SetSelection(0, from->GetTextLength() - 3);
    into->PasteFromBody(*from, FALSE);
    ASSERT_EQ(target->GetSectionCount(), 2);
    EXPECT_EQ(target->GetHeaderOffset(1), header);
    EXPECT_EQ(target->GetFooterOffset(1), footer);
}

namespace {

// The cells' texts row by row, cells split by '|' and rows by '/'.
std::u16string Grid(CTable* table)
{
    std::u16string out;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        if (r > 0)
            out += u'/';
        const auto& items = table->GetRow(r)->m_items;
        for (size_t c = 0; c < items.size(); ++c) {
            if (c > 0)
                out += u'|';
            // An item without a real cell adds no text but keeps its separator, so a row of "a"
            // and such an item reads "a|" and the columns still line up.
            if (items[c]->m_nKind != CTableItem::RealCell)
                continue;
            CTextBody* body = items[c]->GetCell()->GetContent()->GetBody();
            out += body->GetTextRange(0, body->GetTextLength() - 3);
        }
    }
    return out;
}

} // namespace

TEST_F(PasteFromBody, OneTablePastedIntoACellJoinsTheCellsTableAsOneStep)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    struct Case {
        const char* label;
        int sourceRows;
        BYTE wholeRows;
        int row, cell;
        std::u16string_view expected;
    };
    // The host is a|b/c|d; the pasted table a|b or a|b/c|d of its own ("x" marks its texts).
    const Case cases[] = {
        {"over the cells from the cell on", 1, 0, 0, 0, u"xa|xb/c|d"},
        {"cut at the row's end", 1, 0, 1, 1, u"a|b/c|xa"},
        {"rows added at the end", 2, 0, 1, 0, u"a|b/xa|xb/xc|xd"},
        {"whole rows before the cell's row", 1, 1, 1, 1, u"a|b/xa|xb/c|d"},
    };
    for (const Case& c : cases) {
        Fill(from, u"");
        CTable* pasted = AddTable(from, c.sourceRows);
        for (int r = 0; r < c.sourceRows; ++r)
            for (int k = 0; k < 2; ++k)
                CellText(pasted, r, k)->InsertText(0, u"x", nullptr, FALSE);
        pasted->m_bWholeRows = c.wholeRows;
        // Exactly the table object and no text beside it, which is what makes the tables join.
        from->SetSelection(0, 1);
        Fill(into, u"");
        CTable* host = AddTable(into, 2);
        // Keeps the row pointers, not their texts, so that the check after undo can tell the
        // original rows from rebuilt ones with equal content.
        const std::vector<TableRow*> rows = host->m_rows;
        CTextBody* cell = CellText(host, c.row, c.cell);
        cell->SetSelection(0, 0);
        cell->SetCaret(0);
        const int steps = target->undoStack->GetUndoCount();
        cell->PasteFromBody(*from, FALSE);
        EXPECT_EQ(Grid(host), c.expected) << c.label;
        EXPECT_TRUE(host->CheckGrid()) << c.label;
        // The main text still holds one object, so the paste changed the host table itself and did
        // not add a second one.
        EXPECT_EQ(Shown(into), u"#") << c.label;
        EXPECT_EQ(Grid(pasted).find(u'x'), 0u) << c.label; // the source is untouched
        ASSERT_EQ(target->undoStack->GetUndoCount(), steps + 1) << c.label;
        // Undo gives back the very rows, and so the cell's own text body.
        target->UndoSteps(1);
        EXPECT_EQ(Grid(host), u"a|b/c|d") << c.label;
        EXPECT_EQ(host->m_rows, rows) << c.label;
        EXPECT_EQ(CellText(host, c.row, c.cell), cell) << c.label;
        target->RedoSteps(1);
        EXPECT_EQ(Grid(host), c.expected) << c.label;
        EXPECT_TRUE(host->CheckGrid()) << c.label;
    }
}

TEST_F(PasteFromBody, SelectedCellsPastedIntoACellJoinTheCellsTable)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    Fill(from, u"");
    CTable* table = AddTable(from, 2);
    table->m_selection = {table->GetRow(1)->m_items[0], table->GetRow(1)->m_items[1]};
    // Hides the fixture's document of the same name: within this test, source is the body of the
    // cell holding "c".
    CTextBody* source = CellText(table, 1, 0);
    source->SetSelection(0, 1);
    Fill(into, u"");
    CTable* host = AddTable(into, 1);
    CTextBody* cell = CellText(host, 0, 0);
    // Unlike a single row without the whole-rows mark, which would overwrite "a|b", this selection
    // covers its row completely and is inserted.
    cell->PasteFromBody(*source, TRUE);
    // A whole row: it goes in before the cell's row.
    EXPECT_EQ(Grid(host), u"c|d/a|b");
    EXPECT_TRUE(host->CheckGrid());
    EXPECT_EQ(Grid(table), u"a|b/c|d");
    target->UndoSteps(1);
    EXPECT_EQ(Grid(host), u"a|b");
}

TEST_F(PasteFromBody, ATableWithTextPastedIntoACellLeavesTheCellsTableAlone)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    Fill(from, u"");
    AddTable(from, 1);
    from->InsertText(from->GetTextLength() - 3, u"z", nullptr, FALSE);
    // Two positions, the table object and "z". The extra letter is what keeps the tables from
    // joining.
    from->SetSelection(0, 2);
    Fill(into, u"");
    CTable* host = AddTable(into, 1);
    CTextBody* cell = CellText(host, 0, 1);
    cell->SetSelection(1, 1);
    cell->SetCaret(1);
    cell->PasteFromBody(*from, FALSE);
    // The second cell held "b"; the table turns into a space and "z" follows, which gives "b z".
    EXPECT_EQ(Grid(host), u"a|b z");
    target->UndoSteps(1);
    EXPECT_EQ(Grid(host), u"a|b");
}

TEST_F(PasteFromBody, TheClipboardDocumentKeepsWhatItIsGiven)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    // The first pasted paragraph's format (first-line indent 120) over a paragraph of the
    // target's own (indent 40), by which document is the clipboard's.
    struct Case {
        const char* label;
        int clipboard; // 0 none, 1 the source's document, 2 the target's
        std::u16string_view target;
        int caret;
        int indent;
    };
    // Only a paste out of the clipboard document into a paragraph that has text keeps the target's
    // indent of 40. An empty paragraph takes the pasted 120, and so does any paste whose source is
    // not the clipboard document.
    const Case cases[] = {
        {"from the clipboard into a paragraph", 1, u"xyz", 1, 40},
        {"from the clipboard into an empty paragraph", 1, u"", 0, 120},
        {"from another body", 0, u"xyz", 1, 120},
        {"into the clipboard", 2, u"xyz", 1, 120},
    };
    for (const Case& c : cases) {
        SetClipboardDocumentForTesting(c.clipboard == 1 ? source : c.clipboard == 2 ? target : nullptr);
        Fill(from, u"ab");
        from->SetParaFirstLineIndent(0, 2, 120);
        Fill(into, c.target);
        into->SetParaFirstLineIndent(0, into->GetTextLength() - 3, 40);
        // Both flags are set beforehand, so an unmodified clipboard document afterwards shows that
        // the paste cleared the flag, even where that document was only read from.
        target->SetModifiedFlag(TRUE);
        source->SetModifiedFlag(TRUE);
        from->SetSelection(0, 2);
        into->SetSelection(c.caret, c.caret);
        into->SetCaret(c.caret);
        into->PasteFromBody(*from, FALSE);
        EXPECT_EQ(into->GetParaStyle(0).m_nFirstIndent.value, c.indent) << c.label;
        // The clipboard document never counts as modified after a paste.
        EXPECT_EQ(source->IsModified(), c.clipboard != 1) << c.label;
        EXPECT_EQ(target->IsModified(), c.clipboard != 2) << c.label;
    }
    // Cleared before TearDown closes the documents, so that the setting does not go on naming a
    // closed one.
    SetClipboardDocumentForTesting(nullptr);
}

TEST_F(PasteFromBody, CopiesAreRefreshedExceptInTheClipboardDocument)
{
    CWOptions::Get().m_nSmartCutPaste = 0;
    // A caption numbered 1 in its source lands after a caption of the same label.
    for (const bool clipboard : {false, true}) {
        SetClipboardDocumentForTesting(clipboard ? target : nullptr);
        Fill(from, u"x");
        auto* caption = new GCaption(0, nullptr, from, 0);
        from->InsertField(caption, FALSE);
        caption->Update();
        ASSERT_EQ(caption->m_nNumber, 1);
        Fill(into, u"y");
        // Made with the same label argument as the source's caption, so both count in one sequence
        // and the pasted one comes second.
        auto* earlier = new GCaption(0, nullptr, into, 0);
        into->InsertField(earlier, FALSE);
        earlier->Update();
        into->SetSelection(2, 2);
        into->SetCaret(2);
        // Selects the caption alone, leaving out the "x" behind it.
        from->SetSelection(0, 1);
        into->PasteFromBody(*from, FALSE);
        ASSERT_EQ(Shown(into), u"#y#");
        auto* pasted = static_cast<GCaption*>(into->GetFieldAt(2));
        ASSERT_NE(pasted, nullptr);
        // In an ordinary document the copy is renumbered after the earlier caption and becomes 2.
        // In the clipboard document it keeps the 1 it had in its source.
        EXPECT_EQ(pasted->m_nNumber, clipboard ? 1 : 2) << clipboard;
    }
    SetClipboardDocumentForTesting(nullptr);
}
