// Text to table: pieces from the delimiters, the table they fill, the formats they keep.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TextToTable.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class TextToTable : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    void Put(std::u16string_view text)
    {
        const int saved = doc->recordUndo;
        doc->recordUndo = 0;
        body->InsertText(0, text, nullptr, FALSE);
        doc->recordUndo = saved;
    }
    static CTextBody* Cell(CTable* t, int r, int c)
    {
        return t->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
    }
    static std::u16string Text(CTextBody* b) { return b->GetTextRange(0, b->GetTextLength() - 3); }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};
} // namespace

TEST_F(TextToTable, ThreeLettersInTwoColumnsMakeTwoRowsWithTheirFormats)
{
    Put(u"a,b,c\rafter");
    GFontStyle bold = body->GetFontStyleAt(2);
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(2, 3, bold);
    CWTextProvider provider(body, 0, 5);
    provider.m_nMode = 1;
    provider.SetDelimiter(u',', true);
    provider.m_nColumns = 2;
    provider.Split();
    ASSERT_EQ(provider.GetLineCount(), 3);
    EXPECT_EQ(std::u16string(provider.GetLine(1)), u"b");
    const int undo = doc->undoStack->GetUndoCount();
    GFieldTable* field = provider.Convert();
    ASSERT_NE(field, nullptr);
    CTable* t = field->m_pTable;
    ASSERT_EQ(t->GetRowCount(), 2);
    ASSERT_EQ(t->GetRow(0)->m_items.size(), 2u);
    EXPECT_EQ(Text(Cell(t, 0, 0)), u"a");
    EXPECT_EQ(Text(Cell(t, 0, 1)), u"b");
    EXPECT_EQ(Text(Cell(t, 1, 0)), u"c");
    EXPECT_EQ(Text(Cell(t, 1, 1)), u"");
    EXPECT_TRUE(Cell(t, 0, 1)->GetFontStyleAt(0).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(Cell(t, 0, 0)->GetFontStyleAt(0).m_wEffects & GFontStyle::Bold);
    // The letters left the text; one undo step takes the table back out.
    EXPECT_EQ(body->GetTextRange(1, body->GetTextLength() - 3), u"\rafter");
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undo + 1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), u"a,b,c\rafter");
}

TEST_F(TextToTable, PiecesByDelimiterSettings)
{
    struct Case {
        const char16_t* text;
        std::vector<char16_t> delimiters;
        bool merge;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {u"a,,b", {u','}, false, {u"a", u"", u"b"}},
        {u"a,,b", {u','}, true, {u"a", u"b"}},
        {u"x\ry\r", {u'\r'}, false, {u"x", u"y", u""}},
        {u"x\ry\r", {u'\r'}, true, {u"x", u"y"}},
        {u"a b;c", {}, false, {u"a b;c"}},
    };
    for (const Case& c : cases) {
        body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        Put(c.text);
        CWTextProvider p(body, 0, int(std::u16string_view(c.text).size()));
        p.m_delimiters = c.delimiters;
        p.m_bMerge = c.merge;
        p.Split();
        std::vector<std::u16string> got;
        for (int i = 0; i < p.GetLineCount(); ++i)
            got.emplace_back(p.GetLine(i));
        EXPECT_EQ(got, c.pieces) << std::string(c.text, c.text + 1);
    }
}

TEST_F(TextToTable, FixedBreaksMakeOneRow)
{
    Put(u"abcdefgh");
    CWTextProvider provider(body, 0, 8);
    const std::vector<int> breaks = {3, 5};
    provider.m_pBreaks = &breaks;
    provider.m_nMode = 0;
    GFieldTable* field = provider.Convert();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->m_pTable->GetRowCount(), 1);
    ASSERT_EQ(field->m_pTable->GetRow(0)->m_items.size(), 3u);
    EXPECT_EQ(Text(Cell(field->m_pTable, 0, 1)), u"de");
}

TEST_F(TextToTable, TheWizardSplitsByTheCheckedDelimitersIntoTheColumns)
{
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    Put(u"a,b,c");
    CWTextProvider provider(body, 0, 5);
    CWTextToTable wizard(&provider);
    HeadlessScriptSetForTesting({{u"Convert Text to Table", ID_WIZNEXT, {{55195, u"1"}}},
                                 {u"Convert Text to Table", ID_WIZFINISH, {{55206, u"1"}, {55469, u"2"}}}});
    ASSERT_TRUE(wizard.Run());
    EXPECT_EQ(provider.m_nMode, 1);
    EXPECT_EQ(provider.m_nColumns, 2);
    EXPECT_EQ(provider.GetLineCount(), 3);
    GFieldTable* field = provider.Convert();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_pTable->GetRowCount(), 2);
    EXPECT_EQ(Text(Cell(field->m_pTable, 1, 0)), u"c");

    // Cancel converts nothing.
    CWTextProvider other(body, 0, 1);
    CWTextToTable cancelled(&other);
    HeadlessScriptSetForTesting({{u"Convert Text to Table", IDCANCEL, {}}});
    EXPECT_FALSE(cancelled.Run());
}
